// The reminders and shopping items of the day: selections, orderings and
// answer lines.

#include "coeur/app/quotidien/rappels_du_jour.hpp"

#include <map>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::quotidien {
namespace {

using essais::unix_utc;
using essais::uuid;
constexpr double de_2001 = 978307200.0;

Rappel rappel(std::string titre, std::optional<double> due_unix = std::nullopt, bool has_time = false) {
  Rappel r;
  static std::uint8_t suivant = 0x40;
  r.id = uuid(++suivant);
  r.space = uuid(0x5E);
  r.title = std::move(titre);
  if (due_unix) r.due = *due_unix - de_2001;
  r.has_time = has_time;
  return r;
}

std::vector<std::pair<OctetsUuid, Rappel>> paires(const std::vector<Rappel>& rs) {
  std::vector<std::pair<OctetsUuid, Rappel>> p;
  for (const auto& r : rs) p.emplace_back(r.id, r);
  return p;
}

std::string titres(const std::vector<Rappel>& rs) {
  std::string t;
  for (const auto& r : rs) t += (t.empty() ? "" : ",") + r.title;
  return t;
}

// Now: Tuesday 12 March 2024, 12:00 in UTC-5.
constexpr std::int64_t decalage = -18000;
const double maintenant = unix_utc(2024, 3, 12, 17);

TEST(RappelsDuJour, AFaireAvantLaFinDuJour) {
  EXPECT_EQ(debut_du_jour(decalage, maintenant), unix_utc(2024, 3, 12, 5));
  Rappel fait = rappel("fait", unix_utc(2024, 3, 12, 6));
  fait.done = true;
  Rappel courses = rappel("courses", unix_utc(2024, 3, 12, 6));
  courses.list = "courses";
  const auto liste = paires({rappel("hier", unix_utc(2024, 3, 11, 20)), rappel("sans date"),
                             rappel("ce soir", unix_utc(2024, 3, 13, 4, 59), true), fait, courses,
                             rappel("demain", unix_utc(2024, 3, 13, 5))});
  const double limite = debut_du_jour(decalage, maintenant) + 86400;
  auto choisis = rappels_a_faire_avant(liste, limite);
  EXPECT_EQ(titres(choisis), "hier,ce soir");
  // Without a due date a reminder counts as due on 4001-01-01.
  EXPECT_EQ(titres(rappels_a_faire_avant(liste, 64092211200.0 + 1)), "hier,sans date,ce soir,demain");
}

TEST(RappelsDuJour, EnRetardOuNon) {
  const ContexteDuJour contexte;
  struct Cas {
    std::optional<double> due;
    bool heure;
    bool fait;
    bool en_retard;
  };
  const Cas cas[] = {
      {unix_utc(2024, 3, 11, 16), false, false, true},   // yesterday, date only
      {unix_utc(2024, 3, 11, 16), true, false, true},    // yesterday, timed
      {unix_utc(2024, 3, 12, 5), false, false, false},   // today's local midnight, date only
      {unix_utc(2024, 3, 12, 16), false, false, false},  // earlier today, date only
      {unix_utc(2024, 3, 12, 16, 59), true, false, true},  // a minute ago
      {maintenant, true, false, false},
      {unix_utc(2024, 3, 12, 18), true, false, false},
      {unix_utc(2024, 3, 11, 16), true, true, false},  // done
      {std::nullopt, false, false, false},
  };
  for (const auto& c : cas) {
    Rappel r = rappel("r", c.due, c.heure);
    r.done = c.fait;
    EXPECT_EQ(element_du_jour(contexte, r, decalage, maintenant).en_retard, c.en_retard)
        << c.due.value_or(-1) << " " << c.heure;
  }
}

TEST(RappelsDuJour, FaitsAujourdhuiEnHeureLocale) {
  auto fait_a = [](std::string titre, double quand_unix) {
    Rappel r = rappel(std::move(titre));
    r.done = true;
    r.done_at = quand_unix - de_2001;
    return r;
  };
  Rappel sans_date_de_fait = rappel("sans doneAt");
  sans_date_de_fait.done = true;
  Rappel course = fait_a("course", unix_utc(2024, 3, 12, 15));
  course.list = "courses";
  const auto liste = paires({fait_a("hier soir", unix_utc(2024, 3, 12, 4, 59)),  // 23:59 local yesterday
                             fait_a("matin", unix_utc(2024, 3, 12, 5)), sans_date_de_fait, course,
                             fait_a("midi", unix_utc(2024, 3, 12, 16, 30))});
  auto faits = rappels_faits_le_jour(liste, decalage, maintenant);
  EXPECT_EQ(titres(faits), "matin,midi");
  EXPECT_FALSE(faits[0].list);
  faits.push_back(sans_date_de_fait);
  trier_rappels_faits(faits, maintenant);
  EXPECT_EQ(titres(faits), "sans doneAt,midi,matin");
}

TEST(RappelsDuJour, OrdresStables) {
  Rappel i1 = rappel("i1", unix_utc(2024, 3, 14));
  i1.important = true;
  Rappel i2 = rappel("i2", unix_utc(2024, 3, 14));
  i2.important = true;
  Rappel i_sans = rappel("i-sans");
  i_sans.important = true;
  std::vector<Rappel> a_faire = {rappel("n-tot", unix_utc(2024, 3, 1)), rappel("n-sans"), i_sans, i1,
                                 rappel("n-tard", unix_utc(2024, 3, 20)), i2};
  trier_rappels_a_faire(a_faire);
  EXPECT_EQ(titres(a_faire), "i1,i2,i-sans,n-tot,n-tard,n-sans");

  std::vector<Rappel> par_maj = {rappel("a"), rappel("b"), rappel("c")};
  par_maj[0].updated = 5;
  par_maj[1].updated = 9;
  par_maj[2].updated = 5;
  trier_rappels_par_mise_a_jour(par_maj);
  EXPECT_EQ(titres(par_maj), "b,a,c");
}

TEST(RappelsDuJour, ArticlesDeCourses) {
  const std::map<std::string, std::string, std::less<>> rayons = {
      {"Pommes", "Fruits et légumes"}, {"pain", "Boulangerie"}, {"Éponges", "Entretien"},
      {"éclair", "Boulangerie"}, {"Eclair", "Boulangerie"}, {"Lait", "Crèmerie"}};
  const RayonDeLArticle rayon_de_l_article = [&](std::string_view titre) {
    auto it = rayons.find(titre);
    return it != rayons.end() ? it->second : std::string("Divers");
  };
  auto article = [](std::string titre, std::uint8_t espace, bool pris = false) {
    Rappel r = rappel(std::move(titre));
    r.list = "courses";
    r.space = uuid(espace);
    r.done = pris;
    return r;
  };
  Rappel pas_courses = rappel("Pommes");
  pas_courses.list = "autre";
  const auto liste = paires({article("Lait", 1, true), article("pain", 1), article("Truc", 1),
                             article("Éponges", 2), pas_courses, article("éclair", 1),
                             article("Eclair", 1), article("Pommes", 1)});
  EXPECT_EQ(titres(articles_de_courses(liste, uuid(2))), "Éponges");
  auto tous = articles_de_courses(liste, std::nullopt);
  EXPECT_EQ(tous.size(), 7u);
  EXPECT_EQ(tous[0].list, "courses");
  trier_articles_de_courses(tous, rayon_de_l_article);
  // Not taken first; by aisle; "Eclair" before "éclair" on the lower-cased bytes.
  EXPECT_EQ(titres(tous), "Pommes,Eclair,éclair,pain,Éponges,Truc,Lait");
  EXPECT_EQ(rang_du_rayon("Animaux"), 9u);
  EXPECT_EQ(rang_du_rayon("Autres"), 10u);
  EXPECT_EQ(rang_du_rayon("Divers"), 11u);
}

TEST(RappelsDuJour, LignesDuJour) {
  ContexteDuJour contexte;
  contexte.espaces = {{uuid(0x5E), "Famille"}, {uuid(0x11), "Travail"}};
  contexte.espace_personnel = uuid(0x22);
  contexte.annuaire.moi = uuid(0xAA);
  contexte.annuaire.contacts = {{uuid(0xBB), "Zoé"}};
  contexte.rayon_de_l_article = [](std::string_view) { return std::string("Crèmerie"); };

  Rappel demain = rappel("Loyer", unix_utc(2024, 3, 13, 14, 30), true);
  demain.assignee = uuid(0xAA);
  demain.created_by = uuid(0xBB);
  Rappel perso = rappel("Sport", unix_utc(2024, 3, 20, 12), false);
  perso.space = uuid(0x22);
  perso.assignee = uuid(0xBB);
  Rappel inconnu = rappel("Colis");
  inconnu.space = uuid(0x99);
  inconnu.assignee = uuid(0xCC);
  Rappel lait = rappel("Lait");
  lait.list = "courses";
  lait.done = true;
  lait.done_by = uuid(0xBB);
  const std::vector<Rappel> rs = {demain, perso, inconnu, lait};
  auto lignes = elements_du_jour(contexte, rs, decalage, maintenant);
  ASSERT_EQ(lignes.size(), 4u);
  EXPECT_EQ(lignes[0].echeance, "Demain 09:30");
  EXPECT_EQ(lignes[0].espace, "Famille");
  EXPECT_EQ(lignes[0].pour_nom, "Vous");
  EXPECT_EQ(lignes[0].auteur, uuid(0xBB));
  EXPECT_EQ(lignes[0].date, demain.due);
  EXPECT_TRUE(lignes[0].heure);
  EXPECT_FALSE(lignes[0].rayon);
  EXPECT_EQ(lignes[1].echeance, "Mercredi 20 mars");
  EXPECT_EQ(lignes[1].espace, "Mes rappels");
  EXPECT_EQ(lignes[1].pour_nom, "Zoé");
  EXPECT_FALSE(lignes[2].echeance);
  EXPECT_FALSE(lignes[2].date);
  EXPECT_EQ(lignes[2].espace, "Partagé");
  EXPECT_EQ(lignes[2].pour_nom, "Quelqu'un");
  EXPECT_EQ(lignes[3].rayon, "Crèmerie");
  EXPECT_EQ(lignes[3].pris_par, uuid(0xBB));
  EXPECT_TRUE(lignes[3].fait);
  EXPECT_FALSE(lignes[3].pour_nom);
}

}  // namespace
}  // namespace orvath::coeur::quotidien
