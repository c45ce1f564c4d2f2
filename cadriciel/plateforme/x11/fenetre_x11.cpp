#include "cadriciel/plateforme/x11/fenetre_x11.hpp"

#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvath::cadriciel::plateforme::x11 {

namespace {

constexpr std::uint32_t masque_d_evenements =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE |
    XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

// Two presses of the same button this close in time and place count as one
// multiple click.
constexpr xcb_timestamp_t intervalle_de_clic_ms = 400;
constexpr int distance_de_clic = 4;

std::uint32_t en_pixels(double logique, double echelle) {
  return static_cast<std::uint32_t>(std::max(1.0, std::round(logique * echelle)));
}

std::optional<BoutonSouris> bouton(std::uint8_t detail) {
  switch (detail) {
    case 1: return BoutonSouris::gauche;
    case 2: return BoutonSouris::milieu;
    case 3: return BoutonSouris::droit;
    case 8: return BoutonSouris::precedent;
    case 9: return BoutonSouris::suivant;
    default: return std::nullopt;
  }
}

// _NET_WM_MOVERESIZE directions.
std::uint32_t direction(BordDeRedimensionnement b) {
  switch (b) {
    case BordDeRedimensionnement::haut_gauche: return 0;
    case BordDeRedimensionnement::haut: return 1;
    case BordDeRedimensionnement::haut_droite: return 2;
    case BordDeRedimensionnement::droite: return 3;
    case BordDeRedimensionnement::bas_droite: return 4;
    case BordDeRedimensionnement::bas: return 5;
    case BordDeRedimensionnement::bas_gauche: return 6;
    case BordDeRedimensionnement::gauche: return 7;
  }
  return 8;
}
constexpr std::uint32_t direction_deplacement = 8;

void changer_propriete(xcb_connection_t* c, xcb_window_t w, xcb_atom_t p, xcb_atom_t type, std::uint8_t format,
                       std::uint32_t n, const void* donnees) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, p, type, format, n, donnees);
}

}  // namespace

