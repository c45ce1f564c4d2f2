#include "kit/menu.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/identifiant.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "kit/glass.hpp"
#include "kit/icones.hpp"
#include "kit/roles.hpp"

namespace orvath::kit {

using cadre::Bornes;
using cadre::Dimension;
using cadre::Style;
using namespace std::chrono_literals;

PMenu& PMenu::item(MenuItem i) {
  entries.push_back({MenuEntryKind::Item, std::move(i), {}, {}});
  return *this;
}
PMenu& PMenu::disabled(MenuItem i) {
  entries.push_back({MenuEntryKind::Disabled, std::move(i), {}, {}});
  return *this;
}
PMenu& PMenu::separator() {
  entries.push_back({MenuEntryKind::Separator, {}, {}, {}});
  return *this;
}
PMenu& PMenu::header(std::string texte) {
  entries.push_back({MenuEntryKind::Header, {}, std::move(texte), {}});
  return *this;
}
PMenu& PMenu::custom(ElementBoite e) {
  entries.push_back({MenuEntryKind::Custom, {}, {}, std::make_shared<ElementBoite>(std::move(e))});
  return *this;
}

std::vector<MenuEntry> normalize_entries(std::vector<MenuEntry> entries) {
  std::vector<MenuEntry> r;
  r.reserve(entries.size());
  for (auto& e : entries) {
    if (e.kind == MenuEntryKind::Separator) {
      if (r.empty() || r.back().kind == MenuEntryKind::Separator) continue;
    } else if (e.kind == MenuEntryKind::Header && !r.empty() && r.back().kind == MenuEntryKind::Separator) {
      r.pop_back();
    }
    r.push_back(std::move(e));
  }
  while (!r.empty() && r.back().kind == MenuEntryKind::Separator) r.pop_back();
  return r;
}

std::vector<std::size_t> navigation_list(const std::vector<MenuEntry>& entries) {
  std::vector<std::size_t> n;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].navigable()) n.push_back(i);
  return n;
}

std::vector<NavEntry> nav_entries(const std::vector<MenuEntry>& entries) {
  std::vector<NavEntry> r;
  r.reserve(entries.size());
  for (const auto& e : entries) {
    NavEntry n;
    n.navigable = e.navigable();
    if (e.kind == MenuEntryKind::Item || e.kind == MenuEntryKind::Disabled) {
      if (e.item.shortcut) n.shortcut = parse_keystroke(*e.item.shortcut);
      n.label = e.item.label;
    }
    if (n.navigable) {
      n.action = e.item.action;
      n.has_submenu = static_cast<bool>(e.item.submenu);
    }
    r.push_back(std::move(n));
  }
  return r;
}

void track_highlight(MenuState& s) {
  if (s.highlight == s.shown_highlight) return;
  s.previous_highlight = s.shown_highlight;
  s.light_key = s.change_count;
  s.change_count += 1;
  s.shown_highlight = s.highlight;
}

namespace {

// The code points of UTF-8 text (invalid bytes are skipped).
std::vector<char32_t> points(std::string_view t) {
  std::vector<char32_t> r;
  for (std::size_t i = 0; i < t.size();) {
    const auto o = static_cast<unsigned char>(t[i]);
    std::size_t n = o < 0x80 ? 1 : (o >> 5) == 6 ? 2 : (o >> 4) == 14 ? 3 : (o >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > t.size()) {
      ++i;
      continue;
    }
    char32_t c = n == 1 ? o : n == 2 ? (o & 0x1F) : n == 3 ? (o & 0x0F) : (o & 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    r.push_back(c);
    i += n;
  }
  return r;
}

bool alphanumerique(char32_t c) {
  if (c < 128) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto u = static_cast<UChar32>(c);
  if (c >= 170 && u_isalpha(u)) return true;
  return c >= 178 && u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool sans_modificateur(const cadriciel::plateforme::Modificateurs& m) { return !m.ctrl && !m.alt && !m.logo; }

void surligner(MenuState& s, std::optional<std::size_t> i) {
  s.highlight = i;
  s.pointer_highlight = false;
  s.hover_task.annuler();
  s.hover_pending = false;
  if (i) s.scroll->montrer(*i);
}

}  // namespace

char32_t fold_letter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c >= 192) c = static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
  switch (c) {
    case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'æ': return U'a';
    case U'ç': return U'c';
    case U'è': case U'é': case U'ê': case U'ë': return U'e';
    case U'ì': case U'í': case U'î': case U'ï': return U'i';
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': case U'œ': return U'o';
    case U'ù': case U'ú': case U'û': case U'ü': return U'u';
    case U'ÿ': return U'y';
    default: return c;
  }
}

