// The embedded decorations and plates: each loads, its frames 0, 60 and
// 119.5 equal the committed references, and an independent renderer
// (librlottie) draws the same files and instants within 30 dB.
#include <gtest/gtest.h>

#include <rlottie_capi.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "bureau/apparence/lottie/rendu.hpp"
#include "bureau/hote/animation_embarquee.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "embarques/fichiers_d_apparence.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::apparence::lottie {
namespace {

namespace essai = cadriciel::gpu::essai;
using donnees::ValeurRequete;

struct Actif {
  std::string dossier, nom;
  std::uint32_t largeur, hauteur;
};

std::vector<Actif> actifs() {
  std::vector<Actif> a;
  for (const auto& f : bureau::fichiers_d_apparence()) {
    for (auto [dossier, l, h] : {std::tuple{"decorations", 240u, 240u}, std::tuple{"plaques", 600u, 80u}}) {
      const std::string prefixe = std::string(dossier) + "/";
      if (f.nom.starts_with(prefixe) && f.nom.ends_with(".json"))
        a.push_back({dossier, std::string(f.nom.substr(prefixe.size(), f.nom.size() - prefixe.size() - 5)), l, h});
    }
  }
  return a;
}

essai::Image en_rgba(const PixmapLottie& p) {
  essai::Image i{p.largeur, p.hauteur, composants::bgra_droit(p.octets, p.largeur, p.hauteur)};
  for (std::size_t k = 0; k < i.rgba.size(); k += 4) std::swap(i.rgba[k], i.rgba[k + 2]);
  return i;
}

TEST(ActifsLottie, ChaqueFichierSeCharge) {
  const auto liste = actifs();
  EXPECT_EQ(liste.size(), 42u);
  for (const auto& a : liste) {
    const auto anim = bureau::charger_animation(a.dossier, a.nom);
    ASSERT_TRUE(anim) << a.nom;
    EXPECT_EQ(anim, bureau::charger_animation(a.dossier, a.nom));
    EXPECT_EQ(anim->largeur, static_cast<float>(a.largeur)) << a.nom;
    EXPECT_EQ(anim->hauteur, static_cast<float>(a.hauteur)) << a.nom;
    EXPECT_EQ(anim->derniere_image, 120.0f);
    EXPECT_GE(anim->calques.size(), 2u) << a.nom;
    for (const auto& c : anim->calques) EXPECT_FALSE(c.formes.empty()) << a.nom;
  }
  EXPECT_FALSE(bureau::charger_animation("decorations", "absente"));
  EXPECT_EQ(bureau::fichiers_d_apparence().size(), 178u);
}

TEST(ActifsLottie, ImagesDeReference) {
  for (const auto& a : actifs()) {
    const auto anim = bureau::charger_animation(a.dossier, a.nom);
    ASSERT_TRUE(anim);
    for (float image : {0.0f, 60.0f, 119.5f}) {
      auto p = PixmapLottie::vides(a.largeur, a.hauteur);
      rendre_image_lottie(*anim, a.dossier == "plaques", p, image, 1);
      const auto nom = fmt::format("{}-{}-{}", a.dossier, a.nom, image);
      EXPECT_TRUE(essai::egale_reference(
          en_rgba(p), std::filesystem::path(orvath::essais::racine()) / "bureau/apparence/tests/references" / (nom + ".png")))
          << nom;
    }
  }
}

// The same document at twice the frame rate, so that the independent
// renderer, which takes whole frames, can draw frame 119.5 as 239.
void doubler_le_temps(ValeurRequete& v, bool dans_des_cles) {
  if (v.est_tableau()) {
    for (auto& e : v.elements()) doubler_le_temps(e, dans_des_cles);
  } else if (v.est_objet()) {
    if (dans_des_cles) {
      if (auto* t = v.trouver("t"); t && t->est_nombre()) *t = *t->comme_f64() * 2;
    }
    for (const auto& m : v.membres()) doubler_le_temps(*v.trouver(m.first), m.first == "k");
  }
}

std::string au_double(std::string_view json) {
  auto v = *donnees::lire_json_general(json);
  doubler_le_temps(v, false);
  for (const char* cle : {"ip", "op"}) v.inserer(cle, *v.trouver(cle)->comme_f64() * 2);
  for (auto& c : v.trouver("layers")->elements()) {
    for (const char* cle : {"ip", "op", "st"}) c.inserer(cle, *c.trouver(cle)->comme_f64() * 2);
  }
  return donnees::ecrire_json_compact(v);
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double somme = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    somme += d * d;
  }
  const double mse = somme / static_cast<double>(a.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(ActifsLottie, RendeurIndependant) {
  double pire = 99;
  std::string pire_nom;
  int comparees = 0;
  for (const auto& a : actifs()) {
    const auto texte = *bureau::fichier_d_apparence(fmt::format("{}/{}.json", a.dossier, a.nom));
    const auto double_ = au_double(texte);
    Lottie_Animation* pair = lottie_animation_from_data(double_.c_str(), ("essai-" + a.nom + a.dossier).c_str(), "");
    ASSERT_TRUE(pair) << a.nom;
    const auto anim = bureau::charger_animation(a.dossier, a.nom);
    for (float image : {0.0f, 60.0f, 119.5f}) {
      auto p = PixmapLottie::vides(a.largeur, a.hauteur);
      rendre_image_lottie(*anim, false, p, image, 1);
      std::vector<std::uint8_t> leur(p.octets.size());
      lottie_animation_render(pair, static_cast<std::size_t>(image * 2), reinterpret_cast<std::uint32_t*>(leur.data()),
                              a.largeur, a.hauteur, a.largeur * 4);
      const double db = psnr(p.octets, leur);
      // ORVATH_PSNR=1 lists every figure.
      if (std::getenv("ORVATH_PSNR")) std::printf("%6.1f %s/%s %g\n", db, a.dossier.c_str(), a.nom.c_str(), image);
      EXPECT_GE(db, 30.0) << a.dossier << "/" << a.nom << " image " << image;
      if (db < pire) pire = db, pire_nom = fmt::format("{}/{} {}", a.dossier, a.nom, image);
      ++comparees;
    }
    lottie_animation_destroy(pair);
  }
  EXPECT_EQ(comparees, 126);
  std::printf("PSNR le plus bas : %.1f dB (%s)\n", pire, pire_nom.c_str());
}

}  // namespace
}  // namespace orvath::apparence::lottie
