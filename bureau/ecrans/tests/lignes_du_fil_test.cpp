// The thread's display rows: runs by one author, day labels, the unread
// separator, notices and the typing row; and the one range that changes
// between two builds.

#include <gtest/gtest.h>

#include "bureau/ecrans/fil/lignes_du_fil.hpp"

namespace orvath::ecrans::fil {
namespace {

using bureau::CleDeFil;
using bureau::LigneDeFil;

// Local time one hour ahead of UTC; "now" is 2026-12-18 12:00 UTC.
const Calendrier calendrier{1'797'595'200, [](std::int64_t) -> std::int64_t { return 3600; }};
// 2026-12-17 22:59:00 UTC, that is 23:59 local.
constexpr std::int64_t veille_23h59 = 1'797'548'340;

LigneDeFil message(bureau::Poignee poignee, std::string auteur, std::int64_t date, bool avis = false) {
  LigneDeFil m;
  m.poignee = poignee;
  m.auteur = std::move(auteur);
  m.date = date;
  if (avis) m.contenu = bureau::ContenuAvis{"Nina a rejoint la communauté. Bienvenue !"};
  else m.contenu = bureau::ContenuTexte{"message " + std::to_string(poignee)};
  return m;
}

// The rows as a short text: D(ebut), A(vant), J(our label), N(ouveaux),
// M<handle><run flags: "(" starts, ")" ends>, F<count>.
std::string resume(const std::vector<LigneDuFil>& lignes) {
  std::string s;
  for (const auto& l : lignes) {
    if (!s.empty()) s += ' ';
    if (std::holds_alternative<LigneDebut>(l)) s += "D";
    if (std::holds_alternative<LigneMessagesDAvant>(l)) s += "A";
    if (const auto* j = std::get_if<LigneJour>(&l)) s += "J:" + j->libelle;
    if (std::holds_alternative<LigneNouveauxMessages>(l)) s += "N";
    if (const auto* m = std::get_if<LigneMessage>(&l)) {
      s += std::string(m->debut_de_groupe ? "(" : "") + "M" + std::to_string(m->message.poignee) +
           (m->fin_de_groupe ? ")" : "");
    }
    if (const auto* f = std::get_if<LigneFrappe>(&l)) s += "F" + std::to_string(f->redacteurs.size());
  }
  return s;
}

bureau::PresentationDuFil presentation(std::string titre, std::string sous_titre = {}) {
  bureau::PresentationDuFil p;
  p.titre = std::move(titre);
  p.sous_titre = std::move(sous_titre);
  return p;
}

struct CasDeLignes {
  const char* nom;
  CleDeFil cible;
  bool plus_anciens;
  std::vector<LigneDeFil> messages;
  std::optional<bureau::Poignee> premier_non_lu;
  std::size_t redacteurs;
  std::string attendu;
};

TEST(LignesDuFil, GroupesJoursNonLusEtFrappe) {
  const auto conv = CleDeFil::conversation(7);
  const CleDeFil salon{CleDeFil::Genre::Salon, 3, 4};
  const std::int64_t t = calendrier.maintenant - 3600;
  const CasDeLignes cas[] = {
      {"conversation vide", conv, false, {}, std::nullopt, 0, "D"},
      {"conversation vide où l'on écrit", conv, false, {}, std::nullopt, 1, "D F1"},
      {"salon vide", salon, false, {}, std::nullopt, 0, ""},
      {"plus anciens à charger", salon, true, {message(1, "Nina", t)}, std::nullopt, 0, "A J:Aujourd'hui (M1)"},
      {"299 s : un groupe", conv, false, {message(1, "Nina", t), message(2, "Nina", t + 299)}, std::nullopt, 0,
       "D J:Aujourd'hui (M1 M2)"},
      {"300 s : deux groupes", conv, false, {message(1, "Nina", t), message(2, "Nina", t + 300)}, std::nullopt, 0,
       "D J:Aujourd'hui (M1) (M2)"},
      {"autre auteur", conv, false, {message(1, "Nina", t), message(2, "Paul", t + 10)}, std::nullopt, 0,
       "D J:Aujourd'hui (M1) (M2)"},
      {"minuit local", conv, false, {message(1, "Nina", veille_23h59), message(2, "Nina", veille_23h59 + 120)},
       std::nullopt, 0, "D J:Hier (M1) J:Aujourd'hui (M2)"},
      {"premier non lu au milieu d'un groupe", conv, false,
       {message(1, "Nina", t), message(2, "Nina", t + 10), message(3, "Nina", t + 20)}, 2, 0,
       "D J:Aujourd'hui (M1) N (M2 M3)"},
      {"un avis reste seul", conv, false,
       {message(1, "Nina", t), message(2, "Nina", t + 10, true), message(3, "Nina", t + 20)}, std::nullopt, 2,
       "D J:Aujourd'hui (M1) (M2) (M3) F2"},
  };
  for (const auto& c : cas) {
    const std::vector<Redacteur> redacteurs(c.redacteurs, Redacteur{.nom = "Léa"});
    const EtatDesLignes etat{c.cible, presentation("Nina"), c.plus_anciens, c.messages, c.premier_non_lu, redacteurs};
    EXPECT_EQ(resume(construire_lignes(etat, calendrier)), c.attendu) << c.nom;
  }
}

TEST(LignesDuFil, RaccordDesLignesGardeCeQuiNAPasChange) {
  const auto conv = CleDeFil::conversation(7);
  const std::int64_t t = calendrier.maintenant - 3600;
  std::vector<LigneDeFil> messages{message(1, "Paul", t), message(2, "Nina", t + 10)};
  std::vector<Redacteur> personne;
  const std::vector<Redacteur> lea{Redacteur{.nom = "Léa"}};
  const auto construire = [&](std::string sous_titre, const std::vector<Redacteur>& r) {
    return construire_lignes({conv, presentation("Nina", std::move(sous_titre)), false, messages,
                              std::nullopt, r},
                             calendrier);
  };
  const auto avant = construire("en ligne", personne);  // D J M1 M2
  ASSERT_EQ(avant.size(), 4u);

  // Nothing changed, or only the card's subtitle: nothing to redo.
  EXPECT_EQ(raccord_des_lignes(avant, construire("en ligne", personne)), std::nullopt);
  EXPECT_EQ(raccord_des_lignes(avant, construire("vu à 10:00", personne)), std::nullopt);

  // Someone starts typing: one row appended; they leave: only that row.
  const auto frappe = construire("en ligne", lea);
  EXPECT_EQ(raccord_des_lignes(avant, frappe), (Raccord{4, 4, 1}));
  auto partie = lea;
  partie[0].parti_a = InstantMonotone{} + std::chrono::seconds(1);
  EXPECT_EQ(raccord_des_lignes(frappe, construire("en ligne", partie)), (Raccord{4, 5, 1}));
  partie[0].apparu_a = InstantMonotone{} + std::chrono::seconds(5);  // instants are not compared
  partie[0].parti_a = InstantMonotone{} + std::chrono::seconds(9);
  EXPECT_EQ(raccord_des_lignes(construire("en ligne", partie), construire("en ligne", partie)), std::nullopt);

  // The same author again within 299 s: the previous last row ends its run
  // no more, so the splice starts there, before the typing row kept.
  messages.push_back(message(3, "Nina", t + 100));
  EXPECT_EQ(raccord_des_lignes(frappe, construire("en ligne", lea)), (Raccord{3, 4, 2}));

  // Rows removed from the end.
  const auto plus_court = std::span(avant).first(2);
  EXPECT_EQ(raccord_des_lignes(avant, plus_court), (Raccord{2, 4, 0}));
}

}  // namespace
}  // namespace orvath::ecrans::fil
