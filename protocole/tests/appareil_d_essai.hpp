// A device for ratchet tests: identity, signing pair, agreement key,
// published pre-keys, session table and pre-key store, all in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protocole/cliquet.hpp"
#include "protocole/hachage.hpp"
#include "protocole/ouverture.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole::essais {

inline Octets octets_de(const std::string& graine, std::size_t n) {
  Octets o;
  std::uint32_t compteur = 0;
  while (o.size() < n) {
    const std::string bloc = graine + "/" + std::to_string(compteur++);
    const Empreinte h = empreinte(octets_du_texte(bloc));
    o.insert(o.end(), h.begin(), h.end());
  }
  o.resize(n);
  return o;
}

// The device's values derive from its name, so that a test can rebuild the
// same device.
class AppareilDEssai {
 public:
  explicit AppareilDEssai(const std::string& nom, std::size_t nombre_d_uniques = 2)
      : signature_(std::make_shared<const PaireDeSignature>(
            paire_depuis_graine(octets_de(nom + "/signature", 64), libelles_identite))) {
    const Empreinte id = signature_->empreinte_publique();
    identite.assign(id.begin(), id.end());
    appareil = octets_de(nom + "/appareil", 16);
    boite = octets_de(nom + "/boite", 32);
    accord = std::make_shared<const PaireKemHybride>(
        *paire_kem_depuis_graine(octets_de(nom + "/accord", 96)));
    accords = {accord};
    const Octets graine_signee = octets_de(nom + "/signee", 96);
    reserve.signees.push_back({7, secret_depuis(graine_signee)});
    const auto paire_signee = paire_kem_depuis_graine(graine_signee);
    publiee.publique.assign(paire_signee->publique().begin(), paire_signee->publique().end());
    publiee.id = 7;
    const Octets enonce = enonce_pre_cle(appareil, publiee.id, publiee.publique);
    const SignatureHybride s = signer_hybride(*signature_, enonce);
    publiee.signature_p256.assign(s.begin(), s.begin() + 64);
    publiee.signature_mldsa.assign(s.begin() + 64, s.end());
    for (std::size_t i = 0; i < nombre_d_uniques; ++i) {
      const Octets g = octets_de(nom + "/unique/" + std::to_string(i), 96);
      const std::uint64_t numero = 100 + i;
      reserve.uniques.push_back({numero, secret_depuis(g)});
      const auto p = paire_kem_depuis_graine(g);
      uniques.push_back({Octets(p->publique().begin(), p->publique().end()), numero});
    }
  }

  IdentiteLocale locale() const {
    auto paire = signature_;
    return {identite, appareil, accord,
            [paire](VueOctets message) -> std::expected<std::pair<Octets, Octets>, std::string> {
              const SignatureHybride s = signer_hybride(*paire, message);
              return std::pair{Octets(s.begin(), s.begin() + 64), Octets(s.begin() + 64, s.end())};
            }};
  }
  AppareilLocal local() const { return {identite, appareil, boite}; }
  AppareilDestinataire destinataire() const {
    return {identite, appareil, Octets(accord->publique().begin(), accord->publique().end()),
            boite};
  }
  ClesDistantes cles_distantes() const {
    return {appareil, Octets(signature_->publique().begin(), signature_->publique().end()),
            Octets(accord->publique().begin(), accord->publique().end())};
  }
  AppareilExpediteur expediteur() const {
    const ClesDistantes c = cles_distantes();
    return {c.appareil, c.signature, c.accord};
  }

  // The opening inputs of this device, knowing the listed peers.
  EntreesDOuverture entrees(std::vector<const AppareilDEssai*> connus, std::int64_t maintenant_ms,
                            bool limite = false) const {
    EntreesDOuverture e;
    e.accords = accords;
    e.identite = identite;
    e.appareil = appareil;
    e.boite = boite;
    e.trouver_appareil = [connus](VueOctets id, VueOctets dev) -> std::optional<AppareilExpediteur> {
      for (const AppareilDEssai* a : connus) {
        if (std::equal(id.begin(), id.end(), a->identite.begin(), a->identite.end()) &&
            std::equal(dev.begin(), dev.end(), a->appareil.begin(), a->appareil.end())) {
          return a->expediteur();
        }
      }
      return std::nullopt;
    };
    e.sessions = &table;
    e.pre_cles = &reserve;
    e.limite = limite;
    e.maintenant_ms = maintenant_ms;
    return e;
  }

  // Opens a session toward `autre`, with its first one-time pre-key or none.
  EtatCliquet ouvrir_vers(const AppareilDEssai& autre, bool avec_unique, std::int64_t ms) const {
    std::optional<PreCleUnique> unique;
    if (avec_unique) unique = autre.uniques.front();
    auto etat = ouvrir_session_sortante(locale(), autre.identite, autre.cles_distantes(),
                                        autre.publiee, unique, ms);
    EXPECT_TRUE(etat.has_value());
    return std::move(*etat);
  }

  Octets identite;
  Octets appareil;
  Octets boite;
  std::shared_ptr<const PaireKemHybride> accord;
  std::vector<std::shared_ptr<const PaireKemHybride>> accords;
  PreCleSignee publiee;
  std::vector<PreCleUnique> uniques;
  ReservePreCles reserve;
  TableDeSessions table;

 private:
  std::shared_ptr<const PaireDeSignature> signature_;
};

}  // namespace orvath::protocole::essais
