// Binary property lists: the decoder's bounds and error texts, the object
// encoding, agreement with Python's plistlib both ways, and the reload of
// the settings table through the store.
#include "donnees/plist.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::donnees {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using orvath::essais::ecrire_fichier;
using essais::texte_de;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Octets = std::vector<std::uint8_t>;

void ajouter_be(std::uint64_t n, unsigned taille, Octets& sortie) {
  for (unsigned i = taille; i-- > 0;) sortie.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

// Lays a file out from raw objects, with every trailer field overridable,
// so that each check of the decoder can be reached on its own.
struct Fabrique {
  std::vector<Octets> objets = {};
  unsigned o = 1;
  unsigned r = 1;
  std::uint64_t haut = 0;
  std::optional<std::uint64_t> n = std::nullopt;
  std::optional<std::uint64_t> t = std::nullopt;
  std::optional<std::vector<std::uint64_t>> decalages = std::nullopt;

  Octets fabriquer() const {
    Octets sortie = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> vrais;
    for (const auto& objet : objets) {
      vrais.push_back(sortie.size());
      sortie.insert(sortie.end(), objet.begin(), objet.end());
    }
    const std::uint64_t table = sortie.size();
    for (std::uint64_t d : decalages.value_or(vrais)) ajouter_be(d, std::min(o, 8u), sortie);
    sortie.insert(sortie.end(), 6, 0);
    sortie.push_back(static_cast<std::uint8_t>(o));
    sortie.push_back(static_cast<std::uint8_t>(r));
    ajouter_be(n.value_or(objets.size()), 8, sortie);
    ajouter_be(haut, 8, sortie);
    ajouter_be(t.value_or(table), 8, sortie);
    return sortie;
  }
};

Fabrique un_objet(Octets objet) { return Fabrique{.objets = {std::move(objet)}}; }

Octets repete(std::initializer_list<std::uint8_t> debut, std::size_t n, std::uint8_t octet) {
  Octets sortie(debut);
  sortie.insert(sortie.end(), n, octet);
  return sortie;
}

// Arrays nested `niveaux` deep below the top, the innermost one empty.
Octets imbrication(std::size_t niveaux) {
  Fabrique f;
  f.r = 2;
  f.o = 2;
  for (std::size_t i = 0; i < niveaux; ++i) {
    f.objets.push_back({0xA1, static_cast<std::uint8_t>((i + 1) >> 8), static_cast<std::uint8_t>(i + 1)});
  }
  f.objets.push_back({0xA0});
  return f.fabriquer();
}

// ---------------------------------------------------------------- decoding

TEST(DecodagePlist, ChaqueFauteDonneSonTexte) {
  struct Cas {
    const char* nom;
    Octets octets;
    const char* erreur;
  };
  Octets court = repete({'b', 'p', 'l', 'i', 's', 't', '0', '0'}, 31, 0);
  Octets mauvaise_entete = un_objet({0x08}).fabriquer();
  mauvaise_entete[7] = '1';

  Fabrique chaine;  // 40 arrays, each holding the next one twice
  for (std::uint8_t i = 0; i < 40; ++i) {
    chaine.objets.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
  }
  chaine.objets.push_back({0x09});

  Fabrique cycle_par_dictionnaire{.objets = {{0xA1, 0x01}, {0xD1, 0x02, 0x00}, {0x51, 'k'}}};
  Fabrique cle_entiere{.objets = {{0xD1, 0x01, 0x02}, {0x10, 0x05}, {0x09}}};

  const Cas cas[] = {
      {"39 octets", court, "pas une liste binaire"},
      {"entête bplist01", mauvaise_entete, "pas une liste binaire"},
      {"R nul", Fabrique{.objets = {{0x08}}, .r = 0}.fabriquer(), "fin de liste invalide"},
      {"R de 9", Fabrique{.objets = {{0x08}}, .r = 9}.fabriquer(), "fin de liste invalide"},
      {"O nul", Fabrique{.objets = {{0x08}}, .o = 0}.fabriquer(), "fin de liste invalide"},
      {"O de 9", Fabrique{.objets = {{0x08}}, .o = 9}.fabriquer(), "fin de liste invalide"},
      {"objet du haut égal à N", Fabrique{.objets = {{0x08}}, .haut = 1}.fabriquer(),
       "fin de liste invalide"},
      {"N × O déborde", Fabrique{.objets = {{0x08}}, .o = 8, .n = std::uint64_t{1} << 62}.fabriquer(),
       "table trop grande"},
      {"T sous 8", Fabrique{.objets = {{0x08}}, .t = 7}.fabriquer(),
       "table des objets hors de la liste"},
      {"table au-delà de la fin", Fabrique{.objets = {{0x08}}, .t = 10}.fabriquer(),
       "table des objets hors de la liste"},
      {"T + N × O déborde",
       Fabrique{.objets = {{0x08}}, .o = 4, .n = std::uint64_t{1} << 61,
                .t = std::numeric_limits<std::uint64_t>::max() - 2}
           .fabriquer(),
       "table des objets hors de la liste"},
      {"décalage sous 8", Fabrique{.objets = {{0x08}}, .decalages = std::vector<std::uint64_t>{7}}.fabriquer(),
       "objet hors de la liste"},
      {"décalage égal à T", Fabrique{.objets = {{0x08}}, .decalages = std::vector<std::uint64_t>{9}}.fabriquer(),
       "objet hors de la liste"},
      {"référence hors du tableau", un_objet({0xA1, 0x05}).fabriquer(), "référence hors du tableau"},
      {"514 niveaux", imbrication(513), "trop profonde"},
      {"données tronquées", un_objet({0x45, 0x01, 0x02}).fabriquer(), "objet tronqué"},
      {"entier de 32 octets tronqué", un_objet(repete({0x15}, 16, 0)).fabriquer(), "objet tronqué"},
      {"longueur tronquée", un_objet({0x4F, 0x11, 0x00}).fabriquer(), "objet tronqué"},
      {"références tronquées", Fabrique{.objets = {{0xA3, 0x01}, {0x08}}}.fabriquer(), "objet tronqué"},
      {"réel tronqué", un_objet({0x23, 0, 0, 0, 0}).fabriquer(), "objet tronqué"},
      {"date tronquée", un_objet({0x33, 0}).fabriquer(), "objet tronqué"},
      {"nul", un_objet({0x00}).fabriquer(), "objet nul ou de remplissage"},
      {"remplissage", un_objet({0x0F}).fabriquer(), "objet nul ou de remplissage"},
      {"entier de 32 octets", un_objet(repete({0x15}, 32, 0)).fabriquer(), "entier trop grand"},
      {"réel de 2 octets", un_objet({0x21, 0, 0}).fabriquer(), "réel de taille inconnue"},
      {"réel de 16 octets", un_objet(repete({0x24}, 16, 0)).fabriquer(), "réel de taille inconnue"},
      {"identifiant", un_objet({0x80, 0x01}).fabriquer(), "objet de genre inconnu"},
      {"date de 4 octets", un_objet({0x32, 0, 0, 0, 0}).fabriquer(), "objet de genre inconnu"},
      {"genre 0x7", un_objet({0x70}).fabriquer(), "objet de genre inconnu"},
      {"ensemble ordonné", un_objet({0xB0}).fabriquer(), "objet de genre inconnu"},
      {"genre 0xF", un_objet({0xF0}).fabriquer(), "objet de genre inconnu"},
      {"longueur sans entier", un_objet({0x4F, 0x50, 0x00}).fabriquer(), "longueur sans entier"},
      {"longueur de 16 octets", un_objet(repete({0x5F, 0x14}, 16, 0)).fabriquer(),
       "longueur trop grande"},
      {"texte trop long", un_objet({0x6F, 0x13, 0x80, 0, 0, 0, 0, 0, 0, 0}).fabriquer(),
       "texte trop long"},
      {"demi-caractère haut seul", un_objet({0x61, 0xD8, 0x00}).fabriquer(), "UTF-16 invalide"},
      {"demi-caractère bas seul", un_objet({0x61, 0xDC, 0x00}).fabriquer(), "UTF-16 invalide"},
      {"haut suivi d'une lettre", un_objet({0x62, 0xD8, 0x00, 0x00, 0x41}).fabriquer(),
       "UTF-16 invalide"},
      {"liste qui se contient", un_objet({0xA1, 0x00}).fabriquer(), "cycle"},
      {"cycle par un dictionnaire", cycle_par_dictionnaire.fabriquer(), "cycle"},
      {"clé entière", cle_entiere.fabriquer(), "clé qui n'est pas un texte"},
      {"partages en chaîne", chaine.fabriquer(), "liste trop grande une fois développée"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto resultat = decoder_plist(c.octets);
    ASSERT_FALSE(resultat);
    EXPECT_EQ(resultat.error(), c.erreur);
  }
}

TEST(DecodagePlist, LitChaqueGenreDObjet) {
  auto reel32 = std::bit_cast<std::uint32_t>(1.5f);
  auto reel64 = std::bit_cast<std::uint64_t>(-2.25);
  Octets date = {0x33};
  ajouter_be(std::bit_cast<std::uint64_t>(7.5), 8, date);
  Octets r64 = {0x23};
  ajouter_be(reel64, 8, r64);
  Octets texte15 = {0x5F, 0x10, 0x0F};
  for (int i = 0; i < 15; ++i) texte15.push_back('a' + i);

  struct Cas {
    const char* nom;
    Octets octets;
    ValeurPlist attendu;
  };
  const Cas cas[] = {
      {"faux", un_objet({0x08}).fabriquer(), ValeurPlist(false)},
      {"vrai", un_objet({0x09}).fabriquer(), ValeurPlist(true)},
      {"0x10 0xFF", un_objet({0x10, 0xFF}).fabriquer(), ValeurPlist(255)},
      {"0x11", un_objet({0x11, 0x01, 0x00}).fabriquer(), ValeurPlist(256)},
      {"0x12", un_objet({0x12, 0xFF, 0xFF, 0xFF, 0xFF}).fabriquer(), ValeurPlist(std::int64_t{4294967295})},
      {"0x13 de huit 0xFF", un_objet(repete({0x13}, 8, 0xFF)).fabriquer(), ValeurPlist(-1)},
      {"16 octets : les 8 derniers",
       un_objet({0x14, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 5}).fabriquer(), ValeurPlist(5)},
      {"réel de 4 octets",
       un_objet({0x22, static_cast<std::uint8_t>(reel32 >> 24), static_cast<std::uint8_t>(reel32 >> 16),
                 static_cast<std::uint8_t>(reel32 >> 8), static_cast<std::uint8_t>(reel32)})
           .fabriquer(),
       ValeurPlist(1.5)},
      {"réel de 8 octets", un_objet(r64).fabriquer(), ValeurPlist(-2.25)},
      {"date", un_objet(date).fabriquer(), ValeurPlist(DatePlist{7.5})},
      {"données", un_objet({0x42, 0x00, 0xFF}).fabriquer(), ValeurPlist(Octets{0x00, 0xFF})},
      {"texte d'un octet 0xE9", un_objet({0x51, 0xE9}).fabriquer(), ValeurPlist("\xC3\xA9")},
      {"longueur de 15", un_objet(texte15).fabriquer(), ValeurPlist("abcdefghijklmno")},
      {"UTF-16 avec paire", un_objet({0x63, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}).fabriquer(),
       ValeurPlist("\xC3\xA9\xF0\x9F\x98\x80")},
      {"ensemble lu comme une liste", Fabrique{.objets = {{0xC2, 0x01, 0x01}, {0x51, 'x'}}}.fabriquer(),
       ValeurPlist(ValeurPlist::Liste{"x", "x"})},
      {"conteneur partagé lu deux fois",
       Fabrique{.objets = {{0xA2, 0x01, 0x01}, {0xA1, 0x02}, {0x10, 0x07}}}.fabriquer(),
       ValeurPlist(ValeurPlist::Liste{ValeurPlist::Liste{7}, ValeurPlist::Liste{7}})},
      {"dictionnaire dans l'ordre du fichier, doublons gardés",
       Fabrique{.objets = {{0xD2, 0x01, 0x01, 0x02, 0x03}, {0x51, 'k'}, {0x10, 0x01}, {0x10, 0x02}}}
           .fabriquer(),
       ValeurPlist(ValeurPlist::Dictionnaire{{"k", 1}, {"k", 2}})},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto resultat = decoder_plist(c.octets);
    ASSERT_TRUE(resultat) << resultat.error();
    EXPECT_TRUE(*resultat == c.attendu);
  }
}

TEST(DecodagePlist, LisCinqCentTreizeNiveauxEtNonPlus) {
  auto resultat = decoder_plist(imbrication(512));
  ASSERT_TRUE(resultat) << resultat.error();
  std::size_t profondeur = 0;
  const ValeurPlist* v = &*resultat;
  while (!v->liste().empty()) {
    v = &v->liste()[0];
    ++profondeur;
  }
  EXPECT_EQ(profondeur, 512u);
  EXPECT_EQ(decoder_plist(imbrication(513)).error(), "trop profonde");
}

TEST(DecodagePlist, UnPartageExponentielEstArreteVite) {
  // 64 levels of [next, next]: 2^64 objects once expanded.
  Fabrique chaine;
  for (std::uint8_t i = 0; i < 64; ++i) {
    chaine.objets.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
  }
  chaine.objets.push_back({0x42, 0xAB, 0xCD});
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(decoder_plist(chaine.fabriquer()).error(), "liste trop grande une fois développée");
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(20));

  // One large data object referenced many times is bounded by its bytes.
  Fabrique donnees{.o = 4, .r = 1};
  Octets liste = {0xAF, 0x11, 0x0F, 0xFF};  // 4095 references to object 1
  liste.insert(liste.end(), 4095, 0x01);
  Octets gros = {0x4F, 0x12, 0x00, 0x01, 0x00, 0x00};  // 65536 bytes
  gros.insert(gros.end(), 65536, 0x5A);
  donnees.objets = {liste, gros};
  EXPECT_EQ(decoder_plist(donnees.fabriquer()).error(), "liste trop grande une fois développée");
}

// ---------------------------------------------------------------- encoding

TEST(EncodagePlist, OctetsDeChaqueGenre) {
  Octets reel = {0x23};
  ajouter_be(std::bit_cast<std::uint64_t>(1.5), 8, reel);
  Octets date = {0x33};
  ajouter_be(std::bit_cast<std::uint64_t>(-3.0), 8, date);
  Octets texte15 = {0x5F, 0x10, 0x0F};
  texte15.insert(texte15.end(), 15, 'a');
  Octets texte14 = {0x5E};
  texte14.insert(texte14.end(), 14, 'a');
  Octets donnees15 = {0x4F, 0x10, 0x0F};
  donnees15.insert(donnees15.end(), 15, 0x00);

  struct Cas {
    const char* nom;
    ValeurPlist valeur;
    Octets octets;
  };
  const Cas cas[] = {
      {"vrai", true, {0x09}},
      {"faux", false, {0x08}},
      {"0", 0, {0x10, 0x00}},
      {"255", 255, {0x10, 0xFF}},
      {"256", 256, {0x11, 0x01, 0x00}},
      {"65535", 65535, {0x11, 0xFF, 0xFF}},
      {"65536", 65536, {0x12, 0x00, 0x01, 0x00, 0x00}},
      {"2^32", std::int64_t{1} << 32, {0x13, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"-1", -1, repete({0x13}, 8, 0xFF)},
      {"réel", 1.5, reel},
      {"date", DatePlist{-3.0}, date},
      {"14 octets ASCII", std::string(14, 'a'), texte14},
      {"15 octets ASCII", std::string(15, 'a'), texte15},
      {"texte non ASCII en UTF-16", "\xC3\xA9\xF0\x9F\x98\x80", {0x63, 0x00, 0xE9, 0xD8, 0x3D, 0xDE, 0x00}},
      {"15 octets de données", Octets(15, 0), donnees15},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<Octets> objets;
    EXPECT_EQ(ajouter_objet_plist(c.valeur, objets, 1), 0u);
    ASSERT_EQ(objets.size(), 1u);
    EXPECT_EQ(objets[0], c.octets);
  }
}

TEST(EncodagePlist, ConteneursNumerotesEnPreordreClesTriees) {
  std::vector<Octets> objets;
  ValeurPlist valeur(ValeurPlist::Liste{
      ValeurPlist(ValeurPlist::Dictionnaire{{"b", 1}, {"a", 2}, {"b", 3}}),
      "x",
  });
  EXPECT_EQ(ajouter_objet_plist(valeur, objets, 2), 0u);
  EXPECT_THAT(objets, ElementsAre(Octets{0xA2, 0x00, 0x01, 0x00, 0x08},
                                  // keys "a", "b", "b" (stable), then their values
                                  Octets{0xD3, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05,
                                         0x00, 0x06, 0x00, 0x07},
                                  Octets{0x51, 'a'}, Octets{0x51, 'b'}, Octets{0x51, 'b'},
                                  Octets{0x10, 0x02}, Octets{0x10, 0x01}, Octets{0x10, 0x03},
                                  Octets{0x51, 'x'}));
  EXPECT_EQ(compter_objets_plist(valeur), objets.size());
}

TEST(EncodagePlist, LeFichierEntierSeRelitEtChoisitSesTailles) {
  ValeurPlist::Liste grande;
  for (int i = 0; i < 300; ++i) grande.emplace_back(i * 1000);
  ValeurPlist valeur(ValeurPlist::Dictionnaire{
      {"a", ValeurPlist(grande)},
      {"b", ValeurPlist(ValeurPlist::Dictionnaire{{"c", DatePlist{1.25}}, {"d", Octets{1, 2}}})},
  });
  auto octets = encoder_plist(valeur);
  ASSERT_GE(octets.size(), 40u);
  const std::size_t fin = octets.size() - 32;
  EXPECT_EQ(octets[fin + 7], 2);  // over 256 objects: references of 2 bytes
  EXPECT_EQ(octets[fin + 6], 2);  // offsets below 65,536
  auto relu = decoder_plist(octets);
  ASSERT_TRUE(relu) << relu.error();
  EXPECT_TRUE(*relu == valeur);

  ValeurPlist petit(ValeurPlist::Dictionnaire{});
  auto octets_petit = encoder_plist(petit);
  EXPECT_EQ(octets_petit.size(), 8u + 1 + 1 + 32);
  EXPECT_TRUE(decoder_plist(octets_petit).value() == petit);
}

// ---------------------------------------------------------------- Python's plistlib

// A canonical text of a value, identical to what the Python script prints.
std::string canonique(const ValeurPlist& v, bool trier_les_cles) {
  auto hex = [](auto debut, auto fin) {
    std::string s;
    for (auto it = debut; it != fin; ++it) s += fmt::format("{:02x}", static_cast<std::uint8_t>(*it));
    return s;
  };
  switch (v.genre()) {
    case ValeurPlist::Genre::Booleen:
      return v.booleen() ? "b:1" : "b:0";
    case ValeurPlist::Genre::Entier:
      return fmt::format("i:{}", v.entier());
    case ValeurPlist::Genre::Reel:
      return fmt::format("r:{:016x}", std::bit_cast<std::uint64_t>(v.reel()));
    case ValeurPlist::Genre::Date:
      return fmt::format("t:{}", std::llround(v.date().secondes * 1e6));
    case ValeurPlist::Genre::Donnees:
      return "x:" + hex(v.donnees().begin(), v.donnees().end());
    case ValeurPlist::Genre::Texte:
      return "s:" + hex(v.texte().begin(), v.texte().end());
    case ValeurPlist::Genre::Liste: {
      std::string s = "L[";
      for (std::size_t i = 0; i < v.liste().size(); ++i) {
        if (i) s += ',';
        s += canonique(v.liste()[i], trier_les_cles);
      }
      return s + "]";
    }
    case ValeurPlist::Genre::Dictionnaire: {
      auto entrees = v.dictionnaire();
      if (trier_les_cles) {
        std::stable_sort(entrees.begin(), entrees.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
      }
      std::string s = "D{";
      for (std::size_t i = 0; i < entrees.size(); ++i) {
        if (i) s += ',';
        s += canonique(ValeurPlist(entrees[i].first), false) + "=" +
             canonique(entrees[i].second, trier_les_cles);
      }
      return s + "}";
    }
  }
  return {};
}

constexpr std::string_view SCRIPT_PYTHON = R"PY(
import datetime, plistlib, struct, sys

def canon(v):
    if isinstance(v, bool):
        return "b:%d" % v
    if isinstance(v, int):
        return "i:%d" % v
    if isinstance(v, float):
        return "r:" + struct.pack(">d", v).hex()
    if isinstance(v, datetime.datetime):
        return "t:%d" % ((v - datetime.datetime(2001, 1, 1)) // datetime.timedelta(microseconds=1))
    if isinstance(v, bytes):
        return "x:" + v.hex()
    if isinstance(v, str):
        return "s:" + v.encode("utf-8").hex()
    if isinstance(v, list):
        return "L[" + ",".join(canon(e) for e in v) + "]"
    if isinstance(v, dict):
        return "D{" + ",".join(canon(k) + "=" + canon(x) for k, x in v.items()) + "}"
    raise TypeError(type(v))

partage = [1, "partagé", {"k": b"\x00"}]
valeur = {
    "booleens": [True, False],
    "entiers": [0, 1, 255, 256, 65535, 65536, 2**32, 2**63 - 1, -1, -2**63],
    "reels": [1.5, -0.0, 1e300, 3.14159, 2.5e-310],
    "date": datetime.datetime(2024, 6, 11, 8, 30, 15, 250000),
    "avant": datetime.datetime(1990, 1, 1),
    "donnees": b"\x00\x01\xff" * 10,
    "textes": ["", "a", "é", "日本語", "😀 emoji", "x" * 20, "ü" * 20, "ÿ"],
    "partage": [partage, partage, "partagé", "partagé"],
    "imbrique": {"z": {"y": {"x": []}}, "vide": {}},
    "grande": list(range(300)),
}

if sys.argv[1] == "ecrire":
    octets = plistlib.dumps(valeur, fmt=plistlib.FMT_BINARY)
    open(sys.argv[2], "wb").write(octets)
    print(canon(plistlib.loads(octets)))
else:
    print(canon(plistlib.load(open(sys.argv[2], "rb"))))
)PY";

class PlistAvecPython : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) {
      ORVATH_ABSENT() << "python3 et son module plistlib sont introuvables";
    }
    ecrire_fichier(dossier_ / "plist.py", SCRIPT_PYTHON);
  }

  // Runs the script and answers what it printed (without the final newline).
  std::string lancer(std::string_view mode, const std::filesystem::path& fichier) {
    const auto sortie = dossier_ / "sortie.txt";
    const std::string commande = fmt::format("python3 '{}' {} '{}' > '{}'", (dossier_ / "plist.py").string(),
                                             mode, fichier.string(), sortie.string());
    EXPECT_EQ(std::system(commande.c_str()), 0) << commande;
    std::string texte = lire_fichier(sortie);
    if (!texte.empty() && texte.back() == '\n') texte.pop_back();
    return texte;
  }

  DossierTemporaire dossier_;
};

