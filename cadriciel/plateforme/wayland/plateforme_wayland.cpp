#include "cadriciel/plateforme/wayland/plateforme_wayland.hpp"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "cadriciel/plateforme/noms_de_curseurs.hpp"
#include "cadriciel/plateforme/wayland/contexte_wayland.hpp"
#include "cadriciel/plateforme/wayland/fenetre_wayland.hpp"
#include "cadriciel/plateforme/wayland/saisie_wayland.hpp"
#include "cadriciel/plateforme/wayland/selections_wayland.hpp"
#include "primary-selection-unstable-v1-client-protocol.h"
#include "text-input-unstable-v3-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace orvath::cadriciel::plateforme::wayland {

namespace {

// Two presses of the same button this close in time and place count as one
// multiple click (as on X11).
constexpr std::uint32_t intervalle_de_clic_ms = 400;
constexpr double distance_de_clic = 4;

std::optional<BoutonSouris> bouton(std::uint32_t code) {
  switch (code) {
    case BTN_LEFT: return BoutonSouris::gauche;
    case BTN_MIDDLE: return BoutonSouris::milieu;
    case BTN_RIGHT: return BoutonSouris::droit;
    case BTN_SIDE: case BTN_BACK: return BoutonSouris::precedent;
    case BTN_EXTRA: case BTN_FORWARD: return BoutonSouris::suivant;
    default: return std::nullopt;
  }
}

}  // namespace

// The seat's pointer and keyboard: their listeners, the state the events
// carry between them (buttons held, the scroll of a frame, the repeating
// key) and their dispatch to the windows.
class Siege {
 public:
  explicit Siege(ContexteWayland& contexte) : ctx_(contexte) {}
  ContexteWayland& contexte() const { return ctx_; }
  ~Siege() {
    arreter_la_repetition();
    if (ctx_.pointeur) wl_pointer_destroy(ctx_.pointeur);
    if (ctx_.clavier_wl) wl_keyboard_destroy(ctx_.clavier_wl);
  }

