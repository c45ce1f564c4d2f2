// "partage.json": the reminder and event records, the file's exact text,
// loading through the store (unreadable files set aside, never
// overwritten) and marking a reminder done.

#include "coeur/app/domaines/agenda.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::json;
using essais::uuid;
constexpr auto ms = donnees::StrategieDate::MillisecondesDepuis1970;

constexpr std::string_view ID_A = "0A0A0A0A-0A0A-0A0A-0A0A-0A0A0A0A0A0A";

Rappel rappel_minimal(std::uint8_t id) {
  Rappel r;
  r.id = uuid(id);
  r.space = uuid(0x5E);
  r.title = "Payer le loyer";
  r.updated = 0;
  return r;
}

// A file with every optional field present somewhere, a slash in a title
// and a fractional date.
constexpr std::string_view fichier_complet =
    R"({"reminders":[)"
    R"("0A0A0A0A-0A0A-0A0A-0A0A-0A0A0A0A0A0A",{"id":"0A0A0A0A-0A0A-0A0A-0A0A-0A0A0A0A0A0A",)"
    R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"Rendre 1\/2 livre","due":1710237600000,)"
    R"("hasTime":true,"important":true,"done":true,"doneAt":1710237601500,)"
    R"("doneBy":"01010101-0101-0101-0101-010101010101","createdBy":"02020202-0202-0202-0202-020202020202",)"
    R"("assignee":"03030303-0303-0303-0303-030303030303","updated":1710237602000},)"
    R"("0B0B0B0B-0B0B-0B0B-0B0B-0B0B0B0B0B0B",{"id":"0B0B0B0B-0B0B-0B0B-0B0B-0B0B0B0B0B0B",)"
    R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"Lait","hasTime":false,)"
    R"("important":false,"done":false,"updated":978307200000,"list":"courses"}],)"
    R"("events":[)"
    R"("0C0C0C0C-0C0C-0C0C-0C0C-0C0C0C0C0C0C",{"id":"0C0C0C0C-0C0C-0C0C-0C0C-0C0C0C0C0C0C",)"
    R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"Dentiste","start":1710237600000,)"
    R"("end":1710241200000,"allDay":false,"location":"12 rue de la Paix\n75002 Paris",)"
    R"("createdBy":"02020202-0202-0202-0202-020202020202","updated":1710000000000},)"
    R"("0D0D0D0D-0D0D-0D0D-0D0D-0D0D0D0D0D0D",{"id":"0D0D0D0D-0D0D-0D0D-0D0D-0D0D0D0D0D0D",)"
    R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"Vacances","start":1710201600000,)"
    R"("end":1710374400000,"allDay":true,"updated":1710000000000}]})";

TEST(Agenda, FichierSeRelitEtSeRecritOctetPourOctet) {
  essais::DossierDEssai dossier;
  dossier.poser("partage.json", fichier_complet);
  Agenda agenda;
  agenda.chemin = dossier / "partage.json";
  agenda.magasin = dossier.magasin();
  charger_agenda(agenda);
  ASSERT_FALSE(agenda.non_charge);
  ASSERT_EQ(agenda.rappels.size(), 2u);
  ASSERT_EQ(agenda.evenements.size(), 2u);
  const Rappel& r = agenda.rappels[0].second;
  EXPECT_EQ(agenda.rappels[0].first, uuid(ID_A));
  EXPECT_EQ(r.title, "Rendre 1/2 livre");
  EXPECT_EQ(r.due, 1710237600.0 - 978307200.0);
  EXPECT_EQ(r.done_at, 1710237601.5 - 978307200.0);
  EXPECT_EQ(r.done_by, uuid(1));
  EXPECT_EQ(agenda.rappels[1].second.list, "courses");
  EXPECT_EQ(agenda.rappels[1].second.updated, 0.0);
  EXPECT_EQ(agenda.evenements[0].second.location, "12 rue de la Paix\n75002 Paris");
  EXPECT_TRUE(agenda.evenements[1].second.all_day);

  ASSERT_TRUE(dossier.magasin());
  std::filesystem::remove(dossier / "partage.json");
  ecrire_fichier_agenda(agenda);
  EXPECT_EQ(dossier.lire("partage.json"), fichier_complet);
  EXPECT_TRUE(dossier.magasin()->journal().empty());
}

