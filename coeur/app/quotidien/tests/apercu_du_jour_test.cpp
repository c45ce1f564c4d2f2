// The list writers of the day preview answer.

#include "coeur/app/quotidien/apercu_du_jour.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::quotidien {
namespace {

using essais::uuid;

std::string fini(donnees::ObjetEnConstruction o) {
  return essais::texte(donnees::terminer_variante_structure(std::move(o)));
}

TEST(ApercuDuJour, ListesEcrites) {
  donnees::ObjetEnConstruction reponse(donnees::StrategieDate::MillisecondesDepuis1970);
  ASSERT_TRUE(ecrire_rendez_vous_du_jour(reponse, "prochain", {}));

  RendezVousDuJour simple{"Dentiste", "09:00 – 09:30", "dans 5 min", std::nullopt, std::nullopt,
                          std::nullopt, false, 725760000, 725761800};
  RendezVousDuJour complet{"Réunion", "Journée", "Journée", "Salle 2", std::vector<double>{1, 0.42, 0.6},
                           "Famille", true, 0, 86400};
  const RendezVousDuJour agenda[] = {simple, complet};
  ASSERT_TRUE(ecrire_rendez_vous_du_jour(reponse, "agenda", agenda));

  ElementDuJour sans_date;
  sans_date.id = uuid(1);
  sans_date.titre = "Lait";
  sans_date.espace = "Partagé";
  sans_date.espace_id = uuid(2);
  ElementDuJour date;
  date.id = uuid(3);
  date.titre = "Loyer";
  date.echeance = "Demain 09:30";
  date.espace = "Mes rappels";
  date.important = true;
  date.fait = true;
  date.en_retard = true;
  date.date = 725760000;  // 2024-01-01 00:00 UTC
  date.heure = true;
  date.espace_id = uuid(4);
  date.pour = uuid(5);
  date.pour_nom = "Vous";
  date.auteur = uuid(6);
  date.pris_par = uuid(7);
  date.rayon = "Crèmerie";
  const ElementDuJour elements[] = {sans_date, date};
  ASSERT_TRUE(ecrire_element_de_courses(reponse, "rappels", elements));

  const EspaceDuJour espaces[] = {{uuid(8), "Famille"}};
  ASSERT_TRUE(ecrire_espaces_du_jour(reponse, espaces));
  const EspaceDeRappels des_rappels[] = {{uuid(9), "Mes rappels", true, {}},
                                         {uuid(8), "Famille", false, {{uuid(5), "Zoé"}, {uuid(6), "Max"}}}};
  ASSERT_TRUE(ecrire_espaces_des_rappels(reponse, des_rappels));

  EXPECT_EQ(fini(std::move(reponse)),
            R"({"prochain":[],)"
            R"("agenda":[{"titre":"Dentiste","heures":"09:00 – 09:30","quand":"dans 5 min",)"
            R"("enCours":false,"debut":1704067200000,"fin":1704069000000},)"
            R"({"titre":"Réunion","heures":"Journée","quand":"Journée","lieu":"Salle 2",)"
            R"("couleur":[1,0.42,0.6],"partage":"Famille","enCours":true,"debut":978307200000,)"
            R"("fin":978393600000}],)"
            R"("rappels":[{"id":"01010101-0101-0101-0101-010101010101","titre":"Lait","espace":"Partagé",)"
            R"("important":false,"fait":false,"enRetard":false,"heure":false,)"
            R"("espaceId":"02020202-0202-0202-0202-020202020202"},)"
            R"({"id":"03030303-0303-0303-0303-030303030303","titre":"Loyer","echeance":"Demain 09:30",)"
            R"("espace":"Mes rappels","important":true,"fait":true,"enRetard":true,"date":1704067200000,)"
            R"("heure":true,"espaceId":"04040404-0404-0404-0404-040404040404",)"
            R"("pour":"05050505-0505-0505-0505-050505050505","pourNom":"Vous",)"
            R"("auteur":"06060606-0606-0606-0606-060606060606",)"
            R"("prisPar":"07070707-0707-0707-0707-070707070707","rayon":"Crèmerie"}],)"
            R"("espaces":[{"id":"08080808-0808-0808-0808-080808080808","nom":"Famille"}],)"
            R"("espacesRappels":[{"id":"09090909-0909-0909-0909-090909090909","nom":"Mes rappels",)"
            R"("personnel":true,"membres":[]},{"id":"08080808-0808-0808-0808-080808080808",)"
            R"("nom":"Famille","personnel":false,"membres":[{"id":"05050505-0505-0505-0505-050505050505",)"
            R"("nom":"Zoé"},{"id":"06060606-0606-0606-0606-060606060606","nom":"Max"}]}]})");
  EXPECT_EQ(essais::texte(liste_d_espaces(espaces, donnees::StrategieDate{})),
            R"([{"id":"08080808-0808-0808-0808-080808080808","nom":"Famille"}])");
}

TEST(ApercuDuJour, NombreNonFiniNAjouteRien) {
  donnees::ObjetEnConstruction reponse(donnees::StrategieDate::MillisecondesDepuis1970);
  RendezVousDuJour mauvaise_couleur{"A", "h", "q", std::nullopt,
                                    std::vector<double>{0, std::numeric_limits<double>::quiet_NaN(), 0},
                                    std::nullopt, false, 0, 0};
  auto r = ecrire_rendez_vous_du_jour(reponse, "agenda", std::span(&mauvaise_couleur, 1));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().affichage(), "nombre invalide (NaN ou infini)");
  ElementDuJour mauvaise_date;
  mauvaise_date.date = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ecrire_element_de_courses(reponse, "courses", std::span(&mauvaise_date, 1)));
  EXPECT_EQ(fini(std::move(reponse)), "{}");
}

}  // namespace
}  // namespace orvath::coeur::quotidien
