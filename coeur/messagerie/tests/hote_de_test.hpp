#pragma once
// A host for the engine's tests: a vault in memory, and signing keys made
// from a 64-byte seed (the "blob" the core keeps), so that the same blob
// always opens the same keys.

#include <map>
#include <memory>

#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/signature.hpp"

namespace orvath::coeur::messagerie::essais {

class HoteDeTest final : public HoteDeLAppareil {
 public:
  std::map<std::string, std::string, std::less<>> coffre;
  std::vector<std::string> lignes;
  bool coffre_en_panne = false;
  bool ecriture_en_panne = false;

  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) override {
    if (coffre_en_panne) return std::unexpected("coffre fermé");
    auto it = coffre.find(nom);
    if (it == coffre.end()) return std::optional<std::string>();
    return it->second;
  }
  std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) override {
    if (ecriture_en_panne) return std::unexpected("coffre plein");
    coffre[std::string(nom)] = std::string(texte);
    return {};
  }
  std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string> creer_cles_appareil()
      override {
    protocole::OctetsSecrets graine(64);
    protocole::tirer_octets(graine);
    return std::pair{graine, protocole::OctetsSecrets{1}};
  }
  std::expected<ClesDeLAppareil, std::string> ouvrir_cles_appareil(protocole::VueOctets blob,
                                                                 protocole::VueOctets) override {
    return cles_de_la_paire(paire(blob));
  }
  void journaliser(std::string ligne) override { lignes.push_back(std::move(ligne)); }

  static std::shared_ptr<const protocole::PaireDeSignature> paire(protocole::VueOctets graine) {
    return std::make_shared<const protocole::PaireDeSignature>(
        protocole::paire_depuis_graine(graine, protocole::libelles_identite));
  }
};

}  // namespace orvath::coeur::messagerie::essais
