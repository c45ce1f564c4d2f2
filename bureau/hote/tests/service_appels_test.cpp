// The call service's fire-and-forget members and the local media state.
#include <gtest/gtest.h>

#include <vector>

#include "bureau/hote/service_appels.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;

struct Envois {
  std::vector<std::pair<std::string, ValeurRequete>> requetes;
  std::vector<std::string> sujets;
  EnvoiAuCoeur envoi() {
    return {[this](std::string n, ValeurRequete a) { requetes.emplace_back(std::move(n), std::move(a)); },
            [this](std::string_view s) { sujets.emplace_back(s); }};
  }
};

TEST(ServiceAppels, MediasLocaux) {
  Envois e;
  EtatMediasAppel etat;
  ServiceAppels s(e.envoi(), etat);
  EXPECT_EQ(s.medias_locaux(), std::pair(false, false));
  s.micro(true);
  s.repondre(true);
  EXPECT_EQ(s.medias_locaux(), std::pair(false, true));
  s.camera(false);
  EXPECT_EQ(s.medias_locaux(), std::pair(false, false));
  EXPECT_EQ(e.sujets, (std::vector<std::string>{"appels", "appels"}));
  ASSERT_EQ(e.requetes.size(), 3u);
  EXPECT_EQ(e.requetes[0], std::pair(std::string("appels.micro"), ValeurRequete::objet({{"coupe", true}})));
  EXPECT_EQ(e.requetes[1], std::pair(std::string("appels.repondre"), ValeurRequete::objet({{"camera", true}})));
  EXPECT_EQ(e.requetes[2], std::pair(std::string("appels.camera"), ValeurRequete::objet({{"allumee", false}})));
}

TEST(ServiceAppels, RequetesRapides) {
  Envois e;
  EtatMediasAppel etat;
  ServiceAppels s(e.envoi(), etat);
  s.refuser();
  s.raccrocher();
  s.fermer();
  s.choisir_micro("");
  s.choisir_sortie("hp");
  ajouter_une_note(e.envoi(), "  lait ");
  ajouter_un_rappel(e.envoi(), "");
  envoyer_a_l_assistant(e.envoi(), "bonjour");
  const std::vector<std::pair<std::string, ValeurRequete>> attendues = {
      {"appels.refuser", ValeurRequete::objet()},
      {"appels.raccrocher", ValeurRequete::objet()},
      {"appels.fermer", ValeurRequete::objet()},
      {"appels.choisirMicro", ValeurRequete::objet({{"id", ""}})},
      {"appels.choisirSortie", ValeurRequete::objet({{"id", "hp"}})},
      {"notes.ajouter", ValeurRequete::objet({{"texte", "  lait "}})},
      {"rappels.ajouter", ValeurRequete::objet({{"texte", ""}})},
      {"assistant.envoyer", ValeurRequete::objet({{"texte", "bonjour"}})},
  };
  EXPECT_EQ(e.requetes, attendues);
  // {} is an object, not a missing argument.
  EXPECT_TRUE(e.requetes[0].second.est_objet());
  EXPECT_TRUE(e.sujets.empty());
}

}  // namespace
}  // namespace orvath::bureau
