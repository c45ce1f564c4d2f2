// The coming alerts of reminders and events.

#include "coeur/app/domaines/alertes_agenda.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::unix_utc;
using essais::uuid;

constexpr double de_2001 = 978307200.0;

Rappel rappel(std::uint8_t id, std::optional<double> due_unix, bool has_time) {
  Rappel r;
  r.id = uuid(id);
  r.space = uuid(0x5E);
  r.title = "rappel " + std::to_string(id);
  if (due_unix) r.due = *due_unix - de_2001;
  r.has_time = has_time;
  return r;
}

Evenement evenement(std::uint8_t id, double debut_unix, bool journee,
                    std::optional<std::string> lieu = std::nullopt) {
  Evenement e;
  e.id = uuid(id);
  e.space = uuid(0x5E);
  e.title = "événement " + std::to_string(id);
  e.start = debut_unix - de_2001;
  e.end = e.start + 3600;
  e.all_day = journee;
  e.location = std::move(lieu);
  return e;
}

std::vector<AlerteAgenda> alertes(const std::vector<Rappel>& rs, const std::vector<Evenement>& es,
                                  std::optional<OctetsUuid> moi, std::int64_t decalage,
                                  double maintenant) {
  std::vector<std::pair<OctetsUuid, Rappel>> paires_r;
  for (const auto& r : rs) paires_r.emplace_back(r.id, r);
  std::vector<std::pair<OctetsUuid, Evenement>> paires_e;
  for (const auto& e : es) paires_e.emplace_back(e.id, e);
  return calculer_alertes_agenda(paires_r, paires_e, moi, decalage, maintenant);
}

TEST(AlertesAgenda, RappelSansHeureANeufHeuresLocales) {
  // Due today (any time of the day) in UTC+1; 09:00 local is 08:00 UTC.
  const Rappel r = rappel(1, unix_utc(2024, 3, 12, 15), false);
  auto a = alertes({r}, {}, std::nullopt, 3600, unix_utc(2024, 3, 12, 7, 59));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].heure, unix_utc(2024, 3, 12, 8));
  EXPECT_EQ(a[0].identifiant, "zerval-partage-r-01010101-0101-0101-0101-010101010101");
  EXPECT_EQ(a[0].titre, "rappel 1");
  EXPECT_EQ(a[0].texte, "Rappel partagé");
  EXPECT_TRUE(alertes({r}, {}, std::nullopt, 3600, unix_utc(2024, 3, 12, 8)).empty());
  EXPECT_TRUE(alertes({r}, {}, std::nullopt, 3600, unix_utc(2024, 3, 12, 9)).empty());

  // Late in the evening UTC, east of Greenwich: the local day of the due
  // instant is the next day.
  const Rappel tard = rappel(2, unix_utc(2024, 6, 10, 23), false);
  auto b = alertes({tard}, {}, std::nullopt, 7200, unix_utc(2024, 6, 10, 12));
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].heure, unix_utc(2024, 6, 11, 7));
  // West of Greenwich, early UTC falls on the previous local day.
  const Rappel tot = rappel(3, unix_utc(2024, 6, 11, 2), false);
  auto c = alertes({tot}, {}, std::nullopt, -18000, unix_utc(2024, 6, 10, 1));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].heure, unix_utc(2024, 6, 10, 14));
}

TEST(AlertesAgenda, QuiDeclenche) {
  const double maintenant = unix_utc(2024, 3, 12, 10);
  Rappel a_l_heure = rappel(1, maintenant, true);
  Rappel plus_tard = rappel(2, maintenant + 60, true);
  Rappel fait = rappel(3, maintenant + 60, true);
  fait.done = true;
  Rappel courses = rappel(4, maintenant + 60, true);
  courses.list = "courses";
  Rappel sans_date = rappel(5, std::nullopt, true);
  Rappel pour_moi = rappel(6, maintenant + 60, true);
  pour_moi.assignee = uuid(0xAA);
  Rappel pour_un_autre = rappel(7, maintenant + 60, true);
  pour_un_autre.assignee = uuid(0xBB);
  const std::vector<Rappel> rs = {a_l_heure, plus_tard, fait, courses, sans_date, pour_moi, pour_un_autre};
  const std::vector<Evenement> es = {
      evenement(0x11, maintenant + 20 * 60, false), evenement(0x12, maintenant + 15 * 60, false),
      evenement(0x13, maintenant + 3600, true), evenement(0x14, maintenant + 10 * 60, false)};

  auto avec_moi = alertes(rs, es, uuid(0xAA), 0, maintenant);
  ASSERT_EQ(avec_moi.size(), 3u);
  EXPECT_EQ(avec_moi[0].identifiant, "zerval-partage-r-02020202-0202-0202-0202-020202020202");
  EXPECT_EQ(avec_moi[1].identifiant, "zerval-partage-r-06060606-0606-0606-0606-060606060606");
  EXPECT_EQ(avec_moi[2].identifiant, "zerval-partage-e-11111111-1111-1111-1111-111111111111");
  EXPECT_EQ(avec_moi[2].heure, maintenant + 5 * 60);
  EXPECT_EQ(avec_moi[2].texte, "Dans 15 minutes");

  auto sans_moi = alertes(rs, es, std::nullopt, 0, maintenant);
  ASSERT_EQ(sans_moi.size(), 2u);
  EXPECT_EQ(sans_moi[0].identifiant, "zerval-partage-r-02020202-0202-0202-0202-020202020202");
}

TEST(AlertesAgenda, LieuOrdreStableEtLimite) {
  const double maintenant = unix_utc(2024, 3, 12, 10);
  const double t = maintenant + 3600;
  auto a = alertes({rappel(1, t, true)}, {evenement(2, t + 900, false, "Salle B")}, std::nullopt, 0,
                   maintenant);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].texte, "Rappel partagé");  // same time: the reminder first
  EXPECT_EQ(a[1].texte, "Dans 15 minutes · Salle B");
  EXPECT_EQ(a[1].heure, t);

  std::vector<Rappel> rs;
  std::vector<Evenement> es;
  for (int i = 0; i < 40; ++i) rs.push_back(rappel(static_cast<std::uint8_t>(i), maintenant + 100 * (75 - i), true));
  for (int i = 0; i < 35; ++i) {
    es.push_back(evenement(static_cast<std::uint8_t>(100 + i), maintenant + 900 + 100 * (35 - i) + 50, false));
  }
  auto toutes = alertes(rs, es, std::nullopt, 0, maintenant);
  ASSERT_EQ(toutes.size(), alertes_au_plus);
  for (std::size_t i = 1; i < toutes.size(); ++i) EXPECT_LE(toutes[i - 1].heure, toutes[i].heure);
  // 35 events then 25 reminders; the 15 latest reminders are left out.
  EXPECT_EQ(toutes.front().heure, maintenant + 150);
  EXPECT_EQ(toutes[34].identifiant.substr(0, 17), "zerval-partage-e-");
  EXPECT_EQ(toutes.back().heure, maintenant + 6000);
}

}  // namespace
}  // namespace orvath::coeur::domaines
