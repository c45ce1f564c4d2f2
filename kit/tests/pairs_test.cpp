// The kit's colour arithmetic against independent peers: ground
// fingerprints against CPython's own SipHash-1-3, contrast ratios against
// npm's wcag-contrast, HSL and RGB conversions bit for bit against numpy in
// 32-bit floats, and ground images byte for byte against a numpy rendering
// written from the ground's description.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kit/contraste.hpp"
#include "kit/ground.hpp"
#include "kit/tests/pairs.hpp"
#include "tests/soutien/absent.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::kit {
namespace {

using cadriciel::cadre::Hsla;
using orvath::essais::DossierTemporaire;

std::string pair_py() { return orvath::essais::racine() + "/tests/couleurs/pair.py"; }

std::string bits(float f) { return fmt::format("{:x}", std::bit_cast<std::uint32_t>(f)); }

std::vector<std::string> lignes_de(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::vector<std::string> l;
  for (std::string s; std::getline(f, s);) l.push_back(s);
  return l;
}

// A float of any bit pattern but NaN, half the time a plain value.
float flottant(std::mt19937& alea) {
  if (alea() % 2) return std::uniform_real_distribution<float>(-2, 2)(alea);
  float f;
  do f = std::bit_cast<float>(static_cast<std::uint32_t>(alea()));
  while (std::isnan(f));
  return f;
}

std::string ligne_d_empreinte(const PGroundPaint& p) {
  std::string l = p.ground.name.empty() ? "-" : "";
  for (unsigned char c : p.ground.name) l += fmt::format("{:02x}", c);
  l += " " + bits(p.ground.angle) + fmt::format(" {:x}", p.ground.stops.size());
  for (const Couleur& s : p.ground.stops)
    for (float f : {s.r, s.v, s.b, s.a}) l += " " + bits(f);
  const PGroundSpec& g = p.ground;
  for (float f : {g.glow.r, g.glow.v, g.glow.b, g.glow.a, g.glow_center[0], g.glow_center[1], g.glow_radius,
                  g.glow_strength, p.base[0], p.base[1], p.base[2], p.veil})
    l += " " + bits(f);
  return l;
}

TEST(PairCPython, EmpreintesDeDixMilleSols) {
  const auto python = essai::python_avec_numpy();
  if (!python) ORVATH_ABSENT() << "python3 avec numpy absent (scripts/installer-dependances)";
  std::mt19937 alea(20240611);
  const char* noms[] = {"", "light", "dark", "ambiance", "black", "Forêt d’été 🌲", "a\xff"};
  std::vector<PGroundPaint> peintures;
  for (int i = 0; i < 10000; ++i) {
    PGroundPaint p;
    p.ground.name = noms[alea() % std::size(noms)];
    if (alea() % 3 == 0) p.ground.name += std::to_string(i);
    p.ground.angle = flottant(alea);
    const int n = 1 + static_cast<int>(alea() % 5);
    for (int k = 0; k < n; ++k) p.ground.stops.push_back({flottant(alea), flottant(alea), flottant(alea), flottant(alea)});
    p.ground.glow = {flottant(alea), flottant(alea), flottant(alea), flottant(alea)};
    p.ground.glow_center[0] = i % 2 ? 0.0f : -0.0f;
    p.ground.glow_center[1] = flottant(alea);
    p.ground.glow_radius = flottant(alea);
    p.ground.glow_strength = flottant(alea);
    for (float& b : p.base) b = flottant(alea);
    p.veil = flottant(alea);
    peintures.push_back(std::move(p));
  }
  DossierTemporaire d;
  {
    std::ofstream f(d.chemin() / "entree");
    for (const auto& p : peintures) f << ligne_d_empreinte(p) << '\n';
  }
  ASSERT_TRUE(essai::executer("PYTHONHASHSEED=0 " + *python + " '" + pair_py() + "' empreintes '" +
                              (d.chemin() / "entree").string() + "' '" + (d.chemin() / "sortie").string() + "'"));
  const auto reponses = lignes_de(d.chemin() / "sortie");
  ASSERT_EQ(reponses.size(), peintures.size());
  std::size_t differentes = 0;
  for (std::size_t i = 0; i < peintures.size(); ++i) {
    if (reponses[i] != std::to_string(peintures[i].fingerprint())) {
      if (++differentes <= 5) ADD_FAILURE() << "peinture " << i << " : " << ligne_d_empreinte(peintures[i]);
    }
  }
  EXPECT_EQ(differentes, 0u);
}

TEST(Empreinte, LeTonEtLeDrapeauSombreNeComptentPasLeSigneDuZeroSi) {
  PGroundPaint a = PGroundPaint::du_theme(PTheme::built_in(false));
  PGroundPaint b = a;
  b.ground.tone = PGroundTone::Vivid;
  b.ground.dark = true;
  b.ground.base = Couleur::rgb(0x123456);
  b.ground.ink = Couleur::rgb(0xFFFFFF);
  b.ground.shadow.reset();
  EXPECT_EQ(a.fingerprint(), b.fingerprint());
  b.ground.glow_center[0] = 0.0f;
  a.ground.glow_center[0] = -0.0f;
  EXPECT_NE(a.fingerprint(), b.fingerprint());
  // The paint's own base colour and veil do count.
  b = a;
  b.veil = 0.01f;
  EXPECT_NE(a.fingerprint(), b.fingerprint());
}

TEST(PairWcag, CentMilleRapportsDeContraste) {
  if (!essai::node_avec_wcag()) ORVATH_ABSENT() << "wcag-contrast absent de ORVATH_PAIRS (scripts/installer-pairs)";
  std::mt19937 alea(7);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> paires;
  // Every grey against black and white, then random pairs.
  for (std::uint32_t g = 0; g < 256; ++g) {
    paires.push_back({g * 0x010101u, 0});
    paires.push_back({g * 0x010101u, 0xFFFFFF});
  }
  while (paires.size() < 100000) paires.push_back({alea() & 0xFFFFFF, alea() & 0xFFFFFF});
  DossierTemporaire d;
  {
    std::ofstream f(d.chemin() / "entree");
    for (const auto& [a, b] : paires) f << fmt::format("{:06x} {:06x}\n", a, b);
  }
  ASSERT_TRUE(essai::executer("ORVATH_PAIRS='" + orvath::essais::pairs() + "' node '" + orvath::essais::racine() +
                              "/tests/couleurs/contraste.mjs' '" + (d.chemin() / "entree").string() + "' '" +
                              (d.chemin() / "sortie").string() + "'"));
  const auto reponses = lignes_de(d.chemin() / "sortie");
  ASSERT_EQ(reponses.size(), paires.size());
  auto lum = [](std::uint32_t c) {
    return luminance(((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
  };
  std::size_t differents = 0;
  for (std::size_t i = 0; i < paires.size(); ++i) {
    double attendu = 0;
    std::from_chars(reponses[i].data(), reponses[i].data() + reponses[i].size(), attendu);
    const double obtenu = rapport_de_contraste(lum(paires[i].first), lum(paires[i].second));
    // The peer divides by 12.92 as a multiplication by its inverse: the
    // last bits may differ, nothing more.
    if (std::fabs(obtenu - attendu) > 1e-12 * attendu) {
      if (++differents <= 5)
        ADD_FAILURE() << fmt::format("{:06x} / {:06x} : {} au lieu de {}", paires[i].first, paires[i].second, obtenu,
                                     attendu);
    }
  }
  EXPECT_EQ(differents, 0u);
}

TEST(PairNumpy, ConversionsHslEtRgbBitPourBit) {
  const auto python = essai::python_avec_numpy();
  if (!python) ORVATH_ABSENT() << "python3 avec numpy absent (scripts/installer-dependances)";
  std::mt19937 alea(11);
  std::vector<Hsla> hsl;
  std::vector<Couleur> rgb;
  std::uniform_real_distribution<float> large(-1.5f, 2.5f), unite(0.0f, 1.0f);
  for (int i = 0; i < 50000; ++i) {
    hsl.push_back({large(alea), i % 3 ? unite(alea) : large(alea), i % 2 ? unite(alea) : large(alea), unite(alea)});
    rgb.push_back(i % 2 ? Couleur{static_cast<float>(alea() % 256) / 255.0f, static_cast<float>(alea() % 256) / 255.0f,
                                  static_cast<float>(alea() % 256) / 255.0f, 1}
                        : Couleur{large(alea), unite(alea), large(alea), unite(alea)});
  }
  // Equal channels, a hue of exactly 1 and large hues.
  hsl.push_back({1.0f, 0.5f, 0.5f, 1});
  hsl.push_back({1e9f, 0.5f, 0.5f, 1});
  rgb.push_back({0.5f, 0.5f, 0.5f, 1});
  rgb.push_back({1, 1, 1, 1});
  while (rgb.size() < hsl.size()) rgb.push_back({0, 0, 0, 1});
  DossierTemporaire d;
  {
    std::ofstream f(d.chemin() / "entree", std::ios::binary);
    for (const Hsla& h : hsl) f.write(reinterpret_cast<const char*>(&h), sizeof h);
    for (const Couleur& c : rgb) f.write(reinterpret_cast<const char*>(&c), sizeof c);
  }
  ASSERT_TRUE(essai::executer(*python + " '" + pair_py() + "' hsl '" + (d.chemin() / "entree").string() + "' '" +
                              (d.chemin() / "sortie").string() + "'"));
  std::ifstream f(d.chemin() / "sortie", std::ios::binary);
  std::vector<float> sortie(hsl.size() * 8);
  f.read(reinterpret_cast<char*>(sortie.data()), static_cast<std::streamsize>(sortie.size() * sizeof(float)));
  ASSERT_TRUE(f);
  std::size_t differents = 0;
  for (std::size_t i = 0; i < hsl.size(); ++i) {
    const Couleur c = hsl[i].en_rgb();
    const Hsla h = Hsla::depuis_rgb(rgb[i]);
    const float* a = &sortie[i * 4];
    const float* b = &sortie[(hsl.size() + i) * 4];
    const bool egal = std::bit_cast<std::uint32_t>(c.r) == std::bit_cast<std::uint32_t>(a[0]) &&
                      std::bit_cast<std::uint32_t>(c.v) == std::bit_cast<std::uint32_t>(a[1]) &&
                      std::bit_cast<std::uint32_t>(c.b) == std::bit_cast<std::uint32_t>(a[2]) &&
                      std::bit_cast<std::uint32_t>(h.h) == std::bit_cast<std::uint32_t>(b[0]) &&
                      std::bit_cast<std::uint32_t>(h.s) == std::bit_cast<std::uint32_t>(b[1]) &&
                      std::bit_cast<std::uint32_t>(h.l) == std::bit_cast<std::uint32_t>(b[2]);
    if (!egal && ++differents <= 5)
      ADD_FAILURE() << fmt::format("hsl ({}, {}, {}) → ({}, {}, {}) au lieu de ({}, {}, {}); rgb ({}, {}, {}) → ({}, {}, "
                                   "{}) au lieu de ({}, {}, {})",
                                   hsl[i].h, hsl[i].s, hsl[i].l, c.r, c.v, c.b, a[0], a[1], a[2], rgb[i].r, rgb[i].v,
                                   rgb[i].b, h.h, h.s, h.l, b[0], b[1], b[2]);
  }
  EXPECT_EQ(differents, 0u);
}

TEST(PairNumpy, LeSolOctetPourOctetSurLesTaillesEtLesFinitions) {
  const auto python = essai::python_avec_numpy();
  if (!python) ORVATH_ABSENT() << "python3 avec numpy absent (scripts/installer-dependances)";
  PGroundSpec un_arret = sol_clair();
  un_arret.stops = {Couleur::rgb(0x4060A0)};
  PGroundSpec vertical = sol_sombre();
  vertical.stops = {Couleur::rgb(0x000000), Couleur::rgb(0xFFFFFF)};
  vertical.angle = 180;
  vertical.glow_strength = 1.7f;  // pushes past the glow colour
  struct Cas {
    const char* nom;
    PGroundPaint peinture;
    TailleDuSol taille;
  };
  PGroundPaint voile = PGroundPaint::du_theme(PTheme::built_in(false));
  voile.veil = 0.35f;
  PGroundPaint p_un = voile, p_vert = voile;
  p_un.ground = un_arret;
  p_vert.ground = vertical;
  p_vert.veil = 0;
  const Cas cas[] = {
      {"clair 1280×800", PGroundPaint::du_theme(PTheme::built_in(false)), taille_du_sol(cle_d_aspect(1280, 800))},
      {"sombre 800×1280", PGroundPaint::du_theme(PTheme::built_in(true)), taille_du_sol(cle_d_aspect(800, 1280))},
      {"voilé 5000×400", voile, taille_du_sol(cle_d_aspect(5000, 400))},
      {"un arrêt", p_un, {640, 400}},
      {"vertical", p_vert, {64, 48}},
  };
  for (const Cas& c : cas) {
    for (PFinish finition : {PFinish::Plain, PFinish::Deep, PFinish::Light}) {
      DossierTemporaire d;
      {
        std::ofstream f(d.chemin() / "entree");
        const PGroundSpec& g = c.peinture.ground;
        f << c.taille.largeur << ' ' << c.taille.hauteur << ' ' << static_cast<int>(finition);
        for (float v : {c.peinture.base[0], c.peinture.base[1], c.peinture.base[2], c.peinture.veil, g.glow.r, g.glow.v,
                        g.glow.b, g.glow_center[0], g.glow_center[1], g.glow_radius, g.glow_strength, g.angle})
          f << ' ' << bits(v);
        f << ' ' << g.stops.size();
        for (const Couleur& s : g.stops) f << ' ' << bits(s.r) << ' ' << bits(s.v) << ' ' << bits(s.b);
        f << '\n';
      }
      ASSERT_TRUE(essai::executer(*python + " '" + pair_py() + "' sol '" + (d.chemin() / "entree").string() + "' '" +
                                  (d.chemin() / "sortie").string() + "'"));
      std::ifstream f(d.chemin() / "sortie", std::ios::binary);
      std::vector<std::uint8_t> attendu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      const auto obtenu = rendre_le_sol(c.peinture, finition, c.taille);
      ASSERT_EQ(obtenu.size(), attendu.size()) << c.nom;
      std::size_t differents = 0, premier = 0;
      for (std::size_t i = 0; i < obtenu.size(); ++i) {
        if (obtenu[i] != attendu[i] && differents++ == 0) premier = i;
      }
      EXPECT_EQ(differents, 0u) << c.nom << " finition " << static_cast<int>(finition) << " : premier octet "
                                << premier << " (" << int(obtenu[premier]) << " au lieu de " << int(attendu[premier])
                                << ")";
    }
  }
}

}  // namespace
}  // namespace orvath::kit
