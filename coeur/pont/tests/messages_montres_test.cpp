// The shown messages of the bridge with the remembered answers of the
// master state: a sent message shows in its thread until its send is over
// or five minutes pass, and the immediate path finds remembered answers.

#include "coeur/pont/messages_montres.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "coeur/pont/pont.hpp"
#include "coeur/reponses_retenues.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view conversation_a = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr std::string_view conversation_b = "00000000-0000-0000-0000-0000000000B0";

std::string fil_de(std::string_view conversation, std::string_view suite = "") {
  return std::string(R"({"conversation":")") + std::string(conversation) + "\"" + std::string(suite) + "}";
}

std::string envoi(std::string_view conversation, std::string_view texte, std::string_view id) {
  return std::string(R"({"conversation":")") + std::string(conversation) + R"(","texte":")" + std::string(texte) +
         R"(","montreId":")" + std::string(id) + R"("})";
}

// A master state wired as the bridge wires it, on the test's thread.
class MessagesMontres : public ::testing::Test {
 protected:
  MessagesMontres() {
    BranchementsDuMaitre branchements;
    Pont::creer()->brancher(branchements);
    EtatDuMaitre etat;
    etat.branchements = std::make_shared<const BranchementsDuMaitre>(std::move(branchements));
    etat.horloge_monotone = [this] { return maintenant_; };
    cellule_ = std::make_unique<CelluleDuMaitre>(std::move(etat));
  }

  std::string retenir(std::string_view nom, std::string_view arguments, std::string reponse) {
    return retenir_reponse(*cellule_, nom, arguments, std::move(reponse), std::nullopt);
  }
  std::size_t montres() { return cellule_->emprunter()->messages_montres.size(); }

  std::chrono::steady_clock::time_point maintenant_ = std::chrono::steady_clock::time_point{} + 1000s;
  std::unique_ptr<CelluleDuMaitre> cellule_;
};

TEST_F(MessagesMontres, LeFilMontreLesMessagesPasEncoreEnvoyes) {
  montrer_message(*cellule_, envoi(conversation_a, "Salut", "11111111-1111-1111-1111-111111111111"));
  montrer_message(*cellule_, envoi(conversation_b, "Ailleurs", "22222222-2222-2222-2222-222222222222"));
  montrer_message(*cellule_, R"({"texte":"sans conversation"})");
  montrer_message(*cellule_, "pas du JSON");
  EXPECT_EQ(montres(), 2u);

  const std::string reponse = R"({"bulles":[{"id":"A"}],"titre":"Léa"})";
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), reponse),
            R"({"bulles":[{"id":"A"},{"id":"11111111-1111-1111-1111-111111111111","texte":"Salut","moi":true,"etat":"envoi"}],"titre":"Léa"})");
  // "avant" null merges; a number (older messages) does not.
  EXPECT_NE(retenir("messages.fil", fil_de(conversation_a, R"(,"avant":null)"), reponse), reponse);
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a, R"(,"avant":12)"), reponse), reponse);
  // Not an object, or "bulles" not a list: as it came.
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), "[1]"), "[1]");
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), R"({"bulles":3})"), R"({"bulles":3})");
  // Without "bulles", the member is added; without "montreId" the id is null.
  montrer_message(*cellule_, R"({"conversation":"00000000-0000-0000-0000-0000000000B0","texte":"Deux"})");
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_b), "{}"),
            R"({"bulles":[{"id":"22222222-2222-2222-2222-222222222222","texte":"Ailleurs","moi":true,"etat":"envoi"},)"
            R"({"id":null,"texte":"Deux","moi":true,"etat":"envoi"}]})");
}

TEST_F(MessagesMontres, UnMessageMontreVitJusquaSonEnvoiOuSesCinqMinutes) {
  const std::string a = envoi(conversation_a, "Un", "11111111-1111-1111-1111-111111111111");
  const std::string b = envoi(conversation_a, "Deux", "22222222-2222-2222-2222-222222222222");
  montrer_message(*cellule_, a);
  montrer_message(*cellule_, b);
  EXPECT_FALSE(messages_montres_tous_envoyes(*cellule_));

  // A failed send keeps its message; a successful one removes it.
  retenir("messages.envoyer", a, R"({"erreur":"Hors ligne."})");
  EXPECT_EQ(montres(), 2u);
  retenir("messages.envoyer", b, "{}");
  EXPECT_EQ(montres(), 1u);

  // Its attempt over, it goes with the next thread answer of its conversation.
  marquer_message_envoye(*cellule_, a);
  EXPECT_TRUE(messages_montres_tous_envoyes(*cellule_));
  retenir("messages.fil", fil_de(conversation_b), "{}");
  EXPECT_EQ(montres(), 1u);
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), R"({"bulles":[]})"), R"({"bulles":[]})");
  EXPECT_EQ(montres(), 0u);

  // Age: 300 seconds or more, checked at the next remembered answer.
  montrer_message(*cellule_, a);
  maintenant_ += 299s;
  retenir("compte.etat", "{}", "{}");
  EXPECT_EQ(montres(), 1u);
  maintenant_ += 2s;
  retenir("x.y", "{}", R"({"erreur":"?"})");
  EXPECT_EQ(montres(), 0u);
}

TEST_F(MessagesMontres, LaReponseRetenueDuCheminImmediat) {
  retenir("contacts.liste", "{}", "[1]");
  retenir("contacts.liste", "{}", "[2]");
  EXPECT_EQ(reponse_retenue(*cellule_, "contacts.liste", "{}"), "[2]");
  EXPECT_EQ(reponse_retenue(*cellule_, "contacts.liste", "{ }"), std::nullopt);  // exact bytes
  EXPECT_EQ(reponse_retenue(*cellule_, "messages.nonLus", "{}"), std::nullopt);

  // A remembered thread comes with the messages shown since.
  retenir("messages.fil", fil_de(conversation_a), R"({"bulles":[]})");
  montrer_message(*cellule_, envoi(conversation_a, "Tard", "33333333-3333-3333-3333-333333333333"));
  EXPECT_EQ(reponse_retenue(*cellule_, "messages.fil", fil_de(conversation_a)),
            R"({"bulles":[{"id":"33333333-3333-3333-3333-333333333333","texte":"Tard","moi":true,"etat":"envoi"}]})");
}

}  // namespace
}  // namespace orvath::coeur::pont
