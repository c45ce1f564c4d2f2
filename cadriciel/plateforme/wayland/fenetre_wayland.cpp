#include "cadriciel/plateforme/wayland/fenetre_wayland.hpp"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace orvath::cadriciel::plateforme::wayland {

namespace {

FenetreWayland* de(void* donnees) { return static_cast<FenetreWayland*>(donnees); }

void xdg_surface_configure(void* d, xdg_surface*, std::uint32_t serie) { de(d)->configure(serie); }
const xdg_surface_listener ecoute_xdg_surface = {xdg_surface_configure};

void role_configure(void* d, xdg_toplevel*, std::int32_t largeur, std::int32_t hauteur, wl_array* etats) {
  de(d)->configure_du_role(largeur, hauteur, static_cast<const std::uint32_t*>(etats->data),
                           etats->size / sizeof(std::uint32_t));
}
void role_fermeture(void* d, xdg_toplevel*) { de(d)->demande_de_fermeture(); }
void role_bornes(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void role_capacites(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener ecoute_role = {role_configure, role_fermeture, role_bornes, role_capacites};

void decoration_configure(void* d, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
  de(d)->mode_de_decoration(mode);
}
const zxdg_toplevel_decoration_v1_listener ecoute_decoration = {decoration_configure};

void surface_entree(void* d, wl_surface*, wl_output* sortie) { de(d)->sortie_entree(sortie); }
void surface_quittee(void* d, wl_surface*, wl_output* sortie) { de(d)->sortie_quittee(sortie); }
const wl_surface_listener ecoute_surface = {surface_entree, surface_quittee};

void image_faite(void* d, wl_callback*, std::uint32_t) { de(d)->image_presentee(); }
const wl_callback_listener ecoute_image = {image_faite};

std::int32_t en_entier(double v) { return static_cast<std::int32_t>(std::max(1.0, std::round(v))); }

std::uint32_t bord_xdg(BordDeRedimensionnement b) {
  switch (b) {
    case BordDeRedimensionnement::haut: return XDG_TOPLEVEL_RESIZE_EDGE_TOP;
    case BordDeRedimensionnement::haut_droite: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_RIGHT;
    case BordDeRedimensionnement::droite: return XDG_TOPLEVEL_RESIZE_EDGE_RIGHT;
    case BordDeRedimensionnement::bas_droite: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_RIGHT;
    case BordDeRedimensionnement::bas: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM;
    case BordDeRedimensionnement::bas_gauche: return XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM_LEFT;
    case BordDeRedimensionnement::gauche: return XDG_TOPLEVEL_RESIZE_EDGE_LEFT;
    case BordDeRedimensionnement::haut_gauche: return XDG_TOPLEVEL_RESIZE_EDGE_TOP_LEFT;
  }
  return XDG_TOPLEVEL_RESIZE_EDGE_NONE;
}

}  // namespace

std::expected<std::unique_ptr<FenetreWayland>, Erreur> FenetreWayland::ouvrir(ContexteWayland& contexte,
                                                                              const OptionsDeFenetre& options) {
  std::unique_ptr<FenetreWayland> f(new FenetreWayland(contexte));
  f->largeur_ = en_entier(options.taille.largeur);
  f->hauteur_ = en_entier(options.taille.hauteur);
  f->taille_minimale_ = options.taille_minimale;
  f->redimensionnable_ = options.redimensionnable;
  f->fond_ = options.fond;
  f->surface_ = wl_compositor_create_surface(contexte.compositeur);
  if (!f->surface_) return std::unexpected(Erreur{"le compositeur refuse de créer la surface de la fenêtre"});
  wl_surface_add_listener(f->surface_, &ecoute_surface, f.get());
  contexte.fenetres[f->surface_] = f.get();
  f->xdg_surface_ = xdg_wm_base_get_xdg_surface(contexte.bureau, f->surface_);
  xdg_surface_add_listener(f->xdg_surface_, &ecoute_xdg_surface, f.get());
  f->role_ = xdg_surface_get_toplevel(f->xdg_surface_);
  xdg_toplevel_add_listener(f->role_, &ecoute_role, f.get());
  xdg_toplevel_set_title(f->role_, options.titre.c_str());
  if (!options.identifiant_application.empty())
    xdg_toplevel_set_app_id(f->role_, options.identifiant_application.c_str());
  if (!options.redimensionnable) {
    xdg_toplevel_set_min_size(f->role_, f->largeur_, f->hauteur_);
    xdg_toplevel_set_max_size(f->role_, f->largeur_, f->hauteur_);
  } else if (options.taille_minimale) {
    xdg_toplevel_set_min_size(f->role_, en_entier(options.taille_minimale->largeur),
                              en_entier(options.taille_minimale->hauteur));
  }
  f->demander_decorations(options.decorations);
  f->appliquer_geometrie();
  // The first commit, without a buffer, asks for the first configure.
  wl_surface_commit(f->surface_);
  for (int tour = 0; tour < 8 && !f->configuree_; ++tour) {
    if (wl_display_roundtrip(contexte.affichage) < 0)
      return std::unexpected(Erreur{"la connexion au compositeur Wayland est rompue"});
  }
  if (!f->configuree_) return std::unexpected(Erreur{"le compositeur n'a pas configuré la fenêtre"});
  return f;
}

FenetreWayland::~FenetreWayland() {
  *vivante_ = false;
  if (!fermee_) {
    sur_fermeture = {};
    fermer();
  }
}

Taille FenetreWayland::taille() const {
  return {static_cast<double>(largeur_), static_cast<double>(hauteur_)};
}

Rectangle FenetreWayland::limites() const {
  // A Wayland client never learns where its window lies.
  return {{0, 0}, taille()};
}

Modificateurs FenetreWayland::modificateurs() const {
  return contexte_.clavier ? contexte_.clavier->modificateurs() : Modificateurs{};
}

Tuilage FenetreWayland::tuilage_effectif() const {
  if (maximisee_ || plein_ecran_) return Tuilage::complet();
  return tuilage_;
}

Decorations FenetreWayland::decorations() const {
  if (decorations_serveur_) return DecorationsServeur{};
  return DecorationsClient{tuilage_effectif()};
}

PoigneesBrutes FenetreWayland::poignees() const { return PoigneesWayland{contexte_.affichage, surface_}; }

void FenetreWayland::fixer_titre(const std::string& titre) {
  if (role_) xdg_toplevel_set_title(role_, titre.c_str());
}

void FenetreWayland::redimensionner(Taille taille) {
  // A floating window sets its own size; the compositor's configure
  // wins for a maximised or tiled one.
  if (maximisee_ || plein_ecran_ || !tuilage_.aucun()) return;
  const auto l = en_entier(taille.largeur);
  const auto h = en_entier(taille.hauteur);
  if (l == largeur_ && h == hauteur_) return;
  largeur_ = l;
  hauteur_ = h;
  appliquer_geometrie();
  if (sur_redimensionnement) sur_redimensionnement(this->taille(), echelle_);
  demander_image();
}

void FenetreWayland::minimiser() {
  if (!role_) return;
  xdg_toplevel_set_minimized(role_);
  // The compositor does not say when a window comes back: the next
  // activation ends the minimised state.
  minimisee_ = true;
}

void FenetreWayland::basculer_maximisation() {
  if (!role_) return;
  if (maximisee_) xdg_toplevel_unset_maximized(role_);
  else xdg_toplevel_set_maximized(role_);
}

void FenetreWayland::fermer() {
  if (fermee_) return;
  fermee_ = true;
  contexte_.fenetres.erase(surface_);
  if (contexte_.fenetre_au_clavier == this) contexte_.fenetre_au_clavier = nullptr;
  if (contexte_.fenetre_au_pointeur == this) contexte_.fenetre_au_pointeur = nullptr;
  if (rappel_d_image_) wl_callback_destroy(rappel_d_image_);
  rappel_d_image_ = nullptr;
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (role_) xdg_toplevel_destroy(role_);
  if (xdg_surface_) xdg_surface_destroy(xdg_surface_);
  if (surface_) wl_surface_destroy(surface_);
  decoration_ = nullptr;
  role_ = nullptr;
  xdg_surface_ = nullptr;
  wl_display_flush(contexte_.affichage);
  auto fin = std::move(sur_fermeture);
  sur_entree = {};
  sur_dessin = {};
  sur_redimensionnement = {};
  sur_deplacement = {};
  sur_activation = {};
  sur_survol = {};
  sur_changement_d_apparence = {};
  sur_demande_de_fermeture = {};
  if (fin) fin();
}

void FenetreWayland::commencer_deplacement() {
  if (role_ && contexte_.siege) xdg_toplevel_move(role_, contexte_.siege, contexte_.serie_du_dernier_appui);
}

void FenetreWayland::commencer_redimensionnement(BordDeRedimensionnement bord) {
  if (role_ && contexte_.siege)
    xdg_toplevel_resize(role_, contexte_.siege, contexte_.serie_du_dernier_appui, bord_xdg(bord));
}

void FenetreWayland::demander_decorations(DecorationsVoulues voulues) {
  decorations_voulues_ = voulues;
  if (!contexte_.decorations) {
    // No decoration protocol: the frame is always the program's.
    decorations_serveur_ = false;
    return;
  }
  if (!decoration_) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(contexte_.decorations, role_);
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &ecoute_decoration, this);
  }
  zxdg_toplevel_decoration_v1_set_mode(decoration_, voulues == DecorationsVoulues::serveur
                                                        ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                                        : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}

void FenetreWayland::mode_de_decoration(std::uint32_t mode) {
  const bool serveur = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
  if (serveur == decorations_serveur_) return;
  decorations_serveur_ = serveur;
  appliquer_geometrie();
  demander_image();
}

void FenetreWayland::fixer_marge_client(double marge) {
  marge_client_ = std::max(0.0, marge);
  appliquer_geometrie();
}

void FenetreWayland::appliquer_geometrie() {
  if (!xdg_surface_) return;
  // The band of a client-side frame lies outside the window geometry, so
  // the compositor leaves it out of snapping and tiling; a tiled edge
  // has none.
  const auto m = decorations_serveur_ ? 0 : static_cast<std::int32_t>(std::lround(marge_client_));
  const auto t = tuilage_effectif();
  const std::int32_t gauche = t.gauche ? 0 : m, droite = t.droite ? 0 : m;
  const std::int32_t haut = t.haut ? 0 : m, bas = t.bas ? 0 : m;
  xdg_surface_set_window_geometry(xdg_surface_, gauche, haut, std::max(1, largeur_ - gauche - droite),
                                  std::max(1, hauteur_ - haut - bas));
}

void FenetreWayland::fixer_curseur(Curseur curseur) {
  curseur_ = curseur;
  if (contexte_.fenetre_au_pointeur == this) contexte_.appliquer_curseur(curseur);
}

void FenetreWayland::configure_du_role(std::int32_t largeur, std::int32_t hauteur, const std::uint32_t* etats,
                                       std::size_t n) {
  attente_ = {};
  attente_.largeur = largeur;
  attente_.hauteur = hauteur;
  for (std::size_t i = 0; i < n; ++i) {
    switch (etats[i]) {
      case XDG_TOPLEVEL_STATE_MAXIMIZED: attente_.maximisee = true; break;
      case XDG_TOPLEVEL_STATE_FULLSCREEN: attente_.plein_ecran = true; break;
      case XDG_TOPLEVEL_STATE_ACTIVATED: attente_.active = true; break;
      case XDG_TOPLEVEL_STATE_TILED_LEFT: attente_.tuilage.gauche = true; break;
      case XDG_TOPLEVEL_STATE_TILED_RIGHT: attente_.tuilage.droite = true; break;
      case XDG_TOPLEVEL_STATE_TILED_TOP: attente_.tuilage.haut = true; break;
      case XDG_TOPLEVEL_STATE_TILED_BOTTOM: attente_.tuilage.bas = true; break;
      default: break;
    }
  }
}

void FenetreWayland::configure(std::uint32_t serie) {
  const auto a = attente_;
  const bool etat_change = a.maximisee != maximisee_ || a.plein_ecran != plein_ecran_ || a.tuilage != tuilage_;
  const bool flottait = !maximisee_ && !plein_ecran_ && tuilage_.aucun();
  const bool flottera = !a.maximisee && !a.plein_ecran && a.tuilage.aucun();
  // A floating window remembers its size: the compositor leaves the size
  // to the window (0 × 0) when it restores it from maximised or tiled.
  if (flottait) taille_flottante_ = {largeur_, hauteur_};
  maximisee_ = a.maximisee;
  plein_ecran_ = a.plein_ecran;
  tuilage_ = a.tuilage;
  bool taille_changee = false;
  if ((a.largeur <= 0 || a.hauteur <= 0) && flottera && !flottait) {
    taille_changee = taille_flottante_.first != largeur_ || taille_flottante_.second != hauteur_;
    largeur_ = taille_flottante_.first;
    hauteur_ = taille_flottante_.second;
  } else if (a.largeur > 0 && a.hauteur > 0) {
    // The configured size is the window geometry's: the band comes on top.
    const auto m = decorations_serveur_ ? 0 : static_cast<std::int32_t>(std::lround(marge_client_));
    const auto t = tuilage_effectif();
    const std::int32_t l = a.largeur + (t.gauche ? 0 : m) + (t.droite ? 0 : m);
    const std::int32_t h = a.hauteur + (t.haut ? 0 : m) + (t.bas ? 0 : m);
    taille_changee = l != largeur_ || h != hauteur_;
    largeur_ = l;
    hauteur_ = h;
  }
  xdg_surface_ack_configure(xdg_surface_, serie);
  appliquer_geometrie();
  const bool premiere = !configuree_;
  configuree_ = true;
  if (a.active && minimisee_) minimisee_ = false;
  const bool activation_changee = a.active != active_;
  active_ = a.active;
  auto vivante = vivante_;
  if (taille_changee && sur_redimensionnement) sur_redimensionnement(taille(), echelle_);
  if (!*vivante) return;
  if (activation_changee && sur_activation) sur_activation(active_);
  if (!*vivante) return;
  if (premiere || taille_changee || etat_change) demander_image();
}

void FenetreWayland::selection_changee() {
  if (contexte_.actualiser_la_saisie) contexte_.actualiser_la_saisie();
}

void FenetreWayland::texte_change() {
  if (contexte_.actualiser_la_saisie) contexte_.actualiser_la_saisie();
}

void FenetreWayland::demande_de_fermeture() {
  if (!sur_demande_de_fermeture || sur_demande_de_fermeture()) fermer();
}

void FenetreWayland::demander_image() {
  if (fermee_) return;
  image_demandee_ = true;
  if (rappel_d_image_ || image_publiee_) return;
  image_publiee_ = true;
  contexte_.boucle->publier([this, vivante = std::weak_ptr<bool>(vivante_)] {
    const auto v = vivante.lock();
    if (!v || !*v) return;
    image_publiee_ = false;
    dessiner();
  });
}

void FenetreWayland::dessiner() {
  if (fermee_ || !image_demandee_ || rappel_d_image_ || !configuree_ || !sur_dessin) return;
  image_demandee_ = false;
  // The next frame waits for the compositor to take this one: the drawing
  // commits the surface, and with it this callback request.
  rappel_d_image_ = wl_surface_frame(surface_);
  wl_callback_add_listener(rappel_d_image_, &ecoute_image, this);
  auto vivante = vivante_;
  sur_dessin();
  // The framework hands over the focused text input's channel after each
  // frame: the input method learns when one comes or goes.
  if (*vivante && (saisie() != nullptr) != avait_une_saisie_) {
    avait_une_saisie_ = saisie() != nullptr;
    if (contexte_.actualiser_la_saisie) contexte_.actualiser_la_saisie();
  }
}

void FenetreWayland::image_presentee() {
  if (rappel_d_image_) wl_callback_destroy(rappel_d_image_);
  rappel_d_image_ = nullptr;
  if (image_demandee_) {
    image_demandee_ = false;
    demander_image();
  }
}

void FenetreWayland::sortie_entree(wl_output* sortie) {
  sorties_.insert(sortie);
  relire_echelle();
}

void FenetreWayland::sortie_quittee(wl_output* sortie) {
  sorties_.erase(sortie);
  relire_echelle();
}

void FenetreWayland::relire_echelle() {
  // The largest scale of the outputs the window shows on; 1 off screen.
  std::int32_t echelle = 0;
  for (const auto& s : contexte_.sorties)
    if (sorties_.contains(s->sortie)) echelle = std::max(echelle, s->echelle);
  if (echelle <= 0) echelle = static_cast<std::int32_t>(echelle_);
  if (echelle == static_cast<std::int32_t>(echelle_)) return;
  echelle_ = echelle;
  wl_surface_set_buffer_scale(surface_, echelle);
  if (sur_redimensionnement) sur_redimensionnement(taille(), echelle_);
  demander_image();
}

void FenetreWayland::pointeur_entre(Point p) {
  pointeur_ = p;
  if (sur_survol) sur_survol(true);
}

void FenetreWayland::pointeur_sorti() {
  const Point p = pointeur_.value_or(Point{});
  pointeur_.reset();
  auto vivante = vivante_;
  if (sur_survol) sur_survol(false);
  if (*vivante) entree(PointeurSorti{p, modificateurs()});
}

void FenetreWayland::pointeur_deplace(Point p, std::optional<BoutonSouris> tenu) {
  pointeur_ = p;
  entree(PointeurDeplace{p, modificateurs(), tenu});
}

}  // namespace orvath::cadriciel::plateforme::wayland
