// Remembered answers of the bridge and the shown messages.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "coeur/reponses_retenues.hpp"

namespace orvath::coeur {
namespace {

using namespace std::chrono_literals;
using Monotone = std::chrono::steady_clock;

const Identifiant16 conversation_a = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                      0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const Identifiant16 conversation_b = {1};
constexpr const char* texte_a = "12345678-9ABC-DEF0-0123-456789ABCDEF";

struct Banc {
  Monotone::time_point maintenant = Monotone::time_point(std::chrono::hours(1000));
  std::vector<std::string> fusions;  // conversations handed to the merge
  std::unique_ptr<CelluleDuMaitre> cellule;

  Banc() {
    auto branchements = std::make_shared<BranchementsDuMaitre>();
    branchements->fusionner_messages_montres = [this](std::string_view reponse, const Identifiant16& conversation,
                                                      const std::deque<MessageMontre>& montres)
        -> std::optional<std::string> {
      fusions.push_back(conversation == conversation_a ? "a" : "autre");
      if (reponse == "illisible") return std::nullopt;
      std::string fusionnee(reponse);
      for (const MessageMontre& m : montres) {
        if (m.conversation == conversation && !m.envoye) fusionnee += "+" + m.arguments;
      }
      return fusionnee;
    };
    EtatDuMaitre etat;
    etat.branchements = branchements;
    etat.horloge_monotone = [this] { return maintenant; };
    cellule = std::make_unique<CelluleDuMaitre>(std::move(etat));
  }
  std::string retenir(std::string_view nom, std::string_view arguments, std::string reponse,
                      std::optional<Identifiant16> auteur = std::nullopt) {
    return retenir_reponse(*cellule, nom, arguments, std::move(reponse), auteur);
  }
  std::vector<std::string> retenues() {
    std::vector<std::string> r;
    for (const auto& e : cellule->emprunter()->reponses_retenues) r.push_back(e.nom + " " + e.arguments + " " + e.reponse);
    return r;
  }
  std::vector<std::string> montres() {
    std::vector<std::string> r;
    for (const auto& m : cellule->emprunter()->messages_montres) r.push_back(m.arguments);
    return r;
  }
  void montrer(std::string arguments, const Identifiant16& conversation, bool envoye,
               std::chrono::seconds age = 0s) {
    ajouter_message_montre(*cellule, MessageMontre{std::move(arguments), maintenant - age, conversation, envoye});
  }
};

TEST(ReponsesRetenues, UneLectureRetenueRemplaceLaPrecedenteALArriere) {
  Banc banc;
  banc.retenir("contacts.liste", "{}", "[1]");
  banc.retenir("compte.etat", "{}", "{\"ok\":1}", conversation_b);
  banc.retenir("contacts.liste", "{}", "[2]");
  banc.retenir("contacts.liste", " {}", "[3]");
  EXPECT_EQ(banc.retenues(),
            (std::vector<std::string>{"compte.etat {} {\"ok\":1}", "contacts.liste {} [2]", "contacts.liste  {} [3]"}));
  EXPECT_EQ(banc.cellule->emprunter()->auteur_retenu, std::optional<Identifiant16>(conversation_b));
}

struct CasDOubli {
  const char* nom;
  const char* reponse;
  bool oublie;
};

TEST(ReponsesRetenues, UneRequeteReussieHorsDesLecturesOublieTout) {
  const CasDOubli cas[] = {
      {"messages.supprimer", "{}", true},
      {"messages.supprimer", "{\"erreur\":\"non\"}", false},
      {"messages.ecrire", "{}", false},
      {"messages.envoyer", "{}", false},
      {"compte.etat", "{\"erreur\":\"x\"}", false},
      {"notes.modifier", "[]", true},
  };
  for (const CasDOubli& c : cas) {
    SCOPED_TRACE(std::string(c.nom) + " " + c.reponse);
    Banc banc;
    banc.retenir("contacts.liste", "{}", "[1]");
    banc.cellule->emprunter()->generation_des_reponses = 9;
    EXPECT_EQ(banc.retenir(c.nom, "{}", c.reponse), c.reponse) << "la réponse repart telle quelle";
    EXPECT_EQ(banc.retenues().empty(), c.oublie);
    EXPECT_EQ(banc.cellule->emprunter()->generation_des_reponses, c.oublie ? 0u : 9u);
  }
}

TEST(ReponsesRetenues, UneReponseDeNeufMioEstGardeeSeule) {
  Banc banc;
  banc.retenir("contacts.liste", "{}", std::string(3 << 20, 'a'));
  banc.retenir("stories.liste", "{}", std::string(3 << 20, 'b'));
  EXPECT_EQ(banc.cellule->emprunter()->reponses_retenues.size(), 2u);
  banc.retenir("messages.fil", R"({"avant":1})", std::string(9 << 20, 'c'));
  auto etat = banc.cellule->emprunter();
  ASSERT_EQ(etat->reponses_retenues.size(), 1u);
  EXPECT_EQ(etat->reponses_retenues.front().nom, "messages.fil");
}

TEST(ReponsesRetenues, LaBorneCompteArgumentsEtReponses) {
  Banc banc;
  const std::size_t moitie = taille_maximale_des_reponses / 2;
  banc.retenir("contacts.liste", std::string(10, ' '), std::string(moitie - 10, 'a'));
  banc.retenir("stories.liste", std::string(10, ' '), std::string(moitie - 10, 'b'));
  EXPECT_EQ(banc.cellule->emprunter()->reponses_retenues.size(), 2u) << "pile à la borne : rien ne part";
  banc.retenir("presence.liste", "x", "");
  EXPECT_EQ(banc.cellule->emprunter()->reponses_retenues.size(), 2u) << "un octet de trop : la plus ancienne part";
  EXPECT_EQ(banc.cellule->emprunter()->reponses_retenues.front().nom, "stories.liste");
}

struct CasDeFil {
  std::string arguments;
  std::optional<Identifiant16> conversation;
};

TEST(ReponsesRetenues, LaConversationDUnFil) {
  const CasDeFil cas[] = {
      {std::string(R"({"conversation":")") + texte_a + "\"}", conversation_a},
      {R"({"conversation":"12345678-9abc-def0-0123-456789abcdef","avant":null})", conversation_a},
      {R"({"conversation":"12345678-9abc-def0-0123-456789abcdef","avant":17})", std::nullopt},
      {R"({"conversation":"12345678-9abc-def0-0123-456789abcde"})", std::nullopt},
      {R"({"conversation":5})", std::nullopt},
      {R"({})", std::nullopt},
      {R"([])", std::nullopt},
      {R"({"conversation":)", std::nullopt},
  };
  for (const CasDeFil& c : cas) EXPECT_EQ(conversation_du_fil(c.arguments), c.conversation) << c.arguments;
}

TEST(ReponsesRetenues, LeFilDUneConversationMontreSesMessagesNonEnvoyes) {
  Banc banc;
  banc.montrer("m1", conversation_a, true);
  banc.montrer("m2", conversation_a, false);
  banc.montrer("m3", conversation_b, true);
  const std::string arguments = std::string(R"({"conversation":")") + texte_a + "\"}";
  EXPECT_EQ(banc.retenir("messages.fil", arguments, "fil"), "fil+m2");
  EXPECT_EQ(banc.montres(), (std::vector<std::string>{"m2", "m3"})) << "les envoyés de la conversation partent";
  EXPECT_EQ(banc.retenues(), std::vector<std::string>{"messages.fil " + arguments + " fil"})
      << "la copie retenue garde la réponse telle qu'elle est venue";
  EXPECT_EQ(banc.retenir("messages.fil", arguments, "illisible"), "illisible");
  EXPECT_EQ(banc.retenir("messages.fil", R"({"conversation":"x","avant":3})", "vieux"), "vieux");
  EXPECT_EQ(banc.fusions, (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(banc.retenir("messages.fil", arguments, "{\"erreur\":\"x\"}"), "{\"erreur\":\"x\"}");
  EXPECT_EQ(banc.fusions.size(), 2u) << "une erreur n'est pas fusionnée";
}

TEST(ReponsesRetenues, LesMessagesMontresVieillissentEtPartentALEnvoi) {
  Banc banc;
  banc.montrer("vieux", conversation_a, false, 301s);
  banc.montrer("limite", conversation_a, false, 300s);
  banc.montrer("jeune", conversation_a, false, 299s);
  banc.montrer("envoi-rate", conversation_b, false);
  banc.montrer("envoi-reussi", conversation_b, false);
  ajouter_message_montre(*banc.cellule, MessageMontre{"futur", banc.maintenant + 10s, conversation_a, false});
  EXPECT_FALSE(messages_montres_tous_envoyes(*banc.cellule));
  banc.retenir("messages.envoyer", "envoi-rate", "{\"erreur\":\"réseau\"}");
  EXPECT_EQ(banc.montres(), (std::vector<std::string>{"jeune", "envoi-rate", "envoi-reussi", "futur"}));
  banc.retenir("messages.envoyer", "envoi-reussi", "{}");
  EXPECT_EQ(banc.montres(), (std::vector<std::string>{"jeune", "envoi-rate", "futur"}));
}

TEST(ReponsesRetenues, TousEnvoyes) {
  Banc banc;
  EXPECT_TRUE(messages_montres_tous_envoyes(*banc.cellule)) << "vrai pour une liste vide";
  banc.montrer("a", conversation_a, true);
  EXPECT_TRUE(messages_montres_tous_envoyes(*banc.cellule));
  banc.montrer("b", conversation_a, false);
  EXPECT_FALSE(messages_montres_tous_envoyes(*banc.cellule));
}

}  // namespace
}  // namespace orvath::coeur
