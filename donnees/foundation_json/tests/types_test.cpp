// Small types: UUID texts, role references, small text maps, flat
// dictionaries, nickname names, Base64 writing.

#include "donnees/foundation_json/types.hpp"

#include <gtest/gtest.h>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::donnees {
namespace {

const OctetsUuid exemple = {0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0xa7, 0xb8,
                            0xc9, 0xd0, 0xe1, 0xf2, 0xa3, 0xb4, 0xc5, 0xd6};

TEST(Uuid, TexteDansLesDeuxSens) {
  EXPECT_EQ(lire_uuid("a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6"), exemple);
  EXPECT_EQ(lire_uuid("A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6"), exemple);
  EXPECT_EQ(lire_uuid("A1b2C3d4-E5f6-A7b8-C9d0-E1f2A3b4C5d6"), exemple);
  EXPECT_EQ(uuid_en_texte(exemple), "A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6");
  const std::string_view refuses[] = {
      "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d",     // 35
      "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6a",   // 37
      "a1b2c3d4-e5f6-a7b8-c9d0e-1f2a3b4c5d6",    // dash moved
      "a1b2c3d4-e5f6-a7b8-c9d--1f2a3b4c5d6a",    // two dashes at 23 and 24
      "a1b2c3d4e5f6-a7b8-c9d0-e1f2a3b4c5d6-",
      "a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5dg",
      "{1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6",
      "a1b2c3d4 e5f6-a7b8-c9d0-e1f2a3b4c5d6",
      "",
  };
  for (auto t : refuses) EXPECT_EQ(lire_uuid(t), std::nullopt) << t;
}

TEST(Uuid, MembreDeRequete) {
  EXPECT_EQ(uuid_optionnel_depuis_json(ValeurRequete()).value(), std::nullopt);
  EXPECT_EQ(uuid_optionnel_depuis_json(ValeurRequete("a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6")).value(),
            exemple);
  EXPECT_EQ(uuid_optionnel_depuis_json(ValeurRequete("nope")).error(), "UUID invalide : nope");
  EXPECT_EQ(uuid_optionnel_depuis_json(ValeurRequete(5)).error(),
            "invalid type: integer `5`, expected a string");
}

TEST(ReferenceRole, Formes) {
  struct Cas {
    std::string_view texte;
    std::optional<std::int64_t> role;
  };
  const Cas cas[] = {
      {"role:1", 1},         {"role:10000", 10000}, {"role:007", 7},     {"role:+5", 5},
      {"role:", std::nullopt},  {"role:0", std::nullopt},   {"role:-3", std::nullopt},
      {"role:10001", std::nullopt}, {"role:+", std::nullopt}, {"role:5 ", std::nullopt},
      {"role:5a", std::nullopt}, {"Role:5", std::nullopt},  {"role: 5", std::nullopt},
      {"role:99999999999999999999", std::nullopt},
      {"role:00000000000000000000000042", 42},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_reference_role(c.texte), c.role) << c.texte;
}

TEST(PetiteCarte, DefinirEtRetirer) {
  using Paires = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(definir_entree_texte(std::nullopt, "k", ""), std::nullopt);
  auto carte = definir_entree_texte(std::nullopt, "a", "1");
  carte = definir_entree_texte(carte, "b", "2");
  EXPECT_EQ(carte, (Paires{{"a", "1"}, {"b", "2"}}));
  // Setting an existing key: its pair is removed, then the key is set
  // again, at the end.
  carte = definir_entree_texte(carte, "a", "3");
  EXPECT_EQ(carte, (Paires{{"b", "2"}, {"a", "3"}}));
  carte = definir_entree_texte(carte, "b", "");
  EXPECT_EQ(carte, (Paires{{"a", "3"}}));
  EXPECT_EQ(definir_entree_texte(carte, "a", ""), std::nullopt);
  // A map that arrived with a key twice: the first is removed, the second
  // takes the value in its place.
  PetiteCarteTextes double_cle = Paires{{"k", "1"}, {"x", "y"}, {"k", "2"}};
  EXPECT_EQ(definir_entree_texte(double_cle, "k", "3"), (Paires{{"x", "y"}, {"k", "3"}}));
}

std::expected<std::string, ErreurJson> textes_cle(Valeur v, StrategieDate) {
  if (!v.est_texte()) return std::unexpected(erreur_de_type(v, "un texte"));
  return std::string(v.texte());
}

TEST(DictionnairePlat, PairesEtErreurs) {
  auto lire = [](std::string_view t) { return lire_valeur_octets(t).value(); };
  auto dico = lire_dictionnaire_plat(lire(R"(["k",1,"j",2,"k",3])"), StrategieDate{}, textes_cle,
                                     lire_entier);
  ASSERT_TRUE(dico.has_value());
  EXPECT_EQ(*dico, (std::vector<std::pair<std::string, std::int64_t>>{{"k", 3}, {"j", 2}}));

  auto impair = lire_dictionnaire_plat(lire(R"(["k",1,"j"])"), StrategieDate{}, textes_cle,
                                       lire_entier);
  EXPECT_EQ(impair.error().message(), "dictionnaire à plat : une clé sans valeur");
  auto pas_liste = lire_dictionnaire_plat(lire(R"({})"), StrategieDate{}, textes_cle, lire_entier);
  EXPECT_EQ(pas_liste.error().message(), "une liste attendu, un objet trouvé");
  auto mauvaise_valeur = lire_dictionnaire_plat(lire(R"(["k",1.5])"), StrategieDate{}, textes_cle,
                                                lire_entier);
  EXPECT_EQ(mauvaise_valeur.error().message(), "Reel(1.5) n'est pas un entier");

  // UUID keys, dates as values: the list's strategy reaches the values.
  auto dates = lire_dictionnaire_plat(
      lire(R"(["a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6","2001-01-01T00:00:10Z"])"),
      StrategieDate::Iso8601, uuid_de_valeur,
      [](Valeur v, StrategieDate s) { return lire_date(v, s); });
  ASSERT_TRUE(dates.has_value()) << dates.error().affichage();
  EXPECT_EQ(dates->front().first, exemple);
  EXPECT_EQ(dates->front().second, 10.0);

  // Many repeated keys: the index keeps the first position of each.
  Valeur::Liste grande;
  for (int i = 0; i < 20000; ++i) {
    grande.emplace_back(std::to_string(i % 100));
    grande.push_back(Valeur::entier(i));
  }
  auto r = lire_dictionnaire_plat(Valeur(std::move(grande)), StrategieDate{}, textes_cle,
                                  lire_entier);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 100u);
  EXPECT_EQ((*r)[7], (std::pair<std::string, std::int64_t>{"7", 19907}));
}

