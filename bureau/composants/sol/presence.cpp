#include "bureau/composants/sol/presence.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "cadriciel/cadre/elements/div.hpp"
#include "kit/theme.hpp"
#include "kit/timing.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Hsla;
using cadre::Style;

std::string_view cle_de_presence(EtatDePresence e) {
  switch (e) {
    case EtatDePresence::en_ligne: return "en_ligne";
    case EtatDePresence::absent: return "absent";
    case EtatDePresence::occupe: return "occupe";
    case EtatDePresence::invisible: return "invisible";
    case EtatDePresence::hors_ligne: break;
  }
  return "hors_ligne";
}

std::string_view libelle_de_presence(EtatDePresence e) {
  switch (e) {
    case EtatDePresence::en_ligne: return "En ligne";
    case EtatDePresence::absent: return "Absent·e";
    case EtatDePresence::occupe: return "Ne pas déranger";
    case EtatDePresence::invisible: return "Invisible";
    case EtatDePresence::hors_ligne: break;
  }
  return "Hors ligne";
}

std::optional<EtatDePresence> lire_presence(const std::string* texte) {
  if (texte == nullptr) return std::nullopt;
  if (*texte == "en_ligne") return EtatDePresence::en_ligne;
  if (*texte == "absent") return EtatDePresence::absent;
  if (*texte == "occupe") return EtatDePresence::occupe;
  if (*texte == "invisible") return EtatDePresence::invisible;
  return EtatDePresence::hors_ligne;
}

Decoupe decoupe_de_presence(EtatDePresence e, float s) {
  switch (e) {
    case EtatDePresence::en_ligne: return {};
    case EtatDePresence::absent: return {Decoupe::Forme::croissant, 0.55f * s, 0.55f * s, -0.08f * s};
    case EtatDePresence::occupe: return {Decoupe::Forme::barre, 0.5f * s, std::max(0.16f * s, 1.5f), 0};
    default: break;
  }
  return {Decoupe::Forme::trou, 0.36f * s, 0.36f * s, 0};
}

cadre::ElementBoite pastille_de_presence(std::string_view id_membre, EtatDePresence etat, Hsla decoupe_c,
                                         float s, cadre::Application& app) {
  const kit::PTheme& theme = kit::PTheme::global(app);
  Hsla fond = theme.palette.ink_secondary;  // the neutral presence colour
  if (etat == EtatDePresence::en_ligne) fond = theme.palette.success;
  else if (etat == EtatDePresence::absent) fond = theme.palette.warning;
  else if (etat == EtatDePresence::occupe) fond = theme.palette.danger;
  auto marque = cadre::div();
  marque->style([&](Style& st) {
    st.largeur = Dimension::px(s);
    st.hauteur = Dimension::px(s);
    st.retrecissement = 0;
    st.rayons = {9999, 9999, 9999, 9999};
    st.justification = cadre::Justification::centre;
    st.alignement_des_elements = cadre::Alignement::centre;
    st.debordement = cadre::Debordement::cache;
    st.fond = fond.en_rgb();
    st.bordures = {2, 2, 2, 2};
    st.couleur_de_bordure = decoupe_c.en_rgb();
  });
  marque->accessible({.role = cadre::RoleAccessible::texte, .nom = std::string(libelle_de_presence(etat))});
  const Decoupe d = decoupe_de_presence(etat, s);
  if (d.forme != Decoupe::Forme::aucune) {
    auto trou = cadre::div();
    trou->style([&](Style& st) {
      st.largeur = Dimension::px(d.largeur);
      st.hauteur = Dimension::px(d.hauteur);
      st.retrecissement = 0;
      st.rayons = {9999, 9999, 9999, 9999};
      st.fond = decoupe_c.en_rgb();
      if (d.forme == Decoupe::Forme::croissant) {
        st.positionnement = cadre::Positionnement::absolu;
        st.encarts.haut = Dimension::px(d.decalage);
        st.encarts.gauche = Dimension::px(d.decalage);
      }
    });
    marque->enfant(std::move(trou));
  }
  kit::PMotion m = kit::PMotion::springy({246.74f, 21.99f, 1.0f});
  m.duration = std::chrono::milliseconds(250);
  m.fade = true;
  const std::string id = "statut-" + std::string(id_membre) + "-" + std::string(cle_de_presence(etat));
  marque->id(id);
  return kit::animer_l_apparition(std::move(marque), {id, 0}, m, app);
}

}  // namespace orvath::composants
