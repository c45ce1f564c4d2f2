// Differential tests against @noble/post-quantum, an independent
// implementation run under node: thousands of random seeds and messages
// must give byte-identical keys, ciphertexts, shared secrets (implicit
// rejection included) and deterministic signatures, and both sides must
// agree on the verdict for valid and altered signatures. One node process
// serves a whole batch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "protocole/pq/mldsa.hpp"
#include "protocole/pq/mlkem.hpp"
#include "protocole/pq/tests/par_voie.hpp"
#include "protocole/pq/tests/vecteurs_pq.hpp"
#include "protocole/pq/voie_calcul.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole::pq {
namespace {

using tests::depuis_hex;
using tests::vers_hex;

bool noble_disponible() {
  return std::filesystem::exists(std::filesystem::path(orvath::essais::pairs()) /
                                 "node_modules/@noble/post-quantum/ml-kem.js");
}

// Runs the node driver over `lignes`; one answer line per input line.
std::vector<std::string> executer_noble(const std::vector<std::string>& lignes) {
  const auto entree = std::filesystem::temp_directory_path() /
                      ("orvath-pq-noble-" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream f(entree);
    for (const auto& l : lignes) {
      f << l << '\n';
    }
  }
  const std::string commande = "ORVATH_PAIRS='" + orvath::essais::pairs() + "' node '" +
                               orvath::essais::racine() + "/tests/pq/noble.mjs' < '" +
                               entree.string() + "'";
  std::vector<std::string> reponses;
  if (FILE* flux = ::popen(commande.c_str(), "r")) {
    std::string ligne;
    char tampon[65536];
    while (std::fgets(tampon, sizeof tampon, flux) != nullptr) {
      ligne += tampon;
      if (!ligne.empty() && ligne.back() == '\n') {
        ligne.pop_back();
        reponses.push_back(std::move(ligne));
        ligne.clear();
      }
    }
    EXPECT_EQ(::pclose(flux), 0) << "node a échoué";
  }
  std::filesystem::remove(entree);
  EXPECT_EQ(reponses.size(), lignes.size());
  return reponses;
}

std::vector<std::uint8_t> tirer(std::mt19937_64& alea, std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (auto& o : v) {
    o = static_cast<std::uint8_t>(alea());
  }
  return v;
}

std::vector<std::string> champs(const std::string& ligne) {
  std::vector<std::string> c;
  std::istringstream flux(ligne);
  std::string mot;
  while (flux >> mot) {
    c.push_back(mot);
  }
  return c;
}

TEST(Noble, MlkemIdentiqueSurDesGrainesAleatoires) {
  if (!noble_disponible()) {
    ORVATH_ABSENT() << "@noble/post-quantum absent de " << orvath::essais::pairs()
                 << " (scripts/installer-pairs)";
  }
  constexpr int nombre = 2000;
  std::mt19937_64 alea(20260203);
  struct Cas {
    std::vector<std::uint8_t> graine, m;
    std::size_t octet;
    int bit;
  };
  std::vector<Cas> cas;
  std::vector<std::string> lignes;
  for (int i = 0; i < nombre; ++i) {
    Cas c{tirer(alea, 64), tirer(alea, 32), alea() % mlkem_taille_chiffre,
          static_cast<int>(alea() % 8)};
    lignes.push_back("kem " + vers_hex(c.graine) + " " + vers_hex(c.m) + " " +
                     std::to_string(c.octet) + " " + std::to_string(c.bit));
    cas.push_back(std::move(c));
  }
  const auto reponses = executer_noble(lignes);
  ASSERT_EQ(reponses.size(), cas.size());
  // Our side on each code path against the same answers.
  for (const auto voie : {VoieCalcul::Automatique, VoieCalcul::Portable}) {
    const tests::VoieImposee imposee(voie);
    SCOPED_TRACE(voie == VoieCalcul::Portable ? "voie portable" : "voie automatique");
    int differences = 0;
    for (int i = 0; i < nombre && differences < 5; ++i) {
      const auto attendu = champs(reponses[i]);
      ASSERT_EQ(attendu.size(), 5u);
      const auto cle = kem_cles_depuis_graine(cas[i].graine);
      ASSERT_TRUE(cle.has_value());
      const auto resultat = encapsuler_mlkem(cle->cle_encapsulation(), std::span(cas[i].m).first<32>());
      auto altere = resultat.chiffre;
      altere[cas[i].octet] ^= static_cast<std::uint8_t>(1 << cas[i].bit);
      const auto retrouve = decapsuler_mlkem(*cle, resultat.chiffre);
      const auto rejete = decapsuler_mlkem(*cle, altere);
      const std::vector<std::string> obtenu{vers_hex(cle->cle_encapsulation().octets()),
                                            vers_hex(resultat.chiffre), vers_hex(resultat.secret),
                                            vers_hex(*retrouve), vers_hex(*rejete)};
      if (obtenu != attendu) {
        ++differences;
        ADD_FAILURE() << "graine " << vers_hex(cas[i].graine) << " m " << vers_hex(cas[i].m);
      }
      EXPECT_EQ(obtenu[2], obtenu[3]);
      EXPECT_NE(obtenu[3], obtenu[4]);
    }
  }
}

TEST(Noble, MldsaIdentiqueEtMemesVerdicts) {
  if (!noble_disponible()) {
    ORVATH_ABSENT() << "@noble/post-quantum absent de " << orvath::essais::pairs()
                 << " (scripts/installer-pairs)";
  }
  constexpr int nombre = 2000;
  std::mt19937_64 alea(20260204);
  struct Cas {
    std::vector<std::uint8_t> graine, message;
  };
  std::vector<Cas> cas;
  std::vector<std::string> lignes;
  for (int i = 0; i < nombre; ++i) {
    Cas c{tirer(alea, 32), tirer(alea, alea() % 300)};
    lignes.push_back("dsa " + vers_hex(c.graine) + " " + vers_hex(c.message));
    cas.push_back(std::move(c));
  }
  const auto reponses = executer_noble(lignes);
  ASSERT_EQ(reponses.size(), cas.size());

  // The portable path signs the same bytes.
  for (int i = 0; i < nombre; i += 4) {
    const tests::VoieImposee portable(VoieCalcul::Portable);
    const auto cle = mldsa_cles_depuis_graine(std::span(cas[i].graine).first<32>());
    const auto attendu = champs(reponses[i]);
    ASSERT_EQ(attendu.size(), 2u);
    ASSERT_EQ(vers_hex(cle.cle_verification().octets()), attendu[0]) << "voie portable, cas " << i;
    ASSERT_EQ(vers_hex(signer_mldsa(cle, cas[i].message)), attendu[1]) << "voie portable, cas " << i;
  }

  // Our signatures, some altered, for the verification round.
  std::vector<std::string> verifications;
  std::vector<bool> nos_verdicts;
  int differences = 0;
  for (int i = 0; i < nombre && differences < 5; ++i) {
    const auto attendu = champs(reponses[i]);
    ASSERT_EQ(attendu.size(), 2u);
    const auto cle = mldsa_cles_depuis_graine(std::span(cas[i].graine).first<32>());
    const auto publique = cle.cle_verification();
    auto signature = signer_mldsa(cle, cas[i].message);
    if (vers_hex(publique.octets()) != attendu[0] || vers_hex(signature) != attendu[1]) {
      ++differences;
      ADD_FAILURE() << "graine " << vers_hex(cas[i].graine) << " message "
                    << vers_hex(cas[i].message);
    }
    auto message = cas[i].message;
    switch (i % 4) {
      case 0:  // unaltered
        break;
      case 1:  // one bit anywhere in the signature
        signature[alea() % signature.size()] ^= static_cast<std::uint8_t>(1 << (alea() % 8));
        break;
      case 2: {  // one byte of the hint section: positions or counts
        const std::size_t debut = mldsa_taille_signature - 83;
        signature[debut + alea() % 83] = static_cast<std::uint8_t>(alea());
        break;
      }
      case 3:  // another message
        message.push_back(0x2a);
        break;
    }
    nos_verdicts.push_back(verifier_mldsa(publique, message, signature));
    verifications.push_back("ver " + vers_hex(publique.octets()) + " " + vers_hex(message) + " " +
                            vers_hex(signature));
  }
  const auto verdicts = executer_noble(verifications);
  ASSERT_EQ(verdicts.size(), nos_verdicts.size());
  int acceptees = 0;
  for (std::size_t i = 0; i < verdicts.size(); ++i) {
    EXPECT_EQ(verdicts[i] == "1", nos_verdicts[i]) << "cas " << i << " : " << verifications[i].substr(0, 80);
    acceptees += nos_verdicts[i] ? 1 : 0;
    if (i % 4 == 0) {
      EXPECT_TRUE(nos_verdicts[i]);
    }
  }
  EXPECT_GE(acceptees, nombre / 4);
}

}  // namespace
}  // namespace orvath::protocole::pq