  void capacites(std::uint32_t capacites) {
    const bool pointeur = capacites & WL_SEAT_CAPABILITY_POINTER;
    const bool clavier = capacites & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointeur && !ctx_.pointeur) {
      ctx_.pointeur = wl_seat_get_pointer(ctx_.siege);
      wl_pointer_add_listener(ctx_.pointeur, &ecoute_pointeur, this);
    } else if (!pointeur && ctx_.pointeur) {
      wl_pointer_destroy(ctx_.pointeur);
      ctx_.pointeur = nullptr;
      ctx_.fenetre_au_pointeur = nullptr;
    }
    if (clavier && !ctx_.clavier_wl) {
      ctx_.clavier_wl = wl_seat_get_keyboard(ctx_.siege);
      wl_keyboard_add_listener(ctx_.clavier_wl, &ecoute_clavier, this);
    } else if (!clavier && ctx_.clavier_wl) {
      arreter_la_repetition();
      wl_keyboard_destroy(ctx_.clavier_wl);
      ctx_.clavier_wl = nullptr;
      ctx_.fenetre_au_clavier = nullptr;
    }
  }

 private:
  static Siege* de(void* d) { return static_cast<Siege*>(d); }
  static Point point(wl_fixed_t x, wl_fixed_t y) { return {wl_fixed_to_double(x), wl_fixed_to_double(y)}; }

  std::optional<BoutonSouris> bouton_tenu() const {
    for (auto b : {BoutonSouris::gauche, BoutonSouris::milieu, BoutonSouris::droit})
      if (std::find(tenus_.begin(), tenus_.end(), b) != tenus_.end()) return b;
    return std::nullopt;
  }

  // ---- pointer
  static void p_entree(void* d, wl_pointer*, std::uint32_t serie, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
    auto& self = *de(d);
    self.ctx_.serie_d_entree_du_pointeur = serie;
    self.ctx_.serie_de_la_derniere_entree = serie;
    self.position_ = point(x, y);
    auto* f = self.ctx_.fenetre(s);
    self.ctx_.fenetre_au_pointeur = f;
    if (!f) return;
    self.ctx_.appliquer_curseur(f->curseur());
    f->pointeur_entre(self.position_);
  }
  static void p_sortie(void* d, wl_pointer*, std::uint32_t, wl_surface*) {
    auto& self = *de(d);
    auto* f = self.ctx_.fenetre_au_pointeur;
    self.ctx_.fenetre_au_pointeur = nullptr;
    self.tenus_.clear();
    if (f) f->pointeur_sorti();
  }
  static void p_mouvement(void* d, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& self = *de(d);
    self.position_ = point(x, y);
    if (auto* f = self.ctx_.fenetre_au_pointeur) f->pointeur_deplace(self.position_, self.bouton_tenu());
  }
  static void p_bouton(void* d, wl_pointer*, std::uint32_t serie, std::uint32_t temps, std::uint32_t code,
                       std::uint32_t etat) {
    auto& self = *de(d);
    const auto b = bouton(code);
    if (!b) return;
    auto* f = self.ctx_.fenetre_au_pointeur;
    const Point p = self.position_;
    if (etat == WL_POINTER_BUTTON_STATE_PRESSED) {
      self.ctx_.serie_du_dernier_appui = serie;
      self.ctx_.serie_de_la_derniere_entree = serie;
      self.tenus_.push_back(*b);
      const bool suite = code == self.dernier_bouton_ && temps - self.dernier_clic_ <= intervalle_de_clic_ms &&
                         std::abs(p.x - self.dernier_point_.x) <= distance_de_clic &&
                         std::abs(p.y - self.dernier_point_.y) <= distance_de_clic;
      self.clics_ = suite ? self.clics_ + 1 : 1;
      self.dernier_clic_ = temps;
      self.dernier_bouton_ = code;
      self.dernier_point_ = p;
      if (f) f->entree(BoutonEnfonce{*b, p, f->modificateurs(), self.clics_});
    } else {
      std::erase(self.tenus_, *b);
      if (f) f->entree(BoutonRelache{*b, p, f->modificateurs(), std::max(self.clics_, 1)});
    }
  }
  static void p_axe(void* d, wl_pointer*, std::uint32_t, std::uint32_t axe, wl_fixed_t valeur) {
    auto& self = *de(d);
    auto& a = self.axes_[axe == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? 0 : 1];
    a.pixels += wl_fixed_to_double(valeur);
    a.present = true;
    // Before frames (seat version 5) every axis event stands alone.
    if (self.ctx_.version_du_siege < WL_POINTER_FRAME_SINCE_VERSION) p_trame(d, nullptr);
  }
  static void p_trame(void* d, wl_pointer*) {
    auto& self = *de(d);
    auto axes = self.axes_;
    self.axes_ = {};
    if (!axes[0].present && !axes[1].present) return;
    auto* f = self.ctx_.fenetre_au_pointeur;
    if (!f) return;
    // A notched wheel scrolls in lines (its value120 in hundred-and-
    // twentieths of a notch, or its discrete steps); a touchpad in pixels.
    const bool lignes = axes[0].cent_vingtiemes || axes[1].cent_vingtiemes || axes[0].crans || axes[1].crans;
    if (lignes) {
      const auto ligne = [](const Axe& a) {
        return a.cent_vingtiemes ? a.cent_vingtiemes / 120.0 : static_cast<double>(a.crans);
      };
      f->entree(Molette{self.position_, DeltaEnLignes{ligne(axes[0]), ligne(axes[1])}, f->modificateurs()});
    } else {
      f->entree(Molette{self.position_, DeltaEnPixels{axes[0].pixels, axes[1].pixels}, f->modificateurs()});
    }
  }
  static void p_source(void*, wl_pointer*, std::uint32_t) {}
  static void p_arret(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void p_discret(void* d, wl_pointer*, std::uint32_t axe, std::int32_t crans) {
    auto& a = de(d)->axes_[axe == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? 0 : 1];
    a.crans += crans;
    a.present = true;
  }
  static void p_value120(void* d, wl_pointer*, std::uint32_t axe, std::int32_t v) {
    auto& a = de(d)->axes_[axe == WL_POINTER_AXIS_HORIZONTAL_SCROLL ? 0 : 1];
    a.cent_vingtiemes += v;
    a.present = true;
  }
  static constexpr wl_pointer_listener ecoute_pointeur = {p_entree, p_sortie,  p_mouvement, p_bouton,  p_axe,
                                                          p_trame,  p_source, p_arret,     p_discret, p_value120};

  // ---- keyboard
  static void k_carte(void* d, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t taille) {
    auto& self = *de(d);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !self.ctx_.clavier || taille == 0) {
      ::close(fd);
      return;
    }
    void* texte = ::mmap(nullptr, taille, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (texte == MAP_FAILED) return;
    // The keymap ends with its NUL; one that does not is refused.
    xkb_keymap* carte = nullptr;
    if (static_cast<const char*>(texte)[taille - 1] == '\0')
      carte = xkb_keymap_new_from_string(self.ctx_.clavier->contexte(), static_cast<const char*>(texte),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    ::munmap(texte, taille);
    // A keymap that cannot be read keeps the previous one.
    if (!carte) return;
    xkb_state* etat = xkb_state_new(carte);
    if (!etat) {
      xkb_keymap_unref(carte);
      return;
    }
    self.ctx_.clavier->remplacer_carte(carte, etat);
  }
  static void k_entree(void* d, wl_keyboard*, std::uint32_t serie, wl_surface* s, wl_array*) {
    auto& self = *de(d);
    self.ctx_.serie_de_la_derniere_entree = serie;
    self.ctx_.fenetre_au_clavier = self.ctx_.fenetre(s);
  }
  static void k_sortie(void* d, wl_keyboard*, std::uint32_t, wl_surface*) {
    auto& self = *de(d);
    self.ctx_.fenetre_au_clavier = nullptr;
    self.arreter_la_repetition();
    if (self.ctx_.clavier) self.ctx_.clavier->tout_relacher();
  }
  static void k_touche(void* d, wl_keyboard*, std::uint32_t serie, std::uint32_t, std::uint32_t cle,
                       std::uint32_t etat) {
    auto& self = *de(d);
    if (etat == WL_KEYBOARD_KEY_STATE_PRESSED) self.ctx_.serie_de_la_derniere_entree = serie;
    if (!self.ctx_.clavier) return;
    auto& clavier = *self.ctx_.clavier;
    const std::uint32_t code = cle + 8;  // evdev to xkb
    auto* f = self.ctx_.fenetre_au_clavier;
    if (etat == WL_KEYBOARD_KEY_STATE_RELEASED) {
      clavier.relacher(code);
      if (self.touche_repetee_ == code) self.arreter_la_repetition();
      if (auto frappe = clavier.frappe(code); frappe && f) f->entree(ToucheRelachee{std::move(*frappe)});
      return;
    }
    const bool repetition = clavier.enfoncer(code);
    self.arreter_la_repetition();
    if (clavier.se_repete(code) && self.ctx_.repetitions_par_seconde > 0) {
      self.touche_repetee_ = code;
      self.programmer_la_repetition(std::chrono::milliseconds(self.ctx_.delai_de_repetition_ms));
    }
    if (auto frappe = clavier.frappe_enfoncee(code); frappe && f)
      f->entree(ToucheEnfoncee{std::move(*frappe), repetition});
  }
  static void k_modificateurs(void* d, wl_keyboard*, std::uint32_t, std::uint32_t deposes, std::uint32_t temporaires,
                              std::uint32_t verrouilles, std::uint32_t groupe) {
    auto& self = *de(d);
    if (!self.ctx_.clavier) return;
    if (self.ctx_.clavier->mettre_a_jour(deposes, temporaires, verrouilles, 0, 0, groupe))
      if (auto* f = self.ctx_.fenetre_au_clavier) f->entree(ModificateursChanges{f->modificateurs()});
  }
  static void k_repetition(void* d, wl_keyboard*, std::int32_t par_seconde, std::int32_t delai) {
    auto& self = *de(d);
    self.ctx_.repetitions_par_seconde = std::max(0, par_seconde);
    self.ctx_.delai_de_repetition_ms = std::max(0, delai);
    if (self.ctx_.repetitions_par_seconde == 0) self.arreter_la_repetition();
  }
  static constexpr wl_keyboard_listener ecoute_clavier = {k_carte,  k_entree,        k_sortie,
                                                          k_touche, k_modificateurs, k_repetition};

  // A held key repeats on the loop's clock, as the compositor asks.
  void programmer_la_repetition(std::chrono::nanoseconds delai) {
    minuterie_ = ctx_.boucle->minuterie(delai, [this] {
      minuterie_.reset();
      if (!touche_repetee_ || !ctx_.clavier || ctx_.repetitions_par_seconde <= 0) return;
      const std::uint32_t code = *touche_repetee_;
      programmer_la_repetition(std::chrono::nanoseconds(1'000'000'000LL / ctx_.repetitions_par_seconde));
      if (auto frappe = ctx_.clavier->frappe_enfoncee(code))
        if (auto* f = ctx_.fenetre_au_clavier) f->entree(ToucheEnfoncee{std::move(*frappe), true});
    });
  }
  void arreter_la_repetition() {
    touche_repetee_.reset();
    if (minuterie_) ctx_.boucle->annuler(*minuterie_);
    minuterie_.reset();
  }

  struct Axe {
    double pixels = 0;
    std::int32_t crans = 0;
    std::int32_t cent_vingtiemes = 0;
    bool present = false;
  };

  ContexteWayland& ctx_;
  Point position_;
  std::vector<BoutonSouris> tenus_;
  std::array<Axe, 2> axes_{};  // horizontal, vertical
  std::uint32_t dernier_clic_ = 0;
  std::uint32_t dernier_bouton_ = 0;
  Point dernier_point_;
  int clics_ = 0;
  std::optional<std::uint32_t> touche_repetee_;
  std::optional<IdMinuterie> minuterie_;
};

namespace {


void bureau_ping(void*, xdg_wm_base* bureau, std::uint32_t serie) { xdg_wm_base_pong(bureau, serie); }
const xdg_wm_base_listener ecoute_bureau = {bureau_ping};

SortieWayland* sortie_de(void* d) { return static_cast<SortieWayland*>(d); }
void sortie_geometrie(void* d, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                      const char*, const char*, std::int32_t) {
  sortie_de(d)->x = x;
  sortie_de(d)->y = y;
}
void sortie_mode(void* d, wl_output*, std::uint32_t drapeaux, std::int32_t l, std::int32_t h, std::int32_t) {
  if (!(drapeaux & WL_OUTPUT_MODE_CURRENT)) return;
  sortie_de(d)->largeur = l;
  sortie_de(d)->hauteur = h;
}
void sortie_fin(void*, wl_output*) {}
void sortie_echelle(void* d, wl_output*, std::int32_t e) { sortie_de(d)->echelle = std::max(1, e); }
void sortie_nom(void* d, wl_output*, const char* nom) { sortie_de(d)->nom = nom ? nom : ""; }
void sortie_description(void*, wl_output*, const char*) {}
const wl_output_listener ecoute_sortie = {sortie_geometrie, sortie_mode, sortie_fin,
                                          sortie_echelle,   sortie_nom,  sortie_description};

void siege_capacites(void* d, wl_seat*, std::uint32_t c) { static_cast<Siege*>(d)->capacites(c); }
void siege_nom(void*, wl_seat*, const char*) {}
const wl_seat_listener ecoute_siege = {siege_capacites, siege_nom};

void global(void* d, wl_registry* r, std::uint32_t nom, const char* interface, std::uint32_t version) {
  auto* siege = static_cast<Siege*>(d);
  auto& ctx = siege->contexte();
  const std::string_view i(interface);
  const auto lier = [&](const wl_interface* type, std::uint32_t voulue) {
    return wl_registry_bind(r, nom, type, std::min(version, voulue));
  };
  if (i == wl_compositor_interface.name && !ctx.compositeur) {
    ctx.compositeur = static_cast<wl_compositor*>(lier(&wl_compositor_interface, 4));
  } else if (i == xdg_wm_base_interface.name && !ctx.bureau) {
    ctx.bureau = static_cast<xdg_wm_base*>(lier(&xdg_wm_base_interface, 4));
    xdg_wm_base_add_listener(ctx.bureau, &ecoute_bureau, nullptr);
  } else if (i == wl_shm_interface.name && !ctx.shm) {
    ctx.shm = static_cast<wl_shm*>(lier(&wl_shm_interface, 1));
  } else if (i == wl_seat_interface.name && !ctx.siege) {
    ctx.version_du_siege = std::min(version, 8u);
    ctx.siege = static_cast<wl_seat*>(lier(&wl_seat_interface, 8));
    wl_seat_add_listener(ctx.siege, &ecoute_siege, siege);
  } else if (i == wl_output_interface.name) {
    auto s = std::make_unique<SortieWayland>();
    s->nom_global = nom;
    s->sortie = static_cast<wl_output*>(lier(&wl_output_interface, 4));
    wl_output_add_listener(s->sortie, &ecoute_sortie, s.get());
    ctx.sorties.push_back(std::move(s));
  } else if (i == wl_data_device_manager_interface.name && !ctx.gestionnaire_de_donnees) {
    ctx.gestionnaire_de_donnees = static_cast<wl_data_device_manager*>(lier(&wl_data_device_manager_interface, 3));
  } else if (i == zwp_primary_selection_device_manager_v1_interface.name && !ctx.gestionnaire_de_primaire) {
    ctx.gestionnaire_de_primaire = static_cast<zwp_primary_selection_device_manager_v1*>(
        lier(&zwp_primary_selection_device_manager_v1_interface, 1));
  } else if (i == zwp_text_input_manager_v3_interface.name && !ctx.gestionnaire_de_saisie) {
    ctx.gestionnaire_de_saisie = static_cast<zwp_text_input_manager_v3*>(lier(&zwp_text_input_manager_v3_interface, 1));
  } else if (i == zxdg_decoration_manager_v1_interface.name && !ctx.decorations) {
    ctx.decorations = static_cast<zxdg_decoration_manager_v1*>(lier(&zxdg_decoration_manager_v1_interface, 1));
  }
}

void global_retire(void* d, wl_registry*, std::uint32_t nom) {
  auto& ctx = static_cast<Siege*>(d)->contexte();
  std::erase_if(ctx.sorties, [&](const std::unique_ptr<SortieWayland>& s) {
    if (s->nom_global != nom) return false;
    for (auto& [surface, f] : ctx.fenetres) f->sortie_quittee(s->sortie);
    wl_output_destroy(s->sortie);
    return true;
  });
}

const wl_registry_listener ecoute_registre = {global, global_retire};

}  // namespace

void ContexteWayland::appliquer_curseur(Curseur curseur) {
  if (!pointeur) return;
  if (curseur == Curseur::cache) {
    wl_pointer_set_cursor(pointeur, serie_d_entree_du_pointeur, nullptr, 0, 0);
    return;
  }
  if (!theme_de_curseurs && shm) {
    int taille = 24;
    if (const char* t = std::getenv("XCURSOR_SIZE")) {
      int v = 0;
      const std::string_view s(t);
      if (std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc{} && v > 0 && v <= 256) taille = v;
    }
    theme_de_curseurs = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), taille, shm);
  }
  if (!theme_de_curseurs) return;
  wl_cursor* trouve = nullptr;
  for (const char* nom : noms_de_curseur(curseur)) {
    if (!nom) break;
    trouve = wl_cursor_theme_get_cursor(theme_de_curseurs, nom);
    if (trouve) break;
  }
  if (!trouve || trouve->image_count == 0) return;
  wl_cursor_image* image = trouve->images[0];
  wl_buffer* tampon = wl_cursor_image_get_buffer(image);
  if (!tampon) return;
  if (!surface_du_curseur) surface_du_curseur = wl_compositor_create_surface(compositeur);
  wl_surface_attach(surface_du_curseur, tampon, 0, 0);
  wl_surface_damage(surface_du_curseur, 0, 0, static_cast<std::int32_t>(image->width),
                    static_cast<std::int32_t>(image->height));
  wl_surface_commit(surface_du_curseur);
  wl_pointer_set_cursor(pointeur, serie_d_entree_du_pointeur, surface_du_curseur,
                        static_cast<std::int32_t>(image->hotspot_x), static_cast<std::int32_t>(image->hotspot_y));
}

PlateformeWayland::PlateformeWayland() : contexte_(std::make_unique<ContexteWayland>()) {}

PlateformeWayland::~PlateformeWayland() {
  if (!contexte_ || !contexte_->affichage) return;
  auto& ctx = *contexte_;
  selections_.reset();
  saisie_.reset();
  siege_.reset();
  if (ctx.surface_du_curseur) wl_surface_destroy(ctx.surface_du_curseur);
  if (ctx.theme_de_curseurs) wl_cursor_theme_destroy(ctx.theme_de_curseurs);
  for (auto& s : ctx.sorties) wl_output_destroy(s->sortie);
  ctx.sorties.clear();
  if (ctx.decorations) zxdg_decoration_manager_v1_destroy(ctx.decorations);
  if (ctx.gestionnaire_de_donnees) wl_data_device_manager_destroy(ctx.gestionnaire_de_donnees);
  if (ctx.gestionnaire_de_saisie) zwp_text_input_manager_v3_destroy(ctx.gestionnaire_de_saisie);
  if (ctx.gestionnaire_de_primaire) zwp_primary_selection_device_manager_v1_destroy(ctx.gestionnaire_de_primaire);
  if (ctx.siege) wl_seat_destroy(ctx.siege);
  if (ctx.shm) wl_shm_destroy(ctx.shm);
  if (ctx.bureau) xdg_wm_base_destroy(ctx.bureau);
  if (ctx.compositeur) wl_compositor_destroy(ctx.compositeur);
  if (ctx.registre) wl_registry_destroy(ctx.registre);
  if (ctx.boucle) ctx.boucle->ne_plus_surveiller(wl_display_get_fd(ctx.affichage));
  wl_display_disconnect(ctx.affichage);
}

std::expected<std::unique_ptr<PlateformeWayland>, Erreur> PlateformeWayland::ouvrir(
    const std::optional<std::string>& nom, Horloge horloge) {
  std::unique_ptr<PlateformeWayland> p(new PlateformeWayland());
  auto& ctx = *p->contexte_;
  auto boucle = Boucle::creer(std::move(horloge));
  if (!boucle) return std::unexpected(boucle.error());
  ctx.boucle = std::move(*boucle);
  auto clavier = ClavierXkb::creer();
  if (!clavier) return std::unexpected(clavier.error());
  ctx.clavier.emplace(std::move(*clavier));

  // libwayland opens its socket close-on-exec.
  ctx.affichage = wl_display_connect(nom ? nom->c_str() : nullptr);
  if (!ctx.affichage)
    return std::unexpected(Erreur{fmt::format("le compositeur Wayland « {} » ne répond pas",
                                              nom.value_or(std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY")
                                                                                            : "wayland-0"))});
  p->siege_ = std::make_unique<Siege>(ctx);
  ctx.registre = wl_display_get_registry(ctx.affichage);
  wl_registry_add_listener(ctx.registre, &ecoute_registre, p->siege_.get());
  // The globals, then what binding them sent (seat capabilities, outputs,
  // the keymap).
  for (int i = 0; i < 3; ++i)
    if (wl_display_roundtrip(ctx.affichage) < 0)
      return std::unexpected(Erreur{"la connexion au compositeur Wayland est rompue"});
  if (!ctx.compositeur || !ctx.bureau)
    return std::unexpected(Erreur{"le compositeur Wayland n'offre pas de fenêtres xdg-shell"});
  p->selections_ = std::make_unique<SelectionsWayland>(ctx);
  p->saisie_ = SaisieWayland::ouvrir(ctx);
  if (p->saisie_) ctx.actualiser_la_saisie = [s = p->saisie_.get()] { s->actualiser(); };

  PlateformeWayland* brut = p.get();
  ctx.boucle->surveiller(wl_display_get_fd(ctx.affichage), [brut] { brut->traiter_les_evenements(); });
  ctx.boucle->avant_attente([brut] {
    auto* d = brut->contexte_->affichage;
    wl_display_dispatch_pending(d);
    wl_display_flush(d);
  });
  return p;
}

void PlateformeWayland::traiter_les_evenements() {
  auto* d = contexte_->affichage;
  while (wl_display_prepare_read(d) != 0) wl_display_dispatch_pending(d);
  pollfd p{wl_display_get_fd(d), POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) wl_display_read_events(d);
  else wl_display_cancel_read(d);
  wl_display_dispatch_pending(d);
  wl_display_flush(d);
}

Boucle& PlateformeWayland::boucle() { return *contexte_->boucle; }

void PlateformeWayland::executer(std::function<void()> au_demarrage) {
  if (au_demarrage) contexte_->boucle->publier(std::move(au_demarrage));
  contexte_->boucle->executer();
}

void PlateformeWayland::quitter() { contexte_->boucle->arreter(); }

bool PlateformeWayland::connectee() const { return wl_display_get_error(contexte_->affichage) == 0; }

bool PlateformeWayland::offre_des_decorations() const { return contexte_->decorations != nullptr; }

std::expected<std::unique_ptr<Fenetre>, Erreur> PlateformeWayland::ouvrir_fenetre(const OptionsDeFenetre& options) {
  auto f = FenetreWayland::ouvrir(*contexte_, options);
  if (!f) return std::unexpected(f.error());
  return std::unique_ptr<Fenetre>(std::move(*f));
}

std::vector<Ecran> PlateformeWayland::ecrans() const {
  std::vector<Ecran> liste;
  for (const auto& s : contexte_->sorties) {
    if (s->largeur <= 0 || s->hauteur <= 0) continue;
    Ecran e;
    e.identifiant = s->nom_global;
    e.nom = s->nom;
    e.limites = {{static_cast<double>(s->x), static_cast<double>(s->y)},
                 {static_cast<double>(s->largeur) / s->echelle, static_cast<double>(s->hauteur) / s->echelle}};
    e.principal = liste.empty();
    liste.push_back(std::move(e));
  }
  return liste;
}

Apparence PlateformeWayland::apparence() const { return contexte_->apparence; }

std::expected<std::optional<std::string>, Erreur> PlateformeWayland::lire_selection(Selection selection) {
  return selections_->lire(selection);
}

std::expected<void, Erreur> PlateformeWayland::ecrire_selection(Selection selection, std::string texte) {
  return selections_->ecrire(selection, std::move(texte));
}

}  // namespace orvath::cadriciel::plateforme::wayland