TEST_F(PlistAvecPython, LesFichiersDePythonSeDecodentALaMemeValeur) {
  const auto fichier = dossier_ / "python.plist";
  const std::string attendu = lancer("ecrire", fichier);
  ASSERT_FALSE(attendu.empty());
  auto valeur = decoder_plist(essais::octets_de(lire_fichier(fichier)));
  ASSERT_TRUE(valeur) << valeur.error();
  EXPECT_EQ(canonique(*valeur, false), attendu);
}

TEST_F(PlistAvecPython, PythonRelitNosFichiersALaMemeValeur) {
  ValeurPlist::Liste grande;
  for (int i = 0; i < 70000; i += 7) grande.emplace_back(i);
  ValeurPlist valeur(ValeurPlist::Dictionnaire{
      {"zèbre", "dernier par ordre des octets"},
      {"entiers", ValeurPlist(ValeurPlist::Liste{0, 255, 256, 65535, 65536, std::int64_t{1} << 32,
                                                 std::numeric_limits<std::int64_t>::max(), -1,
                                                 std::numeric_limits<std::int64_t>::min()})},
      {"reels", ValeurPlist(ValeurPlist::Liste{1.5, -0.0, 1e300, 2.5e-310})},
      {"date", DatePlist{739787415.25}},
      {"avant", DatePlist{-346723200.0}},
      {"donnees", Octets(40, 0xA5)},
      {"textes", ValeurPlist(ValeurPlist::Liste{"", "a", "\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5",
                                                "\xF0\x9F\x98\x80", std::string(15, 'q')})},
      {"vide", ValeurPlist(ValeurPlist::Dictionnaire{})},
      {"grande", ValeurPlist(grande)},
      {"booleens", ValeurPlist(ValeurPlist::Liste{true, false})},
  });
  const auto fichier = dossier_ / "orvath.plist";
  auto octets = encoder_plist(valeur);
  ecrire_fichier(fichier, texte_de(octets));
  EXPECT_EQ(lancer("lire", fichier), canonique(valeur, true));
}

