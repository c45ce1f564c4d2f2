#include "kit/bars.hpp"

#include <algorithm>
#include <variant>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/controls.hpp"
#include "kit/etats.hpp"
#include "kit/feedback.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"
#include "kit/timing.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
using cadre::Dimension;
using cadre::Style;
using plateforme::Curseur;

namespace {

Couleur rgb(const Hsla& c) { return c.en_rgb(); }
void police(Style& s, float taille, std::uint16_t graisse, const Hsla& c) {
  s.texte.famille = "IBM Plex Sans";
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = 1.3f;
  s.texte.graisse = graisse;
  s.texte.couleur = rgb(c);
}
void remplir(Style& s) {
  s.positionnement = cadre::Positionnement::absolu;
  s.encarts.haut = Dimension::px(0);
  s.encarts.gauche = Dimension::px(0);
  s.largeur = Dimension::pourcent(100);
  s.hauteur = Dimension::pourcent(100);
}
void rayon(Style& s, float r) { s.rayons = {r, r, r, r}; }
OmbreDeBoite lueur(const Hsla& accent) { return ombre(accent.fois_alpha(0.45f), 0, 0, 4, 0); }
std::unique_ptr<cadre::Texte> ligne(std::string t) {
  auto x = cadre::texte(std::move(t));
  x->une_ligne();
  return x;
}
Application& app_de(cadre::ContexteDeFenetre& cx) { return *cx.application(); }

bool decorations_du_client(cadre::ContexteDeFenetre& cx) {
  const plateforme::Fenetre* f = cx.fenetre();
  return f && std::holds_alternative<plateforme::DecorationsClient>(f->decorations());
}

// A window button of the header.
std::unique_ptr<cadre::Div> bouton_de_fenetre(const char* id, const char* icone, const char* nom, const Hsla& survol,
                                              const Hsla& couleur, std::function<void(cadre::ContexteDeFenetre&)> action) {
  auto b = cadre::div();
  b->id(id).style([&](Style& s) {
    s.alignement_des_elements = cadre::Alignement::centre;
    s.justification = cadre::Justification::centre;
    s.largeur = Dimension::px(40);
    s.hauteur = Dimension::px(32);
    rayon(s, 6);
    s.curseur = Curseur::fleche;
  });
  b->survol([c = rgb(survol)](Style& s) { s.fond = c; });
  b->accessible({.role = cadre::RoleAccessible::bouton, .nom = nom});
  b->arret_de_tabulation();
  // A press here is the button's, not the start of a window move.
  b->sur_bouton_enfonce([](const plateforme::BoutonEnfonce&, cadre::Propagation& p, cadre::ContexteDeFenetre&) {
    p.arreter();
  });
  b->sur_clic([action = std::move(action)](const Clic&, cadre::ContexteDeFenetre& cx) { action(cx); });
  b->enfant(icon(icone, couleur, 14));
  return b;
}

}  // namespace

// --------------------------------------------------------------- header