TEST(Agenda, FormesEcrites) {
  EXPECT_EQ(texte_du_fichier_agenda({}, {}).value(), R"({"reminders":[],"events":[]})");
  Rappels rappels = {{uuid(0x0A), rappel_minimal(0x0A)}};
  Rappel courses = rappel_minimal(0x0B);
  courses.list = "courses";
  courses.due = 0;  // 2001-01-01 00:00:00 UTC
  rappels.emplace_back(uuid(0x0B), courses);
  const std::string texte = texte_du_fichier_agenda(rappels, {}).value();
  EXPECT_NE(texte.find(R"({"id":"0A0A0A0A-0A0A-0A0A-0A0A-0A0A0A0A0A0A",)"
                       R"("space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"Payer le loyer",)"
                       R"("hasTime":false,"important":false,"done":false,"updated":978307200000})"),
            std::string::npos)
      << texte;
  EXPECT_NE(texte.find(R"("due":978307200000,"hasTime":false,"important":false,"done":false,)"
                       R"("updated":978307200000,"list":"courses"})"),
            std::string::npos)
      << texte;
}

TEST(Agenda, LectureDesEnregistrements) {
  const std::string debut =
      R"("id":"0a0a0a0a-0a0a-0a0a-0a0a-0a0a0a0a0a0a","space":"5E5E5E5E-5E5E-5E5E-5E5E-5E5E5E5E5E5E","title":"T")";
  auto r = lire_rappel(json("{" + debut + R"(,"hasTime":false,"important":false,"done":false,)"
                                R"("updated":0,"doneBy":null,"due":null,"list":null,"note":"x"})"),
                       ms);
  ASSERT_TRUE(r) << r.error().affichage();
  EXPECT_FALSE(r->done_by);
  EXPECT_FALSE(r->due);
  EXPECT_FALSE(r->list);
  EXPECT_EQ(r->id, uuid(0x0A));

  const std::pair<std::string, std::string_view> cas_rappels[] = {
      {"{" + debut + R"(,"hasTime":false,"important":false,"done":false})", "missing field `updated`"},
      {"{" + debut + R"(,"important":false,"done":false})", "missing field `hasTime`"},
      {R"({"title":"T"})", "missing field `id`"},
      {R"({"id":"xyz"})", "UUID invalide : xyz"},
      {R"({"id":7})", "un texte attendu, un nombre trouvé"},
      {"{" + debut + R"(,"hasTime":"non"})", "un booléen attendu, un texte trouvé"},
      {"{" + debut + R"(,"due":"demain"})", "une date : un nombre attendu"},
      {"{" + debut + R"(,"assignee":"pas-un-uuid"})", "UUID invalide : pas-un-uuid"},
      {R"({"title":3})", "un texte attendu, un nombre trouvé"},
      {"[]", "un objet attendu, une liste trouvé"},
  };
  for (const auto& [texte, erreur] : cas_rappels) {
    auto e = lire_rappel(json(texte), ms);
    ASSERT_FALSE(e) << texte;
    EXPECT_EQ(e.error().message(), erreur) << texte;
  }
  const std::pair<std::string, std::string_view> cas_evenements[] = {
      {"{" + debut + R"(,"start":0,"allDay":false,"updated":0})", "missing field `end`"},
      {"{" + debut + R"(,"start":0,"end":0,"updated":0})", "missing field `allDay`"},
      {"{" + debut + R"(,"start":0,"end":0,"allDay":false,"updated":0,"location":1})",
       "un texte attendu, un nombre trouvé"},
      {"null", "un objet attendu, null trouvé"},
  };
  for (const auto& [texte, erreur] : cas_evenements) {
    auto e = lire_evenement(json(texte), ms);
    ASSERT_FALSE(e) << texte;
    EXPECT_EQ(e.error().message(), erreur) << texte;
  }
}

TEST(Agenda, BasculerUnRappel) {
  Rappels rappels = {{uuid(1), rappel_minimal(1)}, {uuid(2), rappel_minimal(2)}};
  rappels[0].second.due = 100;
  rappels[0].second.assignee = uuid(9);
  const double t1 = 1710000000.0, t2 = 1710000100.5;

  basculer_rappel(rappels, uuid(1), uuid(7), t1);
  EXPECT_TRUE(rappels[0].second.done);
  EXPECT_EQ(rappels[0].second.done_at, t1 - 978307200.0);
  EXPECT_EQ(rappels[0].second.done_by, uuid(7));
  EXPECT_EQ(rappels[0].second.updated, t1 - 978307200.0);
  EXPECT_EQ(rappels[0].second.due, 100.0);
  EXPECT_EQ(rappels[0].second.assignee, uuid(9));

  basculer_rappel(rappels, uuid(1), uuid(7), t2);
  EXPECT_FALSE(rappels[0].second.done);
  EXPECT_FALSE(rappels[0].second.done_at);
  EXPECT_FALSE(rappels[0].second.done_by);
  EXPECT_EQ(rappels[0].second.updated, t2 - 978307200.0);

  basculer_rappel(rappels, uuid(2), std::nullopt, t1);
  EXPECT_TRUE(rappels[1].second.done);
  EXPECT_FALSE(rappels[1].second.done_by);

  const Rappels avant = rappels;
  basculer_rappel(rappels, uuid(3), uuid(7), t1);
  EXPECT_EQ(rappels, avant);

  // A pair whose key differs from its record's id: the new record goes to
  // the pair keyed by its id, appended when there is none.
  Rappels decales = {{uuid(4), rappel_minimal(5)}};
  basculer_rappel(decales, uuid(4), std::nullopt, t1);
  ASSERT_EQ(decales.size(), 2u);
  EXPECT_FALSE(decales[0].second.done);
  EXPECT_EQ(decales[1].first, uuid(5));
  EXPECT_TRUE(decales[1].second.done);
}

