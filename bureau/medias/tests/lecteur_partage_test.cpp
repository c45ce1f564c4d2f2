// The shared sound player and the sound server layer: the output's fill,
// the slot's rules with an output driven by the test, and real sound on a
// private PulseAudio (the ringtone's and the player's output heard on the
// null sink's monitor, the microphone's levels).

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>

#include "bureau/hote/sonnerie.hpp"
#include "bureau/medias/audio_pulse.hpp"
#include "bureau/medias/lecteur_partage.hpp"
#include "bureau/medias/micro.hpp"
#include "bureau/medias/tests/outils_medias.hpp"
#include "bureau/medias/tests/pulse_prive.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::medias {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<const Son> son_de(std::vector<float> e, std::uint32_t frequence, std::uint16_t canaux) {
  return std::make_shared<const Son>(Son{std::move(e), frequence, canaux});
}

TEST(LecteurPartage, RemplissageDeLaSortie) {
  // A mono sound at half the device's rate: each source frame lasts two
  // output frames, interpolated, on both channels; then silence.
  EtatDeLecture etat{son_de({0.0f, 1.0f, 0.5f}, 24000, 1), 0.0, false};
  std::vector<float> sortie(16, 9.0f);
  remplir_lecture(etat, sortie, 2, 48000);
  EXPECT_EQ(sortie, (std::vector<float>{0, 0, 0.5f, 0.5f, 1, 1, 0.75f, 0.75f, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(etat.position, 3.0);
  // Stereo into mono channels: channel k takes source k modulo 2; paused:
  // silence and no progress.
  EtatDeLecture stereo{son_de({0.1f, 0.2f, 0.3f, 0.4f}, 48000, 2), 0.0, false};
  std::vector<float> trois(6);
  remplir_lecture(stereo, trois, 3, 48000);
  EXPECT_EQ(trois, (std::vector<float>{0.1f, 0.2f, 0.1f, 0.3f, 0.4f, 0.3f}));
  stereo.position = 0;
  stereo.en_pause = true;
  remplir_lecture(stereo, trois, 3, 48000);
  EXPECT_EQ(trois, std::vector<float>(6, 0.0f));
  EXPECT_DOUBLE_EQ(stereo.position, 0.0);
}

// An output that the test itself advances, as a device would.
struct SortiesDEssai {
  std::mutex verrou;
  std::vector<std::weak_ptr<ProgressionDeLecture>> demarrees;
  int arretees = 0;
  std::shared_ptr<int> vivantes = std::make_shared<int>(0);

  LecteurPartage::DemarrerSortie demarrer() {
    return [this](std::shared_ptr<ProgressionDeLecture> p) -> std::expected<std::shared_ptr<void>, std::string> {
      std::lock_guard g(verrou);
      demarrees.push_back(p);
      return std::shared_ptr<void>(new int(0), [this](void* v) {
        delete static_cast<int*>(v);
        std::lock_guard g2(verrou);
        ++arretees;
      });
    };
  }
  void jouer(std::size_t trames) {
    std::shared_ptr<ProgressionDeLecture> p;
    {
      std::lock_guard g(verrou);
      p = demarrees.back().lock();
    }
    ASSERT_TRUE(p);
    std::vector<float> s(trames);
    std::lock_guard g(p->verrou);
    remplir_lecture(p->etat, s, 1, p->etat.son->frequence);
  }
};

TEST(LecteurPartage, ReglesDeLaPlace) {
  ORVATH_EXIGER_FFMPEG();
  bureau::essai::DossierTemporaire d;
  auto fichier = essai::fabriquer(d.chemin(), "bip.wav",
                                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t", "0.1", "-c:a",
                                   "pcm_s16le"});
  ASSERT_TRUE(fichier);
  SortiesDEssai sorties;
  LecteurPartage lecteur(sorties.demarrer());
  EXPECT_FALSE(lecteur.est_en_lecture("a"));
  ASSERT_TRUE(lecteur.basculer_lecture("a", *fichier));
  EXPECT_EQ(lecteur.identifiant_en_lecture(), "a");
  EXPECT_FALSE(lecteur.est_en_lecture("b"));
  sorties.jouer(400);
  auto etat = lecteur.est_en_lecture("a");
  ASSERT_TRUE(etat);
  EXPECT_TRUE(etat->en_lecture);
  EXPECT_DOUBLE_EQ(etat->fraction, 0.5);
  // Twice: paused, then playing again.
  ASSERT_TRUE(lecteur.basculer_lecture("a", *fichier));
  EXPECT_FALSE(lecteur.est_en_lecture("a")->en_lecture);
  ASSERT_TRUE(lecteur.basculer_lecture("a", *fichier));
  EXPECT_TRUE(lecteur.est_en_lecture("a")->en_lecture);
  // Played to its end: toggled again, it restarts without decoding (the
  // file is gone meanwhile).
  sorties.jouer(400);
  std::filesystem::rename(*fichier, d / "ailleurs.wav");
  ASSERT_TRUE(lecteur.basculer_lecture("a", *fichier));
  EXPECT_DOUBLE_EQ(lecteur.est_en_lecture("a")->fraction, 0.0);
  // Once looked at after its end, the slot is empty and the output stopped.
  sorties.jouer(800);
  EXPECT_FALSE(lecteur.est_en_lecture("a"));
  EXPECT_EQ(lecteur.identifiant_en_lecture(), std::nullopt);
  EXPECT_EQ(sorties.arretees, 1);
  const auto absent = lecteur.basculer_lecture("a", *fichier);
  ASSERT_FALSE(absent);
  EXPECT_TRUE(absent.error().starts_with("le son ne se lit pas (")) << absent.error();
  // Another sound replaces the first; stopping empties the slot.
  ASSERT_TRUE(lecteur.jouer_son("x", son_de(std::vector<float>(100), 8000, 1)));
  ASSERT_TRUE(lecteur.jouer_son("y", son_de(std::vector<float>(100), 8000, 1)));
  EXPECT_EQ(sorties.arretees, 2);
  EXPECT_EQ(lecteur.identifiant_en_lecture(), "y");
  lecteur.arreter_lecture();
  EXPECT_EQ(sorties.arretees, 3);
  EXPECT_FALSE(lecteur.est_en_lecture("y"));
}

// What the null sink's monitor hears for a while: its RMS per channel pair.
struct Ecoute {
  std::mutex verrou;
  std::vector<float> entendu;
};

std::unique_ptr<FluxAudio> ecouter(Ecoute& e) {
  OptionsDeFlux o;
  o.appareil = "essai.monitor";
  auto flux = FluxAudio::ouvrir_capture(
      [&e](std::span<const float> s, std::uint16_t, std::uint32_t) {
        std::lock_guard g(e.verrou);
        e.entendu.insert(e.entendu.end(), s.begin(), s.end());
      },
      o);
  EXPECT_TRUE(flux) << (flux ? "" : flux.error());
  return flux ? std::move(*flux) : nullptr;
}

// Waits (at most 20 s) until the monitor has heard `echantillons` samples
// whose loudest reaches `seuil`.
bool entendre(Ecoute& e, float seuil) {
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < limite) {
    {
      std::lock_guard g(e.verrou);
      for (const float v : e.entendu)
        if (std::abs(v) >= seuil) return true;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

TEST(SonServeur, LaSonnerieSEntendSurLeMoniteur) {
  ORVATH_EXIGER_PULSE(serveur);
  Ecoute ecoute;
  auto moniteur = ecouter(ecoute);
  ASSERT_TRUE(moniteur);
  // The ringtone's table: a 440 Hz tone at 0.6.
  auto lecteur = std::make_shared<std::pair<std::mutex, bureau::LecteurDeSonnerie>>();
  for (int i = 0; i < 22050; ++i)
    lecteur->second.table.push_back(0.6f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 22050.0)));
  auto sortie = FluxAudio::ouvrir_sortie([lecteur](std::span<float> s, std::uint16_t c, std::uint32_t f) {
    std::lock_guard g(lecteur->first);
    bureau::remplir_sonnerie(lecteur->second, s, c, f);
  });
  ASSERT_TRUE(sortie) << sortie.error();
  EXPECT_EQ((*sortie)->frequence(), 48000u);
  EXPECT_TRUE(entendre(ecoute, 0.5f));
}

TEST(SonServeur, LeLecteurPartageJoueSurLeServeur) {
  ORVATH_EXIGER_PULSE(serveur);
  Ecoute ecoute;
  auto moniteur = ecouter(ecoute);
  ASSERT_TRUE(moniteur);
  LecteurPartage lecteur(&sortie_de_lecture);
  std::vector<float> tonalite;
  for (int i = 0; i < 12000; ++i)  // 0.5 s at 24 kHz
    tonalite.push_back(0.7f * static_cast<float>(std::sin(2 * std::numbers::pi * 300 * i / 24000.0)));
  ASSERT_TRUE(lecteur.jouer_son("tonalite", son_de(tonalite, 24000, 1)));
  EXPECT_TRUE(entendre(ecoute, 0.6f));
  // It ends by itself: the slot then empties when looked at.
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (lecteur.est_en_lecture("tonalite") && std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(lecteur.identifiant_en_lecture());
}

TEST(SonServeur, LeMicroDonneUnNiveauToutesLesCinquanteMillisecondes) {
  ORVATH_EXIGER_PULSE(serveur);
  // A tone on the sink, captured from its monitor as a microphone would be.
  auto sortie = FluxAudio::ouvrir_sortie([phase = 0.0](std::span<float> s, std::uint16_t c, std::uint32_t f) mutable {
    for (std::size_t i = 0; i + c <= s.size(); i += c) {
      const auto v = static_cast<float>(0.5 * std::sin(phase));
      phase += 2 * std::numbers::pi * 500 / f;
      for (std::size_t k = 0; k < c; ++k) s[i + k] = v;
    }
  });
  ASSERT_TRUE(sortie);
  for (const bool simule : {false, true}) {
    SCOPED_TRACE(simule);
    auto tampon = std::make_shared<TamponVocal>();
    auto arret = std::make_shared<std::atomic<bool>>(false);
    std::promise<std::expected<void, std::string>> depart;
    OptionsDeFlux o;
    o.appareil = "essai.monitor";
    std::thread fil([&] {
      capturer_micro([&](std::expected<void, std::string> r) { depart.set_value(std::move(r)); }, tampon, arret,
                     simule, o);
    });
    const auto demarre = depart.get_future().get();
    ASSERT_TRUE(demarre) << demarre.error();
    // Until at least twenty levels came.
    const auto limite = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limite) {
      {
        std::lock_guard g(tampon->verrou);
        if (tampon->niveaux.size() >= 20) break;
      }
      std::this_thread::sleep_for(20ms);
    }
    arret->store(true);
    fil.join();
    std::lock_guard g(tampon->verrou);
    EXPECT_EQ(tampon->frequence, simule ? 44100u : 48000u);
    EXPECT_GE(tampon->niveaux.size(), 20u);
    EXPECT_EQ(tampon->niveaux.size(), tampon->echantillons.size() / (tampon->frequence / 20));
    EXPECT_GT(tampon->niveaux.back(), 0.5f);
  }
}

TEST(SonServeur, SansServeurUneErreurFrancaise) {
  bureau::essai::DossierTemporaire d;
  const char* ancien = std::getenv("PULSE_SERVER");
  const std::string garde = ancien ? ancien : "";
  ::setenv("PULSE_SERVER", ("unix:" + (d / "personne").string()).c_str(), 1);
  const auto sortie = FluxAudio::ouvrir_sortie([](std::span<float>, std::uint16_t, std::uint32_t) {});
  const auto micro = FluxAudio::ouvrir_capture([](std::span<const float>, std::uint16_t, std::uint32_t) {});
  if (ancien) ::setenv("PULSE_SERVER", garde.c_str(), 1);
  else ::unsetenv("PULSE_SERVER");
  ASSERT_FALSE(sortie);
  EXPECT_TRUE(sortie.error().starts_with("la sortie du son ne s'ouvre pas (")) << sortie.error();
  ASSERT_FALSE(micro);
  EXPECT_TRUE(micro.error().starts_with("Le micro ne s'ouvre pas (")) << micro.error();
}

}  // namespace
}  // namespace orvath::bureau::medias