cadre::ElementBoite PWindowHeader::element() && {
  return cadre::composant([h = std::make_shared<PWindowHeader>(std::move(*this))](
                              cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PRoles r = PRoles::de(PTheme::global(app_de(cx)));
    const PRoles::EnTete& e = h->elevated ? r.en_tete_eleve : r.en_tete_plat;
    auto barre = cadre::div();
    barre->id("p-window-header").style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.croissance = 0;
      s.retrecissement = 0;
      s.ecart_colonnes = Dimension::px(10);
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::px(52);
      s.remplissage.gauche = Dimension::px(h->leading_padding);
      s.remplissage.droite = Dimension::px(14);
      rayon(s, h->corner_radius);
      if (h->top_corner_radius > 0) s.rayons.haut_gauche = s.rayons.haut_droite = h->top_corner_radius;
      if (h->elevated) {
        cadre::Degrade d;
        d.angle = 180;
        d.arrets[0] = {rgb(mix_hsla(e.base, Hsla{0, 0, 1, 1}, 0.07f)), 0};
        d.arrets[1] = {rgb(e.base), 0.7f};
        s.degrade = d;
        s.bordures.bas = 1;
        s.couleur_de_bordure = rgb(e.bord);
        s.ombres = {ombre(Hsla{0, 0, 0, 0.22f}, 0, 2, 5, 0)};
      }
    });
    barre->accessible({.role = cadre::RoleAccessible::barre_de_titre, .nom = h->title});
    if (h->icon) barre->enfant(kit::icon(*h->icon, e.principal, 18));
    auto colonne = cadre::div();
    colonne->id("p-window-title").style([](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.croissance = 1;
      s.retrecissement = 1;
      s.base = Dimension::px(0);
      s.largeur_min = Dimension::px(0);
    });
    auto titre = cadre::div();
    titre->style([&](Style& s) { police(s, 13, 600, e.principal); });
    auto t = ligne(h->title);
    t->ellipse();
    titre->enfant(std::move(t));
    colonne->enfant(std::move(titre));
    if (h->subtitle) {
      auto st = cadre::div();
      st->style([&](Style& s) { police(s, 10, 400, e.sous_titre); });
      auto x = ligne(*h->subtitle);
      x->ellipse();
      st->enfant(std::move(x));
      colonne->enfant(std::move(st));
    }
    barre->enfant(std::move(colonne));
    if (h->title_bar) {
      if (!h->trailing.empty()) {
        auto groupe = cadre::div();
        groupe->style([](Style& s) {
          s.alignement_des_elements = cadre::Alignement::centre;
          s.croissance = 0;
          s.retrecissement = 0;
          s.ecart_colonnes = Dimension::px(10);
        });
        for (auto& x : h->trailing) groupe->enfant(std::move(x));
        barre->enfant(std::move(groupe));
      }
    } else {
      for (auto& x : h->trailing) barre->enfant(std::move(x));
    }
    h->trailing.clear();
    if (h->title_bar && h->window_buttons && decorations_du_client(cx)) {
      auto boutons = cadre::div();
      boutons->style([](Style& s) {
        s.ecart_colonnes = Dimension::px(2);
        s.marges.gauche = Dimension::px(8);
      });
      boutons->enfant(bouton_de_fenetre("p-window-min", "window-minimize", nom_reduire, e.survol_de_bouton,
                                        e.principal, [](cadre::ContexteDeFenetre& c) {
                                          if (c.fenetre()) c.fenetre()->minimiser();
                                        }));
      boutons->enfant(bouton_de_fenetre("p-window-max", "window-maximize", nom_agrandir, e.survol_de_bouton,
                                        e.principal, [](cadre::ContexteDeFenetre& c) {
                                          if (c.fenetre()) c.fenetre()->basculer_maximisation();
                                        }));
      boutons->enfant(bouton_de_fenetre("p-window-close", "window-close", nom_fermer, r.survol_de_fermeture,
                                        e.principal, [](cadre::ContexteDeFenetre& c) {
                                          // Closed at the loop's next turn: the window is still
                                          // dispatching this click.
                                          plateforme::Fenetre* f = c.fenetre();
                                          if (f && c.application())
                                            c.application()->lancer([f](Application&) { f->fermer(); }).detacher();
                                        }));
      barre->enfant(std::move(boutons));
    }
    if (h->title_bar) {
      // A press on the bar arms the move; the first move with the button
      // held hands the pointer to the window manager.
      auto en_attente = cx.etat<bool>("p-window-header-drag", false);
      barre->sur_bouton_enfonce([en_attente](const plateforme::BoutonEnfonce& b, cadre::Propagation&,
                                             cadre::ContexteDeFenetre&) {
        if (b.bouton == plateforme::BoutonSouris::gauche) *en_attente = true;
      });
      barre->sur_bouton_relache([en_attente](const plateforme::BoutonRelache& b, cadre::Propagation&,
                                             cadre::ContexteDeFenetre&) {
        if (b.bouton == plateforme::BoutonSouris::gauche) *en_attente = false;
      });
      barre->sur_enfonce_dehors([en_attente](const plateforme::BoutonEnfonce&, cadre::Propagation&,
                                             cadre::ContexteDeFenetre&) { *en_attente = false; });
      barre->sur_deplacement([en_attente](const plateforme::PointeurDeplace& d, cadre::Propagation&,
                                          cadre::ContexteDeFenetre& c) {
        if (!*en_attente) return;
        *en_attente = false;
        if (d.bouton_tenu == plateforme::BoutonSouris::gauche && c.fenetre()) c.fenetre()->commencer_deplacement();
      });
    }
    return barre;
  });
}

// ----------------------------------------------------------------- tabs

