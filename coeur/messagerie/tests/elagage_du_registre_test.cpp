// The pruning of the reception registry after applied receptions: which
// journal files are released and which handled entries are forgotten.

#include <gtest/gtest.h>

#include "coeur/messagerie/accuses.hpp"

namespace orvath::coeur::messagerie {
namespace {

EntreeTraitee entree(double date, EtatDAnnonce annonce, bool journal, bool appliquee) {
  EntreeTraitee e;
  e.date = date;
  e.annonce = annonce;
  e.journal = journal;
  e.appliquee = appliquee;
  return e;
}

TEST(ElaguerRegistre, AnnoncesJournauxEtEntreesOubliees) {
  const double x = 1000000;
  using enum EtatDAnnonce;
  EtatDeReception r;
  r.traitees = {
      {1, entree(x - 3601, EnAttente, true, true)},   // held over an hour: done, released
      {2, entree(x - 3599, EnAttente, true, true)},   // still pending: kept in the journal
      {3, entree(x - 10, Aucune, true, false)},       // not applied: kept
      {4, entree(x - 10, Faite, true, true)},         // released
      {5, entree(x - 200000, Faite, false, true)},    // finished and two days old: forgotten
      {6, entree(x - 200000, Faite, false, true)},    // the same, but awaiting acknowledgement
      {7, entree(x - 200000, Reservee, false, true)}, // reserved long ago: done, then forgotten
  };
  r.accuses = {6};
  r.reservees_par_extension = {{1, x - 172801}, {2, x - 10}};
  r.montrees_par_extension = {{3, x - 172800}};
  r.annoncees_avant = {{protocole::Identifiant16{1}, x - 259201}, {protocole::Identifiant16{2}, x - 1}};
  r.bail = Bail{"essai", x - 1, 1};

  EXPECT_EQ(elaguer_registre(r, x), (std::vector<std::int64_t>{1, 4}));
  std::vector<std::int64_t> restes;
  for (const auto& [rang, e] : r.traitees) restes.push_back(rang);
  EXPECT_EQ(restes, (std::vector<std::int64_t>{1, 2, 3, 4, 6}));
  EXPECT_EQ(r.traitees[0].second.annonce, Faite);
  EXPECT_FALSE(r.traitees[0].second.journal);
  EXPECT_TRUE(r.traitees[1].second.journal);
  EXPECT_TRUE(r.traitees[2].second.journal);
  EXPECT_EQ(r.reservees_par_extension.size(), 1u);
  EXPECT_TRUE(r.montrees_par_extension.empty());
  EXPECT_EQ(r.annoncees_avant.size(), 1u);
  EXPECT_FALSE(r.bail);
}

TEST(ElaguerRegistre, AuDelaDe5000LesPlusPetitsRangsFinisPartentDAbord) {
  const double x = 1000000;
  EtatDeReception r;
  for (std::int64_t rang = 5010; rang > 0; --rang) {
    r.traitees.emplace_back(rang, entree(x - 10, EtatDAnnonce::Faite, false, true));
  }
  // The smallest rank still awaits acknowledgement and one is not applied:
  // neither can go.
  r.accuses = {1};
  r.traitees.back().second.appliquee = true;
  r.traitees[r.traitees.size() - 2].second.appliquee = false;  // rank 2
  elaguer_registre(r, x);
  ASSERT_EQ(r.traitees.size(), traitees_max);
  std::int64_t plus_petit_fini = INT64_MAX;
  bool un = false, deux = false;
  for (const auto& [rang, e] : r.traitees) {
    un |= rang == 1;
    deux |= rang == 2;
    if (rang > 2) plus_petit_fini = std::min(plus_petit_fini, rang);
  }
  EXPECT_TRUE(un);
  EXPECT_TRUE(deux);
  EXPECT_EQ(plus_petit_fini, 13);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
