// Field writers shared by the record writers: identifiers, optional
// identifiers, identifier lists, colours and byte-string lists.

#include "donnees/foundation_json/ecriture_de_champs.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::donnees {
namespace {

std::string texte(const Valeur& v) {
  auto t = ecrire_valeur_texte(v, OptionsEcriture{});
  EXPECT_TRUE(t.has_value());
  return t ? *t : std::string();
}

OctetsUuid uuid(std::uint8_t octet) {
  OctetsUuid u;
  u.fill(octet);
  return u;
}

std::vector<std::uint8_t> octets_de(std::string_view t) { return {t.begin(), t.end()}; }

std::string fini(ObjetEnConstruction o) { return texte(terminer_variante_structure(std::move(o))); }

TEST(EcritureDeChamps, IdentifiantsEnMajusculesEtAbsentsOmis) {
  ObjetEnConstruction o(StrategieDate{});
  OctetsUuid debut{};
  debut[0] = 0xAB;
  debut[1] = 0xCD;
  debut[15] = 0x0F;
  ecrire_champ_uuid(o, "id", uuid(0));
  inserer_uuid(o, "createdBy", std::nullopt);
  inserer_uuid(o, "assignee", debut);
  const OctetsUuid liste[] = {uuid(0x11), uuid(0xFE)};
  ecrire_champ_liste_uuid(o, "ids", liste);
  ecrire_champ_liste_uuid(o, "vide", {});
  EXPECT_EQ(fini(std::move(o)),
            R"({"id":"00000000-0000-0000-0000-000000000000",)"
            R"("assignee":"ABCD0000-0000-0000-0000-00000000000F",)"
            R"("ids":["11111111-1111-1111-1111-111111111111","FEFEFEFE-FEFE-FEFE-FEFE-FEFEFEFEFEFE"],)"
            R"("vide":[]})");
}

TEST(EcritureDeChamps, CouleurRefuseUneComposanteNonFinieSansRienAjouter) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const std::vector<double>& mauvaise :
       {std::vector<double>{1, nan, 0, 1}, std::vector<double>{0.5, 0.5, -inf}}) {
    ObjetEnConstruction o(StrategieDate{});
    ecrire_champ_texte(o, "nom", "x");
    auto r = ecrire_champ_couleur(o, mauvaise);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().affichage(), "nombre invalide (NaN ou infini)");
    EXPECT_EQ(fini(std::move(o)), R"({"nom":"x"})");
  }
  ObjetEnConstruction o(StrategieDate{});
  const double bonne[] = {1, 0.42, 0.6, 0.25};
  ASSERT_TRUE(ecrire_champ_couleur(o, bonne));
  EXPECT_EQ(fini(std::move(o)), R"({"couleur":[1,0.42,0.6,0.25]})");
}

TEST(EcritureDeChamps, ReelsOptionnels) {
  ObjetEnConstruction o(StrategieDate{});
  ASSERT_TRUE(ecrire_champ_reels_optionnels(o, "absent", std::nullopt));
  ASSERT_TRUE(ecrire_champ_reels_optionnels(o, "present", std::vector<double>{0.35, 0.78, 0.98}));
  EXPECT_FALSE(ecrire_champ_reels_optionnels(
      o, "mauvais", std::vector<double>{std::numeric_limits<double>::infinity()}));
  EXPECT_EQ(fini(std::move(o)), R"({"present":[0.35,0.78,0.98]})");
}

TEST(EcritureDeChamps, ListeEnBase64GardeLOrdreEtLesVides) {
  const std::vector<std::vector<std::uint8_t>> octets = {
      octets_de("ab"), {}, {0xFB, 0xFF}, octets_de("abc")};
  EXPECT_EQ(texte(liste_en_base64(octets)), R"(["YWI=","","+\/8=","YWJj"])");
}

TEST(EcritureDeChamps, CleUuidDUnDictionnaireAPlat) {
  Valeur::Liste liste;
  ecrire_cle_uuid(uuid(0xA0), liste);
  liste.push_back(Valeur(true));
  EXPECT_EQ(texte(Valeur(std::move(liste))),
            R"(["A0A0A0A0-A0A0-A0A0-A0A0-A0A0A0A0A0A0",true])");
}

}  // namespace
}  // namespace orvath::donnees
