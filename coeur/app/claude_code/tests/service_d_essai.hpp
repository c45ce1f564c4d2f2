#pragma once

// A coding-agent service for one test: a clock the test moves, request ids
// drawn in order, settings in memory, and a store over a temporary data
// folder (the history file lands there).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/claude_code/service_claude.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::claude_code::essais {

using orvath::essais::DossierTemporaire;

class ReglagesDEssai final : public ReglagesDuCompte {
 public:
  std::map<std::string, donnees::ValeurPlist, std::less<>> valeurs;
  std::optional<donnees::ValeurPlist> lire_reglage(std::string_view cle) override {
    auto it = valeurs.find(cle);
    if (it == valeurs.end()) return std::nullopt;
    return it->second;
  }
  void ecrire_reglage(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) override {
    if (valeur) {
      valeurs.insert_or_assign(std::string(cle), std::move(*valeur));
    } else {
      valeurs.erase(std::string(cle));
    }
  }
};

// The n-th id drawn: version-4 form, n in the last byte.
inline IdDeDemande id_numero(std::uint8_t n) {
  IdDeDemande id{};
  id[6] = 0x40;
  id[8] = 0x80;
  id[15] = n;
  return id;
}

inline EvenementCrochet evenement(std::string_view json) {
  auto valeur = donnees::lire_valeur_octets(json);
  EXPECT_TRUE(valeur) << json;
  auto e = lire_evenement_crochet(*valeur);
  EXPECT_TRUE(e) << json;
  return e.value_or(EvenementCrochet{});
}

struct ServiceDEssai {
  ServiceDEssai() {
    ParametresDuService p;
    p.dossier = dossier.dossier("donnees");
    p.magasin = magasin;
    p.reglages = reglages;
    p.horloge = [this] { return temps; };
    p.tirage = [this] { return id_numero(++tirages); };
    p.signaler = [this] { ++signaux; };
    service = creer_service_claude(std::move(p));
    service->etat().dossier_personnel = dossier.dossier("maison");
  }

  EtatClaude& etat() { return service->etat(); }
  std::string projet() const { return dossier / "maison/projet"; }

  DossierTemporaire dossier;
  double temps = 1'800'000'000.0;
  std::uint8_t tirages = 0;
  int signaux = 0;
  std::shared_ptr<ReglagesDEssai> reglages = std::make_shared<ReglagesDEssai>();
  std::shared_ptr<donnees::Magasin> magasin = std::make_shared<donnees::Magasin>();
  std::shared_ptr<ServiceClaude> service;
};

}  // namespace orvath::coeur::claude_code::essais
