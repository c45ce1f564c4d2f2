// Videos through ffmpeg: the report's reading, the output size, the search
// for the program, and real files made from ffmpeg's synthetic sources
// (sizes, rotation, sound, frame rate, seeking, hostile names, time-outs).

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/infos_mp4.hpp"
#include "bureau/medias/video.hpp"
#include "bureau/medias/tests/outils_medias.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::medias {
namespace {

TEST(VideoFfmpeg, LectureDuRapport) {
  const struct {
    const char* rapport;
    RapportFfmpeg attendu;
  } cas[] = {
      {"  Duration: 00:01:23.45, start: 0.000000, bitrate: 512 kb/s\n", {83.45, 0, 0, 0, false}},
      {"Duration: N/A, start: 0.000000\n", {}},
      {"Duration: 1:2\nDuration: 1:2:3:4\n", {}},
      {"    Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), 1920x1080 [SAR 1:1 "
       "DAR 16:9], 25 fps\n    Stream #0:1[0x2](und): Audio: aac (LC), 48000 Hz, stereo\n",
       {0, 1920, 1080, 0, true}},
      // A second video stream does not replace the first size.
      {"Stream #0:0: Video: vp9, yuv420p, 640x360\nStream #0:1: Video: png, 300x300\n", {0, 640, 360, 0, false}},
      {"Stream #0:0: Video: rawvideo, 0x0, +12x+34\n", {0, 12, 34, 0, false}},
      {"Stream #0:0: Video: rawvideo, -3x4, 99999999999x2, 7x8\n", {0, 7, 8, 0, false}},
      {"      displaymatrix: rotation of -90.00 degrees\n", {0, 0, 0, -90, false}},
      {"displaymatrix: rotation of 89.5 degrees\n", {0, 0, 0, 90, false}},
      {"displaymatrix: rotation of abc\n", {0, 0, 0, 0, false}},
      {"    rotate          : 90\n", {0, 0, 0, 90, false}},
      {"rotate : 90\nrotate: x\n", {0, 0, 0, 90, false}},
      {"Stream #0:0: Audio: mp3, 44100 Hz\n", {0, 0, 0, 0, true}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.rapport);
    const RapportFfmpeg r = lire_rapport_ffmpeg(c.rapport);
    EXPECT_NEAR(r.duree, c.attendu.duree, 1e-9);
    EXPECT_EQ(r.largeur, c.attendu.largeur);
    EXPECT_EQ(r.hauteur, c.attendu.hauteur);
    EXPECT_EQ(r.rotation, c.attendu.rotation);
    EXPECT_EQ(r.son, c.attendu.son);
  }
}

TEST(VideoFfmpeg, TailleDesImages) {
  const struct {
    std::uint32_t l, h;
    std::int32_t rotation;
    std::uint32_t al, ah;
  } cas[] = {
      {3, 3, 0, 2, 2},         {1921, 1081, 0, 1280, 720}, {1920, 1080, -90, 720, 1280}, {1920, 1080, 90, 720, 1280},
      {1920, 1080, 180, 1280, 720}, {640, 480, 270, 480, 640}, {1, 5000, 0, 2, 1280},       {801, 601, 0, 800, 600},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(taille_des_images(c.l, c.h, c.rotation), std::make_pair(c.al, c.ah)) << c.l << "x" << c.h << " " << c.rotation;
  }
}

TEST(VideoFfmpeg, RechercheDuProgramme) {
  bureau::essai::DossierTemporaire d;
  std::filesystem::create_directories(d / "a");
  std::filesystem::create_directories(d / "b");
  std::filesystem::create_directories(d / "c/ffmpeg");
  bureau::essai::ecrire_fichier(d / "a/ffmpeg", "#!/bin/sh\n");  // not executable
  bureau::essai::ecrire_fichier(d / "b/ffmpeg", "#!/bin/sh\n");
  std::filesystem::permissions(d / "b/ffmpeg", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(d / "lien");
  std::filesystem::create_symlink(d / "b/ffmpeg", d / "lien/ffmpeg");
  const std::string a = (d / "a").string(), b = (d / "b").string(), c = (d / "c").string(), lien = (d / "lien").string();
  // Whatever the current folder holds, empty and relative entries never
  // find anything.
  EXPECT_EQ(trouver_ffmpeg_parmi(std::nullopt, ":" + a + "::.:b:" + c), std::nullopt);
  EXPECT_EQ(trouver_ffmpeg_parmi(std::nullopt, a + ":" + b), d / "b/ffmpeg");
  EXPECT_EQ(trouver_ffmpeg_parmi(std::nullopt, lien), d / "lien/ffmpeg");
  EXPECT_EQ(trouver_ffmpeg_parmi(d / "b", a), d / "b/ffmpeg");
  EXPECT_EQ(trouver_ffmpeg_parmi(std::nullopt, std::nullopt), std::nullopt);
}

TEST(VideoFfmpeg, SondeBorneeDansLeTemps) {
  bureau::essai::DossierTemporaire d;
  bureau::essai::ecrire_fichier(d / "lent", "#!/bin/sh\necho 'Duration: 00:00:01.00' >&2\nexec sleep 60\n");
  std::filesystem::permissions(d / "lent", std::filesystem::perms::owner_all);
  const auto debut = std::chrono::steady_clock::now();
  const auto rapport = sonder_video(d / "lent", d / "x.mp4", std::chrono::milliseconds(300));
  ASSERT_TRUE(rapport);
  EXPECT_NE(rapport->find("Duration"), std::string::npos) << "what was written before the time-out is kept";
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(30));
}

class VideoReelle : public ::testing::Test {
 protected:
  std::filesystem::path faire(const std::string& nom, std::vector<std::string> arguments) {
    auto f = essai::fabriquer(dossier_.chemin(), nom, std::move(arguments));
    EXPECT_TRUE(f) << f.error();
    return f.value_or(dossier_ / nom);
  }
  static std::vector<std::string> mire(const std::string& taille, double duree, bool son) {
    std::vector<std::string> a{"-f", "lavfi", "-i", "testsrc=size=" + taille + ":rate=25"};
    if (son) a.insert(a.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"});
    a.insert(a.end(), {"-t", fmt::format("{}", duree), "-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast"});
    if (son) a.insert(a.end(), {"-c:a", "aac"});
    return a;
  }
  bureau::essai::DossierTemporaire dossier_;
};

std::vector<ImageVideo> toutes_les_images(LectureVideo& lecture) {
  std::vector<ImageVideo> images;
  while (auto i = lecture.images.recevoir()) images.push_back(std::move(*i));
  return images;
}

TEST_F(VideoReelle, TableDeSonde) {
  ORVATH_EXIGER_FFMPEG();
  const auto petite = faire("petite.mp4", mire("4x4", 0.5, false));
  // The synthetic source only gives even sides to H.264: 3 × 3 needs the
  // lossless codec of raw frames.
  const auto trois = faire("trois.mkv", {"-f", "lavfi", "-i", "testsrc=size=3x3:rate=25", "-t", "0.4", "-c:v", "ffv1"});
  const auto grande = faire("grande.mkv", {"-f", "lavfi", "-i", "testsrc=size=1921x1081:rate=25", "-t", "0.2", "-c:v", "ffv1"});
  const auto sonore = faire("sonore.mp4", mire("320x240", 1.0, true));
  const auto droite = faire("droite.mp4", mire("64x32", 0.5, false));
  const auto tournee = faire("tournee.mp4", {"-i", droite.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90"});
  const auto audio = faire("audio.m4a", {"-f", "lavfi", "-i", "sine=frequency=440", "-t", "0.5", "-c:a", "aac"});
  (void)petite;

  const struct {
    std::filesystem::path fichier;
    std::uint32_t largeur, hauteur;
    bool son;
  } cas[] = {
      {trois, 2, 2, false}, {grande, 1280, 720, false}, {sonore, 320, 240, true}, {tournee, 32, 64, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fichier.filename().string());
    auto lecture = ouvrir_video(c.fichier, 0.0);
    ASSERT_TRUE(lecture) << lecture.error();
    EXPECT_EQ(lecture->largeur, c.largeur);
    EXPECT_EQ(lecture->hauteur, c.hauteur);
    EXPECT_EQ(lecture->son.has_value(), c.son);
    const auto premiere = lecture->images.recevoir();
    ASSERT_TRUE(premiere);
    EXPECT_EQ(premiere->largeur, c.largeur);
    EXPECT_EQ(premiere->octets.size(), std::size_t{c.largeur} * c.hauteur * 4);
    EXPECT_EQ(premiere->temps, 0.0);
  }
  // One frame for a thumbnail: an MP4's headers give its size and turn.
  for (const auto& [fichier, l, h] : {std::tuple{tournee, 32u, 64u}, std::tuple{sonore, 320u, 240u},
                                      std::tuple{grande, 1280u, 720u}}) {
    const auto image = image_de_video(fichier, 0.0);
    ASSERT_TRUE(image) << fichier;
    EXPECT_EQ(image->largeur, l);
    EXPECT_EQ(image->hauteur, h);
  }
  EXPECT_TRUE(lire_infos_video(tournee)->quart_de_tour);
  EXPECT_FALSE(lire_infos_video(droite)->quart_de_tour);
  EXPECT_FALSE(image_de_video(audio, 0.0));
  auto sans_image = ouvrir_video(audio, 0.0);
  ASSERT_FALSE(sans_image);
  EXPECT_EQ(sans_image.error(), "ce fichier n'a pas d'image");
  bureau::essai::ecrire_fichier(dossier_ / "texte.mp4", "rien");
  EXPECT_EQ(ouvrir_video(dossier_ / "texte.mp4", 0).error(), "ce fichier n'a pas d'image");
}

TEST_F(VideoReelle, TrenteImagesParSecondeEtRecherche) {
  ORVATH_EXIGER_FFMPEG();
  const auto video = faire("deux.mp4", mire("160x120", 2.0, true));
  auto lecture = ouvrir_video(video, 0.0);
  ASSERT_TRUE(lecture) << lecture.error();
  EXPECT_NEAR(lecture->duree, 2.0, 0.05);
  // Sound: 48 kHz stereo for the whole length.
  std::size_t echantillons = 0;
  ASSERT_TRUE(lecture->son);
  while (auto morceau = lecture->son->recevoir()) echantillons += morceau->size();
  EXPECT_NEAR(static_cast<double>(echantillons), 2.0 * 48000 * 2, 48000 * 2 * 0.1);
  const auto images = toutes_les_images(*lecture);
  EXPECT_NEAR(static_cast<double>(images.size()), 60.0, 1.0);
  for (std::size_t i = 0; i < images.size(); ++i) ASSERT_DOUBLE_EQ(images[i].temps, static_cast<double>(i) / 30.0);

  auto cherchee = ouvrir_video(video, 1.5);
  ASSERT_TRUE(cherchee);
  const auto suite = toutes_les_images(*cherchee);
  EXPECT_NEAR(static_cast<double>(suite.size()), 15.0, 1.0);
  ASSERT_FALSE(suite.empty());
  EXPECT_DOUBLE_EQ(suite.front().temps, 1.5);
  // The frame at 1.5 s is not the first frame of the video.
  EXPECT_NE(suite.front().octets, images.front().octets);
  // Dropping a reading midway stops its readers and their processes.
  auto abandonnee = ouvrir_video(video, 0.0);
  ASSERT_TRUE(abandonnee);
  EXPECT_TRUE(abandonnee->images.recevoir());
}

TEST_F(VideoReelle, NomsHostilesLusCommeDesFichiers) {
  ORVATH_EXIGER_FFMPEG();
  const auto video = faire("source.mp4", mire("64x48", 0.3, false));
  std::filesystem::copy_file(video, dossier_ / "-x.mp4");
  std::filesystem::copy_file(video, dossier_ / "concat:a");
  // Relative names, as a caller might hand them: the current folder is the
  // test's for this while.
  const auto ici = std::filesystem::current_path();
  std::filesystem::current_path(dossier_.chemin());
  auto option = ouvrir_video("-x.mp4", 0.0);
  auto protocole = ouvrir_video("concat:a", 0.0);
  const auto image = image_de_video("concat:a", 0.0);
  std::filesystem::current_path(ici);
  ASSERT_TRUE(option) << option.error();
  EXPECT_EQ(option->largeur, 64u);
  ASSERT_TRUE(protocole) << protocole.error();
  EXPECT_EQ(protocole->largeur, 64u);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->hauteur, 48u);
}

TEST_F(VideoReelle, SansFfmpeg) {
  const char* path = std::getenv("PATH");
  const std::string ancien = path ? path : "";
  ::setenv("PATH", dossier_.chemin().c_str(), 1);
  const bool ailleurs = trouver_ffmpeg().has_value();  // beside the program or in /usr/local/bin
  const auto lecture = ouvrir_video(dossier_ / "x.mp4", 0.0);
  ::setenv("PATH", ancien.c_str(), 1);
  if (ailleurs) GTEST_SKIP() << "ffmpeg lies outside PATH on this machine";
  ASSERT_FALSE(lecture);
  EXPECT_EQ(lecture.error(), "ffmpeg manque (il lit les vidéos)");
  EXPECT_FALSE(image_de_video(dossier_ / "x.mp4", 0.0));
}

}  // namespace
}  // namespace orvath::bureau::medias
