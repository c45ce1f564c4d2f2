// Record writing: field writers, absent optional fields, dates by strategy,
// value producers, variants, and a record written then read back.

#include "donnees/foundation_json/objet_en_construction.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::donnees {
namespace {

std::string texte(const Valeur& v) { return ecrire_valeur_texte(v).value(); }

TEST(EcritureDeFiches, ChampsAbsentsLaissesDehors) {
  ObjetEnConstruction o(StrategieDate::SecondesDepuis2001, std::nullopt, 8);
  ecrire_champ_texte(o, "nom", "a/b");
  ecrire_champ_texte_optionnel(o, "surnom", std::nullopt);
  ASSERT_TRUE(ecrire_champ_date_optionnelle(o, "vu", std::nullopt).has_value());
  ecrire_champ_liste_de_textes_optionnelle(o, "tags", std::nullopt);
  ecrire_champ_octets_optionnel(o, "cle", std::nullopt);
  ecrire_champ_booleen_optionnel(o, "actif", std::nullopt);
  ecrire_champ_entier(o, "n", -3);
  ecrire_champ_booleen(o, "b", false);
  ecrire_champ_booleen_optionnel(o, "c", true);
  ecrire_champ_liste_de_textes_optionnelle(o, "l", std::vector<std::string>{"x", "y"});
  ecrire_champ_octets(o, "o1", std::vector<std::uint8_t>{0x41});
  ecrire_champ_octets(o, "o3", std::vector<std::uint8_t>{0x41, 0x42, 0x43});
  ecrire_champ_octets_optionnel(o, "o0", std::vector<std::uint8_t>{});
  EXPECT_EQ(texte(terminer_variante_structure(std::move(o))),
            R"({"nom":"a\/b","n":-3,"b":false,"c":true,"l":["x","y"],"o1":"QQ==","o3":"QUJD","o0":""})");
}

TEST(EcritureDeFiches, DatesSelonLaStrategie) {
  struct Cas {
    StrategieDate strategie;
    std::string_view attendu;
  };
  const Cas cas[] = {
      {StrategieDate::SecondesDepuis2001, R"({"d":0})"},
      {StrategieDate::MillisecondesDepuis1970, R"({"d":978307200000})"},
      {StrategieDate::SecondesDepuis1970, R"({"d":978307200})"},
      {StrategieDate::Iso8601, R"({"d":"2001-01-01T00:00:00Z"})"},
  };
  for (const auto& c : cas) {
    ObjetEnConstruction o(c.strategie);
    ASSERT_TRUE(ecrire_champ_date(o, "d", 0).has_value());
    EXPECT_EQ(texte(terminer_variante_structure(std::move(o))), c.attendu);

    ObjetEnConstruction refus(c.strategie);
    ecrire_champ_entier(refus, "avant", 1);
    auto r = ecrire_champ_date(refus, "d", std::nan(""));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().genre(), ErreurJson::Genre::NombreInvalide);
    EXPECT_EQ(refus.membres.size(), 1u);  // nothing appended for the date
    auto infini = ecrire_champ_date_optionnelle(refus, "d", HUGE_VAL);
    EXPECT_FALSE(infini.has_value());
  }
}

TEST(EcritureDeFiches, ProducteursDeValeurs) {
  const OctetsUuid u = {0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0xf6, 0xa7, 0xb8,
                        0xc9, 0xd0, 0xe1, 0xf2, 0xa3, 0xb4, 0xc5, 0xd6};
  EXPECT_EQ(texte(liste_uuid_en_textes(std::vector<OctetsUuid>{u})),
            R"(["A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6"])");
  const std::vector<std::pair<std::string, std::int64_t>> paires = {{"b", 2}, {"a", 1}, {"b", 3}};
  EXPECT_EQ(texte(ecrire_dictionnaire_entiers(paires)), R"({"b":2,"a":1,"b":3})");
  EXPECT_EQ(texte(ecrire_dictionnaire_entiers({})), "{}");
  const std::vector<std::string> textes = {"un", "deux"};
  EXPECT_EQ(texte(valeur_de_textes(textes)), R"(["un","deux"])");
  Valeur::Liste l;
  ajouter_element_octets(l, std::vector<std::uint8_t>{0xFF});
  ajouter_element_octets(l, std::vector<std::uint8_t>{});
  EXPECT_EQ(texte(Valeur(l)), R"(["\/w==",""])");
}

TEST(EcritureDeFiches, VariantesEtClesEnAttente) {
  EXPECT_EQ(texte(terminer_variante_structure(ObjetEnConstruction(StrategieDate{}))), "{}");
  EXPECT_EQ(texte(terminer_variante_structure(ObjetEnConstruction(StrategieDate{}, "ouvert"))),
            R"({"ouvert":{}})");
  EXPECT_EQ(texte(envelopper_variante("texte", Valeur())), R"({"texte":null})");
  EXPECT_EQ(envelopper_variante(std::nullopt, Valeur()), Valeur());

  ObjetEnConstruction o(StrategieDate{});
  auto sans_cle = ecrire_valeur_pour_cle(o, Valeur::entier(1));
  ASSERT_FALSE(sans_cle.has_value());
  EXPECT_EQ(sans_cle.error().affichage(), "écriture JSON : valeur sans clé");
  ecrire_cle(o, "k");
  ASSERT_TRUE(ecrire_valeur_pour_cle(o, Valeur::entier(1)).has_value());
  ecrire_cle(o, "perdue");  // still waiting at the end: discarded
  EXPECT_EQ(texte(terminer_variante_structure(std::move(o))), R"({"k":1})");
}

// A record written and read back with the same strategy gives its fields
// back (strategy 3 drops fractions of a second).
TEST(EcritureDeFiches, AllerRetourParLesLecteurs) {
  for (auto s : {StrategieDate::SecondesDepuis2001, StrategieDate::MillisecondesDepuis1970,
                 StrategieDate::SecondesDepuis1970, StrategieDate::Iso8601}) {
    ObjetEnConstruction o(s, "fiche");
    ecrire_champ_texte(o, "t", "\xC3\xA9t\xC3\xA9");
    ecrire_champ_octets(o, "o", std::vector<std::uint8_t>{1, 2, 3, 4});
    ecrire_champ_entier(o, "n", std::numeric_limits<std::int64_t>::min());
    ASSERT_TRUE(ecrire_champ_date(o, "d", 86400.5).has_value());
    auto v = lire_variante(terminer_variante_structure(std::move(o))).value();
    EXPECT_EQ(v.nom, "fiche");
    AccesObjet a = acces_objet(std::move(*v.contenu), s).value();
    ASSERT_EQ(a.membre_suivant(), "t");
    EXPECT_EQ(champ_texte(a).value(), "\xC3\xA9t\xC3\xA9");
    ASSERT_EQ(a.membre_suivant(), "o");
    EXPECT_EQ(champ_octets(a).value(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    ASSERT_EQ(a.membre_suivant(), "n");
    EXPECT_EQ(champ_entier(a).value(), std::numeric_limits<std::int64_t>::min());
    ASSERT_EQ(a.membre_suivant(), "d");
    EXPECT_EQ(champ_date(a).value(), s == StrategieDate::Iso8601 ? 86400.0 : 86400.5);
  }
}

}  // namespace
}  // namespace orvath::donnees
