#pragma once
// The communities screens' source: the community list and its arrangement
// into folders, a community's page, members and activity cards, the
// private conversations with members, the user's own card, and the small
// actions the screens take without a bridge request (open a room, mark a
// community read, change presence or status, move rooms, categories and
// list entries).
//
//   auto communautes = source_communautes_du_coeur(contexte);
//   if (auto salon = communautes->salon_a_ouvrir(c)) communautes->ouvrir_salon(c, *salon);
//
// Every operation runs on the screens' thread. Reads build their records
// afresh from the communities service; actions resolve the handles, start
// one task of the core environment and return at once: the screens learn
// the outcome through the topics the task marks at its end (whether or not
// the work succeeded; failures go to the host log). Unknown handles make an
// operation return its empty result or do nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bureau/coeur/lignes_des_sources.hpp"
#include "bureau/coeur/table_des_identifiants.hpp"
#include "bureau/composants/image_partagee.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct ContexteDuCoeur;

// The user's presence; the numbers are the screens', the texts the core's.
enum class EtatDePresence : std::uint8_t { EnLigne = 0, Absent = 1, Occupe = 2, Invisible = 3, HorsLigne = 4 };
std::string_view texte_de_presence(EtatDePresence etat) noexcept;

// One member of the members panel.
struct LigneDeMembre {
  Poignee poignee = 0;  // the member's identifier
  std::string pseudo;
  std::string ligne;     // the activity line, empty without one
  std::string presence;  // the member's presence text, as the document gives it
  ImagePartagee photo;
  std::uint32_t a_une_couleur = 0;
  std::uint32_t couleur = 0;
  friend bool operator==(const LigneDeMembre&, const LigneDeMembre&) = default;
};

struct GroupeDeMembres {
  std::string titre;  // "En ligne — 3"
  std::vector<LigneDeMembre> membres;
  bool hors_ligne = false;
  friend bool operator==(const GroupeDeMembres&, const GroupeDeMembres&) = default;
};

struct CarteDActivite {
  std::string pseudo;
  std::string ligne;
  std::optional<std::uint32_t> couleur;  // 0xRRGGBB
  friend bool operator==(const CarteDActivite&, const CarteDActivite&) = default;
};

struct DossierDuRangement {
  std::string id;
  std::string nom;
  std::vector<Poignee> communautes;
  std::optional<std::string> icone;
  std::int64_t couleur = 0;  // 0 to 7
  bool ouvert = false;
  friend bool operator==(const DossierDuRangement&, const DossierDuRangement&) = default;
};
// A community (its handle) or a folder.
using EntreeDeRangement = std::variant<Poignee, DossierDuRangement>;

// How a screen names an arrangement entry it moves: a community's handle,
// or a key text ("d:" and a folder's id, or a community's unpadded
// URL-safe Base64).
using CleDeRangement = std::variant<Poignee, std::string>;

// The user's own card.
struct MaFiche {
  std::string emoji;
  std::string texte;
  EtatDePresence presence = EtatDePresence::EnLigne;
  friend bool operator==(const MaFiche&, const MaFiche&) = default;
};

class SourceCommunautes {
 public:
  virtual ~SourceCommunautes() = default;
  // The community list's document, until its rows come.
  virtual donnees::ValeurRequete liste_des_communautes() = 0;
  virtual std::uint64_t nombre_de_communautes_non_lues() = 0;
  virtual std::uint64_t nombre_de_non_lus_notifies() = 0;
  // A community's page document; nothing for an unknown community.
  virtual std::optional<donnees::ValeurRequete> page_de_communaute(Poignee communaute) = 0;
  virtual std::vector<GroupeDeMembres> membres(Poignee communaute) = 0;
  virtual std::vector<CarteDActivite> activites(Poignee communaute) = 0;
  virtual std::vector<LignePrive> conversations_privees() = 0;
  virtual std::optional<Poignee> salon_a_ouvrir(Poignee communaute) = 0;
  virtual void ouvrir_salon(Poignee communaute, Poignee salon) = 0;
  virtual MaFiche ma_fiche() = 0;
  virtual void changer_presence(EtatDePresence etat) = 0;
  virtual void changer_statut(std::string statut, std::optional<std::uint64_t> minutes) = 0;
  virtual std::optional<std::string> base64_d_identifiant(Poignee poignee) = 0;
  virtual Poignee identifiant_de_base64(std::string_view texte) = 0;
  virtual std::vector<EntreeDeRangement> rangement() = 0;
  virtual void deplacer_entree(CleDeRangement deplacee, std::optional<CleDeRangement> cible, bool apres) = 0;
  virtual void defaire_dossier(std::string cle) = 0;
  virtual void modifier_dossier(std::string cle, std::optional<std::string> nom, std::optional<std::int64_t> couleur,
                                std::optional<bool> ouvert) = 0;
  virtual void changer_icone_de_dossier(std::string cle, std::string icone) = 0;
  virtual void tout_lire(Poignee communaute) = 0;
  virtual void deplacer_salon(Poignee communaute, Poignee salon, std::optional<Poignee> categorie,
                              std::optional<Poignee> avant) = 0;
  virtual void deplacer_categorie(Poignee communaute, Poignee categorie, std::optional<Poignee> avant) = 0;
};

std::shared_ptr<SourceCommunautes> source_communautes_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte);

}  // namespace orvath::bureau