// ---------------------------------------------------------------- settings reload

class RelectureDesReglages : public ::testing::Test {
 protected:
  void poser(const ValeurPlist& racine) { ecrire_fichier(table_.chemin, texte_de(encoder_plist(racine))); }

  DossierTemporaire dossier_;
  Magasin magasin_;
  TableDeReglages table_{.chemin = dossier_ / "reglages.plist"};
};

TEST_F(RelectureDesReglages, FusionneSansRemplacerLesValeursDeTravail) {
  table_.travail["interface"]["theme"] = "sombre";
  table_.travail["interface"]["seulement-ici"] = 1;
  table_.a_relire = true;
  poser(ValeurPlist(ValeurPlist::Dictionnaire{
      {"interface", ValeurPlist(ValeurPlist::Dictionnaire{{"theme", "clair"}, {"taille", 3}, {"taille", 4}})},
      {"son", ValeurPlist(ValeurPlist::Dictionnaire{{"volume", 0.5}})},
      {"son", ValeurPlist(ValeurPlist::Dictionnaire{{"muet", true}})},
  }));
  lire_plist_binaire(table_, magasin_);

  EXPECT_FALSE(table_.a_relire);
  TableDesEspaces travail = {
      {"interface", {{"seulement-ici", 1}, {"taille", 4}, {"theme", "sombre"}}},
      {"son", {{"muet", true}}},
  };
  EXPECT_EQ(table_.travail, travail);
  TableDesEspaces instantane = {
      {"interface", {{"taille", 4}, {"theme", "clair"}}},
      {"son", {{"muet", true}}},
  };
  EXPECT_EQ(table_.instantane, instantane);
  EXPECT_THAT(magasin_.journal(), IsEmpty());
}

