#pragma once
// The communities service as the core host reaches it: the reads that the
// thread documents and the community source turn into screen records, and
// the operations that the host's community tasks run. The core's
// communities service implements it once it is opened with the account;
// until then the host context holds none, and every community read gives
// its empty value and every community action does nothing.
//
// Identifiers are bytes: communities, rooms, categories and messages 16
// bytes, members by their 32-byte member key; the all-zero community
// identifier names the user's private conversations with members.
//
// Thread safety: every operation may be called from any thread; the service
// serialises itself with its own lock ("l'état des communautés"), taken
// once per call. The asynchronous operations run on the caller's executor
// (a task of the core environment) and answer success or the community
// error's display text.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <array>
#include <chrono>
#include <span>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/portees_de_mention.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

using Octets = std::vector<std::uint8_t>;
using Identifiant = std::array<std::uint8_t, 16>;
using CleMembre = std::array<std::uint8_t, 32>;

inline constexpr Identifiant communaute_des_prives{};

// The media kinds of a message: 0 photo, 1 video, 2 audio, 3 file.
enum class GenreDeMediaDuFil : std::uint8_t { Photo = 0, Video = 1, Audio = 2, Fichier = 3 };

// The order of a message the relay has not ordered yet (still being sent).
inline constexpr std::int64_t ordre_en_attente = INT64_MAX;

// One message of a thread as the service lists it.
struct MessageDuFil {
  Octets id;
  Octets auteur;  // 32 bytes for members
  std::string texte;
  std::vector<coeur::PorteeDeMention> mentions;  // UTF-16 units of `texte`
  std::optional<Octets> cite;
  std::optional<std::string> systeme;
  GenreDeMediaDuFil genre_de_media = GenreDeMediaDuFil::Photo;
  std::optional<Octets> corps_de_media;
  std::optional<std::string> integration;  // the integration it came through
  std::int64_t ordre = 0;
  std::int64_t date_ms = 0;
  std::vector<std::pair<Octets, std::string>> reactions;  // reactor → emoji, in key order
  bool modifie = false;
  bool supprime = false;
  bool gif = false;
  std::optional<std::string> echec;  // the user's pending sends only
};

struct SalonDeCommunaute {
  Identifiant id{};
  std::string nom;
  std::uint64_t droits = 0;  // the user's rights in the room
  bool vocal = false;
  std::optional<Identifiant> categorie;
  std::int64_t position = 0;
  std::int64_t lent = 0;  // slow mode, seconds
};

struct RoleDeCommunaute {
  std::string nom;
  std::uint64_t id = 0;
  std::int64_t couleur = 0;  // above 0: the low 24 bits are 0xRRGGBB
  bool mentionnable = false;
};

// A community record as the host reads it.
struct Communaute {
  std::string nom;
  Octets cle_de_membre;  // the user's 32-byte member key
  std::vector<std::uint64_t> mes_roles;
  std::uint64_t droits = 0;  // community-wide rights
  bool tous_droits = false;
  bool proprietaire = false;
  std::vector<SalonDeCommunaute> salons;  // stored order
  std::vector<RoleDeCommunaute> roles;    // record order
};

struct MembreDeCommunaute {
  std::string nom;
  Octets cle;
  std::optional<Identifiant> son_d_entree;
  std::optional<Octets> photo;
};

// One pending community send of "envois.json": the fields a retry changes,
// the others kept as they were read.
struct EnvoiEnAttente {
  Octets id;
  double cree = 0;     // seconds since 2001
  double prochain = 0; // seconds since 2001
  std::uint64_t tentatives = 0;
  std::optional<std::string> echec;
  donnees::ValeurRequete autres;  // the remaining fields, unchanged
};

// An attachment ready to send.
struct PhotoPreparee {
  Octets octets;
};
struct VideoPreparee {
  Octets octets;
  Octets vignette;  // PNG
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
};
struct FichierPrepare {
  Octets octets;
  std::string nom;
  std::string type_mime;
};
struct AudioPrepare {
  Octets octets;
  double duree = 0;  // seconds
  Octets niveaux;
};
using PiecePreparee = std::variant<PhotoPreparee, VideoPreparee, FichierPrepare, AudioPrepare>;

// A thread of a community: a room, or the private conversation with a
// member (reached through a community the user shares with them).
struct FilDeCommunaute {
  Identifiant communaute{};
  std::optional<Identifiant> salon;
  std::optional<CleMembre> membre;
};

