// Two devices exchange a thousand messages each way through a channel that
// reorders, loses and duplicates envelopes, with a save and reload of both
// session tables in the middle.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"
#include "protocole/tests/appareil_d_essai.hpp"

namespace orvath::protocole {
namespace {

using essais::AppareilDEssai;

struct EnVol {
  int de;  // 0: A to B, 1: B to A
  std::uint32_t numero;
  Octets octets;
};

Octets message(std::uint32_t numero) {
  MessageDeCompte m;
  m.genre = "texte";
  m.id.assign(16, 0);
  for (int i = 0; i < 4; ++i) m.id[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(numero >> (8 * i));
  m.destination.assign(32, 1);
  m.creation = numero;
  m.corps.assign(40 + numero % 60, static_cast<std::uint8_t>(numero));
  return ecrire_message_de_compte(m);
}

std::uint32_t numero_de(const MessageDeCompte& m) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | m.id[static_cast<std::size_t>(i)];
  return n;
}

// The table through its dialect text and back, as the engine's registry
// file carries it.
TableDeSessions recharger(const TableDeSessions& table) {
  TableDeSessions relue;
  for (const auto& [cle, liste] : table) {
    ListeDeSessions sessions;
    for (const EtatCliquet& etat : liste) {
      const std::string texte = *donnees::ecrire_valeur_texte(*ecrire_etat_cliquet(etat));
      auto valeur = donnees::lire_valeur_octets(texte);
      auto lu = lire_etat_cliquet(std::move(*valeur));
      EXPECT_TRUE(lu.has_value());
      sessions.push_back(std::move(*lu));
    }
    relue.emplace_back(cle, std::move(sessions));
  }
  return relue;
}

TEST(EchangeCliquet, MilleMessagesDansLesDeuxSensAvecDesordrePertesEtDoublons) {
  AppareilDEssai a("echange-a"), b("echange-b");
  std::array<AppareilDEssai*, 2> appareils{&a, &b};
  ranger_session(a.ouvrir_vers(b, true, 0), true, a.table);

  constexpr std::uint32_t par_sens = 1000;
  std::mt19937 alea(20261217);
  std::array<std::uint32_t, 2> envoyes{0, 0};
  std::vector<EnVol> en_vol;
  std::array<std::set<std::uint32_t>, 2> ouverts, perdus, livres;
  std::array<std::set<Octets>, 2> cliquets_vus;
  std::size_t doublons = 0;
  bool recharge = false;
  std::int64_t ms = 1'700'000'000'000;

  const auto envoyer = [&](int de) {
    AppareilDEssai& src = *appareils[static_cast<std::size_t>(de)];
    const AppareilDEssai& dst = *appareils[static_cast<std::size_t>(1 - de)];
    const std::uint32_t n = envoyes[static_cast<std::size_t>(de)]++;
    auto e = sceller_envoi(src.local(), message(n), dst.destinataire(), nullptr, src.table, ms);
    ASSERT_TRUE(e.has_value()) << de << " " << n;
    en_vol.push_back({de, n, std::move(*e)});
  };

  while (envoyes[0] < par_sens || envoyes[1] < par_sens || !en_vol.empty()) {
    ms += 37;
    if (!recharge && envoyes[0] + envoyes[1] >= par_sens) {
      for (AppareilDEssai* x : appareils) {
        TableDeSessions relue = recharger(x->table);
        ASSERT_EQ(relue, x->table);
        x->table = std::move(relue);
      }
      recharge = true;
    }
    const std::uint32_t tirage = alea() % 100;
    const bool b_peut = !b.table.empty();
    if (tirage < 20 && envoyes[0] < par_sens) {
      envoyer(0);
      continue;
    }
    if (tirage < 40 && envoyes[1] < par_sens && b_peut) {
      envoyer(1);
      continue;
    }
    if (en_vol.empty()) {
      if (envoyes[0] < par_sens) envoyer(0);
      else if (b_peut && envoyes[1] < par_sens) envoyer(1);
      continue;
    }
    // Deliver one of the eight oldest envelopes in flight.
    const std::size_t i = alea() % std::min<std::size_t>(en_vol.size(), 8);
    EnVol vol = en_vol[i];
    const auto sens = static_cast<std::size_t>(vol.de);
    const std::uint32_t sort = alea() % 100;
    if (sort < 8 && !livres[sens].contains(vol.numero)) {
      perdus[sens].insert(vol.numero);
      en_vol.erase(en_vol.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (sort >= 92) {
      en_vol.push_back(vol);  // a second copy arrives later
    }
    en_vol.erase(en_vol.begin() + static_cast<std::ptrdiff_t>(i));
    AppareilDEssai& dst = *appareils[1 - sens];
    const AppareilDEssai& src = *appareils[sens];
    auto o = pas_de_cliquet(vol.octets, dst.entrees({&src}, ms));
    if (livres[sens].contains(vol.numero)) {
      ASSERT_FALSE(o.has_value()) << "ouvert deux fois : " << vol.numero;
      EXPECT_EQ(o.error().genre, EchecDOuverture::Genre::DejaRecu);
      ++doublons;
      continue;
    }
    ASSERT_TRUE(o.has_value()) << "sens " << sens << " message " << vol.numero << " genre "
                               << static_cast<int>(o.error().genre);
    livres[sens].insert(vol.numero);
    EXPECT_EQ(numero_de(o->contenu), vol.numero);
    ouverts[sens].insert(vol.numero);
    EXPECT_LE(o->etat.skipped.size(), cles_sautees_max);
    if (o->etat.previousRatchets) {
      EXPECT_LE(o->etat.previousRatchets->size(), anciens_cliquets_max);
    }
    cliquets_vus[sens].insert(*o->etat.theirRatchet);
    if (o->depuis_ouverture) dst.reserve.ouvertures.push_back({o->session, 0});
    ranger_session(std::move(o->etat), true, dst.table);
  }

  for (std::size_t sens = 0; sens < 2; ++sens) {
    // Every envelope that was not lost opened exactly once.
    EXPECT_EQ(ouverts[sens].size() + perdus[sens].size(), par_sens) << sens;
    EXPECT_GT(cliquets_vus[sens].size(), 20u) << "le cliquet a tourné";
  }
  EXPECT_GT(doublons, 20u);
  EXPECT_TRUE(recharge);
}

}  // namespace
}  // namespace orvath::protocole