TEST(Pseudo, NomsValides) {
  struct Cas {
    std::string nom;
    bool valide;
  };
  const Cas cas[] = {
      {"", false},          {"a", true},         {"a-1", true},
      {std::string(40, 'z'), true}, {std::string(41, 'z'), false},
      {"Ab", false},        {"a_b", false},      {"a b", false},
      {"\xC3\xA9t\xC3\xA9", false},  // accented letters
      {std::string(20, 'a') + "\xC3\xA9", false},
      {"0-9", true},        {"a.b", false},
  };
  for (const auto& c : cas) EXPECT_EQ(nom_de_pseudo_valide(c.nom), c.valide) << c.nom;
}

TEST(Base64, EcritureEtRelecture) {
  EXPECT_EQ(encoder_base64(std::vector<std::uint8_t>{}), "");
  EXPECT_EQ(encoder_base64(std::vector<std::uint8_t>{0x41}), "QQ==");
  EXPECT_EQ(encoder_base64(std::vector<std::uint8_t>{0x41, 0x42}), "QUI=");
  EXPECT_EQ(encoder_base64(std::vector<std::uint8_t>{0x41, 0x42, 0x43}), "QUJD");
  EXPECT_EQ(encoder_base64(std::vector<std::uint8_t>{0xFB, 0xFF, 0xBF}), "+/+/");
  // Every length and byte value comes back through both readers.
  std::vector<std::uint8_t> octets;
  for (int n = 0; n < 300; ++n) {
    auto texte = encoder_base64(octets);
    EXPECT_EQ(texte.size(), (octets.size() + 2) / 3 * 4);
    EXPECT_EQ(decoder_base64(texte, BitsRestants::DoiventEtreNuls), octets);
    EXPECT_EQ(decoder_base64(texte, BitsRestants::Toleres), octets);
    octets.push_back(static_cast<std::uint8_t>(n * 97 + 13));
  }
}

TEST(Base64, LectureStricteEnPlaceCommeEnCopie) {
  struct Cas {
    std::string_view texte;
    bool nuls;     // accepted when the leftover bits must be zero
    bool toleres;  // accepted when they are tolerated
  };
  const Cas cas[] = {
      {"", true, true},         {"QUJD", true, true},     {"QUI=", true, true},     {"QQ==", true, true},
      {"QUJ=", false, true},    {"QR==", false, true},    {"QQ=", false, false},    {"QQ", false, false},
      {"Q===", false, false},   {"====", false, false},   {"Q=Q=", false, false},   {"QQ==QUJD", false, false},
      {"QU D", false, false},   {"QUJD\n", false, false}, {"QU-_", false, false},   {"QUJ\x80", false, false},
      {"QUJDQUJD", true, true}, {"QUJDQU=D", false, false},
  };
  for (const auto& c : cas) {
    for (const auto bits : {BitsRestants::DoiventEtreNuls, BitsRestants::Toleres}) {
      const bool attendu = bits == BitsRestants::DoiventEtreNuls ? c.nuls : c.toleres;
      const auto copie = decoder_base64(c.texte, bits);
      EXPECT_EQ(copie.has_value(), attendu) << c.texte;
      const auto taille = taille_base64_decodee(c.texte);
      std::vector<std::uint8_t> en_place(taille.value_or(0), 0xEE);
      EXPECT_EQ(taille && decoder_base64_dans(c.texte, bits, en_place), attendu) << c.texte;
      if (copie && attendu) {
        EXPECT_EQ(en_place, *copie) << c.texte;
      }
    }
  }
  // The memory given must be exactly the decoded size.
  std::vector<std::uint8_t> trop(4);
  EXPECT_FALSE(decoder_base64_dans("QUJD", BitsRestants::DoiventEtreNuls, trop));
  // Appending keeps what was there.
  std::string texte = "{\"d\":\"";
  ajouter_base64(texte, std::vector<std::uint8_t>{0x41, 0x42});
  EXPECT_EQ(texte, "{\"d\":\"QUI=");
}

}  // namespace
}  // namespace orvath::donnees