TEST(Agenda, FichierIllisibleMisALEcartEtJamaisEcrase) {
  essais::DossierDEssai dossier;
  Agenda agenda;
  agenda.chemin = dossier / "partage.json";
  agenda.magasin = dossier.magasin();

  charger_agenda(agenda);  // no file
  EXPECT_FALSE(agenda.non_charge);
  EXPECT_TRUE(agenda.rappels.empty());

  agenda.rappels = {{uuid(1), rappel_minimal(1)}};
  const std::string_view sans_events = R"({"reminders":[],"autre":1})";
  dossier.poser("partage.json", sans_events);
  charger_agenda(agenda);
  EXPECT_TRUE(agenda.non_charge);
  EXPECT_EQ(agenda.rappels.size(), 1u);  // kept as they were
  EXPECT_FALSE(dossier.existe("partage.json"));
  EXPECT_EQ(dossier.lire("partage.json.illisible"), sans_events);
  const auto journal = dossier.magasin()->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_TRUE(journal[0].starts_with("partage.json n'a pas pu être décodé : ")) << journal[0];
  EXPECT_NE(journal[0].find("missing field `events`"), std::string::npos) << journal[0];

  ecrire_fichier_agenda(agenda);  // not loaded: nothing reaches the disk
  EXPECT_FALSE(dossier.existe("partage.json"));

  charger_agenda(agenda);  // the next load finds no file and starts empty
  EXPECT_FALSE(agenda.non_charge);
  EXPECT_TRUE(agenda.rappels.empty());
  ecrire_fichier_agenda(agenda);
  EXPECT_EQ(dossier.lire("partage.json"), R"({"reminders":[],"events":[]})");

  // A file that is no JSON at all, and one whose record is bad.
  for (std::string_view mauvais : {std::string_view(R"({"reminders":[)"),
                                   std::string_view(R"({"reminders":["0A0A0A0A-0A0A-0A0A-0A0A-0A0A0A0A0A0A"],"events":[]})"),
                                   std::string_view(R"({"reminders":[],"events":["x",{}]})")}) {
    std::filesystem::remove_all(dossier / "partage.json.illisible");
    dossier.poser("partage.json", mauvais);
    charger_agenda(agenda);
    EXPECT_TRUE(agenda.non_charge) << mauvais;
    EXPECT_EQ(dossier.lire("partage.json.illisible"), mauvais);
  }
  const auto lignes = dossier.magasin()->journal();
  EXPECT_NE(lignes[2].find("dictionnaire à plat : une clé sans valeur"), std::string::npos) << lignes[2];
  EXPECT_NE(lignes[3].find("UUID invalide : x"), std::string::npos) << lignes[3];
}

TEST(Agenda, EchecDEncodageLaisseLAncienFichier) {
  essais::DossierDEssai dossier;
  Agenda agenda;
  agenda.chemin = dossier / "partage.json";
  agenda.magasin = dossier.magasin();
  dossier.poser("partage.json", R"({"reminders":[],"events":[]})");
  charger_agenda(agenda);
  ASSERT_FALSE(agenda.non_charge);
  Rappel r = rappel_minimal(1);
  r.due = std::numeric_limits<double>::quiet_NaN();
  agenda.rappels.emplace_back(r.id, r);
  ecrire_fichier_agenda(agenda);
  EXPECT_EQ(dossier.lire("partage.json"), R"({"reminders":[],"events":[]})");
  const auto journal = dossier.magasin()->journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0], "partage.json n'a pas pu être encodé : nombre invalide (NaN ou infini)");
}

}  // namespace
}  // namespace orvath::coeur::domaines
