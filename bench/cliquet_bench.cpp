// Envelopes through the double ratchet, per second, with 100-byte account
// messages:
// - chaine_stable: one device seals and the other opens, the same sending
//   chain throughout (every envelope still gets its own hybrid outer layer);
// - tour: the two devices take turns, so every envelope carries a ratchet
//   turn (X25519 and ML-KEM-1024 on both sides);
// - premier_message_N_pre_cles: a session opened from published pre-keys,
//   its first envelope sealed and opened by a receiver that stores N
//   one-time pre-keys (0: only the signed pre-key is used).
// The same work with the Signal client library is bench/cliquet.mjs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"
#include "protocole/hachage.hpp"
#include "protocole/ouverture.hpp"
#include "protocole/signature.hpp"

namespace {

using namespace orvath::protocole;

Octets derive(const std::string& nom, std::size_t n) {
  Octets o;
  for (std::uint32_t i = 0; o.size() < n; ++i) {
    const Empreinte h = empreinte(octets_du_texte(nom + "/" + std::to_string(i)));
    o.insert(o.end(), h.begin(), h.end());
  }
  o.resize(n);
  return o;
}

struct Appareil {
  std::shared_ptr<const PaireDeSignature> signature;
  Octets identite, appareil, boite;
  std::shared_ptr<const PaireKemHybride> accord;
  std::vector<std::shared_ptr<const PaireKemHybride>> accords;
  PreCleSignee publiee;
  std::vector<PreCleUnique> uniques;
  ReservePreCles reserve;
  TableDeSessions table;

  Appareil(const std::string& nom, std::size_t nombre_d_uniques)
      : signature(std::make_shared<const PaireDeSignature>(
            paire_depuis_graine(derive(nom + "/s", 64), libelles_identite))),
        appareil(derive(nom + "/a", 16)),
        boite(derive(nom + "/b", 32)),
        accord(std::make_shared<const PaireKemHybride>(*paire_kem_depuis_graine(derive(nom + "/k", 96)))) {
    identite.assign(signature->empreinte_publique().begin(), signature->empreinte_publique().end());
    accords = {accord};
    const Octets g = derive(nom + "/signee", 96);
    reserve.signees.push_back({1, secret_depuis(g)});
    const auto p = paire_kem_depuis_graine(g);
    publiee.publique.assign(p->publique().begin(), p->publique().end());
    publiee.id = 1;
    const SignatureHybride s = signer_hybride(*signature, enonce_pre_cle(appareil, 1, publiee.publique));
    publiee.signature_p256.assign(s.begin(), s.begin() + 64);
    publiee.signature_mldsa.assign(s.begin() + 64, s.end());
    for (std::size_t i = 0; i < nombre_d_uniques; ++i) {
      const Octets gu = derive(nom + "/u/" + std::to_string(i), 96);
      reserve.uniques.push_back({100 + i, secret_depuis(gu)});
      const auto pu = paire_kem_depuis_graine(gu);
      uniques.push_back({Octets(pu->publique().begin(), pu->publique().end()), 100 + i});
    }
  }
  IdentiteLocale locale() const {
    auto paire = signature;
    return {identite, appareil, accord,
            [paire](VueOctets m) -> std::expected<std::pair<Octets, Octets>, std::string> {
              const SignatureHybride s = signer_hybride(*paire, m);
              return std::pair{Octets(s.begin(), s.begin() + 64), Octets(s.begin() + 64, s.end())};
            }};
  }
  AppareilLocal local() const { return {identite, appareil, boite}; }
  AppareilDestinataire destinataire() const {
    return {identite, appareil, Octets(accord->publique().begin(), accord->publique().end()), boite};
  }
  ClesDistantes cles() const {
    return {appareil, Octets(signature->publique().begin(), signature->publique().end()),
            Octets(accord->publique().begin(), accord->publique().end())};
  }
  EntreesDOuverture entrees(const Appareil& de, std::int64_t ms) const {
    EntreesDOuverture e;
    e.accords = accords;
    e.identite = identite;
    e.appareil = appareil;
    e.boite = boite;
    AppareilExpediteur x{de.appareil, de.cles().signature, de.cles().accord};
    e.trouver_appareil = [x](VueOctets, VueOctets) { return std::optional(x); };
    e.sessions = &table;
    e.pre_cles = &reserve;
    e.maintenant_ms = ms;
    return e;
  }
};

constexpr std::int64_t ms = 1'700'000'000'000;

Octets message() {
  MessageDeCompte m;
  m.genre = "texte";
  m.id.assign(16, 1);
  m.destination.assign(32, 2);
  m.creation = ms;
  m.corps.assign(11, 'x');  // a record of 100 bytes in all
  return ecrire_message_de_compte(m);
}

// Seals from `de` to `vers`, opens at `vers` and stores the new session.
bool aller(Appareil& de, Appareil& vers, const Octets& clair) {
  auto e = sceller_envoi(de.local(), clair, vers.destinataire(), nullptr, de.table, ms);
  if (!e) return false;
  auto o = pas_de_cliquet(*e, vers.entrees(de, ms));
  if (!o) return false;
  ranger_session(std::move(o->etat), false, vers.table);
  return true;
}

void etablir(Appareil& a, Appareil& b, const Octets& clair) {
  ranger_session(*ouvrir_session_sortante(a.locale(), b.identite, b.cles(), b.publiee,
                                          b.uniques.empty() ? std::nullopt : std::optional(b.uniques[0]),
                                          ms),
                 true, a.table);
  aller(a, b, clair);
  aller(b, a, clair);
  aller(a, b, clair);
}

void chaine_stable(benchmark::State& etat) {
  Appareil a("a", 1), b("b", 1);
  const Octets clair = message();
  etablir(a, b, clair);
  for (auto _ : etat) {
    if (!aller(a, b, clair)) etat.SkipWithError("échec");
  }
  etat.SetItemsProcessed(etat.iterations());
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(clair.size()));
}

void tour(benchmark::State& etat) {
  Appareil a("a", 1), b("b", 1);
  const Octets clair = message();
  etablir(a, b, clair);
  bool sens = false;
  for (auto _ : etat) {
    if (!(sens ? aller(a, b, clair) : aller(b, a, clair))) etat.SkipWithError("échec");
    sens = !sens;
  }
  etat.SetItemsProcessed(etat.iterations());
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(clair.size()));
}

void premier_message(benchmark::State& etat, std::size_t pre_cles) {
  Appareil a("a", 0), b("b", pre_cles);
  const Octets clair = message();
  const std::optional<PreCleUnique> unique =
      pre_cles == 0 ? std::nullopt : std::optional(b.uniques.back());
  for (auto _ : etat) {
    a.table.clear();
    b.table.clear();
    auto s = ouvrir_session_sortante(a.locale(), b.identite, b.cles(), b.publiee, unique, ms);
    if (!s) etat.SkipWithError("ouverture");
    ranger_session(std::move(*s), true, a.table);
    if (!aller(a, b, clair)) etat.SkipWithError("échec");
  }
  etat.SetItemsProcessed(etat.iterations());
}

BENCHMARK(chaine_stable)->Name("cliquet/chaine_stable/orvath");
BENCHMARK(tour)->Name("cliquet/tour/orvath");
BENCHMARK_CAPTURE(premier_message, 0, 0)->Name("cliquet/premier_message_0_pre_cles/orvath");
BENCHMARK_CAPTURE(premier_message, 100, 100)->Name("cliquet/premier_message_100_pre_cles/orvath");

}  // namespace

BENCHMARK_MAIN();
