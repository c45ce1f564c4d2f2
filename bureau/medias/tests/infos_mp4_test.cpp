// MP4 size and duration: the values mp4box.js reads from files made by
// ffmpeg (movie header versions 0 and 1, audio first, 64-bit sizes), and
// crafted headers that must stop the walk.

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>

#include "bureau/medias/infos_mp4.hpp"
#include "bureau/medias/tests/outils_medias.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::medias {
namespace {

using Octets = std::vector<std::uint8_t>;

void mettre_u32(Octets& o, std::size_t i, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) o[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

Octets boite(const char* type, const Octets& contenu) {
  Octets o(8);
  mettre_u32(o, 0, static_cast<std::uint32_t>(8 + contenu.size()));
  std::memcpy(o.data() + 4, type, 4);
  o.insert(o.end(), contenu.begin(), contenu.end());
  return o;
}

Octets operator+(Octets a, const Octets& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A movie header: version 0 (32-bit fields) or 1 (64-bit duration).
Octets mvhd(int version, std::uint32_t echelle, std::uint64_t duree) {
  Octets c(version == 1 ? 120 : 100, 0);
  c[0] = static_cast<std::uint8_t>(version);
  if (version == 1) {
    mettre_u32(c, 20, echelle);
    mettre_u32(c, 24, static_cast<std::uint32_t>(duree >> 32));
    mettre_u32(c, 28, static_cast<std::uint32_t>(duree));
  } else {
    mettre_u32(c, 12, echelle);
    mettre_u32(c, 16, static_cast<std::uint32_t>(duree));
  }
  return boite("mvhd", c);
}

Octets tkhd(std::uint32_t largeur, std::uint32_t hauteur) {
  Octets c(84, 0);
  mettre_u32(c, 76, largeur << 16);
  mettre_u32(c, 80, hauteur << 16);
  return boite("tkhd", c);
}

// The moov box's header turned into the 64-bit form (size 1, then the
// size on 8 bytes); the media data before it keeps its offsets.
Octets moov_en_64_bits(const Octets& fichier) {
  std::size_t a = 0;
  while (a + 8 <= fichier.size()) {
    const std::uint32_t taille = std::uint32_t{fichier[a]} << 24 | std::uint32_t{fichier[a + 1]} << 16 |
                                 std::uint32_t{fichier[a + 2]} << 8 | fichier[a + 3];
    if (std::memcmp(&fichier[a + 4], "moov", 4) == 0) {
      Octets sortie(fichier.begin(), fichier.begin() + static_cast<std::ptrdiff_t>(a));
      Octets entete(16, 0);
      mettre_u32(entete, 0, 1);
      std::memcpy(entete.data() + 4, "moov", 4);
      mettre_u32(entete, 12, taille + 8);
      sortie.insert(sortie.end(), entete.begin(), entete.end());
      sortie.insert(sortie.end(), fichier.begin() + static_cast<std::ptrdiff_t>(a + 8),
                    fichier.begin() + static_cast<std::ptrdiff_t>(a + taille));
      sortie.insert(sortie.end(), fichier.begin() + static_cast<std::ptrdiff_t>(a + taille), fichier.end());
      return sortie;
    }
    if (taille < 8) break;
    a += taille;
  }
  return {};
}

// The text of a member of a flat JSON line: up to the next comma or brace,
// quotes removed.
std::string champ(std::string_view ligne, std::string_view nom) {
  const std::string cle = "\"" + std::string(nom) + "\":";
  const std::size_t debut = ligne.find(cle);
  if (debut == std::string_view::npos) return {};
  std::string_view reste = ligne.substr(debut + cle.size());
  reste = reste.substr(0, reste.find_first_of(",}"));
  if (reste.size() >= 2 && reste.front() == '"') reste = reste.substr(1, reste.size() - 2);
  return std::string(reste);
}

// A number of the peer's output, read without locale.
template <class T>
T nombre(const std::string& texte) {
  T v{};
  std::from_chars(texte.data(), texte.data() + texte.size(), v);
  return v;
}

TEST(InfosMp4, ValeursDeMp4boxSurDesFichiersDeFfmpeg) {
  ORVATH_EXIGER_FFMPEG();
  const std::filesystem::path modules = std::filesystem::path(essais::pairs()) / "node_modules";
  if (!std::filesystem::exists(modules / "mp4box/package.json")) {
    ORVATH_ABSENT() << "mp4box absent de " << modules;
  }
  bureau::essai::DossierTemporaire dossier;
  const std::vector<std::string> video{"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30"};
  const std::vector<std::string> son{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
  std::vector<std::filesystem::path> fichiers;
  const auto faire = [&](const char* nom, std::vector<std::string> a) {
    auto f = essai::fabriquer(dossier.chemin(), nom, std::move(a));
    EXPECT_TRUE(f) << f.error();
    if (f) fichiers.push_back(*f);
  };
  auto a = video;
  a.insert(a.end(), son.begin(), son.end());
  auto v0 = a;
  v0.insert(v0.end(), {"-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  faire("v0.mp4", v0);
  // A movie time scale so fine that the 3 s need the 64-bit header.
  faire("v1.mp4", {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-t", "3", "-c:v", "libx264", "-pix_fmt",
                   "yuv420p", "-movie_timescale", "2000000000"});
  auto audio_d_abord = a;
  audio_d_abord.insert(audio_d_abord.end(), {"-map", "1:a", "-map", "0:v", "-t", "1.5", "-c:v", "libx264", "-pix_fmt",
                                             "yuv420p", "-c:a", "aac"});
  faire("audio_d_abord.mp4", audio_d_abord);
  faire("son.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", "1.25", "-c:a", "aac"});
  ASSERT_EQ(fichiers.size(), 4u);
  const auto large = moov_en_64_bits(essai::lire(fichiers[0]));
  ASSERT_FALSE(large.empty());
  bureau::essai::ecrire_fichier(dossier / "v0_64.mp4", std::string(large.begin(), large.end()));
  fichiers.push_back(dossier / "v0_64.mp4");

  std::vector<std::string> arguments{(std::filesystem::path(essais::racine()) / "tests/medias/infos_mp4box.mjs").string(),
                                     modules.string()};
  for (const auto& f : fichiers) arguments.push_back(f.string());
  const auto sortie = essai::lancer("node", arguments);
  if (!sortie) {
    ORVATH_ABSENT() << sortie.error();
  }
  std::size_t vus = 0;
  int versions = 0;
  std::string_view reste = sortie->sortie;
  while (!reste.empty()) {
    const std::size_t saut = reste.find('\n');
    const std::string_view l = reste.substr(0, saut);
    reste = saut == std::string_view::npos ? std::string_view() : reste.substr(saut + 1);
    if (l.empty()) continue;
    const std::string fichier = champ(l, "fichier");
    SCOPED_TRACE(fichier);
    ASSERT_TRUE(champ(l, "erreur").empty()) << l;
    const auto infos = lire_infos_video(fichier);
    ASSERT_TRUE(infos);
    EXPECT_EQ(infos->largeur, nombre<std::uint64_t>(champ(l, "largeur")));
    EXPECT_EQ(infos->hauteur, nombre<std::uint64_t>(champ(l, "hauteur")));
    EXPECT_NEAR(infos->duree, nombre<double>(champ(l, "duree")), 1e-9);
    versions |= 1 << nombre<int>(champ(l, "version"));
    ++vus;
  }
  EXPECT_EQ(vus, fichiers.size());
  EXPECT_EQ(versions, 0b11) << "both movie header versions were read";
  EXPECT_EQ(lire_infos_video(fichiers[2])->largeur, 320u) << "the size comes from the second track";
  EXPECT_EQ(lire_infos_video(fichiers[3])->largeur, 0u);
  EXPECT_NEAR(lire_infos_video(fichiers[3])->duree, 1.25, 0.05);
}

TEST(InfosMp4, EnTetesFabriques) {
  const Octets video = boite("moov", mvhd(0, 1000, 2500) + boite("trak", tkhd(0, 0)) + boite("trak", tkhd(640, 360)));
  const Octets v1 = boite("moov", mvhd(1, 1000, 2500));
  Octets taille_zero = boite("ftyp", Octets(8, 0)) + boite("moov", mvhd(0, 10, 25));
  mettre_u32(taille_zero, 16, 0);  // the moov, last box, runs to the end
  Octets trop_court = boite("ftyp", Octets(8, 0));
  mettre_u32(trop_court, 0, 7);
  Octets large_trop_court = Octets{0, 0, 0, 1, 'm', 'o', 'o', 'v', 0, 0, 0, 0, 0, 0, 0, 15} + Octets(8, 0);
  // A 64-bit size that would wrap the offset back to the file's start.
  Octets enveloppe = boite("moov", mvhd(0, 1000, 4000)) +
                     Octets{0, 0, 0, 1, 'f', 'r', 'e', 'e', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0} +
                     boite("moov", mvhd(0, 1000, 9000));
  // A box ending past its parent ends the walk with what was found.
  Octets depasse = boite("moov", mvhd(0, 1000, 1000)) + boite("mdat", Octets(16, 0));
  mettre_u32(depasse, depasse.size() - 24, 4000);
  // Five levels: the track header inside is never reached.
  const Octets profond =
      boite("moov", boite("trak", boite("mdia", boite("moov", boite("trak", tkhd(10, 10)))))) + boite("moov", mvhd(0, 2, 3));
  // Headers shorter than their fields: skipped.
  const Octets courts = boite("moov", boite("mvhd", Octets(10, 0)) + boite("trak", boite("tkhd", Octets(50, 0))));

  const struct {
    const char* nom;
    Octets octets;
    std::optional<InfosVideo> attendu;
  } cas[] = {
      {"deux pistes", video, InfosVideo{640, 360, 2.5}},
      {"version 1", v1, InfosVideo{0, 0, 2.5}},
      {"taille zéro", taille_zero, InfosVideo{0, 0, 2.5}},
      {"taille sous l'en-tête", trop_court, std::nullopt},
      {"taille 64 bits sous l'en-tête", large_trop_court, std::nullopt},
      {"taille qui enveloppe", enveloppe, InfosVideo{0, 0, 4.0}},
      {"boîte qui dépasse", depasse, InfosVideo{0, 0, 1.0}},
      {"trop profond", profond, InfosVideo{0, 0, 1.5}},
      {"en-têtes courts", courts, InfosVideo{}},
      {"vide", Octets{}, InfosVideo{}},
      {"sept octets", Octets(7, 0xFF), InfosVideo{}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(lire_infos_mp4(c.octets), c.attendu);
  }
  bureau::essai::DossierTemporaire dossier;
  bureau::essai::ecrire_fichier(dossier / "f.mp4", std::string(video.begin(), video.end()));
  EXPECT_EQ(lire_infos_video(dossier / "f.mp4"), (InfosVideo{640, 360, 2.5}));
  EXPECT_EQ(lire_infos_video(dossier / "absent.mp4"), std::nullopt);
}

}  // namespace
}  // namespace orvath::bureau::medias