TEST_F(RelectureDesReglages, FichierAbsentOuIllisible) {
  table_.travail["a"]["b"] = 1;
  table_.a_relire = true;
  lire_plist_binaire(table_, magasin_);
  EXPECT_FALSE(table_.a_relire);
  EXPECT_EQ(table_.travail.size(), 1u);

  // Something that cannot be read: try again before the next use.
  std::filesystem::create_directory(table_.chemin);
  lire_plist_binaire(table_, magasin_);
  EXPECT_TRUE(table_.a_relire);
  EXPECT_EQ(table_.travail.size(), 1u);
  EXPECT_THAT(magasin_.journal(), ElementsAre("reglages.plist n'a pas pu être lu : " +
                                              std::system_category().message(EISDIR)));
}

TEST_F(RelectureDesReglages, UnFichierIndechiffrableEstJournaliseEtMisALEcartAvantToutEnregistrement) {
  struct Cas {
    const char* nom;
    Octets octets;
    const char* erreur;
  };
  const Cas cas[] = {
      {"pas une liste", essais::octets_de("pas du tout une liste binaire, assez long pour 40"),
       "pas une liste binaire"},
      {"racine liste", encoder_plist(ValeurPlist(ValeurPlist::Liste{1})), "pas un dictionnaire"},
      {"espace entier", encoder_plist(ValeurPlist(ValeurPlist::Dictionnaire{{"a", 1}})),
       "espace qui n'est pas un dictionnaire"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    Magasin magasin;
    TableDeReglages table{.chemin = dossier / "reglages.plist"};
    table.travail["x"]["y"] = 2;
    ecrire_fichier(table.chemin, texte_de(c.octets));
    lire_plist_binaire(table, magasin);
    EXPECT_FALSE(table.a_relire);
    EXPECT_EQ(table.travail.size(), 1u);
    EXPECT_TRUE(table.instantane.empty());
    EXPECT_THAT(magasin.journal(),
                ElementsAre(std::string("reglages.plist n'a pas pu être décodé : ") + c.erreur));
    EXPECT_THAT(dossier.noms(), ElementsAre("reglages.plist.illisible"));
    EXPECT_EQ(lire_fichier(dossier / "reglages.plist.illisible"), texte_de(c.octets));
  }
}

TEST_F(RelectureDesReglages, QuandLeFichierNePeutEtreMisALEcartLeDrapeauResteLeve) {
  ecrire_fichier(table_.chemin, "pas du tout une liste binaire, assez long pour 40");
  ecrire_fichier(dossier_ / "reglages.plist.illisible", "");
  for (int n = 2; n <= 1000; ++n) ecrire_fichier(dossier_ / fmt::format("reglages.plist.illisible.{}", n), "");
  lire_plist_binaire(table_, magasin_);
  EXPECT_TRUE(table_.a_relire);
  EXPECT_EQ(lire_fichier(table_.chemin), "pas du tout une liste binaire, assez long pour 40");
}

}  // namespace
}  // namespace orvath::donnees
