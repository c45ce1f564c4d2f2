// The remembered answers and the shown messages kept in the master state:
// what is remembered, what forgets them, the size bound, and the thread
// answer merged with the messages not yet sent.

#include "coeur/pont/reponses_retenues.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view conversation_a = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr std::string_view conversation_b = "00000000-0000-0000-0000-0000000000B0";

Identifiant16 uuid(std::string_view texte) { return *donnees::lire_uuid(texte); }

std::string fil_de(std::string_view conversation, std::string_view suite = "") {
  return std::string(R"({"conversation":")") + std::string(conversation) + "\"" + std::string(suite) + "}";
}

std::string envoi(std::string_view conversation, std::string_view texte, std::string_view id) {
  return std::string(R"({"conversation":")") + std::string(conversation) + R"(","texte":")" + std::string(texte) +
         R"(","montreId":")" + std::string(id) + R"("})";
}

class ReponsesRetenues : public ::testing::Test {
 protected:
  ReponsesRetenues() {
    EtatDuMaitre etat;
    etat.horloge_monotone = [this] { return maintenant_; };
    cellule_ = std::make_unique<CelluleDuMaitre>(std::move(etat));
  }

  std::string retenir(std::string_view nom, std::string_view arguments, std::string reponse) {
    return retenir_reponse(*cellule_, nom, arguments, std::move(reponse), std::nullopt);
  }
  std::vector<std::string> noms_retenus() {
    std::vector<std::string> noms;
    for (const auto& r : cellule_->emprunter()->reponses_retenues) noms.push_back(r.nom + " " + r.reponse);
    return noms;
  }
  std::size_t montres() { return cellule_->emprunter()->messages_montres.size(); }

  std::chrono::steady_clock::time_point maintenant_ = std::chrono::steady_clock::time_point{} + 1000s;
  std::unique_ptr<CelluleDuMaitre> cellule_;
};

TEST_F(ReponsesRetenues, UneLectureRemplaceSaReponsePrecedenteEnFinDeListe) {
  retenir("contacts.liste", "{}", "[1]");
  retenir("compte.etat", "{}", R"({"phase":"pret"})");
  retenir("contacts.liste", "{}", "[2]");
  retenir("contacts.liste", R"({"page":2})", "[3]");  // other arguments: another entry
  EXPECT_THAT(noms_retenus(), ElementsAre(R"(compte.etat {"phase":"pret"})", "contacts.liste [2]", "contacts.liste [3]"));
  EXPECT_EQ(reponse_retenue(*cellule_, "contacts.liste", "{}"), "[2]");
  EXPECT_EQ(reponse_retenue(*cellule_, "contacts.liste", "{ }"), std::nullopt);  // exact bytes
  EXPECT_EQ(reponse_retenue(*cellule_, "messages.nonLus", "{}"), std::nullopt);
}

struct CasDOubli {
  const char* nom;
  const char* reponse;
  bool oublie;
};

TEST_F(ReponsesRetenues, UneRequeteReussieHorsDesLecturesOublieTout) {
  const CasDOubli cas[] = {
      {"messages.supprimer", R"({"erreur":"Introuvable."})", false},
      {"messages.ecrire", "{}", false},
      {"messages.envoyer", "{}", false},
      {"contacts.liste", R"({"erreur":"Non."})", false},  // an error read is not kept either
      {"messages.supprimer", "{}", true},
  };
  for (const auto& c : cas) {
    retenir("compte.etat", "{}", "{}");
    cellule_->emprunter()->generation_des_reponses = 7;
    EXPECT_EQ(retenir(c.nom, "{}", c.reponse), c.reponse);
    auto etat = cellule_->emprunter();
    EXPECT_EQ(etat->reponses_retenues.empty(), c.oublie) << c.nom << " " << c.reponse;
    EXPECT_EQ(etat->generation_des_reponses == 0, c.oublie) << c.nom;
  }
}

