// The video player: frames by the play clock, pause, seeking, the sound's
// progress as the clock (through the media output's fill, driven here as a
// device would), the end.

#include <gtest/gtest.h>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/lecteur_video.hpp"
#include "bureau/medias/tests/outils_medias.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::medias {
namespace {

using namespace std::chrono_literals;

struct Montage {
  std::chrono::steady_clock::time_point maintenant{};
  std::shared_ptr<LecteurVideo::SonDeVideo> son;
  int sorties = 0;

  LecteurVideo::Horloge horloge() {
    return [this] { return maintenant; };
  }
  LecteurVideo::DemarrerSon demarrer() {
    return [this](std::shared_ptr<LecteurVideo::SonDeVideo> s) -> std::expected<std::shared_ptr<void>, std::string> {
      son = std::move(s);
      ++sorties;
      return std::make_shared<int>(0);
    };
  }
  // The device asks for `secondes` of 48 kHz stereo.
  void jouer(double secondes) {
    std::vector<float> tampon(static_cast<std::size_t>(secondes * 48000) * 2);
    const auto limite = std::chrono::steady_clock::now() + 20s;
    // The decoder may not have caught up yet: ask again until the frames
    // consumed cover the time (a real device would hear silence meanwhile).
    std::uint64_t voulu = 0;
    {
      std::lock_guard g(son->verrou);
      voulu = son->etat.joues + static_cast<std::uint64_t>(secondes * 48000);
    }
    while (std::chrono::steady_clock::now() < limite) {
      std::lock_guard g(son->verrou);
      if (son->etat.joues >= voulu || son->etat.fini) return;
      std::vector<float> morceau(std::min<std::size_t>(tampon.size(), (voulu - son->etat.joues) * 2));
      sortie_audio_media(son->etat, morceau, 2, 48000);
    }
  }
};

TEST(LecteurVideo, ImagesPauseRechercheEtSon) {
  ORVATH_EXIGER_FFMPEG();
  bureau::essai::DossierTemporaire d;
  auto fichier = essai::fabriquer(d.chemin(), "v.mp4",
                                  {"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=44100", "-t", "2", "-c:v", "libx264", "-pix_fmt",
                                   "yuv420p", "-preset", "ultrafast", "-c:a", "aac"});
  ASSERT_TRUE(fichier) << fichier.error();
  Montage m;
  auto lecteur = LecteurVideo::ouvrir_avec(*trouver_ffmpeg(), *fichier, m.horloge(), m.demarrer());
  ASSERT_TRUE(lecteur) << lecteur.error();
  auto& l = **lecteur;
  EXPECT_NEAR(l.duree(), 2.0, 0.05);

  // Without sound the clock is the time elapsed.
  // The frame due now, once the decoder has caught up with the clock.
  const auto premiere = [&] {
    const auto limite = std::chrono::steady_clock::now() + 20s;
    std::optional<ImageVideo> derniere;
    while (std::chrono::steady_clock::now() < limite) {
      if (auto i = l.image_a_montrer()) derniere = std::move(i);
      if (derniere && derniere->temps > l.position_de_lecture() - 1.0 / 30) break;
    }
    return derniere;
  };
  auto image = premiere();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->temps, 0.0);
  m.maintenant += 500ms;
  EXPECT_DOUBLE_EQ(l.position_de_lecture(), 0.5);
  image = premiere();
  ASSERT_TRUE(image);
  EXPECT_NEAR(image->temps, 0.5, 1.0 / 30 + 1e-9);
  EXPECT_LE(image->temps, 0.5);
  // Paused, the clock holds.
  l.mettre_en_pause(true);
  m.maintenant += 10s;
  EXPECT_DOUBLE_EQ(l.position_de_lecture(), 0.5);
  l.mettre_en_pause(false);
  m.maintenant += 250ms;
  EXPECT_DOUBLE_EQ(l.position_de_lecture(), 0.75);

  // Seeking starts again at the time, and the sound now drives the clock.
  l.chercher(1.25);
  l.demarrer_son();
  ASSERT_EQ(m.sorties, 1);
  EXPECT_DOUBLE_EQ(l.position_de_lecture(), 1.25);
  image = premiere();
  ASSERT_TRUE(image);
  EXPECT_DOUBLE_EQ(image->temps, 1.25);
  m.jouer(0.5);
  EXPECT_NEAR(l.position_de_lecture(), 1.75, 0.001);
  m.maintenant += 1h;  // the wall clock no longer matters
  EXPECT_NEAR(l.position_de_lecture(), 1.75, 0.001);
  EXPECT_FALSE(l.video_finie());
  // A seek past the end is limited to the duration.
  l.chercher(99);
  EXPECT_NEAR(l.position_de_lecture(), l.duree(), 1e-9);
  // To the end: every frame shown, the sound drained.
  const auto limite = std::chrono::steady_clock::now() + 20s;
  while (!l.video_finie() && std::chrono::steady_clock::now() < limite) {
    m.jouer(0.1);
    (void)l.image_a_montrer();
  }
  EXPECT_TRUE(l.video_finie());
  EXPECT_EQ(m.sorties, 2) << "one sound output a seek once the sound plays";
}

}  // namespace
}  // namespace orvath::bureau::medias
