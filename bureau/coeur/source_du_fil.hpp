#pragma once
// The thread source: the one object through which the thread screens read
// and act on the open thread, a private messaging conversation, a room of
// a community, or a private conversation with a member of the user's
// communities. The screens hold it in the models registry beside the other
// sources (modeles.hpp); the sample-data mode puts its own behind it.
//
//   auto page = fil->lignes(CleDeFil::conversation(c), std::nullopt, 80);
//   auto envoi = fil->envoyer(cle, {.texte = "Bonjour"});   // handle or error
//
// Every operation runs on the screens' thread. Reading operations copy what
// they return: the screens own every value and hold nothing of the source.
// Unknown handles are no error: each operation answers its empty value
// (the empty presentation, an empty list, nothing) or does nothing.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bureau/coeur/table_des_identifiants.hpp"
#include "bureau/composants/contenu_de_message.hpp"
#include "bureau/composants/image_partagee.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// How a screen names a thread.
struct CleDeFil {
  enum class Genre : std::uint8_t { Conversation, Salon, Membre };
  Genre genre = Genre::Conversation;
  Poignee premiere = 0;  // the conversation, the community, or the member
  Poignee seconde = 0;   // the room of `Salon`

  static CleDeFil conversation(Poignee c) { return {Genre::Conversation, c, 0}; }
  static CleDeFil salon(Poignee communaute, Poignee salon) { return {Genre::Salon, communaute, salon}; }
  static CleDeFil membre(Poignee m) { return {Genre::Membre, m, 0}; }
  friend bool operator==(const CleDeFil&, const CleDeFil&) = default;
};

// What a thread screen shows around the messages and in the composer.
struct PresentationDuFil {
  std::string titre;
  std::string sous_titre;
  std::vector<std::string> noms_des_participants;  // a group's members
  std::vector<ImagePartagee> avatars_des_participants;
  std::string invitation = "Message";  // the composer's placeholder
  std::optional<std::uint32_t> lent;   // the room's slow mode, seconds
  // A private conversation's disappearing messages, seconds.
  std::optional<std::uint32_t> valeur_privee;
  ImagePartagee avatar;
  bool en_communaute = false;
  bool lecture_seule = true;  // the user may not write here
  friend bool operator==(const PresentationDuFil&, const PresentationDuFil&) = default;
};

struct PorteeDeMention {
  std::optional<std::string> libelle;
  std::uint64_t debut = 0;  // byte offsets into the text
  std::uint64_t fin = 0;
  bool me_vise = false;
  friend bool operator==(const PorteeDeMention&, const PorteeDeMention&) = default;
};

struct GroupeDeReactions {
  std::string emoji;
  std::vector<std::string> noms;  // "Vous" first when the user reacted
  std::uint64_t nombre = 0;
  bool de_moi = false;
  friend bool operator==(const GroupeDeReactions&, const GroupeDeReactions&) = default;
};

struct CitationDeLigne {
  std::string auteur;
  std::string apercu;
  friend bool operator==(const CitationDeLigne&, const CitationDeLigne&) = default;
};

// Delivery states of `LigneDeFil::etat_d_envoi`.
namespace etat_d_envoi {
inline constexpr std::uint8_t en_cours = 0;
inline constexpr std::uint8_t envoye = 1;
inline constexpr std::uint8_t lu = 3;
inline constexpr std::uint8_t echec = 4;
inline constexpr std::uint8_t aucun = 255;
}  // namespace etat_d_envoi

// One row of a thread, everything decided for the screen.
struct LigneDeFil {
  std::string auteur;
  std::uint32_t a_une_couleur = 0;
  std::uint32_t couleur = 0;  // 0xRRGGBB
  ImagePartagee avatar;
  bool de_moi = false;
  std::vector<PorteeDeMention> mentions;
  std::vector<GroupeDeReactions> reactions;
  std::optional<CitationDeLigne> citation;
  std::optional<Poignee> poignee_citee;
  std::optional<std::string> badge;  // "INTÉGRATION"
  std::vector<std::string> actions;  // "repondre", "saluer" ...
  ContenuDeMessage contenu;
  Poignee poignee = 0;    // the message
  std::int64_t date = 0;  // seconds since 1970
  bool modifie = false;
  bool me_mentionne = false;
  std::uint8_t etat_d_envoi = etat_d_envoi::aucun;
  std::optional<std::uint64_t> mot;
  friend bool operator==(const LigneDeFil&, const LigneDeFil&) = default;
};