std::expected<std::unique_ptr<FenetreX11>, Erreur> FenetreX11::ouvrir(ContexteX11& ctx,
                                                                      const OptionsDeFenetre& options) {
  auto* c = ctx.connexion;
  const auto& a = ctx.atomes;
  const double echelle = ctx.echelle;

  Point origine;
  if (options.origine) {
    origine = *options.origine;
  } else {
    // Centred on the screen's first monitor when none is given.
    origine = {std::max(0.0, (ctx.ecran->width_in_pixels / echelle - options.taille.largeur) / 2),
               std::max(0.0, (ctx.ecran->height_in_pixels / echelle - options.taille.hauteur) / 2)};
  }

  // The visual is chosen once, at creation: X cannot change a window's
  // depth, so a later `fixer_fond` only changes how the window is drawn.
  const VisuelX11& visuel = ctx.visuel_pour(options.fond);
  const xcb_window_t id = xcb_generate_id(c);
  const std::array<std::uint32_t, 5> valeurs = {0, 0, XCB_GRAVITY_NORTH_WEST, masque_d_evenements, visuel.palette};
  const auto cookie = xcb_create_window_checked(
      c, visuel.profondeur, id, ctx.ecran->root, static_cast<std::int16_t>(std::lround(origine.x * echelle)),
      static_cast<std::int16_t>(std::lround(origine.y * echelle)), static_cast<std::uint16_t>(en_pixels(options.taille.largeur, echelle)),
      static_cast<std::uint16_t>(en_pixels(options.taille.hauteur, echelle)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
      visuel.id, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
      valeurs.data());
  if (Reponse<xcb_generic_error_t> erreur{xcb_request_check(c, cookie)})
    return std::unexpected(Erreur{"la fenêtre n'a pas pu être créée par le serveur X"});

  std::unique_ptr<FenetreX11> f(new FenetreX11(ctx, id));
  f->largeur_ = en_pixels(options.taille.largeur, echelle);
  f->hauteur_ = en_pixels(options.taille.hauteur, echelle);
  f->x_ = static_cast<std::int32_t>(std::lround(origine.x * echelle));
  f->y_ = static_cast<std::int32_t>(std::lround(origine.y * echelle));
  f->fond_ = options.fond;
  f->visuel_ = visuel.id;
  f->focus_a_l_affichage_ = options.donner_le_focus;
  f->redimensionnable_ = options.redimensionnable;
  f->minimisable_ = options.minimisable;
  ctx.fenetres[id] = f.get();

  const std::array<xcb_atom_t, 2> protocoles = {a.WM_DELETE_WINDOW, a._NET_WM_PING};
  changer_propriete(c, id, a.WM_PROTOCOLS, XCB_ATOM_ATOM, 32, protocoles.size(), protocoles.data());
  f->fixer_titre(options.titre);
  if (!options.identifiant_application.empty()) {
    // WM_CLASS: instance and class, each ending with a zero byte.
    std::string classe = options.identifiant_application;
    classe += '\0';
    classe += options.identifiant_application;
    classe += '\0';
    changer_propriete(c, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(classe.size()),
                      classe.data());
  }
  const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  changer_propriete(c, id, a._NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1, &pid);
  changer_propriete(c, id, a._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, 1, &a._NET_WM_WINDOW_TYPE_NORMAL);
  if (!options.donner_le_focus) {
    // A user time of zero asks the window manager not to focus the window
    // when it maps.
    const std::uint32_t zero = 0;
    changer_propriete(c, id, a._NET_WM_USER_TIME, XCB_ATOM_CARDINAL, 32, 1, &zero);
  }

  xcb_size_hints_t indices{};
  if (options.origine) xcb_icccm_size_hints_set_position(&indices, 1, f->x_, f->y_);
  xcb_icccm_size_hints_set_size(&indices, 1, static_cast<std::int32_t>(f->largeur_),
                                static_cast<std::int32_t>(f->hauteur_));
  if (options.taille_minimale)
    xcb_icccm_size_hints_set_min_size(&indices,
                                      static_cast<std::int32_t>(en_pixels(options.taille_minimale->largeur, echelle)),
                                      static_cast<std::int32_t>(en_pixels(options.taille_minimale->hauteur, echelle)));
  if (!options.redimensionnable) {
    xcb_icccm_size_hints_set_min_size(&indices, static_cast<std::int32_t>(f->largeur_),
                                      static_cast<std::int32_t>(f->hauteur_));
    xcb_icccm_size_hints_set_max_size(&indices, static_cast<std::int32_t>(f->largeur_),
                                      static_cast<std::int32_t>(f->hauteur_));
  }
  xcb_icccm_set_wm_normal_hints(c, id, &indices);

  if (options.icone && options.icone->largeur > 0 && options.icone->hauteur > 0 &&
      options.icone->pixels.size() == std::size_t{options.icone->largeur} * options.icone->hauteur * 4) {
    // _NET_WM_ICON: width, height, then ARGB pixels as 32-bit cardinals.
    const auto& img = *options.icone;
    std::vector<std::uint32_t> donnees;
    donnees.reserve(2 + std::size_t{img.largeur} * img.hauteur);
    donnees.push_back(img.largeur);
    donnees.push_back(img.hauteur);
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
      donnees.push_back(std::uint32_t{img.pixels[i + 3]} << 24 | std::uint32_t{img.pixels[i]} << 16 |
                        std::uint32_t{img.pixels[i + 1]} << 8 | img.pixels[i + 2]);
    if (donnees.size() * 4 < static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64)
      changer_propriete(c, id, a._NET_WM_ICON, XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(donnees.size()),
                        donnees.data());
  }
  f->demander_decorations(options.decorations);
  f->fixer_curseur(Curseur::fleche);
  if (options.afficher) xcb_map_window(c, id);
  xcb_flush(c);
  return f;
}

FenetreX11::~FenetreX11() {
  *vivante_ = false;
  if (!fermee_) {
    contexte_.fenetres.erase(id_);
    if (contexte_.fenetre_au_clavier == id_) contexte_.fenetre_au_clavier = 0;
    xcb_destroy_window(contexte_.connexion, id_);
    xcb_flush(contexte_.connexion);
  }
}

Point FenetreX11::position(std::int16_t x, std::int16_t y) const {
  return {x / contexte_.echelle, y / contexte_.echelle};
}

Taille FenetreX11::taille() const { return {largeur_ / contexte_.echelle, hauteur_ / contexte_.echelle}; }

Rectangle FenetreX11::limites() const {
  auto* c = contexte_.connexion;
  // The configure events give positions relative to the window manager's
  // frame: ask the server for the position on the root window.
  Reponse<xcb_translate_coordinates_reply_t> r(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, id_, contexte_.ecran->root, 0, 0), nullptr));
  const double x = r ? r->dst_x : x_;
  const double y = r ? r->dst_y : y_;
  return {{x / contexte_.echelle, y / contexte_.echelle}, taille()};
}

