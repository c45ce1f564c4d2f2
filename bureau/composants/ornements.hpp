#pragma once

// Small drawings and hooks that screens attach to their elements: the
// progress ring with its glow, the tail of a popover bubble, the pulse ring
// of a control, the SVG gradient stop of drawn avatars, and the selection
// hook of a list.
//
//   auto anneau = anneau_de_progression(piste, eclat, 6, 0.4f);   // a canvas filling its box
//   arret_de_degrade(svg, arret);   // appends one escaped <stop/>
//
// GUI thread for the elements; the rest is pure.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "cadriciel/cadre/scene/scene.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::composants {

using cadriciel::cadre::Hsla;

// One arc of the ring: from and to fractions of a turn (from the top,
// clockwise), a stroke width and a colour.
struct ArcDAnneau {
  float debut = 0;
  float fin = 0;
  float largeur = 0;
  Hsla couleur;
};
// A disc of the ring (its caps): the angle as a fraction, a diameter, a
// colour.
struct DisqueDAnneau {
  float position = 0;
  float diametre = 0;
  Hsla couleur;
};
struct DessinDAnneau {
  std::vector<ArcDAnneau> arcs;  // track, two halo arcs, then the body
  std::vector<DisqueDAnneau> disques;  // start cap, end cap
};
// The ring's parts for colours A and B, a stroke width and a progress.
DessinDAnneau dessin_d_anneau(Hsla a, Hsla b, float largeur, float progression);
std::unique_ptr<cadriciel::cadre::Canevas> anneau_de_progression(Hsla a, Hsla b, float largeur, float progression);

// The bubble's tail: the triangle (x − h, y − 1), (x, y + t), (x + h, y − 1)
// filled in the colour, drawn in a canvas at the given offsets from its
// bounds.
std::unique_ptr<cadriciel::cadre::Canevas> queue_de_bulle(Hsla couleur, float x, float demi_largeur, float y,
                                                          float hauteur);

// The pulse ring around a 64 px control at progress t while active: offset
// −16 e, side 64 + 32 e, opacity 0.55 (1 − e) with e = 1 − (1 − t)³;
// inactive: opacity 0, no offset.
struct OndeDAppui {
  float decalage = 0;
  float cote = 64;
  float opacite = 0;
};
OndeDAppui onde_d_appui(bool actif, float t);

// Appends one `<stop offset=".." stop-color=".." stop-opacity=".."/>` for a
// stop object {"c": colour text, "o": offset}. A colour is "#" and 3, 6 or
// 8 hexadecimal digits after any leading "#" (8 digits: the last two are
// the opacity over 255); any other colour drops the stop, so that a
// profile never writes elements of its own into the drawing. Every
// attribute is escaped. True when a stop was written.
bool arret_de_degrade(std::string& svg, const donnees::ValeurRequete& arret);

// A list's selection: the repeat state becomes 2 when the same item is
// chosen again while it was 0, else 0.
struct ChoixDansLaListe {
  std::optional<std::string> choisi;
  std::uint8_t repetition = 0;
};
void choisir_dans_la_liste(ChoixDansLaListe& choix, std::string element);

// Escapes &, <, >, " and ' for an SVG or XML attribute.
std::string echapper_attribut(std::string_view texte);

}  // namespace orvath::composants
