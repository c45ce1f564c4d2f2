// The sample thread beating fast beside the screens' requests and service
// calls, with canned replies and connecting calls planned meanwhile: run
// under AddressSanitizer and UndefinedBehaviorSanitizer in CI, it shows
// that every change goes through the sample state's lock.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "bureau/exemple/animation_exemple.hpp"
#include "bureau/exemple/tests/mode_exemple_d_essai.hpp"

namespace orvath::bureau::exemple {
namespace {

using namespace std::chrono_literals;

TEST(ConcurrenceExemple, LeFilBatVitePendantLesRequetes) {
  auto mode = std::make_unique<essai::ModeExemple>();
  std::uint64_t nina = 0, resto = 0;
  {
    std::lock_guard garde(mode->partage().verrou);
    nina = mode->conversation("Nina Rolland").id;
    resto = mode->conversation("Resto du vendredi").id;
  }
  std::atomic<bool> fin = false;
  // Ten beats a millisecond of real time, replies and calls due as they go.
  std::thread horloge([&] {
    while (!fin.load()) {
      mode->horloge->avancer(100ms);
      std::this_thread::yield();
    }
  });
  SourceExemple& source = mode->source();
  for (int i = 0; i < 400; ++i) {
    ASSERT_TRUE(source.envoyer(CleDeFil::conversation(nina), essai::texte(fmt::format("Message {}", i))));
    source.liste();
    source.non_lus();
    source.lignes(CleDeFil::conversation(resto), std::nullopt, 80);
    source.qui_ecrit(CleDeFil::conversation(resto));
    source.reagir(CleDeFil::conversation(nina), 3, "👍");
    mode->modeles.pont->demander("contacts.liste", donnees::ValeurRequete::objet(), {});
    mode->modeles.pont->demander("messages.sourdine",
                                 donnees::ValeurRequete::objet({{"conversation", texte_d_identifiant_exemple(resto)},
                                                                {"duree", i % 2 == 0 ? "1h" : ""}}),
                                 {});
    mode->modeles.pont->demander_en_fond("traduction.traduire", donnees::ValeurRequete::objet());
    mode->modeles.appels->lancer(nina, i % 2 == 0);
    mode->sujets->prendre();
  }
  fin = true;
  horloge.join();
  // Every planned reply came: one a message sent.
  mode->avancer(10s);
  std::size_t reponses = 0;
  {
    std::lock_guard garde(mode->partage().verrou);
    for (const auto& m : mode->conversation("Nina Rolland").messages) {
      if (!m.de_moi && std::holds_alternative<ContenuTexte>(m.contenu) &&
          std::get<ContenuTexte>(m.contenu).texte == reponse_toute_faite) {
        ++reponses;
      }
    }
  }
  EXPECT_EQ(reponses, 400u);
  // Dropped with work still planned: the thread ends at its next beat.
  auto minuterie = mode->source().minuterie();
  auto horloge_seule = mode->horloge;
  source.envoyer(CleDeFil::conversation(nina), essai::texte("Dernier"));
  mode.reset();
  horloge_seule->avancer(2s);
  EXPECT_FALSE(minuterie->attendre_le_repos(60s));
  EXPECT_TRUE(minuterie->terminee());
}

}  // namespace
}  // namespace orvath::bureau::exemple
