#pragma once

// The round picture of a person on every screen: the photo when there is
// one, else one initial on a disc shaded in the person's colour, optionally
// inside a coloured ring and with a presence dot at its lower right.
//
//   Avatar a;
//   a.nom = "Élodie Martin";
//   a.taille = 40;
//   a.photo = photo_de_personne(app, id);
//   a.presence = EtatDePresence::en_ligne;
//   ligne->enfant(std::move(a).element());
//
// The same name always gets the same colour and the element id
// "avatar-<nom>". GUI thread; the theme must be installed.

#include <cstdint>
#include <optional>
#include <string>

#include "bureau/composants/personnes.hpp"
#include "bureau/composants/sol/presence.hpp"

namespace orvath::composants {

using cadriciel::cadre::Hsla;

struct BordDAvatar {
  Hsla couleur;
  float largeur = 0;
};

struct Avatar {
  std::optional<BordDAvatar> bord;
  std::optional<std::uint32_t> couleur;
  std::string nom;
  ImagePartagee photo;
  std::optional<Hsla> anneau;
  std::optional<Hsla> couleur_autour_de_la_presence;
  float taille = 32;
  std::optional<EtatDePresence> presence;

  cadriciel::cadre::ElementBoite element() &&;
};

// The one initial of a name: after leading "@" and "#", the first ASCII
// letter or digit, or alphabetic character above U+00A9, or numeric one
// above U+00B1; upper-cased (fully, above U+00B4); "?" when none.
std::string initiale_d_avatar(std::string_view nom);

// The presence dot's side: max(0.34 × size, 11).
inline float cote_de_la_presence(float taille) { return std::max(0.34f * taille, 11.0f); }

}  // namespace orvath::composants
