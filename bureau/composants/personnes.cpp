#include "bureau/composants/personnes.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "bureau/composants/image_de_photo.hpp"
#include "bureau/composants/pigments.hpp"
#include "bureau/modeles/modeles.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Hsla;
using cadre::Style;

Hsla hsla_de(std::uint32_t rgb) { return Hsla::depuis_rgb(cadre::Couleur::rgb(rgb & 0xFFFFFF)); }

std::string initiales(std::string_view nom) {
  std::string sortie;
  int n = 0;
  bool debut_de_mot = true;
  std::int32_t i = 0;
  const auto longueur = static_cast<std::int32_t>(nom.size());
  while (i < longueur && n < 2) {
    const std::int32_t debut = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(nom.data()), i, longueur, c);
    if (c < 0) {
      debut_de_mot = false;
      continue;
    }
    if (u_isUWhiteSpace(c)) {
      debut_de_mot = true;
      continue;
    }
    if (debut_de_mot && u_hasBinaryProperty(c, UCHAR_UPPERCASE)) {
      sortie.append(nom.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(i - debut)));
      ++n;
    }
    debut_de_mot = false;
  }
  return sortie;
}

std::uint32_t taille_de_photo(float cote, float echelle) {
  const double brut = static_cast<double>(cote) * std::max(1.0, static_cast<double>(echelle));
  const double arrondi = std::ceil(brut / 32.0) * 32.0;
  return static_cast<std::uint32_t>(std::clamp(arrondi, 32.0, 1024.0));
}

cadre::ElementBoite image_couvrante(ImagePartagee image, float rayon) {
  auto c = cadre::canevas(
      [](const cadre::Bornes&, cadre::ContexteDeFenetre&) -> std::any { return {}; },
      [image, rayon](const cadre::Bornes& b, std::any&, cadre::ContexteDeFenetre& cx) {
        if (!image || b.est_vide()) return;
        // Cover: the picture scaled to fill the box, its overflow cut.
        const float il = static_cast<float>(image->largeur()), ih = static_cast<float>(image->hauteur());
        const float f = std::max(b.largeur / il, b.hauteur / ih);
        const float l = il * f, h = ih * f;
        cadre::Bornes peinte{b.x + (b.largeur - l) / 2, b.y + (b.hauteur - h) / 2, l, h};
        const cadre::Coins r = cadre::rayons_dans({rayon, rayon, rayon, rayon}, b);
        cadre::Image prim{.bornes = peinte, .masque = cx.masque(), .rayons = r, .image = image, .decoupe = b};
        prim.opacite = cx.opacite();
        cx.scene_en_cours().ajouter(std::move(prim));
      });
  return c;
}

cadre::ElementBoite etiquette_texte(std::string_view nom, std::uint32_t teinte, ImagePartagee photo, float taille,
                                    float rayon, float echelle) {
  auto carre = cadre::div();
  carre->style([&](Style& s) {
    s.largeur = Dimension::px(taille);
    s.hauteur = Dimension::px(taille);
    s.retrecissement = 0;
    s.rayons = {rayon, rayon, rayon, rayon};
    s.fond = hsla_de(teinte).en_rgb();
    s.justification = cadre::Justification::centre;
    s.alignement_des_elements = cadre::Alignement::centre;
    s.texte.graisse = 700;
    s.texte.taille = Dimension::px(0.44f * taille);
    s.texte.couleur = Hsla{0, 0, 1, 1}.en_rgb();
  });
  auto t = cadre::texte(initiales(nom));
  t->une_ligne();
  carre->enfant(std::move(t));
  if (photo) {
    auto dessus = cadre::div();
    dessus->style([&](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts = {Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
      s.largeur = Dimension::px(taille);
      s.hauteur = Dimension::px(taille);
    });
    auto img = image_couvrante(photo_a_la_taille(photo, taille_de_photo(taille, echelle)), rayon);
    static_cast<cadre::Canevas&>(*img).style([](Style& s) {
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::pourcent(100);
    });
    dessus->enfant(std::move(img));
    carre->enfant(std::move(dessus));
  }
  return carre;
}

bool luminance_relative(std::uint32_t rgb) {
  const double l = luminance_wcag(rgb);
  constexpr double claire = 0.8275645950263978, sombre = 0.00730330227021001;
  const double c_claire = (std::max(l, claire) + 0.05) / (std::min(l, claire) + 0.05);
  const double c_sombre = (std::max(l, sombre) + 0.05) / (std::min(l, sombre) + 0.05);
  return c_claire >= c_sombre;
}

ImagePartagee photo_de_personne(cadre::Application& app, std::string_view identifiant) {
  if (identifiant.empty()) return nullptr;
  const modeles::Modeles* m = app.global<modeles::Modeles>();
  if (m == nullptr || !m->pont) return nullptr;
  const donnees::ValeurRequete reponse = m->pont->demander(
      "messages.personne", donnees::ValeurRequete::objet({{"id", std::string(identifiant)}}), {"messages"});
  const donnees::ValeurRequete* photo = reponse.trouver("photo");
  const std::string* texte = photo ? photo->comme_texte() : nullptr;
  if (texte == nullptr) return nullptr;
  return image_de_photo(identifiant, *texte);
}

}  // namespace orvath::composants
