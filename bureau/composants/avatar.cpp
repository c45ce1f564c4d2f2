#include "bureau/composants/avatar.hpp"

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "bureau/composants/image_de_photo.hpp"
#include "bureau/composants/pigments.hpp"
#include "bureau/hote/teintes.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

std::string initiale_d_avatar(std::string_view nom) {
  std::size_t debut = 0;
  while (debut < nom.size() && (nom[debut] == '@' || nom[debut] == '#')) ++debut;
  const auto* octets = reinterpret_cast<const std::uint8_t*>(nom.data());
  auto i = static_cast<std::int32_t>(debut);
  const auto longueur = static_cast<std::int32_t>(nom.size());
  while (i < longueur) {
    UChar32 c;
    U8_NEXT(octets, i, longueur, c);
    if (c < 0) continue;
    const bool ascii = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool alpha = c > 0xA9 && u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
    const bool nombre = c > 0xB1 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
    if (!ascii && !alpha && !nombre) continue;
    if (c < 0x80) return std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
    std::string sortie;
    icu::UnicodeString u(c);
    if (c > 0xB4) u.toUpper(icu::Locale::getRoot());
    u.toUTF8String(sortie);
    return sortie;
  }
  return "?";
}

cadre::ElementBoite Avatar::element() && {
  return cadre::composant([a = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const kit::PTheme& theme = kit::PTheme::global(*cx.application());
    const std::uint32_t base =
        a.couleur ? *a.couleur : bureau::palette_des_teintes[bureau::lire_index_avatars(std::string_view(a.nom))];
    auto disque = cadre::div();
    disque->style([&](Style& s) {
      s.largeur = Dimension::px(a.taille);
      s.hauteur = Dimension::px(a.taille);
      s.retrecissement = 0;
      s.rayons = {9999, 9999, 9999, 9999};
      s.justification = cadre::Justification::centre;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.degrade = cadre::Degrade{180,
                                 {{nuancer_couleur(base, 0.18f).en_rgb(), 0}, {nuancer_couleur(base, -0.08f).en_rgb(), 1}}};
      if (a.bord) {
        s.bordures = {a.bord->largeur, a.bord->largeur, a.bord->largeur, a.bord->largeur};
        s.couleur_de_bordure = a.bord->couleur.en_rgb();
      }
      s.texte.famille = "IBM Plex Sans";
      s.texte.graisse = 600;
      s.texte.taille = Dimension::px(0.42f * a.taille);
      s.texte.hauteur_de_ligne = 1.0f;
      s.texte.couleur = Hsla{0, 0, 1, 1}.en_rgb();
    });
    if (a.photo) {
      const float cote = a.bord ? a.taille - 2 * a.bord->largeur : a.taille;
      auto image = image_couvrante(photo_a_la_taille(a.photo, taille_de_photo(cote, cx.echelle())), 9999);
      static_cast<cadre::Canevas&>(*image).style([cote](Style& s) {
        s.largeur = Dimension::px(cote);
        s.hauteur = Dimension::px(cote);
        s.retrecissement = 0;
      });
      disque->enfant(std::move(image));
    } else {
      auto t = cadre::texte(initiale_d_avatar(a.nom));
      t->une_ligne();
      disque->enfant(std::move(t));
    }
    auto enveloppe = cadre::div();
    const float cote = a.anneau ? a.taille + 8 : a.taille;
    enveloppe->id("avatar-" + a.nom).style([&](Style& s) {
      s.largeur = Dimension::px(cote);
      s.hauteur = Dimension::px(cote);
      s.retrecissement = 0;
      s.justification = cadre::Justification::centre;
      s.alignement_des_elements = cadre::Alignement::centre;
      if (a.anneau) {
        s.rayons = {9999, 9999, 9999, 9999};
        s.bordures = {2, 2, 2, 2};
        s.couleur_de_bordure = a.anneau->en_rgb();
      }
    });
    enveloppe->enfant(std::move(disque));
    if (a.presence) {
      const float s = cote_de_la_presence(a.taille);
      auto coin = cadre::div();
      coin->style([](Style& st) {
        st.positionnement = cadre::Positionnement::absolu;
        st.encarts.droite = Dimension::px(-1);
        st.encarts.bas = Dimension::px(-1);
      });
      const Hsla autour = a.couleur_autour_de_la_presence.value_or(theme.palette.surface.avec_alpha(1));
      coin->enfant(pastille_de_presence(a.nom, *a.presence, autour, s, *cx.application()));
      enveloppe->enfant(std::move(coin));
    }
    return enveloppe;
  });
}

}  // namespace orvath::composants
