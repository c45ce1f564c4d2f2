// Typed reading: the object reader (repeated keys, skipping, pending
// value), the field readers and converters with their error texts, the
// integer rules, Base64 fields, enumerations, and a record reader built on
// them as the record codecs build theirs.

#include "donnees/foundation_json/de.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "donnees/foundation_json/lecture.hpp"

namespace orvath::donnees {
namespace {

Valeur lire(std::string_view texte) {
  auto v = lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return v.value_or(Valeur());
}

// The message of a failed result.
template <typename T>
std::string message(const std::expected<T, ErreurJson>& r) {
  EXPECT_FALSE(r.has_value());
  if (r.has_value()) return "<réussite>";
  EXPECT_EQ(r.error().genre(), ErreurJson::Genre::Lecture);
  return r.error().message();
}

// A record as a record codec would read it: "nom" required text, "n"
// optional integer, "tags" optional list of texts, "nom" also accepted as
// "name" (two spellings of one field), every other member skipped.
struct Fiche {
  std::string nom;
  std::optional<std::int64_t> n;
  std::optional<std::vector<std::string>> tags;
};

std::expected<Fiche, ErreurJson> lire_fiche(Valeur v, StrategieDate s) {
  auto acces = acces_objet(std::move(v), s);
  if (!acces) return std::unexpected(acces.error());
  std::optional<std::string> nom;
  Fiche f;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "nom" || *cle == "name") {
      if (nom) return std::unexpected(erreur_champ_en_double("nom"));
      auto t = champ_texte(*acces);
      if (!t) return std::unexpected(t.error());
      nom = std::move(*t);
    } else if (*cle == "n") {
      auto n = champ_entier_optionnel(*acces);
      if (!n) return std::unexpected(n.error());
      f.n = *n;
    } else if (*cle == "tags") {
      auto t = champ_liste_textes_optionnelle(*acces);
      if (!t) return std::unexpected(t.error());
      f.tags = std::move(*t);
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!nom) return std::unexpected(erreur_champ_manquant("nom"));
  f.nom = std::move(*nom);
  return f;
}

TEST(LectureTypee, ClesRepeteesEtMembresIgnores) {
  auto f = lire_fiche(lire(R"({"x":[1,{"y":2}],"nom":"a","z":null,"nom":"b","w":{},"n":null})"),
                      StrategieDate::SecondesDepuis2001);
  ASSERT_TRUE(f.has_value()) << f.error().affichage();
  EXPECT_EQ(f->nom, "a");
  EXPECT_FALSE(f->n.has_value());
  EXPECT_FALSE(f->tags.has_value());

  EXPECT_EQ(message(lire_fiche(lire(R"({"n":5})"), {})), "missing field `nom`");
  EXPECT_EQ(message(lire_fiche(lire(R"({"nom":"a","name":"b"})"), {})), "duplicate field `nom`");
  EXPECT_EQ(message(lire_fiche(lire(R"([1])"), {})), "un objet attendu, une liste trouvé");
  EXPECT_EQ(message(lire_fiche(lire(R"({"nom":null})"), {})), "un texte attendu, null trouvé");
  EXPECT_EQ(message(lire_fiche(lire(R"({"nom":"a","tags":["x",3]})"), {})),
            "un texte attendu, un nombre trouvé");

  auto dico = champ_dictionnaire_entiers(lire(R"({"a":1,"b":2,"a":3})"));
  ASSERT_TRUE(dico.has_value());
  EXPECT_EQ(*dico, (std::vector<std::pair<std::string, std::int64_t>>{{"a", 1}, {"b", 2}}));
}

TEST(LectureTypee, GrandObjetGardeLaPremiereOccurrence) {
  // 30 members, the 3rd and the 29th sharing a key: the hash-set path.
  Valeur::Objet o;
  for (int i = 1; i <= 30; ++i) {
    o.push_back({i == 29 ? std::string("k3") : "k" + std::to_string(i), Valeur::entier(i)});
  }
  AccesObjet acces(Valeur(o), {});
  std::vector<std::pair<std::string, std::int64_t>> lus;
  while (auto cle = acces.membre_suivant()) {
    std::string k(*cle);
    lus.emplace_back(k, champ_entier(acces).value());
  }
  ASSERT_EQ(lus.size(), 29u);
  EXPECT_EQ(lus[2], (std::pair<std::string, std::int64_t>{"k3", 3}));
  EXPECT_EQ(lus[27], (std::pair<std::string, std::int64_t>{"k28", 28}));
  EXPECT_EQ(lus[28], (std::pair<std::string, std::int64_t>{"k30", 30}));
  // The same rule on a small object (pairwise path), keys compared as
  // exact bytes.
  Valeur::Objet petit = {{"a", Valeur::entier(1)}, {"A", Valeur::entier(2)},
                         {"a", Valeur::entier(3)}, {"a ", Valeur::entier(4)}};
  EXPECT_EQ(marquer_cles_repetees(petit), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(marquer_cles_repetees(std::span(petit).first(2)).empty());
}

TEST(LectureTypee, ValeurEnAttente) {
  AccesObjet acces(lire(R"({"a":"x"})"), {});
  EXPECT_EQ(message(champ_texte(acces)), "valeur sans clé");
  ASSERT_EQ(acces.membre_suivant(), "a");
  EXPECT_EQ(champ_texte(acces).value(), "x");
  EXPECT_EQ(message(champ_texte(acces)), "valeur sans clé");
  EXPECT_EQ(acces.membre_suivant(), std::nullopt);
}

// Each field reader on a value: what it gives, or its error.
TEST(LectureTypee, ErreursDeGenre) {
  using Lecteur = std::function<std::expected<std::string, ErreurJson>(AccesObjet&)>;
  auto texte_de = [](auto lecteur) -> Lecteur {
    return [lecteur](AccesObjet& a) -> std::expected<std::string, ErreurJson> {
      auto r = lecteur(a);
      if (!r) return std::unexpected(r.error());
      return "ok";
    };
  };
  struct Cas {
    const char* nom;
    Lecteur lecteur;
    std::string_view valeur;
    std::string_view attendu;  // "ok" or the message
  };
  const Cas cas[] = {
      {"texte", texte_de([](AccesObjet& a) { return champ_texte(a); }), "null",
       "un texte attendu, null trouvé"},
      {"texte opt.", texte_de([](AccesObjet& a) { return champ_texte_optionnel(a); }), "5",
       "un texte attendu, un nombre trouvé"},
      {"texte opt.", texte_de([](AccesObjet& a) { return champ_texte_optionnel(a); }), "null", "ok"},
      {"booléen", texte_de([](AccesObjet& a) { return champ_booleen(a); }), "null",
       "un booléen attendu, null trouvé"},
      {"booléen opt.", texte_de([](AccesObjet& a) { return champ_booleen_optionnel(a); }), "null",
       "ok"},
      {"booléen opt.", texte_de([](AccesObjet& a) { return champ_booleen_optionnel(a); }), "\"x\"",
       "un booléen attendu, un texte trouvé"},
      {"nombre", texte_de([](AccesObjet& a) { return champ_nombre(a); }), "[]",
       "un nombre attendu, une liste trouvé"},
      {"réel opt.", texte_de([](AccesObjet& a) { return champ_reel_optionnel(a); }), "{}",
       "un nombre attendu, un objet trouvé"},
      {"entier", texte_de([](AccesObjet& a) { return champ_entier(a); }), "true",
       "un entier attendu, un booléen trouvé"},
      {"entier opt.", texte_de([](AccesObjet& a) { return champ_entier_optionnel(a); }), "2.5",
       "Reel(2.5) n'est pas un entier"},
      {"liste d'entiers", texte_de([](AccesObjet& a) { return champ_liste_d_entiers(a); }),
       "[1,\"2\"]", "un entier attendu, un texte trouvé"},
      {"liste d'entiers", texte_de([](AccesObjet& a) { return champ_liste_d_entiers(a); }), "3",
       "une liste attendu, un nombre trouvé"},
      {"dictionnaire", texte_de([](AccesObjet& a) { return champ_dictionnaire_entiers(a); }), "[]",
       "un objet attendu, une liste trouvé"},
      {"dictionnaire", texte_de([](AccesObjet& a) { return champ_dictionnaire_entiers(a); }),
       R"({"a":1,"b":1.5})", "Reel(1.5) n'est pas un entier"},
      {"uuid", texte_de([](AccesObjet& a) { return champ_uuid(a); }), "5",
       "un texte attendu, un nombre trouvé"},
      {"uuid", texte_de([](AccesObjet& a) { return champ_uuid(a); }),
       "\"00000000-0000-0000-0000-00000000000g\"",
       "UUID invalide : 00000000-0000-0000-0000-00000000000g"},
      {"textes opt.", texte_de([](AccesObjet& a) { return champ_liste_textes_optionnelle(a); }),
       "\"x\"", "une liste attendu, un texte trouvé"},
      {"octets", texte_de([](AccesObjet& a) { return champ_octets(a); }), "null",
       "un texte attendu, null trouvé"},
      {"octets", texte_de([](AccesObjet& a) { return champ_octets(a); }), "\"QQ\"",
       "base64 invalide : QQ"},
      {"liste d'octets", texte_de([](AccesObjet& a) { return champ_liste_d_octets(a); }),
       "[\"QQ==\",3]", "un texte attendu, un nombre trouvé"},
      {"date opt.", texte_de([](AccesObjet& a) { return champ_date_optionnelle(a); }), "\"x\"",
       "une date : un nombre attendu"},
  };
  for (const auto& c : cas) {
    Valeur v = lire(c.valeur);
    Valeur::Objet o;
    o.push_back({"k", std::move(v)});
    AccesObjet acces(Valeur(std::move(o)), {});
    ASSERT_TRUE(acces.membre_suivant().has_value());
    auto r = c.lecteur(acces);
    EXPECT_EQ(r.has_value() ? std::string("ok") : r.error().message(), c.attendu) << c.nom;
  }
}

TEST(LectureTypee, EntiersSignesEtNonSignes) {
  struct Cas {
    Valeur valeur;
    std::optional<std::int64_t> signe;       // or the message
    std::optional<std::uint64_t> non_signe;  // or the message
    std::string_view message_signe;
    std::string_view message_non_signe;
  };
  const double deux_63 = 9223372036854775808.0;
  const Cas cas[] = {
      {Valeur::entier(-1), -1, std::nullopt, "", "Entier(-1) n'est pas un entier positif"},
      {Valeur::reel(2.0), 2, 2u, "", ""},
      {Valeur::reel(-0.0), 0, 0u, "", ""},
      {Valeur::reel(-deux_63), std::numeric_limits<std::int64_t>::min(), std::nullopt, "",
       "Reel(-9.223372036854776e18) n'est pas un entier positif"},
      {Valeur::reel(deux_63), std::nullopt, 9223372036854775808u,
       "Reel(9.223372036854776e18) n'est pas un entier", ""},
      {Valeur::reel(2.5), std::nullopt, std::nullopt, "Reel(2.5) n'est pas un entier",
       "Reel(2.5) n'est pas un entier positif"},
      {Valeur::reel(1.8e19), std::nullopt, std::nullopt, "Reel(1.8e19) n'est pas un entier",
       "Reel(1.8e19) n'est pas un entier positif"},
      {Valeur::reel(1.7e19), std::nullopt, 17000000000000000000u,
       "Reel(1.7e19) n'est pas un entier", ""},
      {Valeur::reel(NAN), std::nullopt, std::nullopt, "Reel(NaN) n'est pas un entier",
       "Reel(NaN) n'est pas un entier positif"},
      {Valeur::reel32(3.0f), 3, 3u, "", ""},
      {Valeur::non_signe(9223372036854775807u), std::numeric_limits<std::int64_t>::max(),
       9223372036854775807u, "", ""},
      {Valeur::non_signe(18446744073709551615u), std::nullopt, 18446744073709551615u,
       "NonSigne(18446744073709551615) n'est pas un entier", ""},
      {Valeur(std::string("1")), std::nullopt, std::nullopt, "un entier attendu, un texte trouvé",
       "un entier attendu, un texte trouvé"},
  };
  for (const auto& c : cas) {
    auto s = lire_entier(c.valeur);
    if (c.signe) {
      ASSERT_TRUE(s.has_value()) << c.valeur.nombre().affichage();
      EXPECT_EQ(*s, *c.signe);
    } else {
      EXPECT_EQ(message(s), c.message_signe);
    }
    auto n = entier_de_valeur(c.valeur);
    if (c.non_signe) {
      ASSERT_TRUE(n.has_value());
      EXPECT_EQ(*n, *c.non_signe);
    } else {
      EXPECT_EQ(message(n), c.message_non_signe);
    }
  }
  EXPECT_EQ(reel_de_nombre(Nombre::non_signe(18446744073709551615u)), 18446744073709551616.0);
  EXPECT_EQ(reel_de_nombre(Nombre::reel32(0.1f)), static_cast<double>(0.1f));
}

TEST(LectureTypee, OctetsEnBase64) {
  using Octets = std::vector<std::uint8_t>;
  struct Cas {
    std::string_view texte;
    std::optional<Octets> champ;    // lenient on leftover bits
    std::optional<Octets> requete;  // strict on leftover bits
  };
  const Cas cas[] = {
      {"", Octets{}, Octets{}},
      {"QQ==", Octets{0x41}, Octets{0x41}},
      {"QR==", Octets{0x41}, std::nullopt},
      {"QUI=", Octets{0x41, 0x42}, Octets{0x41, 0x42}},
      {"QUJ=", Octets{0x41, 0x42}, std::nullopt},
      {"QUJD", Octets{0x41, 0x42, 0x43}, Octets{0x41, 0x42, 0x43}},
      {"+/+/", Octets{0xFB, 0xFF, 0xBF}, Octets{0xFB, 0xFF, 0xBF}},
      {"QQ", std::nullopt, std::nullopt},
      {"QQ=", std::nullopt, std::nullopt},
      {"QUI", std::nullopt, std::nullopt},
      {"Q===", std::nullopt, std::nullopt},
      {"QQ==QQ==", std::nullopt, std::nullopt},
      {"QU I", std::nullopt, std::nullopt},
      {"QUJD\n", std::nullopt, std::nullopt},
      {"-_-_", std::nullopt, std::nullopt},
  };
  for (const auto& c : cas) {
    auto r = champ_octets(Valeur(std::string(c.texte)));
    if (c.champ) {
      ASSERT_TRUE(r.has_value()) << c.texte;
      EXPECT_EQ(*r, *c.champ) << c.texte;
    } else {
      EXPECT_EQ(message(r), "base64 invalide : " + std::string(c.texte));
    }
    auto requete = ValeurRequete::objet({{"o", std::string(c.texte)}});
    EXPECT_EQ(lire_octets(requete, "o"), c.requete) << c.texte;
  }
  EXPECT_EQ(lire_octets(ValeurRequete::objet({{"o", 5}}), "o"), std::nullopt);
  EXPECT_EQ(lire_octets(ValeurRequete::objet({{"o", "QQ=="}}), "p"), std::nullopt);
  EXPECT_EQ(lire_octets(ValeurRequete("QQ=="), "o"), std::nullopt);
  // Identifiers: exactly 16 bytes.
  const auto seize = ValeurRequete::objet({{"id", "AAECAwQFBgcICQoLDA0ODw=="}});
  auto id = lire_identifiant(seize, "id");
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ((*id)[15], 15);
  EXPECT_EQ(lire_identifiant(ValeurRequete::objet({{"id", "AAECAwQFBgcICQoLDA0O"}}), "id"),
            std::nullopt);  // 15 bytes
  EXPECT_EQ(lire_identifiant(ValeurRequete::objet({{"id", "AAECAwQFBgcICQoLDA0ODxA="}}), "id"),
            std::nullopt);  // 17 bytes
}

TEST(LectureTypee, Enumerations) {
  auto texte = lire_variante(lire("\"ouvert\""));
  ASSERT_TRUE(texte.has_value());
  EXPECT_EQ(texte->nom, "ouvert");
  EXPECT_FALSE(texte->contenu.has_value());
  auto avec_contenu = lire_variante(lire(R"({"texte":{"corps":"x"}})"));
  ASSERT_TRUE(avec_contenu.has_value());
  EXPECT_EQ(avec_contenu->nom, "texte");
  EXPECT_EQ(*avec_contenu->contenu, lire(R"({"corps":"x"})"));
  EXPECT_EQ(message(lire_variante(lire(R"({"a":1,"b":2})"))),
            "une valeur d'énumération attendu, un objet trouvé");
  EXPECT_EQ(message(lire_variante(lire("{}"))), "une valeur d'énumération attendu, un objet trouvé");
  EXPECT_EQ(message(lire_variante(lire("3"))), "une valeur d'énumération attendu, un nombre trouvé");

  const std::string_view un[] = {"a"};
  const std::string_view deux[] = {"a", "b"};
  const std::string_view trois[] = {"a", "b", "c"};
  EXPECT_EQ(erreur_variante_inconnue("x", un).message(), "unknown variant `x`, expected `a`");
  EXPECT_EQ(erreur_variante_inconnue("x", deux).message(),
            "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(erreur_variante_inconnue("x", trois).affichage(),
            "lecture JSON : unknown variant `x`, expected one of `a`, `b`, `c`");
}

}  // namespace
}  // namespace orvath::donnees
