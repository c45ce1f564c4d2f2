// The account messages that a catch-up takes out of the effect queue, and
// the sends that go back for the next one: a large group message stays in
// its place, other effects stay, the messages kept from a send that found
// the relay out of reach leave first, and a save is planned only when
// something was taken.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coeur/app/messagerie/rattrapage_du_compte.hpp"
#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"

namespace orvath::coeur::messagerie {
namespace {

using Extraction = essais::ContexteDEssai;

effet::Envoyer message(std::string genre, std::size_t taille, std::uint8_t n) {
  effet::Envoyer e;
  e.contenu.genre = std::move(genre);
  e.contenu.id = Octets(16, n);
  e.contenu.donnees = Octets(taille, n);
  e.destinataires.push_back(Destinataire{Octets(32, 1), {}, {}});
  return e;
}

std::vector<std::uint8_t> ids(const std::vector<effet::Envoyer>& messages) {
  std::vector<std::uint8_t> v;
  for (const auto& m : messages) v.push_back(m.contenu.id.front());
  return v;
}

TEST_F(Extraction, LesMessagesDeCompteSortentDeLaFile) {
  c->minuterie_active = true;
  EXPECT_TRUE(extraire_messages_de_compte(*c).empty());
  EXPECT_FALSE(c->echeance_d_enregistrement) << "nothing taken, no save";

  c->etat.envois_a_reprendre.push_back(message("recu", 10, 9));
  c->etat.effets.emplace_back(message("groupe", taille_maximale_de_groupe_en_rattrapage + 1, 1));
  c->etat.effets.emplace_back(effet::CompteModifie{});
  c->etat.effets.emplace_back(message("groupe", taille_maximale_de_groupe_en_rattrapage, 2));
  c->etat.effets.emplace_back(message("groupe-invitation", taille_maximale_de_groupe_en_rattrapage + 1, 3));
  c->etat.effets.emplace_back(message("texte", taille_maximale_de_groupe_en_rattrapage + 1, 4));

  EXPECT_EQ(ids(extraire_messages_de_compte(*c)), (std::vector<std::uint8_t>{9, 2, 4}));
  EXPECT_TRUE(c->etat.envois_a_reprendre.empty());
  ASSERT_EQ(c->etat.effets.size(), 3u);
  EXPECT_EQ(std::get<effet::Envoyer>(c->etat.effets[0]).contenu.id.front(), 1);
  EXPECT_TRUE(std::holds_alternative<effet::CompteModifie>(c->etat.effets[1]));
  EXPECT_EQ(std::get<effet::Envoyer>(c->etat.effets[2]).contenu.id.front(), 3);
  EXPECT_TRUE(c->echeance_d_enregistrement) << "a save planned";
}

TEST(RelaisInjoignable, SeulementQuandRienNeSEstDepose) {
  const Octets x(16, 1);
  const struct {
    BilanDEnvoi bilan;
    bool injoignable;
  } cas[] = {
      {{}, false},                            // nothing to send
      {{{}, {x}, {}, {}, {}}, true},          // failed, the relay out of reach
      {{{x}, {x}, {}, {}, {}}, false},        // one device took it
      {{{}, {x}, {x}, {}, {}}, false},        // a device the relay refused
      {{{}, {x}, {}, {x}, {}}, false},        // a full mailbox
  };
  for (const auto& k : cas) EXPECT_EQ(relais_injoignable(k.bilan), k.injoignable);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
