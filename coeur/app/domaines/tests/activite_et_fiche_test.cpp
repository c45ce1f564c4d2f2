// The notes activity file and the lists of a space's card.

#include <limits>

#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "coeur/app/commun/tests/outils_codecs.hpp"
#include "coeur/app/domaines/activite_des_notes.hpp"
#include "coeur/app/domaines/fiche_d_espace.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::uuid;

TEST(ActiviteDesNotes, FichierAClesTriees) {
  essais::DossierDEssai dossier;
  ecrire_activite_des_notes(*dossier.magasin(), dossier.chemin(), {});
  EXPECT_EQ(dossier.lire("notes-activite.json"), R"({"e":[]})");

  const ActiviteDeNote entrees[] = {
      {"1700000000000", std::nullopt, std::nullopt, 1700000000000, SorteDActivite::Cree},
      {"1700000000000", "moi", "a ajouté \"photo/1\"", 1700000123456, SorteDActivite::Joint},
      {"42", "Zoé", std::nullopt, -5, SorteDActivite::Mentionne},
      {"42", std::nullopt, "titre", 9007199254740993, SorteDActivite::Modifie},
  };
  ecrire_activite_des_notes(*dossier.magasin(), dossier.chemin(), entrees);
  EXPECT_EQ(dossier.lire("notes-activite.json"),
            R"({"e":[{"k":"cree","n":"1700000000000","q":1700000000000},)"
            R"({"a":"moi","d":"a ajouté \"photo\/1\"","k":"joint","n":"1700000000000","q":1700000123456},)"
            R"({"a":"Zoé","k":"mentionne","n":"42","q":-5},)"
            R"({"d":"titre","k":"modifie","n":"42","q":9007199254740993}]})");
  EXPECT_TRUE(dossier.magasin()->journal().empty());
}

TEST(FicheDEspace, Listes) {
  donnees::ObjetEnConstruction fiche(donnees::StrategieDate::MillisecondesDepuis1970);
  const AgendaEntree agenda[] = {
      {uuid(1), "Dentiste", "demain 09:30", std::nullopt, std::nullopt, 0, 3600, false},
      {uuid(2), "Fête", "samedi 14 mars", "Chez Léa", uuid(3), 86400, 172800, true}};
  ASSERT_TRUE(ecrire_champ_agenda(fiche, agenda));
  EntreeDeNote note;
  note.id = "1700000000000";
  note.texte = "Courses\n- lait";
  note.date = 0;
  note.age = "il y a 2 j";
  note.titre = "Courses";
  note.apercu = "lait";
  note.etiquettes = {"maison"};
  note.taches = 1;
  ASSERT_TRUE(ecrire_champ_notes(fiche, std::span(&note, 1)));
  ASSERT_TRUE(ecrire_champ_personnes(fiche, {}));
  const ActiviteDeLEspace activite[] = {{"Note modifiée", "à l'instant", 10, std::nullopt},
                                        {"Rappel fait", "hier", 20.5, uuid(4)}};
  ASSERT_TRUE(ecrire_champ_activite(fiche, activite));
  const double couleur[] = {0.55, 0.85, 0.45};
  ASSERT_TRUE(donnees::ecrire_champ_couleur(fiche, couleur));
  EXPECT_EQ(essais::texte(donnees::terminer_variante_structure(std::move(fiche))),
            R"({"agenda":[{"id":"01010101-0101-0101-0101-010101010101","titre":"Dentiste",)"
            R"("quand":"demain 09:30","debut":978307200000,"fin":978310800000,"journee":false},)"
            R"({"id":"02020202-0202-0202-0202-020202020202","titre":"Fête","quand":"samedi 14 mars",)"
            R"("lieu":"Chez Léa","auteur":"03030303-0303-0303-0303-030303030303",)"
            R"("debut":978393600000,"fin":978480000000,"journee":true}],)"
            R"("notes":[{"id":"1700000000000","texte":"Courses\n- lait","date":978307200000,)"
            R"("age":"il y a 2 j","epinglee":false,"titre":"Courses","apercu":"lait",)"
            R"("etiquettes":["maison"],"tachesFaites":0,"taches":1,"pieces":0}],)"
            R"("personnes":[],)"
            R"("activite":[{"texte":"Note modifiée","age":"à l'instant","date":978307210000},)"
            R"({"texte":"Rappel fait","age":"hier","date":978307220500,)"
            R"("auteur":"04040404-0404-0404-0404-040404040404"}],)"
            R"("couleur":[0.55,0.85,0.45]})");
}

TEST(FicheDEspace, DateNonFinieNAjouteRien) {
  donnees::ObjetEnConstruction fiche(donnees::StrategieDate::MillisecondesDepuis1970);
  const AgendaEntree agenda[] = {
      {uuid(1), "A", "q", std::nullopt, std::nullopt, 0, 0, false},
      {uuid(2), "B", "q", std::nullopt, std::nullopt, std::numeric_limits<double>::infinity(), 0, false}};
  EXPECT_FALSE(ecrire_champ_agenda(fiche, agenda));
  EntreeDeNote note;
  note.date = std::numeric_limits<double>::quiet_NaN();
  note.espace = uuid(9);
  EXPECT_FALSE(ecrire_champ_notes(fiche, std::span(&note, 1)));
  const ActiviteDeLEspace activite[] = {{"t", "a", std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
  EXPECT_FALSE(ecrire_champ_activite(fiche, activite));
  EXPECT_EQ(essais::texte(donnees::terminer_variante_structure(std::move(fiche))), "{}");

  note.date = 0;
  note.couleur = "bleu";
  note.dossier = "D1";
  note.epinglee = true;
  note.pieces = 2;
  note.taches_faites = 1;
  note.taches = 3;
  auto liste = ecrire_resume_de_note(std::span(&note, 1), donnees::StrategieDate::SecondesDepuis1970);
  ASSERT_TRUE(liste);
  EXPECT_EQ(essais::texte(*liste),
            R"([{"id":"","texte":"","date":978307200,"age":"","epinglee":true,)"
            R"("espace":"09090909-0909-0909-0909-090909090909","titre":"","apercu":"","etiquettes":[],)"
            R"("tachesFaites":1,"taches":3,"pieces":2,"couleur":"bleu","dossier":"D1"}])");
}

}  // namespace
}  // namespace orvath::coeur::domaines