std::optional<char32_t> key_letter(std::string_view label) {
  for (char32_t c : points(label))
    if (alphanumerique(c)) return fold_letter(c);
  return std::nullopt;
}

MenuKeyResult menu_key(MenuState& s, const std::vector<NavEntry>& nav, const cadriciel::plateforme::Frappe& f,
                       bool is_submenu) {
  std::vector<std::size_t> n;
  for (std::size_t i = 0; i < nav.size(); ++i)
    if (nav[i].navigable) n.push_back(i);
  const bool libre = sans_modificateur(f.modificateurs);
  const std::string& k = f.touche;
  const auto premier = [&]() -> std::optional<std::size_t> {
    if (n.empty()) return std::nullopt;
    return n.front();
  };
  const auto dernier = [&]() -> std::optional<std::size_t> {
    if (n.empty()) return std::nullopt;
    return n.back();
  };
  const MenuKeyResult pris{MenuKeyEffect::Handled, 0};
  if (libre) {
    if (k == "down") {
      std::optional<std::size_t> c;
      if (s.highlight)
        for (std::size_t i : n)
          if (i > *s.highlight) {
            c = i;
            break;
          }
      surligner(s, c ? c : (s.highlight ? dernier() : premier()));
      return pris;
    }
    if (k == "up") {
      std::optional<std::size_t> c;
      if (s.highlight)
        for (auto it = n.rbegin(); it != n.rend(); ++it)
          if (*it < *s.highlight) {
            c = *it;
            break;
          }
      surligner(s, c ? c : (s.highlight ? premier() : dernier()));
      return pris;
    }
    if (k == "home" || k == "pageup") {
      surligner(s, premier());
      return pris;
    }
    if (k == "end" || k == "pagedown") {
      surligner(s, dernier());
      return pris;
    }
    const bool surligne_navigable = s.highlight && *s.highlight < nav.size() && nav[*s.highlight].navigable;
    if (k == "enter" || k == "space") {
      if (surligne_navigable) return {MenuKeyEffect::Activate, *s.highlight};
      return pris;
    }
    if (k == "right") {
      if (surligne_navigable && nav[*s.highlight].has_submenu) {
        if (s.open_submenu == s.highlight) return {MenuKeyEffect::Refocus, *s.highlight};
        return {MenuKeyEffect::Activate, *s.highlight};
      }
      return pris;
    }
    if (k == "left") return is_submenu ? MenuKeyResult{MenuKeyEffect::Back, 0} : pris;
  }
  if (k == "escape") return {is_submenu ? MenuKeyEffect::Back : MenuKeyEffect::Close, 0};
  if (k == "tab") return pris;

  // Shortcuts: modifiers and key as written.
  const PKeystroke tape{f.modificateurs.ctrl, f.modificateurs.alt, f.modificateurs.maj, f.modificateurs.logo, k};
  for (std::size_t i = 0; i < nav.size(); ++i)
    if (nav[i].navigable && nav[i].shortcut && *nav[i].shortcut == tape) return {MenuKeyEffect::Activate, i};

  // Type-ahead.
  if (!libre) return {};
  const std::vector<char32_t> t = points(f.caractere && !f.caractere->empty() ? *f.caractere : k);
  if (t.size() != 1 || !alphanumerique(t[0])) return {};
  const char32_t lettre = fold_letter(t[0]);
  const auto essayer = [&](bool apres) -> bool {
    for (std::size_t i : n) {
      if (apres && s.highlight && i <= *s.highlight) continue;
      if (key_letter(nav[i].label) == lettre) {
        s.highlight = i;
        s.pointer_highlight = false;
        s.scroll->montrer(i);
        return true;
      }
    }
    return false;
  };
  if (!essayer(true)) essayer(false);
  return pris;
}