cadre::ElementBoite PNavTabs::element() && {
  return cadre::composant([n = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PTheme& theme = PTheme::global(app_de(cx));
    const PRoles r = PRoles::de(theme);
    using Places = std::vector<std::pair<float, float>>;
    auto places = cx.etat<Places>(cadre::id_enfant(n.id, "p-tab-places"));
    std::optional<std::pair<float, float>> place;
    if (n.selected < places->size()) place = (*places)[n.selected];

    auto barre = cadre::div();
    barre->style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::fin;
      s.ecart_colonnes = Dimension::px(20);
      s.ecart_lignes = Dimension::px(20);
      s.largeur = Dimension::pourcent(100);
      if (n.bordered) {
        s.bordures.bas = 1;
        s.couleur_de_bordure = rgb(r.filet);
      }
    });
    barre->accessible({.role = cadre::RoleAccessible::liste_d_onglets, .nom = ""});
    const std::size_t nombre = n.tabs.size();
    barre->apres_les_enfants([places, nombre](std::span<const Bornes> enfants, cadre::ContexteDeFenetre& c) {
      Places mesurees;
      const std::size_t k = std::min(nombre, enfants.size());
      for (std::size_t i = 0; i < k; ++i) mesurees.emplace_back(enfants[i].x - enfants[0].x, enfants[i].largeur);
      if (mesurees != *places) {
        *places = std::move(mesurees);
        c.demander_image();
      }
    });
    for (std::size_t i = 0; i < n.tabs.size(); ++i) {
      const bool choisi = i == n.selected;
      auto onglet = cadre::div();
      onglet->id(cadre::id_nomme("p-tab", i)).groupe("p-tab").style([&](Style& s) {
        s.remplissage.haut = Dimension::px(8);
        s.remplissage.bas = Dimension::px(8);
        s.marges.bas = Dimension::px(-1);
        police(s, 13, choisi ? 600 : 500, choisi ? r.texte_principal : r.texte_discret);
        s.curseur = Curseur::main;
      });
      onglet->accessible({.role = cadre::RoleAccessible::onglet, .nom = n.tabs[i], .selectionne = choisi});
      onglet->survol([c = rgb(r.texte_principal)](Style& s) { s.texte.couleur = c; });
      onglet->actif([c = rgb(r.texte_secondaire)](Style& s) { s.texte.couleur = c; });
      onglet->arret_de_tabulation();
      onglet->sur_clic([h = n.on_select, i](const Clic&, cadre::ContexteDeFenetre& c) {
        if (h) (*h)(i, c, *c.application());
      });
      onglet->enfant(ligne(n.tabs[i]));
      auto trait = cadre::div();
      trait->id("p-tab-line").style([&](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.gauche = Dimension::px(0);
        s.encarts.droite = Dimension::px(0);
        s.encarts.bas = Dimension::px(0);
        s.hauteur = Dimension::px(2);
        if (choisi && !place) {
          s.fond = rgb(r.accent);
          s.ombres = {lueur(r.accent)};
        }
      });
      if (!choisi) trait->survol_du_groupe("p-tab", [c = rgb(r.voile_de_controle.fois_alpha(0.5f))](Style& s) {
        s.fond = c;
      });
      onglet->enfant(std::move(trait));
      barre->enfant(std::move(onglet));
    }
    if (place) {
      const bool reduit = theme.reduced_motion;
      const float x = cadre::suivre_avec_ressort(cx, cadre::id_enfant(n.id, "p-tab-line-left"), place->first,
                                                 ressort_standard, 0.001f, reduit);
      const float w = cadre::suivre_avec_ressort(cx, cadre::id_enfant(n.id, "p-tab-line-width"), place->second,
                                                 ressort_standard, 0.001f, reduit);
      auto trait = cadre::div();
      trait->style([&](Style& s) {
        s.hauteur = Dimension::px(2);
        s.largeur = Dimension::px(w);
        s.fond = rgb(r.accent);
        s.ombres = {lueur(r.accent)};
      });
      auto support = cadre::div();
      support->style([&](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.bas = Dimension::px(-1);
        s.encarts.gauche = Dimension::px(x);
      });
      support->enfant(std::move(trait));
      barre->enfant(std::move(support));
    }
    return barre;
  });
}

// ------------------------------------------------------------ rail item

std::string PRailItem::accessible_name() const { return count > 0 ? label + ", " + std::to_string(count) : label; }

