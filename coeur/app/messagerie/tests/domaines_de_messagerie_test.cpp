// The messaging domains join the sync registry under their names, once,
// and the registered objects work on the states they were given.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/domaines_de_messagerie.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

TEST(DomainesDeMessagerie, InscritsUneFoisSurLeursEtats) {
  orvath::essais::DossierTemporaire d;
  auto magasin = std::make_shared<donnees::Magasin>();
  pont::RegistreDeSynchro registre(magasin, d / "synchro", [](auto&, const auto&, bool) {},
                                   [](auto&) {});
  EtatsSynchronisesDeMessagerie etats{
      std::make_shared<GifsFavoris>(d / "gif-favoris.json", magasin), nullptr,
      std::make_shared<ReglagesDesConversations>(d / "conversations-reglages.json", magasin)};
  inscrire_domaines_de_messagerie(registre, etats);
  inscrire_domaines_de_messagerie(
      registre, {std::make_shared<GifsFavoris>(d / "autre.json", magasin), nullptr, nullptr});
  std::vector<std::string> noms;
  for (const auto& dom : registre.domaines()) noms.push_back(dom->nom());
  EXPECT_EQ(noms, (std::vector<std::string>{"gif-favori", "conversation-setting"}));

  // The first favourites state is the one the registered domain exports.
  etats.gifs->charge = true;
  etats.gifs->favoris = FavorisGif{{"k", {{"k", "https://a", "https://b", 1, 1}, 0}}};
  EXPECT_EQ(registre.domaines()[0]->exporter().size(), 1u);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