Modificateurs FenetreX11::modificateurs() const {
  return contexte_.clavier ? contexte_.clavier->modificateurs() : Modificateurs{};
}

Decorations FenetreX11::decorations() const {
  if (decorations_ == DecorationsVoulues::serveur) return DecorationsServeur{};
  if (maximisee_ || plein_ecran_) return DecorationsClient{Tuilage::complet()};
  return DecorationsClient{tuilage_du_gestionnaire_.value_or(Tuilage{})};
}

PoigneesBrutes FenetreX11::poignees() const {
  return PoigneesX11{contexte_.connexion, id_, visuel_, contexte_.numero_ecran};
}

void FenetreX11::fixer_titre(const std::string& titre) {
  auto* c = contexte_.connexion;
  changer_propriete(c, id_, contexte_.atomes._NET_WM_NAME, contexte_.atomes.UTF8_STRING, 8,
                    static_cast<std::uint32_t>(titre.size()), titre.data());
  changer_propriete(c, id_, XCB_ATOM_WM_NAME, contexte_.atomes.UTF8_STRING, 8,
                    static_cast<std::uint32_t>(titre.size()), titre.data());
  xcb_flush(c);
}

void FenetreX11::deplacer(Point origine) {
  const std::array<std::uint32_t, 2> v = {
      static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(origine.x * contexte_.echelle))),
      static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(origine.y * contexte_.echelle)))};
  xcb_configure_window(contexte_.connexion, id_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, v.data());
  xcb_flush(contexte_.connexion);
}

void FenetreX11::redimensionner(Taille taille) {
  const std::array<std::uint32_t, 2> v = {en_pixels(taille.largeur, contexte_.echelle),
                                          en_pixels(taille.hauteur, contexte_.echelle)};
  xcb_configure_window(contexte_.connexion, id_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, v.data());
  xcb_flush(contexte_.connexion);
}

void FenetreX11::envoyer_a_la_racine(xcb_atom_t type, std::array<std::uint32_t, 5> donnees) {
  xcb_client_message_event_t m{};
  m.response_type = XCB_CLIENT_MESSAGE;
  m.format = 32;
  m.window = id_;
  m.type = type;
  std::copy(donnees.begin(), donnees.end(), m.data.data32);
  std::array<char, 32> tampon{};
  std::memcpy(tampon.data(), &m, sizeof m);
  xcb_send_event(contexte_.connexion, 0, contexte_.ecran->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, tampon.data());
  xcb_flush(contexte_.connexion);
}

void FenetreX11::activer() {
  // Source 1: a normal application.
  envoyer_a_la_racine(contexte_.atomes._NET_ACTIVE_WINDOW, {1, contexte_.dernier_horodatage, 0, 0, 0});
  xcb_set_input_focus(contexte_.connexion, XCB_INPUT_FOCUS_PARENT, id_, XCB_CURRENT_TIME);
  xcb_flush(contexte_.connexion);
}

void FenetreX11::minimiser() {
  envoyer_a_la_racine(contexte_.atomes.WM_CHANGE_STATE, {XCB_ICCCM_WM_STATE_ICONIC, 0, 0, 0, 0});
}

void FenetreX11::basculer_maximisation() {
  const std::uint32_t action = maximisee_ ? 0 : 1;  // remove : add
  envoyer_a_la_racine(contexte_.atomes._NET_WM_STATE, {action, contexte_.atomes._NET_WM_STATE_MAXIMIZED_VERT,
                                                       contexte_.atomes._NET_WM_STATE_MAXIMIZED_HORZ, 1, 0});
}