cadre::ElementBoite PRailItem::element() && {
  return cadre::composant([it = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    Application& app = app_de(cx);
    const PTheme& theme = PTheme::global(app);
    const PRoles r = PRoles::de(theme);
    const PControlColors& R = it.lined ? r.rail_ligne : r.rail_verre;
    // Entries: 1 text, 2 text_secondary, 3 text_tertiary, 4 border, 6 wash, 7 hover.
    const Hsla r1 = R.text, r2 = R.text_secondary, r3 = R.text_tertiary, r4 = R.border, r6 = R.wash, r7 = R.hover;
    const Hsla couleur = it.selected && it.lined ? r.accent
                         : (it.selected || it.driven) ? r1
                         : it.lined                   ? r3
                                                      : r2;
    const Hsla icone_c = it.selected ? r.accent : couleur;
    const float rayon_ = it.lined ? 6.0f : 14.0f;
    const auto survol = hover_state(it.id, cx);

    auto racine = cadre::div();
    racine->id(it.id).style([&](Style& s) {
      s.direction = cadre::DirectionFlex::colonne;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.justification = cadre::Justification::centre;
      s.ecart_colonnes = Dimension::px(3);
      s.ecart_lignes = Dimension::px(3);
      s.largeur = Dimension::pourcent(100);
      s.hauteur_min = Dimension::px(52);
      rayon(s, rayon_);
      s.texte.couleur = rgb(couleur);
    });
    racine->accessible({.role = cadre::RoleAccessible::onglet, .nom = it.accessible_name(), .selectionne = it.selected});
    if (!it.driven) {
      racine->style([](Style& s) { s.curseur = Curseur::main; });
      if (!it.selected) racine->survol([c = rgb(r1)](Style& s) { s.texte.couleur = c; });
      racine->actif([c = rgb(r7)](Style& s) { s.fond = c; });
      track_hover(*racine, survol.poignee);
      racine->arret_de_tabulation();
      racine->focus_visible(focus_ring(r.accent));
      racine->sur_clic(clic_vers(it.on_click));
    }
    if (it.selected && !it.lined) {
      racine->enfant(selected_ground(14));
      racine->a_la_mise_en_page([](Style& s, cadre::ContexteDeFenetre& c) {
        s.ombres = kind_shadows(PGlass::lifted(), *c.application());
      });
    }
    const auto couche = [&](const char* id, const Hsla& fond, float cible, bool saut) {
      const float v = cadre::suivre_avec_ressort(cx, cadre::id_enfant(it.id, id), cible, ressort_standard, 0.001f, saut);
      auto d = cadre::div();
      d->id(id).style([&](Style& s) {
        remplir(s);
        rayon(s, rayon_);
        s.fond = rgb(fond);
        s.opacite = std::clamp(v, 0.0f, 1.0f);
      });
      return d;
    };
    const float cible_survol = it.selected ? 0.0f : it.driven ? 1.0f : survol.survole ? 1.0f : 0.0f;
    racine->enfant(couche("p-rail-hover", r6, cible_survol, false));
    racine->enfant(couche("p-rail-selected", r7, (it.driven == true || (it.selected && it.lined)) ? 1.0f : 0.0f, false));
    if (it.lined) {
      const float v = cadre::suivre_avec_ressort(cx, cadre::id_enfant(it.id, "p-rail-line"), it.selected ? 1.0f : 0.0f,
                                                 ressort_standard, 0.001f, theme.reduced_motion);
      auto trait = cadre::div();
      trait->id("p-rail-line").style([&](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.gauche = Dimension::px(0);
        s.encarts.haut = Dimension::px(6);
        s.encarts.bas = Dimension::px(6);
        s.largeur = Dimension::px(2);
        s.fond = rgb(r.accent);
        s.ombres = {lueur(r.accent)};
        s.opacite = std::clamp(v, 0.0f, 1.0f);
      });
      racine->enfant(std::move(trait));
    }
    auto boite = cadre::div();
    boite->style([](Style& s) {
      s.hauteur = Dimension::px(22);
      s.alignement_des_elements = cadre::Alignement::centre;
    });
    boite->enfant(kit::icon(it.icon, icone_c, 20));
    if (it.count > 0) {
      auto pastille = cadre::div();
      pastille->style([&](Style& s) {
        s.remplissage = {Dimension::px(1), Dimension::px(4), Dimension::px(1), Dimension::px(4)};
        rayon(s, 100);
        police(s, 10, 600, it.lined ? r1 : r.sur_accent);
        s.fond = rgb(it.lined ? r4 : r.accent);
      });
      pastille->enfant(ligne(std::to_string(it.count)));
      const DerniereValeur memoire =
          last_value_state(cadre::id_enfant(it.id, "p-rail-badge/p-last-value"), it.count, cx);
      cadre::ElementBoite p = std::move(pastille);
      if (memoire.changee) {
        PMotion m = PMotion::springy(ressort_bond);
        m.duration = std::chrono::milliseconds(250);
        const bool reduit = theme.reduced_motion;
        p = cadre::anime({"p-rail-badge", it.count}, animation_timing(m, reduit, false), std::move(p),
                         [reduit](std::size_t, float x) {
                           cadre::EffetDAnimation e;
                           if (reduit) {
                             e.opacite = std::clamp(x, 0.0f, 1.0f);
                             return e;
                           }
                           e.opacite = std::clamp(1.5f * x, 0.0f, 1.0f);
                           e.decalage_y = montee_du_compteur * (1 - x);
                           return e;
                         });
      }
      auto support = cadre::div();
      support->style([](Style& s) {
        s.positionnement = cadre::Positionnement::absolu;
        s.encarts.haut = Dimension::px(-6);
        s.encarts.gauche = Dimension::px(14);
      });
      support->enfant(std::move(p));
      boite->enfant(std::move(support));
    }
    racine->enfant(std::move(boite));
    auto legende = cadre::div();
    legende->style([&](Style& s) { police(s, 10, it.selected ? 600 : 500, couleur); });
    legende->enfant(ligne(it.label));
    racine->enfant(std::move(legende));
    return racine;
  });
}