struct PageDuFil {
  std::vector<LigneDeFil> lignes;  // oldest first
  bool plus_anciens = false;       // older rows remain before the page
};

// One entry of the composer's mention list.
struct CandidatDeMention {
  std::string libelle;
  std::optional<std::string> cle;  // inserted as the mention's target
  std::uint32_t a_une_couleur = 0;
  std::uint32_t couleur = 0;
  ImagePartagee avatar;
  bool est_un_groupe = false;  // everyone, here, a role
  friend bool operator==(const CandidatDeMention&, const CandidatDeMention&) = default;
};

struct MentionSaisie {
  std::optional<std::string> cle;
  std::uint64_t debut = 0;  // byte offsets into the text as typed
  std::uint64_t fin = 0;
  std::uint64_t mot = 0;
  friend bool operator==(const MentionSaisie&, const MentionSaisie&) = default;
};

// One attachment as the composer lists it: genre 0 a photo, 1 a video, any
// other value a plain file.
struct PieceJointe {
  std::string nom;
  std::string taille;  // as shown to the user: "2,4 Mo"
  std::optional<std::string> chemin;
  std::uint8_t genre = 2;
  friend bool operator==(const PieceJointe&, const PieceJointe&) = default;
};

struct MessageDuComposeur {
  std::optional<Poignee> reponse;
  std::string texte;
  std::vector<MentionSaisie> mentions;
  std::vector<PieceJointe> pieces;
};

struct MessageVocal {
  std::optional<Poignee> reponse;
  std::string chemin;  // the recorded file
  std::vector<std::uint8_t> niveaux;
  double duree = 0;  // seconds
};

class SourceDuFil {
 public:
  virtual ~SourceDuFil() = default;
  virtual PresentationDuFil presentation(const CleDeFil& cle) = 0;
  // The newest `nombre` rows before the anchor (before the end without one,
  // or when the anchor is not in the thread).
  virtual PageDuFil lignes(const CleDeFil& cle, std::optional<Poignee> ancre, std::uint64_t nombre) = 0;
  virtual std::optional<Poignee> premier_non_lu(const CleDeFil& cle) = 0;
  virtual std::vector<std::string> qui_ecrit(const CleDeFil& cle) = 0;
  virtual std::vector<CandidatDeMention> candidats_de_mention(const CleDeFil& cle) = 0;
  virtual void signaler_frappe(const CleDeFil& cle) = 0;
  // The handle of the message sent last, or the French error.
  virtual std::expected<Poignee, std::string> envoyer(const CleDeFil& cle, MessageDuComposeur message) = 0;
  virtual void reagir(const CleDeFil& cle, Poignee message, std::string_view emoji) = 0;
  virtual std::expected<void, std::string> modifier(const CleDeFil& cle, Poignee message, std::string texte) = 0;
  virtual std::expected<void, std::string> supprimer(const CleDeFil& cle, Poignee message) = 0;
  // The thread came on screen: it is read.
  virtual void ouvrir(const CleDeFil& cle) = 0;
  virtual ImagePartagee image_affichee(Poignee message) = 0;
  virtual std::optional<std::filesystem::path> chemin_affiche(Poignee message) = 0;
  // The arguments that name the thread in the community requests.
  virtual std::optional<donnees::ValeurRequete> arguments_du_fil(const CleDeFil& cle) = 0;
  virtual std::expected<void, std::string> envoyer_audio(const CleDeFil& cle, MessageVocal vocal) = 0;
  // A thread's error note, shown once.
  virtual std::optional<std::string> prendre_erreur(const CleDeFil& cle) = 0;
  virtual void reessayer(const CleDeFil& cle, Poignee message) = 0;
  virtual void retirer_envoi(const CleDeFil& cle, Poignee message) = 0;
};

}  // namespace orvath::bureau