void FenetreX11::fermer() {
  if (fermee_) return;
  fermee_ = true;
  contexte_.fenetres.erase(id_);
  if (contexte_.fenetre_au_clavier == id_) contexte_.fenetre_au_clavier = 0;
  xcb_destroy_window(contexte_.connexion, id_);
  xcb_flush(contexte_.connexion);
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

void FenetreX11::commencer_deplacement() {
  // The press that starts the move holds an implicit grab: release it so
  // the window manager can take the pointer.
  xcb_ungrab_pointer(contexte_.connexion, XCB_CURRENT_TIME);
  envoyer_a_la_racine(contexte_.atomes._NET_WM_MOVERESIZE,
                      {static_cast<std::uint32_t>(pointeur_racine_x_), static_cast<std::uint32_t>(pointeur_racine_y_),
                       direction_deplacement, XCB_BUTTON_INDEX_1, 1});
}

void FenetreX11::commencer_redimensionnement(BordDeRedimensionnement bord) {
  xcb_ungrab_pointer(contexte_.connexion, XCB_CURRENT_TIME);
  envoyer_a_la_racine(contexte_.atomes._NET_WM_MOVERESIZE,
                      {static_cast<std::uint32_t>(pointeur_racine_x_), static_cast<std::uint32_t>(pointeur_racine_y_),
                       direction(bord), XCB_BUTTON_INDEX_1, 1});
}

void FenetreX11::demander_decorations(DecorationsVoulues voulues) {
  decorations_ = voulues;
  // Motif hints: flags (1 = functions given, 2 = decorations given),
  // functions (2 resize, 4 move, 8 minimise, 16 maximise, 32 close),
  // decorations, input mode, status. The functions are given only when
  // one is withheld.
  std::uint32_t fonctions = 4 | 32;
  if (redimensionnable_) fonctions |= 2 | 16;
  if (minimisable_) fonctions |= 8;
  const bool toutes = redimensionnable_ && minimisable_;
  const std::array<std::uint32_t, 5> motif = {toutes ? 2u : 3u, toutes ? 0u : fonctions,
                                              voulues == DecorationsVoulues::serveur ? 1u : 0u, 0, 0};
  changer_propriete(contexte_.connexion, id_, contexte_.atomes._MOTIF_WM_HINTS, contexte_.atomes._MOTIF_WM_HINTS, 32,
                    motif.size(), motif.data());
  ecrire_marges();
  xcb_flush(contexte_.connexion);
}

void FenetreX11::fixer_marge_client(double marge) {
  marge_client_ = std::max(0.0, marge);
  ecrire_marges();
  xcb_flush(contexte_.connexion);
}

void FenetreX11::ecrire_marges() {
  auto* c = contexte_.connexion;
  if (decorations_ == DecorationsVoulues::serveur || marge_client_ <= 0) {
    xcb_delete_property(c, id_, contexte_.atomes._GTK_FRAME_EXTENTS);
    return;
  }
  // Left, right, top, bottom in device pixels; a tiled edge has no band.
  const auto tuilage = std::get<DecorationsClient>(decorations()).tuilage;
  const auto m = static_cast<std::uint32_t>(std::lround(marge_client_ * contexte_.echelle));
  const std::array<std::uint32_t, 4> marges = {tuilage.gauche ? 0 : m, tuilage.droite ? 0 : m, tuilage.haut ? 0 : m,
                                               tuilage.bas ? 0 : m};
  changer_propriete(c, id_, contexte_.atomes._GTK_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 32, marges.size(), marges.data());
}

void FenetreX11::fixer_curseur(Curseur curseur) {
  if (!contexte_.curseurs) return;
  curseur_ = curseur;
  const std::uint32_t valeur = contexte_.curseurs->curseur(curseur);
  xcb_change_window_attributes(contexte_.connexion, id_, XCB_CW_CURSOR, &valeur);
  xcb_flush(contexte_.connexion);
}

void FenetreX11::demander_image() {
  if (image_demandee_) return;
  image_demandee_ = true;
  std::weak_ptr<bool> vivante = vivante_;
  contexte_.boucle->publier([this, vivante] {
    if (vivante.expired()) return;
    image_demandee_ = false;
    if (sur_dessin) sur_dessin();
  });
}

void FenetreX11::relire_etat() {
  auto* c = contexte_.connexion;
  const auto& a = contexte_.atomes;
  Reponse<xcb_get_property_reply_t> etat(xcb_get_property_reply(
      c, xcb_get_property(c, 0, id_, a._NET_WM_STATE, XCB_ATOM_ATOM, 0, 64), nullptr));
  bool vert = false, horz = false, cache = false, plein = false, focus = false;
  if (etat && etat->format == 32) {
    const auto* atomes = static_cast<const xcb_atom_t*>(xcb_get_property_value(etat.get()));
    const int n = xcb_get_property_value_length(etat.get()) / 4;
    for (int i = 0; i < n; ++i) {
      vert |= atomes[i] == a._NET_WM_STATE_MAXIMIZED_VERT;
      horz |= atomes[i] == a._NET_WM_STATE_MAXIMIZED_HORZ;
      cache |= atomes[i] == a._NET_WM_STATE_HIDDEN;
      plein |= atomes[i] == a._NET_WM_STATE_FULLSCREEN;
      focus |= atomes[i] == a._NET_WM_STATE_FOCUSED;
    }
  }
  Reponse<xcb_get_property_reply_t> bords(xcb_get_property_reply(
      c, xcb_get_property(c, 0, id_, a._GTK_EDGE_CONSTRAINTS, XCB_ATOM_CARDINAL, 0, 1), nullptr));
  tuilage_du_gestionnaire_.reset();
  if (bords && bords->format == 32 && xcb_get_property_value_length(bords.get()) >= 4) {
    // Bits 0, 2, 4 and 6: top, right, bottom and left tiled.
    const std::uint32_t v = *static_cast<const std::uint32_t*>(xcb_get_property_value(bords.get()));
    tuilage_du_gestionnaire_ = Tuilage{(v & 1u) != 0, (v & 64u) != 0, (v & 4u) != 0, (v & 16u) != 0};
  }
  const bool changement = maximisee_ != (vert && horz) || plein_ecran_ != plein;
  maximisee_ = vert && horz;
  minimisee_ = cache;
  plein_ecran_ = plein;
  if (changement) {
    ecrire_marges();
    demander_image();
  }
}

void FenetreX11::modificateurs_changes() { entree(ModificateursChanges{modificateurs()}); }

void FenetreX11::touche(const xcb_key_press_event_t* e, bool enfoncee) {
  if (!contexte_.clavier) return;
  auto& clavier = *contexte_.clavier;
  if (!enfoncee) {
    clavier.relacher(e->detail);
    if (auto f = clavier.frappe(e->detail)) entree(ToucheRelachee{std::move(*f)});
    return;
  }
  const bool repetition = clavier.enfoncer(e->detail);
  if (auto f = clavier.frappe_enfoncee(e->detail)) entree(ToucheEnfoncee{std::move(*f), repetition});
}

void FenetreX11::traiter(const xcb_generic_event_t* evenement) {
  const auto type = evenement->response_type & 0x7F;
  switch (type) {
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(evenement);
      if (e->count == 0) demander_image();
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(evenement);
      if (e->width != largeur_ || e->height != hauteur_) {
        largeur_ = e->width;
        hauteur_ = e->height;
        if (sur_redimensionnement) sur_redimensionnement(taille(), contexte_.echelle);
        demander_image();
      }
      if (e->x != x_ || e->y != y_) {
        x_ = e->x;
        y_ = e->y;
        if (sur_deplacement) sur_deplacement({x_ / contexte_.echelle, y_ / contexte_.echelle});
      }
      break;
    }
    case XCB_MAP_NOTIFY:
      minimisee_ = false;
      if (!deja_affichee_) {
        deja_affichee_ = true;
        if (focus_a_l_affichage_) activer();
      }
      break;
    case XCB_UNMAP_NOTIFY:
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(evenement);
      if (e->atom == contexte_.atomes._NET_WM_STATE || e->atom == contexte_.atomes._GTK_EDGE_CONSTRAINTS) relire_etat();
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(evenement);
      if (e->type != contexte_.atomes.WM_PROTOCOLS || e->format != 32) break;
      if (e->data.data32[0] == contexte_.atomes.WM_DELETE_WINDOW) {
        if (!sur_demande_de_fermeture || sur_demande_de_fermeture()) fermer();
      } else if (e->data.data32[0] == contexte_.atomes._NET_WM_PING) {
        // Answer the window manager's ping: the same message, to the root.
        xcb_client_message_event_t reponse = *e;
        reponse.window = contexte_.ecran->root;
        std::array<char, 32> tampon{};
        std::memcpy(tampon.data(), &reponse, sizeof reponse);
        xcb_send_event(contexte_.connexion, 0, contexte_.ecran->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, tampon.data());
      }
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(evenement);
      if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) break;
      const bool active = type == XCB_FOCUS_IN;
      if (active) contexte_.fenetre_au_clavier = id_;
      else if (contexte_.fenetre_au_clavier == id_) contexte_.fenetre_au_clavier = 0;
      if (!active && contexte_.clavier) contexte_.clavier->tout_relacher();
      if (active != active_) {
        active_ = active;
        if (sur_activation) sur_activation(active);
      }
      break;
    }
    case XCB_ENTER_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_enter_notify_event_t*>(evenement);
      pointeur_ = position(e->event_x, e->event_y);
      pointeur_racine_x_ = e->root_x;
      pointeur_racine_y_ = e->root_y;
      if (sur_survol) sur_survol(true);
      break;
    }
    case XCB_LEAVE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(evenement);
      const Point p = position(e->event_x, e->event_y);
      pointeur_.reset();
      if (sur_survol) sur_survol(false);
      entree(PointeurSorti{p, modificateurs()});
      break;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(evenement);
      pointeur_ = position(e->event_x, e->event_y);
      pointeur_racine_x_ = e->root_x;
      pointeur_racine_y_ = e->root_y;
      std::optional<BoutonSouris> tenu;
      if (e->state & XCB_BUTTON_MASK_1) tenu = BoutonSouris::gauche;
      else if (e->state & XCB_BUTTON_MASK_2) tenu = BoutonSouris::milieu;
      else if (e->state & XCB_BUTTON_MASK_3) tenu = BoutonSouris::droit;
      entree(PointeurDeplace{*pointeur_, modificateurs(), tenu});
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(evenement);
      const Point p = position(e->event_x, e->event_y);
      pointeur_ = p;
      pointeur_racine_x_ = e->root_x;
      pointeur_racine_y_ = e->root_y;
      if (e->detail >= 4 && e->detail <= 7) {
        // Wheel notches arrive as presses of buttons 4 to 7.
        if (type == XCB_BUTTON_RELEASE) break;
        DeltaEnLignes d;
        if (e->detail == 4) d.y = -1;
        if (e->detail == 5) d.y = 1;
        if (e->detail == 6) d.x = -1;
        if (e->detail == 7) d.x = 1;
        entree(Molette{p, d, modificateurs()});
        break;
      }
      const auto b = bouton(e->detail);
      if (!b) break;
      if (type == XCB_BUTTON_PRESS) {
        const bool suite = e->detail == dernier_bouton_ && e->time - dernier_clic_ <= intervalle_de_clic_ms &&
                           std::abs(e->event_x - dernier_x_) <= distance_de_clic &&
                           std::abs(e->event_y - dernier_y_) <= distance_de_clic;
        clics_ = suite ? clics_ + 1 : 1;
        dernier_clic_ = e->time;
        dernier_bouton_ = e->detail;
        dernier_x_ = e->event_x;
        dernier_y_ = e->event_y;
        entree(BoutonEnfonce{*b, p, modificateurs(), clics_});
      } else {
        entree(BoutonRelache{*b, p, modificateurs(), std::max(clics_, 1)});
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace orvath::cadriciel::plateforme::x11