// ---------------------------------------------------------- sidebar row

cadre::ElementBoite PSidebarRow::element() && {
  return cadre::composant([it = std::move(*this)](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const PTheme& theme = PTheme::global(app_de(cx));
    const PRoles r = PRoles::de(theme);
    const auto survol = hover_state(it.id, cx);
    auto racine = cadre::div();
    racine->id(it.id).style([&](Style& s) {
      s.alignement_des_elements = cadre::Alignement::centre;
      s.ecart_colonnes = Dimension::px(10);
      s.ecart_lignes = Dimension::px(10);
      s.largeur = Dimension::pourcent(100);
      s.hauteur = Dimension::px(28);
      s.remplissage.gauche = Dimension::px(10);
      s.remplissage.droite = Dimension::px(10);
      rayon(s, 14);
      if (it.driven == true && it.selected)
        s.fond = rgb(mix_hsla(r.colonne, r.selection_laterale.avec_alpha(1), r.selection_laterale.a));
      else if (it.driven == true) s.fond = rgb(r.selection_laterale);
    });
    racine->accessible({.role = cadre::RoleAccessible::onglet, .nom = it.label, .selectionne = it.selected});
    if (!it.driven) {
      racine->style([](Style& s) { s.curseur = Curseur::main; });
      track_hover(*racine, survol.poignee);
      racine->arret_de_tabulation();
      racine->focus_visible(focus_ring(r.accent));
      racine->sur_clic(clic_vers(it.on_click));
    }
    const float cible = (it.selected || it.driven == true) ? 0.0f : it.driven == false ? 1.0f : survol.survole ? 1.0f : 0.0f;
    const float v = cadre::suivre_avec_ressort(cx, cadre::id_enfant(it.id, "p-row-hover"), cible, ressort_standard);
    auto couche = cadre::div();
    couche->id("p-row-hover").style([&](Style& s) {
      remplir(s);
      rayon(s, 14);
      s.fond = rgb(r.survol);
      s.opacite = std::clamp(v, 0.0f, 1.0f);
    });
    racine->enfant(std::move(couche));
    if (it.selected && it.driven != true) racine->enfant(selected_ground(14));
    auto boite = cadre::div();
    boite->style([](Style& s) {
      s.largeur = Dimension::px(20);
      s.hauteur = Dimension::px(20);
      s.retrecissement = 0;
      s.alignement_des_elements = cadre::Alignement::centre;
      s.justification = cadre::Justification::centre;
    });
    boite->enfant(kit::icon(it.icon, it.selected ? r.accent : r.texte_secondaire, 16));
    racine->enfant(std::move(boite));
    auto etiquette = cadre::div();
    etiquette->style([&](Style& s) {
      s.croissance = 1;
      s.retrecissement = 1;
      s.base = Dimension::px(0);
      s.largeur_min = Dimension::px(0);
      s.debordement = cadre::Debordement::cache;
      police(s, 13, it.selected ? 600 : 400, it.selected ? r.texte_principal : r.texte_discret);
    });
    auto t = cadre::texte(it.label);
    t->ellipse();
    etiquette->enfant(std::move(t));
    racine->enfant(std::move(etiquette));
    if (it.trailing) {
      auto fin = cadre::div();
      fin->style([&](Style& s) {
        s.retrecissement = 0;
        police(s, 12, 400, it.selected ? r.texte_discret : r.texte_secondaire);
      });
      fin->enfant(ligne(*it.trailing));
      racine->enfant(std::move(fin));
    }
    if (it.dot) {
      auto point = cadre::div();
      point->style([&](Style& s) {
        s.largeur = Dimension::px(6);
        s.hauteur = Dimension::px(6);
        s.retrecissement = 0;
        rayon(s, 9999);
        s.fond = rgb(r.tons_d_etat[1]);
      });
      racine->enfant(std::move(point));
    }
    return racine;
  });
}

}  // namespace orvath::kit
