#pragma once
// The screens' settings by key, and the account as the settings window
// shows it.
//
// A setting ("veyla.forme", "apparence.theme", "ordinateur.coin" ...) reads
// as one small value. Settings the core owns are read from its documents
// ("reglages.etat", "compte.etat", "apparence.app" ...), asked through the
// bridge's cache with their subjects, and written back as requests; the
// desktop's own settings live in the core's settings store, under
// "bureau." and the key (a few keep the store keys of earlier versions),
// and a write there is saved at once and marks "reglages".
//
//   auto documents = lecteur_de_documents(contexte);
//   documents->lire_document("veyla.vitesse");               // Reel 1.0 on an empty store
//   documents->ecrire_document("apparence.theme", std::int64_t{2});   // "noir"
//
// Reading rule: a member is looked up only in an object; missing or of
// another kind, it reads as the reader's default (false, 0, "", an empty
// list, or the default a key names); a count or index reads 0 when it is
// negative, real or absent. A document not yet fetched is null: every
// member reads its default until the first answer marks the subjects.
//
// All operations run on the GUI thread and never wait for the core; store
// writes hold the application context's lock across the write, the save
// and the mark.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/demandes_du_compte.hpp"
#include "bureau/coeur/ouverture_a_la_session.hpp"

namespace orvath::bureau {

// Booleen, Entier, Texte or Reel.
using ValeurDeReglage = std::variant<bool, std::int64_t, std::string, double>;

enum class SorteDAppareil : std::uint8_t { Ordinateur = 0, Portable = 1, Tablette = 2, Telephone = 3 };

struct AppareilDuCompte {
  Poignee identifiant = 0;  // handle of its "numero" text
  std::string nom;
  std::string detail;  // "cet appareil", or its activity
  bool maitre = false;
  SorteDAppareil sorte = SorteDAppareil::Ordinateur;
  friend bool operator==(const AppareilDuCompte&, const AppareilDuCompte&) = default;
};

struct DroitsDuCompte {
  bool maitre = false;
  bool peut_creer = false;
  bool peut_retrouver = false;
  bool peut_supprimer = false;
  bool peut_se_deconnecter = false;
  bool peut_retirer = false;
  friend bool operator==(const DroitsDuCompte&, const DroitsDuCompte&) = default;
};

// The profile form of the settings window; the photo unchanged, removed or
// replaced by new image bytes.
struct FormulaireDeProfil {
  std::string prenom;
  std::string nom;
  std::string entreprise;
  struct Inchangee {};
  struct Retiree {};
  std::variant<Inchangee, Retiree, std::vector<std::uint8_t>> photo;
};

inline constexpr std::string_view texte_prenom_demande = "Votre prénom est demandé.";
inline constexpr std::string_view texte_appareil_parti = "Cet appareil n'est plus dans votre messagerie.";

class LecteurDeDocuments {
 public:
  virtual ~LecteurDeDocuments() = default;
  virtual ValeurDeReglage lire_document(std::string_view cle) = 0;
  virtual std::expected<void, std::string> ecrire_document(std::string_view cle, ValeurDeReglage valeur) = 0;
  virtual std::string resume_du_reglage(std::string_view cle) = 0;
  virtual std::vector<AppareilDuCompte> appareils_du_compte() = 0;
  virtual bool demande_attention(std::string_view rubrique) = 0;
  virtual bool est_moderateur() = 0;
  virtual DroitsDuCompte droits_du_compte() = 0;
  virtual std::expected<void, std::string> retirer_appareil(Poignee poignee) = 0;
  virtual std::expected<void, std::string> ecrire_profil(FormulaireDeProfil formulaire) = 0;
  virtual CaseDeCompte supprimer_le_compte() = 0;
  virtual CaseDeCompte se_deconnecter() = 0;
};

// The object over the opened core; the autostart reads the process unless
// a test gives its own environment.
std::shared_ptr<LecteurDeDocuments> lecteur_de_documents(
    std::shared_ptr<const ContexteDuCoeur> contexte, EnvironnementDOuverture ouverture = environnement_d_ouverture());

// The store key of a screen key: the eight keys of earlier versions, else
// "bureau." and the key.
std::string cle_de_stockage(std::string_view cle);

// The position of the first text of `liste` equal to `valeur`; 0 when the
// value is no text or matches none.
std::size_t indice_du_texte(std::span<const std::string_view> liste, const donnees::ValeurRequete& valeur);

// "hands-free" of the assistant: process-wide, false at start, never saved.
bool mains_libres_actif();

// The version and build texts of "apropos.version".
inline constexpr std::string_view texte_de_version = "1.0.0";
inline constexpr std::string_view texte_de_build = "20261210.1";

}  // namespace orvath::bureau