// ---------------------------------------------------------------------------
// Drawing.

namespace {

using Etat = cadre::Entite<MenuState>;
using Faible = cadre::EntiteFaible<MenuState>;

Couleur rgb(const Hsla& h) { return h.en_rgb(); }

void police(Style& s, float taille, std::uint16_t graisse, float ligne) {
  s.texte.famille = "IBM Plex Sans";
  s.texte.taille = Dimension::px(taille);
  s.texte.hauteur_de_ligne = ligne / taille;
  s.texte.graisse = graisse;
}

std::unique_ptr<cadre::Div> absolu_plein() {
  auto d = cadre::div();
  d->style([](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(0);
    s.encarts.gauche = Dimension::px(0);
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  return d;
}

// An invisible layer over its parent whose preparation hands its bounds on.
ElementBoite enregistreur(std::function<void(const Bornes&)> f) {
  auto c = cadre::canevas(
      [f = std::move(f)](const Bornes& b, ContexteDeFenetre&) -> std::any {
        f(b);
        return {};
      },
      [](const Bornes&, std::any&, ContexteDeFenetre&) {});
  c->style([](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = Dimension::px(0);
    s.encarts.gauche = Dimension::px(0);
    s.largeur = Dimension::pourcent(100);
    s.hauteur = Dimension::pourcent(100);
  });
  return c;
}

void mettre_a_jour(Application& app, const Faible& f, const std::function<void(MenuState&)>& g) {
  (void)app.mettre_a_jour(f, [&](MenuState& s, cadre::ContexteDEntite<MenuState>& c) {
    g(s);
    c.notifier();
  });
}

// The menu's shared pieces, for its handlers.
struct Liens {
  Faible etat;
  std::shared_ptr<const std::vector<NavEntry>> nav;
  std::optional<MenuLink> link;
};

void fermer(const Liens& l, ContexteDeFenetre& cx, Application& app) {
  if (l.link && l.link->close && *l.link->close) (*l.link->close)(cx, app);
}

void activer(const Liens& l, std::size_t i, ContexteDeFenetre& cx, Application& app, const Clic& clic) {
  if (i >= l.nav->size() || !(*l.nav)[i].navigable) return;
  const NavEntry& n = (*l.nav)[i];
  if (n.has_submenu) {
    mettre_a_jour(app, l.etat, [&](MenuState& s) {
      s.hover_task.annuler();
      s.hover_pending = false;
      s.highlight = i;
      s.open_submenu = i;
      s.pointer_highlight = false;
      s.focus_submenu = true;
      s.submenu_generation += 1;
    });
    cx.demander_image();
    return;
  }
  const PClickHandler action = n.action;  // the menu may go with the close
  if (action && *action) (*action)(clic, cx, app);
  fermer(l, cx, app);
  cx.demander_image();
}

void planifier(MenuState& s, const Faible& f, std::size_t i, bool montrer, Application& app) {
  s.hover_pending = true;
  s.hover_task = app.minuterie(submenu_delay, [f, i, montrer](Application& a) {
    (void)a.mettre_a_jour(f, [&](MenuState& s, cadre::ContexteDEntite<MenuState>& c) {
      s.hover_pending = false;
      if (s.highlight != i) return;
      s.open_submenu = montrer ? std::optional<std::size_t>(i) : std::nullopt;
      s.focus_submenu = false;
      c.notifier();
    });
    a.redessiner_les_fenetres();
  });
}

void survoler(const Liens& l, std::size_t i, bool sous_menu, ContexteDeFenetre& cx, Application& app) {
  bool change = false;
  mettre_a_jour(app, l.etat, [&](MenuState& s) {
    if (s.pointer_highlight && s.highlight == i) return;
    change = true;
    s.highlight = i;
    s.pointer_highlight = true;
    if (sous_menu) {
      if (s.open_submenu == i) {
        s.hover_task.annuler();
        s.hover_pending = false;
      } else {
        planifier(s, l.etat, i, true, app);
      }
    } else if (!s.open_submenu) {
      s.hover_task.annuler();
      s.hover_pending = false;
    } else {
      planifier(s, l.etat, i, false, app);
    }
  });
  if (change) cx.demander_image();
}

// Draws the fading highlight of a row.
ElementBoite light_layer(bool danger, bool allumer, std::uint64_t cle, const PRoles& r) {
  auto couche = absolu_plein();
  couche->style([&](Style& s) {
    s.rayons = {14, 14, 14, 14};
    s.fond = rgb(danger ? r.danger.fois_alpha(r.sombre ? 0.16f : 0.1f) : r.survol);
  });
  return cadre::anime({allumer ? "p-menu-light" : "p-menu-unlight", cle},
                      {cadre::EtapeDAnimation{allumer ? 90ms : 160ms, cadre::entree_sortie_quadratique}},
                      std::move(couche), [allumer](std::size_t, float e) {
                        return cadre::EffetDAnimation{.opacite = allumer ? e : 1 - e};
                      });
}

ElementBoite filet(const PRoles& r) {
  auto boite = cadre::div();
  boite->style([](Style& s) {
    s.direction = cadre::DirectionFlex::colonne;
    s.remplissage = {Dimension::px(4), Dimension::px(6), Dimension::px(4), Dimension::px(6)};
    s.retrecissement = 0;
  });
  auto ligne = cadre::div();
  ligne->style([&](Style& s) {
    s.hauteur = Dimension::px(1);
    s.largeur = Dimension::pourcent(100);
    s.fond = rgb(r.sombre ? r.filet : r.filet.fois_alpha(0.8f));
  });
  boite->enfant(std::move(ligne));
  return boite;
}

float ouverture(float t) {
  const float u = t - 1;
  return 1 + 2.1f * u * u * u + 1.1f * u * u;
}
float sortie_quintique(float t) {
  const float u = 1 - std::clamp(t, 0.0f, 1.0f);
  return 1 - u * u * u * u * u;
}

// One spotlight piece, placed and sliding in by `delta`.
ElementBoite spot_slide(ElementBoite piece, std::uint64_t cle, bool closing, const char* nom, float x, float y,
                        float delta) {
  auto place = cadre::div();
  place->style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
  });
  place->enfant(std::move(piece));
  const cadre::CleDAnimation k{nom, 2 * cle + (closing ? 1 : 0)};
  if (!closing)
    return cadre::anime(k, {cadre::EtapeDAnimation{340ms, ouverture}}, std::move(place), [delta](std::size_t, float e) {
      return cadre::EffetDAnimation{.opacite = std::clamp(e, 0.0f, 1.0f), .decalage_y = (1 - e) * delta};
    });
  return cadre::anime(k, {cadre::EtapeDAnimation{170ms, [](float t) { return t * t; }}}, std::move(place),
                      [delta](std::size_t, float e) {
                        return cadre::EffetDAnimation{.opacite = std::clamp(1 - e, 0.0f, 1.0f), .decalage_y = e * delta};
                      });
}

ElementBoite render_menu(PMenu m, ContexteDeFenetre& cx);

// The submenu of row i, in its overlay beside the row.
ElementBoite sous_menu(const MenuItem& item, std::size_t i, const MenuState& s, const Liens& l, ContexteDeFenetre& cx,
                       Application& app) {
  const PCloser fin = l.link ? l.link->close : PCloser{};
  PMenu sm = (*item.submenu)(fin, cx, app);
  sm.id = cadre::id_nomme("p-submenu", (s.submenu_generation << 16) | i);
  MenuLink lien;
  const Faible parent = l.etat;
  const std::uint32_t profondeur = l.link ? l.link->depth : 0;
  const auto chemin = l.link ? l.link->panel_path : std::make_shared<PanelPath>();
  lien.back = closer([parent, profondeur, chemin](ContexteDeFenetre& c, Application& a) {
    std::erase_if(*chemin, [&](const auto& p) { return p.first >= profondeur + 1; });
    (void)a.mettre_a_jour(parent, [&](MenuState& st, cadre::ContexteDEntite<MenuState>& e) {
      c.dispatch().focaliser(st.focus);
      st.open_submenu.reset();
      e.notifier();
    });
    c.demander_image();
  });
  lien.hover = closer([parent, i](ContexteDeFenetre& c, Application& a) {
    bool change = false;
    (void)a.mettre_a_jour(parent, [&](MenuState& st, cadre::ContexteDEntite<MenuState>& e) {
      if (st.highlight == i && !st.hover_pending) return;
      st.hover_task.annuler();
      st.hover_pending = false;
      st.highlight = i;
      st.pointer_highlight = true;
      change = true;
      e.notifier();
    });
    if (change) c.demander_image();
  });
  lien.close = fin;
  lien.depth = profondeur + 1;
  lien.panel_path = chemin;
  if (s.focus_submenu) {
    lien.focus = s.submenu_focus;
    const auto n = navigation_list(normalize_entries(sm.entries));
    sm.initial = n.empty() ? std::nullopt : std::optional<std::size_t>(n.front());
  }
  sm.link = std::move(lien);
  auto enveloppe = cadre::div();
  enveloppe->enfant(render_menu(std::move(sm), cx));
  auto anime = cadre::anime({"p-submenu-in", s.submenu_generation}, {cadre::EtapeDAnimation{180ms, sortie_quintique}},
                            std::move(enveloppe), [](std::size_t, float e) {
                              return cadre::EffetDAnimation{.opacite = e, .decalage_y = -6 * (1 - e)};
                            });
  cadre::Ancrage a;
  a.coin_du_parent = cadre::Coin::haut_droite;
  a.coin = cadre::Coin::haut_gauche;
  a.decalage = {8, -6};
  a.marge = 8;
  return cadre::superposer(std::move(anime), a, 1);
}

ElementBoite rangee(MenuEntry& e, std::size_t i, bool has_checks, bool has_icons, const MenuState& s, const Liens& l,
                    const PRoles& r, ContexteDeFenetre& cx, Application& app) {
  const MenuItem& it = e.item;
  const bool desactivee = e.kind == MenuEntryKind::Disabled;
  const Hsla etiquette = desactivee ? r.texte_secondaire : it.danger ? r.danger : r.texte_principal;
  const Hsla couleur_d_icone = it.danger ? r.danger : r.texte_secondaire;
  auto ligne = cadre::div();
  ligne->id(it.id.empty() ? cadre::id_nomme("p-menu-row", i) : it.id);
  ligne->style([&](Style& st) {
    st.alignement_des_elements = cadre::Alignement::centre;
    st.ecart_colonnes = Dimension::px(8);
    st.hauteur = Dimension::px(30);
    st.remplissage = {Dimension::px(0), Dimension::px(9), Dimension::px(0), Dimension::px(9)};
    st.rayons = {14, 14, 14, 14};
    st.retrecissement = 0;
    police(st, 13, 400, 16.9f);
    st.texte.couleur = rgb(etiquette);
    if (desactivee) st.opacite = 0.75f;
  });
  const bool allumee = (s.highlight == i) || (s.open_submenu == i && it.submenu);
  if (it.lit && !desactivee) {
    const Hsla fond = it.danger ? r.danger.fois_alpha(*it.lit ? 0.2f : (r.sombre ? 0.16f : 0.1f))
                                : (*it.lit ? r.selection : r.survol);
    ligne->style().fond = rgb(fond);
  } else {
    ligne->style().fond = rgb(r.survol.fois_alpha(0));
    if (!desactivee && allumee) ligne->enfant(light_layer(it.danger, true, s.change_count, r));
    else if (!desactivee && s.previous_highlight == i) ligne->enfant(light_layer(it.danger, false, s.light_key, r));
  }
  if (has_checks) {
    auto col = cadre::div();
    col->style([](Style& st) {
      st.largeur = Dimension::px(14);
      st.retrecissement = 0;
      st.justification = cadre::Justification::centre;
      st.alignement_des_elements = cadre::Alignement::centre;
    });
    col->style().opacite = it.checked.value_or(false) ? 1.0f : 0.0f;
    col->enfant(icon("check", etiquette, 13));
    ligne->enfant(std::move(col));
  }
  if (has_icons || it.icon) {
    auto col = cadre::div();
    col->style([](Style& st) {
      st.largeur = Dimension::px(16);
      st.retrecissement = 0;
      st.justification = cadre::Justification::centre;
      st.alignement_des_elements = cadre::Alignement::centre;
    });
    if (it.icon) col->enfant(icon(*it.icon, couleur_d_icone, 15));
    ligne->enfant(std::move(col));
  }
  auto texte = cadre::div();
  texte->style([](Style& st) {
    st.croissance = 1;
    st.retrecissement = 1;
    st.base = Dimension::px(0);
  });
  auto t = cadre::texte(it.label);
  t->une_ligne();
  texte->enfant(std::move(t));
  ligne->enfant(std::move(texte));
  if (it.shortcut) {
    auto raccourci = cadre::div();
    raccourci->style([&](Style& st) {
      st.retrecissement = 0;
      st.remplissage.gauche = Dimension::px(16);
      police(st, 12, 400, 15.6f);
      st.texte.couleur = rgb(r.texte_secondaire);
      if (desactivee) st.opacite = 0.45f;
    });
    auto rt = cadre::texte(keystroke_label(*it.shortcut));
    rt->une_ligne();
    raccourci->enfant(std::move(rt));
    ligne->enfant(std::move(raccourci));
  }
  if (it.submenu) {
    auto fleche = cadre::div();
    fleche->style([](Style& st) {
      st.retrecissement = 0;
      st.remplissage.gauche = Dimension::px(16);
      st.alignement_des_elements = cadre::Alignement::centre;
    });
    fleche->enfant(icon("caret-right", r.texte_secondaire, 12));
    ligne->enfant(std::move(fleche));
  }
  auto bornes = s.row_bounds;
  ligne->enfant(enregistreur([bornes, i](const Bornes& b) {
    if (i < bornes->size()) (*bornes)[i] = b;
  }));
  cadre::DescriptionAccessible d{.role = cadre::RoleAccessible::element_de_menu, .nom = it.label};
  d.coche = it.checked;
  d.desactive = desactivee || !e.navigable();
  ligne->accessible(std::move(d));

  const bool interactive = e.kind == MenuEntryKind::Item && (it.action || it.submenu) && !it.lit;
  if (interactive) {
    ligne->style().curseur = cadriciel::plateforme::Curseur::main;
    const bool a_sous_menu = static_cast<bool>(it.submenu);
    ligne->sur_deplacement([l, i, a_sous_menu](const cadriciel::plateforme::PointeurDeplace&, cadre::Propagation&,
                                                ContexteDeFenetre& c) {
      if (c.application()) survoler(l, i, a_sous_menu, c, *c.application());
    });
    ligne->sur_clic([l, i, a_sous_menu](const Clic& clic, ContexteDeFenetre& c) {
      if (!c.application()) return;
      Application& a = *c.application();
      if (a_sous_menu) {
        mettre_a_jour(a, l.etat, [&](MenuState& st) {
          st.hover_task.annuler();
          st.hover_pending = false;
          st.highlight = i;
          st.pointer_highlight = true;
          st.open_submenu = i;
        });
        c.demander_image();
      } else {
        activer(l, i, c, a, clic);
      }
    });
  }
  if (it.submenu && s.open_submenu == i) ligne->enfant(sous_menu(it, i, s, l, cx, app));
  return ligne;
}

ElementBoite render_menu(PMenu m, ContexteDeFenetre& cx) {
  Application& app = *cx.application();
  const PRoles r = PRoles::de(PTheme::global(app));
  std::vector<MenuEntry> entries = normalize_entries(std::move(m.entries));
  const std::vector<std::size_t> n = navigation_list(entries);

  auto slot = cx.etat<std::optional<Etat>>(m.id);
  if (!*slot) {
    Etat e = app.nouvelle_entite<MenuState>();
    std::optional<std::size_t> initial;
    if (m.initial && std::find(n.begin(), n.end(), *m.initial) != n.end()) initial = m.initial;
    app.mettre_a_jour(e, [&](MenuState& s, cadre::ContexteDEntite<MenuState>&) {
      s.focus = m.link && m.link->focus ? *m.link->focus : cx.dispatch().nouvelle_poignee();
      s.submenu_focus = cx.dispatch().nouvelle_poignee();
      s.highlight = initial;
      if (initial) s.scroll->montrer(*initial);
    });
    if (m.link) cx.dispatch().focaliser(e.lire().focus);
    *slot = std::move(e);
  }
  const Etat etat = **slot;
  app.mettre_a_jour(etat, [](MenuState& s, cadre::ContexteDEntite<MenuState>&) { track_highlight(s); });
  const MenuState& s = etat.lire();

  bool has_checks = false, has_icons = false;
  for (const auto& e : entries) {
    if (e.kind != MenuEntryKind::Item && e.kind != MenuEntryKind::Disabled) continue;
    has_checks = has_checks || e.item.checked.value_or(false);
    has_icons = has_icons || e.item.icon.has_value();
  }
  s.row_bounds->resize(entries.size());
  Liens l{etat.faible(), std::make_shared<const std::vector<NavEntry>>(nav_entries(entries)), m.link};

  // The rows.
  auto lignes = cadre::div();
  lignes->id("p-menu-rows").defilement(s.scroll);
  lignes->style([&](Style& st) {
    st.direction = cadre::DirectionFlex::colonne;
    st.remplissage = {Dimension::px(5), Dimension::px(5), Dimension::px(5), Dimension::px(5)};
    st.hauteur_max = Dimension::px(m.max_height);
    st.debordement = cadre::Debordement::defilement;
  });
  for (std::size_t i = 0; i < entries.size(); ++i) {
    MenuEntry& e = entries[i];
    switch (e.kind) {
      case MenuEntryKind::Item:
      case MenuEntryKind::Disabled: lignes->enfant(rangee(e, i, has_checks, has_icons, s, l, r, cx, app)); break;
      case MenuEntryKind::Separator: lignes->enfant(filet(r)); break;
      case MenuEntryKind::Header: {
        auto tete = cadre::div();
        tete->style([](Style& st) {
          st.direction = cadre::DirectionFlex::colonne;
          st.retrecissement = 0;
        });
        if (i > 0) tete->enfant(filet(r));
        auto boite = cadre::div();
        boite->style([&](Style& st) {
          st.hauteur = Dimension::px(24);
          st.alignement_des_elements = cadre::Alignement::fin;
          st.remplissage = {Dimension::px(0), Dimension::px(9), Dimension::px(4), Dimension::px(9)};
          police(st, 11, 600, 14.3f);
          st.texte.couleur = rgb(r.texte_secondaire);
        });
        auto t = cadre::texte(e.header);
        t->une_ligne();
        boite->enfant(std::move(t));
        tete->enfant(std::move(boite));
        lignes->enfant(std::move(tete));
        break;
      }
      case MenuEntryKind::Custom: {
        auto boite = cadre::div();
        boite->style([](Style& st) { st.retrecissement = 0; });
        if (e.custom && *e.custom) boite->enfant(std::move(*e.custom));
        lignes->enfant(std::move(boite));
        break;
      }
    }
  }

  // The card.
  auto carte = surface(cadre::div(), PGlass::lifted(), app, 22);
  carte->style([&](Style& st) {
    st.direction = cadre::DirectionFlex::colonne;
    st.largeur_min = Dimension::px(m.min_width);
    st.largeur_max = Dimension::px(380);
  });
  carte->accessible({.role = cadre::RoleAccessible::menu, .nom = ""});
  carte->enfant(std::move(lignes));
  if (m.link) {
    const auto chemin = m.link->panel_path;
    const std::uint32_t profondeur = m.link->depth;
    carte->enfant(enregistreur([chemin, profondeur](const Bornes& b) {
      std::erase_if(*chemin, [&](const auto& p) { return p.first == profondeur; });
      chemin->emplace_back(profondeur, b);
    }));
  }
  std::unique_ptr<cadre::Div> pilule;
  if (m.pill && *m.pill) {
    pilule = surface(cadre::div(), PGlass::lifted(), app, 100);
    pilule->style([](Style& st) {
      st.alignement_des_elements = cadre::Alignement::centre;
      st.remplissage = {Dimension::px(4), Dimension::px(6), Dimension::px(4), Dimension::px(6)};
    });
    pilule->enfant(std::move(*m.pill));
  }

  auto dehors = cadre::div();
  dehors->id(m.id);
  if (!m.spot_placement) {
    dehors->style([](Style& st) {
      st.direction = cadre::DirectionFlex::colonne;
      st.alignement_des_elements = cadre::Alignement::debut;
      st.ecart_lignes = Dimension::px(8);
    });
    if (pilule) dehors->enfant(std::move(pilule));
    dehors->enfant(std::move(carte));
  } else {
    SpotPlacement& p = *m.spot_placement;
    dehors->style([&](Style& st) {
      st.largeur = Dimension::px(p.viewport_w);
      st.hauteur = Dimension::px(p.viewport_h);
    });
    if (p.veil && *p.veil) dehors->enfant(std::move(*p.veil));
    if (p.thing && *p.thing) dehors->enfant(std::move(*p.thing));
    const auto mesure = p.spot_measure ? p.spot_measure : std::make_shared<SpotMeasure>();
    if (pilule) {
      pilule->enfant(enregistreur([mesure](const Bornes& b) { mesure->pill_size = {{b.largeur, b.hauteur}}; }));
      dehors->enfant(spot_slide(std::move(pilule), p.key, p.closing, "p-spot-pill", p.pill_x, p.pill_y, 14));
    }
    carte->enfant(enregistreur([mesure](const Bornes& b) { mesure->card_size = {{b.largeur, b.hauteur}}; }));
    dehors->enfant(spot_slide(std::move(carte), p.key, p.closing, "p-spot-card", p.card_x, p.card_y, -14));
  }

  if (m.link) {
    ContexteDeFenetre* fenetre = &cx;
    const bool submenu = static_cast<bool>(m.link->back);
    dehors->focalisable(s.focus);
    dehors->sur_touche([l, fenetre, submenu](const cadriciel::plateforme::Frappe& f, cadre::Phase phase,
                                             cadre::Propagation& p) {
      if (phase != cadre::Phase::remontee || !fenetre->application()) return;
      Application& a = *fenetre->application();
      MenuKeyResult res;
      mettre_a_jour(a, l.etat, [&](MenuState& st) { res = menu_key(st, *l.nav, f, submenu); });
      if (res.effect == MenuKeyEffect::Unhandled) return;
      p.arreter();
      fenetre->demander_image();
      switch (res.effect) {
        case MenuKeyEffect::Activate: activer(l, res.index, *fenetre, a, Clic{{0, 0}, 1, {}, true}); break;
        case MenuKeyEffect::Refocus:
          mettre_a_jour(a, l.etat, [](MenuState& st) {
            st.focus_submenu = true;
            st.submenu_generation += 1;
          });
          break;
        case MenuKeyEffect::Back:
          if (l.link->back && *l.link->back) (*l.link->back)(*fenetre, a);
          break;
        case MenuKeyEffect::Close: fermer(l, *fenetre, a); break;
        default: break;
      }
    });
    dehors->sur_survol([l](bool dedans, ContexteDeFenetre& c) {
      if (dedans || !c.application()) return;
      mettre_a_jour(*c.application(), l.etat, [](MenuState& st) {
        if (!st.open_submenu && st.pointer_highlight) st.highlight.reset();
      });
      c.demander_image();
    });
    if (m.link->depth == 0) {
      const auto chemin = m.link->panel_path;
      dehors->sur_enfonce_dehors([l, chemin](const cadriciel::plateforme::BoutonEnfonce& b, cadre::Propagation&,
                                             ContexteDeFenetre& c) {
        const auto x = static_cast<float>(b.position.x), y = static_cast<float>(b.position.y);
        for (const auto& [profondeur, bornes] : *chemin)
          if (bornes.contient(x, y)) return;
        if (c.application()) fermer(l, c, *c.application());
        c.demander_image();
      });
    }
    if (m.link->hover) {
      const PMenuCallback survol = m.link->hover;
      dehors->sur_deplacement([survol](const cadriciel::plateforme::PointeurDeplace&, cadre::Propagation&,
                                       ContexteDeFenetre& c) {
        if (c.application()) (*survol)(c, *c.application());
      });
    }
  }
  return dehors;
}

}  // namespace

ElementBoite PMenu::element() && {
  return cadre::composant([m = std::move(*this)](ContexteDeFenetre& cx) mutable -> ElementBoite {
    return render_menu(m, cx);
  });
}

}  // namespace orvath::kit
