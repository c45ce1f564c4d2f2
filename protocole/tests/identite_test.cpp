// Device lists (format, reader, the check a peer runs before trusting a
// device) and the short authentication code.
#include <gtest/gtest.h>

#include <functional>

#include "protocole/aleatoire.hpp"
#include "protocole/identite.hpp"

namespace orvath::protocole {
namespace {

Octets au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

Appareil appareil(std::string nom) {
  Appareil a;
  tirer_octets(a.id);
  a.cle_publique = au_hasard(2657);
  a.cle_accord = au_hasard(1600);
  tirer_octets(a.boite);
  a.nom = std::move(nom);
  return a;
}

// The five fields of a list, each replaceable, to build malformed lists.
struct Champs {
  Octets libelle;
  Octets identite;
  Octets version;
  Octets date;
  std::vector<std::vector<Octets>> appareils;  // five fields each
  std::optional<std::uint32_t> compte_annonce;
};

Octets encoder(const Champs& c) {
  Octets liste;
  const std::uint32_t compte =
      c.compte_annonce.value_or(static_cast<std::uint32_t>(c.appareils.size()));
  for (int d = 24; d >= 0; d -= 8) liste.push_back(static_cast<std::uint8_t>(compte >> d));
  for (const auto& a : c.appareils) {
    std::vector<ChampCanonique> champs;
    for (const Octets& f : a) champs.push_back(ChampCanonique::octets(f));
    const Octets e = encoder_canonique(champs);
    liste.insert(liste.end(), e.begin(), e.end());
  }
  return encoder_canonique({ChampCanonique::octets(c.libelle), ChampCanonique::octets(c.identite),
                            ChampCanonique::octets(c.version), ChampCanonique::octets(c.date),
                            ChampCanonique::octets(liste)});
}

Champs champs_valides() {
  Champs c;
  const std::string_view libelle = "zerval1-appareils";
  c.libelle.assign(libelle.begin(), libelle.end());
  c.identite = au_hasard(32);
  c.version = Octets(8, 1);
  c.date = Octets(8, 2);
  for (const char* nom : {"portable", ""}) {
    const std::string_view n = nom;
    c.appareils.push_back({au_hasard(16), au_hasard(2657), au_hasard(1600), au_hasard(32),
                           Octets(n.begin(), n.end())});
  }
  return c;
}

TEST(ListeAppareils, AllerRetour) {
  ListeAppareils liste;
  tirer_octets(liste.identite);
  liste.version = 0x8000000000000001ULL;  // the top bit is read as it is
  liste.date = 0xFFFFFFFFFFFFFFFFULL;
  liste.appareils = {appareil("Ordinateur de Zoé"), appareil(""), appareil("écran 📺")};
  const Octets octets = encoder_liste_appareils(liste);
  EXPECT_EQ(lire_liste_appareils(octets), liste);

  liste.appareils.clear();
  EXPECT_EQ(lire_liste_appareils(encoder_liste_appareils(liste)), liste);

  // The reader's view of hand-built fields agrees with the writer's layout.
  ASSERT_TRUE(lire_liste_appareils(encoder(champs_valides())).has_value());
}

TEST(ListeAppareils, FormesRefusees) {
  const auto avec = [](std::function<void(Champs&)> changer) {
    Champs c = champs_valides();
    changer(c);
    return encoder(c);
  };
  const auto texte = [](std::string_view t) { return Octets(t.begin(), t.end()); };
  const struct {
    const char* nom;
    Octets octets;
  } cas[] = {
      {"libellé de 16 octets", avec([&](Champs& c) { c.libelle = texte("zerval1-appareil"); })},
      {"autre libellé", avec([&](Champs& c) { c.libelle = texte("zerval1-appareilz"); })},
      {"identité de 31 octets", avec([](Champs& c) { c.identite.pop_back(); })},
      {"identité de 33 octets", avec([](Champs& c) { c.identite.push_back(0); })},
      {"version de 7 octets", avec([](Champs& c) { c.version.pop_back(); })},
      {"date de 9 octets", avec([](Champs& c) { c.date.push_back(0); })},
      {"deux appareils annoncés, un présent", avec([](Champs& c) {
         c.appareils.pop_back();
         c.compte_annonce = 2;
       })},
      {"un appareil annoncé, deux présents", avec([](Champs& c) { c.compte_annonce = 1; })},
      {"identifiant de 15 octets", avec([](Champs& c) { c.appareils[0][0].pop_back(); })},
      {"blob de 2656 octets", avec([](Champs& c) { c.appareils[0][1].pop_back(); })},
      {"clé d'accord ML-KEM seule", avec([](Champs& c) { c.appareils[1][2].resize(1568); })},
      {"boîte de 31 octets", avec([](Champs& c) { c.appareils[1][3].pop_back(); })},
      {"nom en UTF-8 trop long", avec([](Champs& c) { c.appareils[0][4] = {0xC0, 0x80}; })},
      {"nom avec une moitié de paire", avec([](Champs& c) { c.appareils[0][4] = {0xED, 0xA0, 0x80}; })},
      {"nom au-delà de U+10FFFF", avec([](Champs& c) { c.appareils[0][4] = {0xF4, 0x90, 0x80, 0x80}; })},
      {"nom coupé", avec([](Champs& c) { c.appareils[0][4] = {'a', 0xE2, 0x82}; })},
      {"nom avec 0xFF", avec([](Champs& c) { c.appareils[0][4] = {0xFF}; })},
      {"appareil à quatre champs", avec([](Champs& c) { c.appareils[0].pop_back(); })},
  };
  for (const auto& c : cas) EXPECT_FALSE(lire_liste_appareils(c.octets).has_value()) << c.nom;

  Octets valide = encoder(champs_valides());
  valide.push_back(0);
  EXPECT_FALSE(lire_liste_appareils(valide).has_value()) << "octet en trop";
  valide.resize(valide.size() - 2);
  EXPECT_FALSE(lire_liste_appareils(valide).has_value()) << "liste tronquée";
  EXPECT_FALSE(lire_liste_appareils({}).has_value()) << "vide";
}

TEST(ListeAppareils, VerificationParLePair) {
  const PaireDeSignature identite = paire_d_identite(au_hasard(32));
  const PaireDeSignature intrus = paire_d_identite(au_hasard(32));
  ListeAppareils liste;
  liste.identite = identite.empreinte_publique();
  liste.version = liste.date = 1767225600000;
  liste.appareils = {appareil("bureau")};
  const Octets octets = encoder_liste_appareils(liste);
  const SignatureP256 p256 = signer_p256(identite, octets);
  const pq::SignatureMldsa mldsa = signer_mldsa(identite, octets);
  EXPECT_EQ(verifier_liste_appareils(identite.publique(), octets, p256, mldsa), liste);

  // Signed by someone else, presented under someone else's key, or naming
  // another identity than the one that signed: each is refused.
  EXPECT_FALSE(verifier_liste_appareils(intrus.publique(), octets, p256, mldsa).has_value());
  EXPECT_FALSE(verifier_liste_appareils(intrus.publique(), octets, signer_p256(intrus, octets),
                                        signer_mldsa(intrus, octets))
                   .has_value());
  EXPECT_FALSE(verifier_liste_appareils(identite.publique(), octets, p256,
                                        signer_mldsa(intrus, octets))
                   .has_value());
  ListeAppareils autre = liste;
  autre.identite = intrus.empreinte_publique();
  const Octets autre_octets = encoder_liste_appareils(autre);
  EXPECT_FALSE(verifier_liste_appareils(identite.publique(), autre_octets,
                                        signer_p256(identite, autre_octets),
                                        signer_mldsa(identite, autre_octets))
                   .has_value());
  // A signed but malformed list is not a list.
  const Octets tronquee(octets.begin(), octets.end() - 1);
  EXPECT_FALSE(verifier_liste_appareils(identite.publique(), tronquee,
                                        signer_p256(identite, tronquee),
                                        signer_mldsa(identite, tronquee))
                   .has_value());
}

TEST(CodeSas, QuatreChiffresDansLOrdreDonne) {
  std::size_t ordre_compte = 0;
  std::size_t zero_en_tete = 0;
  for (int i = 0; i < 200; ++i) {
    const Octets a = au_hasard(32), b = au_hasard(32), c = au_hasard(16);
    const std::string code = code_sas(a, b, c);
    ASSERT_EQ(code.size(), 4u);
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    EXPECT_EQ(code_sas(a, b, c), code);
    if (code_sas(b, a, c) != code) ++ordre_compte;
    if (code[0] == '0') ++zero_en_tete;
  }
  EXPECT_GT(ordre_compte, 150u) << "échanger a et b doit en général changer le code";
  EXPECT_GT(zero_en_tete, 0u) << "les petits codes gardent leurs zéros de tête";
}

}  // namespace
}  // namespace orvath::protocole