// One entry of the user's arrangement of the community list.
struct DossierDeCommunautes {
  std::string id;
  std::string nom;
  std::vector<Identifiant> communautes;
  std::optional<std::string> icone;
  std::int64_t couleur = 0;
  bool ouvert = false;
};
using EntreeDuRangement = std::variant<Identifiant, DossierDeCommunautes>;

// The communities' shared context: the local time offset written dates
// use, and whether the service runs.
struct ContexteDesCommunautes {
  std::int64_t decalage = 0;
  bool pret = false;
};

using IssueCommunautaire = std::expected<void, std::string>;

class ServiceDesCommunautes {
 public:
  virtual ~ServiceDesCommunautes() = default;

  // --- Reads ---------------------------------------------------------------
  // The display messages of a room or of the private thread with a member,
  // in order, followed by the user's pending sends of that thread.
  virtual std::vector<MessageDuFil> messages_du_fil(const FilDeCommunaute& fil) = 0;
  virtual std::optional<Communaute> lire_communaute(const Identifiant& communaute) = 0;
  // The user's own community photo ("photoCommunautes" of the user's
  // profile), when there is one.
  virtual std::optional<Octets> ma_photo() = 0;
  // The person key kept in the private conversations' pseudo-community.
  virtual std::optional<Octets> cle_de_personne() = 0;
  // Whether the service holds the member's card (the user may reply).
  virtual bool fiche_de_membre(const Identifiant& communaute, std::span<const std::uint8_t> cle) = 0;
  virtual std::string nom_du_membre(std::span<const std::uint8_t> cle, const Identifiant& communaute) = 0;
  virtual std::int64_t couleur_du_membre(std::span<const std::uint8_t> cle, const Identifiant& communaute) = 0;
  // Equal texts: the member lists of the joined communities did not change.
  virtual std::string empreinte_ensemble() = 0;
  // The member lists of every joined community, in stored order.
  virtual std::vector<std::vector<MembreDeCommunaute>> charger_tous_les_membres() = 0;
  virtual std::vector<MembreDeCommunaute> membres_de_la_communaute(const Identifiant& communaute) = 0;
  // Whether the service holds a member record for that member identifier.
  virtual bool membre_connu(const Identifiant& communaute, std::span<const std::uint8_t> membre) = 0;
  virtual std::optional<std::filesystem::path> media_present(const Identifiant& communaute,
                                                             std::span<const std::uint8_t> message,
                                                             std::span<const std::uint8_t> corps) = 0;
  // The preview text of a media message ("🎞️ GIF" for an animated photo).
  virtual std::string apercu_de_media(GenreDeMediaDuFil genre, std::span<const std::uint8_t> corps, bool gif) = 0;
  virtual ContexteDesCommunautes contexte() = 0;
  // The thread's read marker; the key is the community identifier followed
  // by the room identifier, or the all-zero identifier followed by the
  // member key.
  virtual std::optional<std::int64_t> marqueur_de_lecture(std::span<const std::uint8_t> cle) = 0;
  // Whether the user may mention everyone in that room.
  virtual bool droit_de_tout_mentionner(std::span<const std::uint8_t> cle, const Identifiant& communaute,
                                        const Identifiant& salon) = 0;
  // The 48-byte addresses (community, member key) through which the member
  // is reached.
  virtual std::vector<std::pair<Identifiant, CleMembre>> adresses_liees(const CleMembre& membre) = 0;
  // Nothing when the message may be sent, else the refusal's text.
  virtual std::optional<std::string> refus_de_message(std::string_view texte, const Identifiant& communaute,
                                                      const Identifiant& salon) = 0;
  // The end (milliseconds since 1970) of the user's current exclusion.
  virtual std::optional<std::int64_t> exclusion_en_cours(const Identifiant& communaute,
                                                         const Identifiant& salon) = 0;
  virtual std::string texte_d_exclusion(std::int64_t fin_ms, std::int64_t maintenant_ms, std::int64_t decalage) = 0;

  // The screens' documents.
  virtual donnees::ValeurRequete vue_fil_salon(const Identifiant& communaute, const Identifiant& salon) = 0;
  virtual donnees::ValeurRequete vue_fil_prive(const CleMembre& membre) = 0;
  virtual donnees::ValeurRequete vue_membres(const Identifiant& communaute) = 0;
  virtual donnees::ValeurRequete vue_activites(const Identifiant& communaute) = 0;
  virtual donnees::ValeurRequete vue_liste_communautes(std::int64_t a, std::int64_t b) = 0;
  virtual donnees::ValeurRequete vue_page_communaute(const Identifiant& communaute) = 0;
  virtual donnees::ValeurRequete vue_prives() = 0;
  // The user's status and presence: {"emoji", "texte", "presence"}.
  virtual donnees::ValeurRequete mon_statut() = 0;
  virtual std::uint64_t nombre_de_communautes_non_lues() = 0;
  virtual std::uint64_t nombre_de_non_lus_notifies() = 0;
  virtual std::vector<EntreeDuRangement> rangement() = 0;

