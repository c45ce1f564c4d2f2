#pragma once

// The synced domain "setting": the personalisation of each contact (the
// name and photo the user chose for that person) and where other people's
// animated appearance is shown ("apparence-animer"). Entry keys:
// - "contact:" followed by the person's user identifier as a UUID text,
//   holding the dialect text of a `PersonnalisationContact` (the record's
//   own "user", not the key, decides which person it applies to);
// - "apparence-animer", holding the raw text "partout" (the default),
//   "jamais" or "fiche", not a dialect value.
//
// The state lives in the messaging profile, which the profiles subsystem
// owns, loads and writes; the domain reaches it through `ProfilSynchronise`.
// Everything runs on the master thread.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "coeur/app/messagerie/personnalisation_contact.hpp"
#include "coeur/pont/registre_de_synchro.hpp"
#include "donnees/contact.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_domaine_reglages = "setting";
inline constexpr std::string_view prefixe_contact = "contact:";
inline constexpr std::string_view cle_apparence_animer = "apparence-animer";
inline constexpr std::string_view animation_par_defaut = "partout";

using Personnalisations = std::map<donnees::OctetsUuid, PersonnalisationContact>;

// What the domain uses of the messaging profile and the account directory.
class ProfilSynchronise {
 public:
  virtual ~ProfilSynchronise() = default;
  // Whether the profiles state is loaded (the domain's readiness).
  virtual bool profil_charge() const = 0;
  // Loads the profiles state once (`mon_profil`).
  virtual void charger_profil() = 0;
  // The personalisations by user identifier, and the animation setting.
  virtual Personnalisations& personnalisations() = 0;
  virtual std::string& animation_des_autres() = 0;
  // Rebuilds the profile's derived names from the personalisations and
  // writes the profiles file.
  virtual void enregistrer_profil() = 0;
  // The directory contact of a user identifier, or none.
  virtual donnees::Contact* contact_de(const donnees::OctetsUuid& user) = 0;
  // Writes the account directory.
  virtual void enregistrer_annuaire() = 0;
};

// Whether a key belongs to the domain: "contact:" and anything after it,
// or exactly "apparence-animer". Compared as bytes.
bool concerne_reglage(std::string_view cle);

// The personalised names: user identifier to the chosen name, for the
// personalisations that carry one.
std::map<donnees::OctetsUuid, std::string> noms_personnalises(const Personnalisations& p);

// The domain's export: one entry per personalisation (dialect text,
// compact, keys sorted, "/" escaped) and the animation setting.
pont::EntreesDeDomaine exporter_reglages_synchronises(ProfilSynchronise& profil);

// The domain's import. Received personalisations are stored under their
// own "user" (malformed ones dropped); then deleted "contact:" keys whose
// rest is a UUID remove that person's personalisation, so that a deletion
// wins over a reception in one import. The animation setting takes a
// received "partout", "jamais" or "fiche" (anything else leaves it), or
// "partout" when its key is only deleted. The profile is written; a
// contact whose nickname was the removed personalised name loses it.
void importer_reglages_synchronises(ProfilSynchronise& profil,
                                    const pont::ChangementsRecus& changements);

class DomaineReglage final : public pont::DomaineDeSynchro {
 public:
  explicit DomaineReglage(std::shared_ptr<ProfilSynchronise> profil) : profil_(std::move(profil)) {}
  std::string nom() const override { return std::string(nom_domaine_reglages); }
  pont::EntreesDeDomaine exporter() override { return exporter_reglages_synchronises(*profil_); }
  void appliquer(const pont::ChangementsRecus& changements) override {
    importer_reglages_synchronises(*profil_, changements);
  }
  bool concerne(std::string_view cle) const override { return concerne_reglage(cle); }
  bool pret() const override { return profil_->profil_charge(); }

 private:
  std::shared_ptr<ProfilSynchronise> profil_;
};

}  // namespace orvath::coeur::messagerie
