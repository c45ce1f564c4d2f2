// The immediate path of the bridge, from host threads: remembered reads
// answered without running the request, one worker serving the queue in
// order, and a sent message shown in its thread until its send is over.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "coeur/pont/pont.hpp"
#include "coeur/pont/tests/outils_pont.hpp"

namespace orvath::coeur::pont {
namespace {

using namespace std::chrono_literals;
using essais::CoeurAvecPont;

constexpr std::string_view conversation = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

std::string fil() { return std::string(R"({"conversation":")") + std::string(conversation) + R"("})"; }
std::string envoi(std::string_view texte) {
  return std::string(R"({"conversation":")") + std::string(conversation) + R"(","texte":")" + std::string(texte) +
         R"(","montreId":"11111111-2222-3333-4444-555555555555"})";
}

// A messaging handler that counts its calls by name and can hold
// "messages.envoyer" until the test lets it go.
struct Messagerie {
  std::atomic<int> lectures{0};
  std::atomic<int> envois{0};
  std::atomic<bool> retenir_envoi{false};
  std::atomic<bool> envoi_commence{false};

  TraitantDeFamille traitant() {
    return [this](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
      if (r.nom == "messages.envoyer") {
        envoi_commence = true;
        while (retenir_envoi) co_await essais::dormir(1ms);
        ++envois;
        co_return reponse_vide({"messages"});
      }
      ++lectures;
      if (r.nom == "messages.fil") co_return ReponseDePont::reponse(R"({"bulles":[]})");
      co_return ReponseDePont::reponse("[" + std::to_string(lectures.load()) + "]");
    };
  }
};

TEST(PontImmediat, UneLectureRetenueEstServieSansRelancerLaRequete) {
  Messagerie messagerie;
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Messagerie, messagerie.traitant());
  CoeurAvecPont coeur(pont);

  EXPECT_EQ(coeur.immediate("contacts.liste"), "[1]");
  EXPECT_EQ(coeur.immediate("contacts.liste"), "[1]");
  EXPECT_EQ(messagerie.lectures, 1);
  // The ordinary path runs the request and refreshes the remembered answer.
  EXPECT_EQ(coeur.requete("contacts.liste"), "[2]");
  EXPECT_EQ(coeur.immediate("contacts.liste"), "[2]");
  // Other arguments are another read.
  EXPECT_EQ(coeur.immediate("contacts.liste", R"({"page":2})"), "[3]");
  // A successful request outside the reads forgets them all.
  EXPECT_EQ(coeur.requete("messages.supprimer"), "[4]");
  EXPECT_EQ(coeur.immediate("contacts.liste"), "[5]");
  EXPECT_EQ(messagerie.lectures, 5);
}

TEST(PontImmediat, UnSeulOuvrierSertLaFileDansLOrdre) {
  Messagerie messagerie;
  messagerie.retenir_envoi = true;
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Messagerie, messagerie.traitant());
  CoeurAvecPont coeur(pont);

  std::string envoye;
  std::thread premier([&] { envoye = coeur.immediate("messages.envoyer", envoi("Salut")); });
  while (!messagerie.envoi_commence) std::this_thread::sleep_for(1ms);
  std::string lu;
  std::thread second([&] { lu = coeur.immediate("contacts.liste"); });
  std::this_thread::sleep_for(30ms);
  // The second request waits behind the first in the same worker.
  EXPECT_EQ(messagerie.lectures, 0);

  // Meanwhile the ordinary path shows the message in its thread.
  EXPECT_EQ(coeur.requete("messages.fil", fil()),
            R"({"bulles":[{"id":"11111111-2222-3333-4444-555555555555","texte":"Salut","moi":true,"etat":"envoi"}]})");

  messagerie.retenir_envoi = false;
  premier.join();
  second.join();
  EXPECT_EQ(envoye, "{}");
  EXPECT_EQ(lu, "[2]");  // after the thread read of the ordinary path
  // Sent: the thread no longer shows it.
  EXPECT_EQ(coeur.requete("messages.fil", fil()), R"({"bulles":[]})");
}

TEST(PontImmediat, UnMessageDontLEnvoiEchoueResteMontreJusquAuFilSuivant) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Messagerie,
                         [](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           if (r.nom == "messages.envoyer") co_return ReponseDePont::erreur("Hors ligne.");
                           co_return ReponseDePont::reponse(R"({"bulles":[]})");
                         });
  CoeurAvecPont coeur(pont);
  EXPECT_EQ(coeur.immediate("messages.envoyer", envoi("Perdu")), R"({"erreur":"Hors ligne."})");
  // The attempt is over: the next thread answer of its conversation drops it.
  EXPECT_EQ(coeur.requete("messages.fil", fil()), R"({"bulles":[]})");
}

}  // namespace
}  // namespace orvath::coeur::pont
