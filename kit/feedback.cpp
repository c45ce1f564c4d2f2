#include "kit/feedback.hpp"

#include <algorithm>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/contraste.hpp"
#include "kit/etats.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"
#include "kit/timing.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

namespace {

std::unique_ptr<cadre::Div> dans_une_enveloppe(std::string texte) {
  auto e = cadre::div();
  auto t = cadre::texte(std::move(texte));
  t->une_ligne();
  e->enfant(std::move(t));
  return e;
}

void police(Style& s, float taille, std::uint16_t graisse, const Hsla& couleur) {
  s.texte.famille = "IBM Plex Sans";
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = 1.3f;
  s.texte.graisse = graisse;
  s.texte.couleur = couleur.en_rgb();
}

}  // namespace

cadre::ElementBoite PTooltip::element(Application& app) const {
  const PTheme& theme = PTheme::global(app);
  auto bulle = surface(cadre::div(), PGlass::lifted(), app, 100);
  bulle->style([&](Style& s) {
    s.remplissage = {Dimension::px(4), Dimension::px(10), Dimension::px(4), Dimension::px(10)};
    police(s, 10, 400, theme.palette.ink);
  });
  bulle->accessible({.role = cadre::RoleAccessible::info_bulle, .nom = text});
  bulle->enfant(dans_une_enveloppe(text));
  return bulle;
}

cadre::Div::ConstructeurDInfoBulle tooltip(std::string text) {
  return [text = std::move(text)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    if (!cx.application()) return nullptr;
    return PTooltip{text}.element(*cx.application());
  };
}

cadre::ElementBoite PBadge::element() const {
  return cadre::composant([b = *this](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    const PTheme& theme = PTheme::global(app);
    const PPalette& p = theme.palette;
    std::optional<Hsla> fond;
    Hsla encre;
    if (b.tone) {
      const Hsla tons[] = {p.success, p.warning, p.danger, p.info};
      const Hsla profonds[] = {p.success_deep, p.warning_deep, p.danger_deep, p.info_deep};
      const auto i = static_cast<std::size_t>(*b.tone);
      fond = tons[i].fois_alpha(0.14f);
      encre = readable_tint(profonds[i], fond, 0.5f, theme);
    } else {
      encre = secondary_text_color(theme);
    }
    auto badge = surface(cadre::div(), PGlass::inset(), app, 100);
    badge->style([&](Style& s) {
      s.croissance = 0;
      s.retrecissement = 0;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(4);
      s.remplissage = {Dimension::px(2), Dimension::px(8), Dimension::px(2), Dimension::px(8)};
      police(s, 10, 600, encre);
    });
    if (fond) {
      auto teinte = cadre::div();
      teinte->style([&](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.haut = Dimension::px(0);
        s.encarts.gauche = Dimension::px(0);
        s.largeur = Dimension::pourcent(100);
        s.hauteur = Dimension::pourcent(100);
        s.rayons = {100, 100, 100, 100};
        s.fond = fond->en_rgb();
      });
      badge->enfant_au_debut(std::move(teinte));
    }
    if (b.icon) badge->enfant(kit::icon(*b.icon, encre, 11));
    badge->enfant(dans_une_enveloppe(b.label));
    return badge;
  });
}

std::string unread_count_text(std::uint64_t count) { return count <= 99 ? std::to_string(count) : "99+"; }

cadre::ElementBoite PUnreadBadge::element() const {
  const std::uint64_t count = this->count;
  return cadre::composant([count](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = *cx.application();
    const PTheme& theme = PTheme::global(app);
    const Hsla texte_c = theme.custom_accent ? Hsla::depuis_rgb(theme.custom_accent->on_accent) : Hsla{0, 0, 1, 1};
    const std::string texte = unread_count_text(count);
    auto racine = cadre::div();
    racine->id("unread-" + std::to_string(count)).style([&](Style& s) {
      s.croissance = 0;
      s.retrecissement = 0;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.justification = cadre::Justification::centre;
      s.hauteur = Dimension::px(18);
      s.largeur_min = Dimension::px(18);
      s.remplissage.gauche = Dimension::px(5);
      s.remplissage.droite = Dimension::px(5);
      s.rayons = {9999, 9999, 9999, 9999};
      s.fond = theme.palette.accent.en_rgb();
      police(s, 10, 600, texte_c);
    });
    racine->accessible({.role = cadre::RoleAccessible::texte, .nom = texte + " non lus"});
    auto t = cadre::texte(texte);
    t->une_ligne();
    racine->enfant(std::move(t));

    const DerniereValeur memoire = last_value_state("p-unread/p-last-value", count, cx);
    if (!memoire.changee) return racine;
    PMotion m = PMotion::springy({246.74f, 21.99f, 1.0f});
    m.duration = std::chrono::milliseconds(250);
    m.offset_y = montee_du_compteur;
    m.fade = true;
    const bool reduit = theme.reduced_motion;
    auto etapes = animation_timing(m, reduit, false);
    const std::size_t derniere = etapes.size() - 1;
    return cadre::anime({"p-unread", count}, std::move(etapes), std::move(racine),
                        [derniere, reduit](std::size_t etape, float x) {
                          if (etape < derniere) x = 0;
                          cadre::EffetDAnimation e;
                          if (reduit) {
                            e.opacite = std::clamp(x, 0.0f, 1.0f);
                            return e;
                          }
                          e.opacite = std::clamp(1.5f * x, 0.0f, 1.0f);
                          e.decalage_y = montee_du_compteur * (1 - x);
                          return e;
                        });
  });
}

}  // namespace orvath::kit

namespace orvath::kit {

const char* banner_icon(BannerKind kind) {
  switch (kind) {
    case BannerKind::Success: return "check-circle";
    case BannerKind::Warning: return "warning";
    case BannerKind::Danger: return "warning-circle";
    case BannerKind::Info: break;
  }
  return "info";
}

cadre::ElementBoite PBanner::element(Application& app) && {
  const PRoles r = PRoles::de(PTheme::global(app));
  const auto i = static_cast<std::size_t>(kind);
  const Hsla ton = r.tons_d_etat[i];
  auto boite = cadre::div();
  boite->id("banner-" + title).style([&](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.ecart_colonnes = Dimension::px(12);
    s.ecart_lignes = Dimension::px(12);
    s.remplissage = {Dimension::px(10), Dimension::px(14), Dimension::px(10), Dimension::px(14)};
    s.rayons = {22, 22, 22, 22};
    s.fond = ton.fois_alpha(0.1f).en_rgb();
    s.bordures = {1, 1, 1, 1};
    s.couleur_de_bordure = ton.fois_alpha(0.35f).en_rgb();
  });
  boite->accessible({.role = cadre::RoleAccessible::alerte, .nom = title});
  boite->enfant(icon(banner_icon(kind), r.icones_d_etat[i], 16));
  auto colonne = cadre::div();
  colonne->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.croissance = 1;
    s.retrecissement = 1;
    s.base = Dimension::px(0);
    s.ecart_lignes = Dimension::px(2);
    s.ecart_colonnes = Dimension::px(2);
  });
  auto t = cadre::div();
  t->style([&](Style& s) { police(s, 13, 600, r.texte_principal); });
  t->enfant(cadre::texte(title));
  colonne->enfant(std::move(t));
  if (message) {
    auto m = cadre::div();
    m->style([&](Style& s) { police(s, 12, 400, r.texte_discret); });
    m->enfant(cadre::texte(*message));
    colonne->enfant(std::move(m));
  }
  boite->enfant(std::move(colonne));
  if (action) boite->enfant(std::move(*action).element());
  return boite;
}

}  // namespace orvath::kit
