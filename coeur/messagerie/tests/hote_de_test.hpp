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
  // Entries that are there but do not open.
  std::map<std::string, std::string, std::less<>> abimes;
  std::map<std::string, std::string, std::less<>> mis_de_cote;
  std::vector<std::string> lignes;
  std::vector<std::string> avertissements;
  bool coffre_en_panne = false;
  bool ecriture_en_panne = false;
  // Only this entry refuses writes, when set.
  std::string ecriture_refusee;

  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) override {
    if (coffre_en_panne) return std::unexpected("coffre fermé");
    if (abimes.contains(nom)) return std::unexpected("« " + std::string(nom) + " » ne s'ouvre pas");
    auto it = coffre.find(nom);
    if (it == coffre.end()) return std::optional<std::string>();
    return it->second;
  }
  std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) override {
    if (ecriture_en_panne || (!ecriture_refusee.empty() && nom == ecriture_refusee)) {
      return std::unexpected("coffre plein");
    }
    coffre[std::string(nom)] = std::string(texte);
    return {};
  }
  std::optional<std::string> secret_abime(std::string_view nom) override {
    if (!abimes.contains(nom)) return std::nullopt;
    return "« " + std::string(nom) + " » ne s'ouvre pas";
  }
  std::expected<std::string, std::string> mettre_de_cote(std::string_view nom) override {
    auto it = abimes.find(nom);
    if (it == abimes.end()) return std::unexpected("rien à mettre de côté");
    mis_de_cote[std::string(nom) + ".illisible"] = it->second;
    abimes.erase(it);
    return std::string(nom) + ".illisible";
  }
  std::expected<void, std::string> effacer_secret(std::string_view nom) override {
    if (auto it = coffre.find(nom); it != coffre.end()) coffre.erase(it);
    return {};
  }
  void avertir(std::string ligne) override { avertissements.push_back(std::move(ligne)); }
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