  // --- Immediate changes -----------------------------------------------------
  virtual void fixer_decalage(std::int64_t decalage) = 0;
  virtual void marquer_salon_lu(const Identifiant& communaute, const Identifiant& salon) = 0;
  virtual void marquer_prive_lu(const CleMembre& membre) = 0;
  virtual void noter_fil_ouvert(const FilDeCommunaute& fil, bool sans_position) = 0;
  virtual std::vector<EnvoiEnAttente> lire_envois_en_attente() = 0;
  virtual void ecrire_envois_en_attente(const std::vector<EnvoiEnAttente>& envois) = 0;
  // Removes a pending send and marks "communautes.fil".
  virtual void retirer_envoi_en_attente(std::span<const std::uint8_t> id) = 0;
  // The arrangement's edits, under the service's lock "rangement"; each
  // saves "communautes-rangement.json" and announces the change only when
  // the arrangement changed. Keys: a folder "d:" and its id, a community
  // the unpadded URL-safe Base64 of its identifier.
  virtual void deplacer_dans_le_rangement(std::string cle, std::optional<std::string> cible, bool apres) = 0;
  virtual void defaire_dossier(std::string cle) = 0;
  virtual void modifier_dossier(std::string cle, std::optional<std::string> nom, std::optional<std::int64_t> couleur,
                                std::optional<bool> ouvert) = 0;
  virtual void changer_icone_de_dossier(std::string cle, std::string icone) = 0;
  // Marks a core topic of the change feed.
  virtual void signaler_sujet(std::string_view sujet) = 0;

  // --- Network operations ----------------------------------------------------
  virtual boost::asio::awaitable<IssueCommunautaire> envoyer_message_salon(
      Identifiant communaute, Identifiant salon, std::string texte, std::vector<coeur::PorteeDeMention> mentions,
      std::optional<Octets> reponse) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> envoyer_message_prive(Identifiant communaute, CleMembre membre,
                                                                           std::string texte,
                                                                           std::optional<Octets> reponse,
                                                                           Identifiant id) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> envoyer_fichier(FilDeCommunaute fil, PiecePreparee piece,
                                                                     std::optional<Octets> reponse) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> reagir(FilDeCommunaute fil, Octets message,
                                                            std::string emoji) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> modifier_message_salon(
      Identifiant communaute, Identifiant salon, Octets message, std::string texte,
      std::vector<coeur::PorteeDeMention> mentions) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> supprimer_message(FilDeCommunaute fil, Octets message) = 0;
  virtual boost::asio::awaitable<void> traiter_envois_en_attente() = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> charger_membres(Identifiant communaute) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> relever_salon(Identifiant communaute, Identifiant salon) = 0;
  // At the given community, or at every address linked to the key.
  virtual boost::asio::awaitable<IssueCommunautaire> relever_fil_prive(std::optional<Identifiant> communaute,
                                                                       CleMembre membre) = 0;
  // Unless a community-wide refresh started less than `intervalle` ago.
  virtual boost::asio::awaitable<void> relever_les_communautes(std::chrono::seconds intervalle) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> deplacer_salon(Identifiant communaute, Identifiant salon,
                                                                    std::optional<Identifiant> categorie,
                                                                    std::optional<Identifiant> avant) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> deplacer_categorie(Identifiant communaute,
                                                                        Identifiant categorie,
                                                                        std::optional<Identifiant> avant) = 0;
  virtual boost::asio::awaitable<IssueCommunautaire> definir_ma_presence(std::string presence) = 0;
  virtual boost::asio::awaitable<void> regler_mon_activite(std::string statut, std::optional<std::int64_t> fin_ms) = 0;
  virtual boost::asio::awaitable<void> charger_profil_membre(Identifiant communaute, Octets membre) = 0;
  virtual boost::asio::awaitable<void> presents_des_salons_vocaux(Identifiant communaute) = 0;
  // True when a media file is now available.
  virtual boost::asio::awaitable<bool> recuperer_media_manquant(Identifiant communaute, Octets message,
                                                                Octets corps) = 0;
};

}  // namespace orvath::bureau