TEST_F(ReponsesRetenues, UneReponseTropGrandeResteSeule) {
  retenir("compte.etat", "{}", "{}");
  retenir("contacts.liste", "{}", std::string(1000, 'x'));
  const std::string grande(9 * 1024 * 1024, 'y');
  retenir("messages.fil", fil_de(conversation_a), grande);
  auto etat = cellule_->emprunter();
  ASSERT_EQ(etat->reponses_retenues.size(), 1u);
  EXPECT_EQ(etat->reponses_retenues.front().nom, "messages.fil");

  // Just below the bound, both stay.
  etat->reponses_retenues.clear();
  etat.rendre();
  retenir("compte.etat", "{}", std::string(taille_des_reponses_retenues / 2, 'a'));
  retenir("contacts.liste", "{}", std::string(taille_des_reponses_retenues / 2 - 4, 'b'));
  EXPECT_EQ(cellule_->emprunter()->reponses_retenues.size(), 2u);
}

TEST_F(ReponsesRetenues, LeFilMontreLesMessagesPasEncoreEnvoyes) {
  montrer_message(*cellule_, envoi(conversation_a, "Salut", "11111111-1111-1111-1111-111111111111"));
  montrer_message(*cellule_, envoi(conversation_b, "Ailleurs", "22222222-2222-2222-2222-222222222222"));
  montrer_message(*cellule_, R"({"texte":"sans conversation"})");
  EXPECT_EQ(montres(), 2u);

  const std::string reponse = R"({"bulles":[{"id":"A"}],"titre":"Léa"})";
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), reponse),
            R"({"bulles":[{"id":"A"},{"id":"11111111-1111-1111-1111-111111111111","texte":"Salut","moi":true,"etat":"envoi"}],"titre":"Léa"})");
  // The remembered copy is the answer as it came.
  EXPECT_EQ(cellule_->emprunter()->reponses_retenues.back().reponse, reponse);
  // "avant" null merges; a number (older messages) does not.
  EXPECT_NE(retenir("messages.fil", fil_de(conversation_a, R"(,"avant":null)"), reponse), reponse);
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a, R"(,"avant":12)"), reponse), reponse);
  // Not an object, or "bulles" not a list: as it came.
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), "[1]"), "[1]");
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_a), R"({"bulles":3})"), R"({"bulles":3})");
  // Without "bulles", the member is added.
  EXPECT_EQ(retenir("messages.fil", fil_de(conversation_b), "{}"),
            R"({"bulles":[{"id":"22222222-2222-2222-2222-222222222222","texte":"Ailleurs","moi":true,"etat":"envoi"}]})");
}

TEST_F(ReponsesRetenues, UnMessageMontreVitJusquaSonEnvoiOuSesCinqMinutes) {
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

TEST_F(ReponsesRetenues, LaConversationDuFil) {
  struct Cas {
    std::string arguments;
    bool trouvee;
  };
  const Cas cas[] = {
      {fil_de(conversation_a), true},
      {fil_de("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"), true},
      {fil_de(conversation_a, R"(,"avant":null)"), true},
      {fil_de(conversation_a, R"(,"avant":"x")"), false},
      {fil_de("pas un uuid"), false},
      {R"({"conversation":5})", false},
      {"{}", false},
      {"[]", false},
      {"{", false},
  };
  for (const auto& c : cas) {
    auto lue = conversation_du_fil(c.arguments);
    EXPECT_EQ(lue.has_value(), c.trouvee) << c.arguments;
    if (lue) {
      EXPECT_EQ(*lue, uuid(conversation_a));
    }
  }
}

TEST_F(ReponsesRetenues, LAuteurDuCompteEstRetenuAvecUneLecture) {
  Identifiant16 auteur{};
  auteur[0] = 9;
  retenir_reponse(*cellule_, "compte.etat", "{}", R"({"erreur":"x"})", auteur);
  EXPECT_EQ(cellule_->emprunter()->auteur_retenu, std::nullopt);
  retenir_reponse(*cellule_, "compte.etat", "{}", "{}", auteur);
  EXPECT_EQ(cellule_->emprunter()->auteur_retenu, auteur);
}

}  // namespace
}  // namespace orvath::coeur::pont
