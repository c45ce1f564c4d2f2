// Sound files: waveform bytes, the WAV walk, private temporary files, AAC
// through ffmpeg and back through its libraries, the attachment analysis.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>

#include "bureau/medias/son.hpp"
#include "bureau/medias/tests/outils_medias.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "donnees/texte/motif.hpp"

namespace orvath::bureau::medias {
namespace {

using Octets = std::vector<std::uint8_t>;

TEST(Sons, OndeCompressee) {
  EXPECT_EQ(compresser_onde({}), Octets{});
  EXPECT_EQ(compresser_onde(std::vector<float>{0.5f, 1.7f, -0.2f}), (Octets{127, 255, 0}));
  std::vector<float> deux_cent_quarante(240);
  for (std::size_t i = 0; i < 240; ++i) deux_cent_quarante[i] = static_cast<float>(i % 2 == 0 ? i : 0) / 240.0f;
  const Octets onde = compresser_onde(deux_cent_quarante);
  ASSERT_EQ(onde.size(), 120u);
  for (std::size_t i = 0; i < 120; ++i)
    EXPECT_EQ(onde[i], static_cast<std::uint8_t>(static_cast<float>(2 * i) / 240.0f * 255.0f)) << i;
  EXPECT_EQ(compresser_onde(std::vector<float>{std::nanf(""), 0.25f}), (Octets{0, 63}));
  const auto a = amplitudes(std::vector<std::int16_t>{-32768, 32767, 0});
  EXPECT_EQ(a[0], 1.0f);
  EXPECT_NEAR(a[1], 0.99997f, 1e-5);
  EXPECT_EQ(onde_en_octets(a, 3, 1, 3), (Octets{254, 0}));
}

// A WAV file: its chunks in order.
Octets wav(std::uint16_t format, std::uint16_t canaux, std::uint32_t frequence, std::uint16_t bits, const Octets& donnees,
           bool donnees_avant = false, std::uint32_t taille_annoncee = 0) {
  const auto u16 = [](Octets& o, std::uint16_t v) { o.insert(o.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
  const auto u32 = [](Octets& o, std::uint32_t v) {
    o.insert(o.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  Octets fmt{'f', 'm', 't', ' '};
  u32(fmt, 16);
  u16(fmt, format);
  u16(fmt, canaux);
  u32(fmt, frequence);
  u32(fmt, frequence * canaux * bits / 8);
  u16(fmt, static_cast<std::uint16_t>(canaux * bits / 8));
  u16(fmt, bits);
  Octets data{'d', 'a', 't', 'a'};
  u32(data, taille_annoncee != 0 ? taille_annoncee : static_cast<std::uint32_t>(donnees.size()));
  data.insert(data.end(), donnees.begin(), donnees.end());
  if (donnees.size() % 2 == 1 && taille_annoncee == 0) data.push_back(0);
  Octets impair{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
  Octets o{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Octets* morceau : donnees_avant ? std::vector<const Octets*>{&data, &impair, &fmt, &data}
                                             : std::vector<const Octets*>{&impair, &fmt, &data})
    o.insert(o.end(), morceau->begin(), morceau->end());
  return o;
}

TEST(Sons, ParcoursWav) {
  Octets seize;
  for (int i = 0; i < 8000; ++i) {
    const auto v = static_cast<std::int16_t>(i < 4000 ? 16384 : -32768);
    seize.push_back(static_cast<std::uint8_t>(v));
    seize.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  const auto simple = parcourir_wav(wav(1, 2, 8000, 16, seize));
  ASSERT_TRUE(simple);
  EXPECT_DOUBLE_EQ(simple->duree, 8000.0 / 2 / 8000);
  ASSERT_EQ(simple->onde.size(), 120u);
  EXPECT_EQ(simple->onde.front(), 127);
  EXPECT_EQ(simple->onde.back(), 255);
  // A data chunk before the format is skipped, then read after it.
  EXPECT_EQ(parcourir_wav(wav(1, 2, 8000, 16, seize, true)), simple);
  // A size past the end: the body is cut at the file's end.
  const auto coupe = parcourir_wav(wav(1, 1, 1000, 16, Octets(100, 0), false, 1'000'000));
  ASSERT_TRUE(coupe);
  EXPECT_DOUBLE_EQ(coupe->duree, 50.0 / 1000);
  EXPECT_EQ(parcourir_wav(wav(1, 1, 8000, 8, Octets(100, 128))), std::nullopt);
  EXPECT_EQ(parcourir_wav(wav(1, 0, 8000, 16, Octets(100, 0))), std::nullopt);
  EXPECT_EQ(parcourir_wav(Octets{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' ', 0, 0, 0, 0, 0, 0, 0, 0}), std::nullopt);
  Octets tronque = wav(1, 1, 8000, 16, Octets(10, 0));
  tronque.resize(30);  // the format chunk's header fits, its body does not
  EXPECT_EQ(parcourir_wav(tronque), std::nullopt);
  EXPECT_EQ(parcourir_wav(Octets(19, 0)), std::nullopt);
}

TEST(Sons, FichiersTemporairesPrives) {
  bureau::essai::DossierTemporaire racine;
  const char* ancien = std::getenv("XDG_RUNTIME_DIR");
  const std::string garde = ancien ? ancien : "";
  ::setenv("XDG_RUNTIME_DIR", racine.chemin().c_str(), 1);
  const auto a = creer_fichier_temporaire("m4a");
  const auto b = creer_fichier_temporaire("m4a");
  // Someone else's folder (here: one open to others) is refused.
  std::filesystem::permissions(racine / "orvath", std::filesystem::perms::all);
  const auto refuse = creer_fichier_temporaire("m4a");
  if (ancien) ::setenv("XDG_RUNTIME_DIR", garde.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->parent_path(), racine / "orvath");
  const auto nom = donnees::Motif::compiler("^orvath-[0-9a-f]{16}\\.m4a$");
  EXPECT_TRUE(*(*nom)->chercher(a->filename().string()));
  EXPECT_EQ(bureau::essai::mode_de(*a), 0600u);
  EXPECT_FALSE(refuse);
}

std::filesystem::path fabriquer_ou_echouer(const std::filesystem::path& d, const char* nom, std::vector<std::string> a) {
  auto f = essai::fabriquer(d, nom, std::move(a));
  EXPECT_TRUE(f) << f.error();
  return f.value_or(d / nom);
}

double rms(std::span<const float> e) {
  double s = 0;
  for (const float v : e) s += double(v) * v;
  return std::sqrt(s / static_cast<double>(std::max<std::size_t>(e.size(), 1)));
}

TEST(Sons, AacAllerRetour) {
  ORVATH_EXIGER_FFMPEG();
  bureau::essai::DossierTemporaire d;
  Son son;
  son.frequence = 44100;
  for (int i = 0; i < 44100; ++i)
    son.echantillons.push_back(0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / 44100.0)));
  const auto chemin = d / "-voix.m4a";  // a name that would read as an option
  ASSERT_TRUE(encoder_aac(son, 44100, 64000, chemin));
  const auto relu = decoder_fichier_audio(chemin);
  ASSERT_TRUE(relu) << relu.error();
  EXPECT_EQ(relu->frequence, 44100u);
  EXPECT_EQ(relu->canaux, 1u);
  const double duree = static_cast<double>(relu->trames()) / relu->frequence;
  EXPECT_NEAR(duree, 1.0, 1024.0 / 44100.0) << "within one AAC frame";
  const double ecart_db = 20 * std::log10(rms(relu->echantillons) / rms(son.echantillons));
  EXPECT_LT(std::abs(ecart_db), 1.0) << ecart_db;

  EXPECT_EQ(encoder_aac(Son{}, 44100, 64000, d / "vide.m4a").error(), "le son est vide");
  EXPECT_FALSE(std::filesystem::exists(d / "vide.m4a"));
  const auto echec = encoder_aac(son, 44100, 64000, d / "absent/x.m4a");
  ASSERT_FALSE(echec);
  EXPECT_TRUE(echec.error().starts_with("ffmpeg n'a pas encodé le son (")) << echec.error();
}

TEST(Sons, DecodageEtAnalyse) {
  ORVATH_EXIGER_FFMPEG();
  bureau::essai::DossierTemporaire d;
  const auto m4a = fabriquer_ou_echouer(d.chemin(), "son.m4a",
                                        {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000", "-t", "2", "-ac",
                                         "2", "-c:a", "aac"});
  const auto wav_ffmpeg = fabriquer_ou_echouer(d.chemin(), "son.wav",
                                               {"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=8000", "-t", "0.5",
                                                "-c:a", "pcm_s16le"});
  const auto analyse = analyser_son(m4a);
  ASSERT_TRUE(analyse);
  EXPECT_NEAR(analyse->duree, 2.0, 0.03);
  // One level a 50 ms window of the interleaved samples: 2 s of stereo
  // makes 80 or so (the encoder's padding may add one).
  const auto m4a_lu = decoder_fichier_audio(m4a);
  ASSERT_TRUE(m4a_lu);
  EXPECT_EQ(analyse->onde.size(), (m4a_lu->echantillons.size() + 2399) / 2400);
  EXPECT_GT(analyse->onde[40], 80) << "the sine of amplitude 1/8 is heard";
  const auto wav_lu = decoder_fichier_audio(wav_ffmpeg);
  ASSERT_TRUE(wav_lu);
  EXPECT_EQ(wav_lu->trames(), 4000u);

  // The decoder refuses these; the extension decides what is read instead.
  Octets seize(400, 0);
  seize[1] = 0x40;
  const auto ecrire = [&](const char* nom, const Octets& o) {
    bureau::essai::ecrire_fichier(d / nom, std::string(o.begin(), o.end()));
    return d / nom;
  };
  const auto inconnu16 = ecrire("inconnu16.wav", wav(0x7777, 1, 8000, 16, seize));
  const auto inconnu8 = ecrire("inconnu8.wav", wav(0x7777, 1, 8000, 8, seize));
  // An MP4 whose headers hold only the movie header: 2.5 s, nothing to decode.
  Octets mvhd(108, 0);
  mvhd[3] = 108;
  std::memcpy(&mvhd[4], "mvhd", 4);
  mvhd[8 + 15] = 0xe8, mvhd[8 + 14] = 0x03;  // time scale 1000
  mvhd[8 + 19] = 0xc4, mvhd[8 + 18] = 0x09;  // duration 2500
  Octets moov{0, 0, 0, 116, 'm', 'o', 'o', 'v'};
  moov.insert(moov.end(), mvhd.begin(), mvhd.end());
  const auto entetes = ecrire("entetes.m4a", moov);
  const auto texte = ecrire("texte.mp3", Octets{'n', 'o', 'n'});
  Octets attendue(120, 0);
  attendue[0] = 127;  // the first sample, 16384
  EXPECT_EQ(analyser_son(inconnu16), (AnalyseDeSon{200.0 / 8000, attendue}));
  EXPECT_EQ(analyser_son(inconnu8), std::nullopt);
  EXPECT_EQ(analyser_son(entetes), (AnalyseDeSon{2.5, {}}));
  EXPECT_EQ(analyser_son(texte), std::nullopt);
  EXPECT_TRUE(decoder_fichier_audio(texte).error().starts_with("le son est illisible ("));
  EXPECT_TRUE(decoder_fichier_audio(d / "absent.wav").error().starts_with("le son ne se lit pas ("));
  {
    std::ofstream grand(d / "grand.wav", std::ios::binary);
    grand.seekp(static_cast<std::streamoff>(octets_max_d_un_son));
    grand.put('x');
  }
  EXPECT_EQ(decoder_fichier_audio(d / "grand.wav").error(), "le son est trop long pour être lu");
}

}  // namespace
}  // namespace orvath::bureau::medias
