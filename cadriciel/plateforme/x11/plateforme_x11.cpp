#include "cadriciel/plateforme/x11/plateforme_x11.hpp"

#include <fcntl.h>
#include <poll.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "cadriciel/plateforme/x11/contexte_x11.hpp"
#include "cadriciel/plateforme/x11/fenetre_x11.hpp"
#include "cadriciel/plateforme/x11/reglages_x.hpp"
#include "cadriciel/plateforme/x11/selections_x11.hpp"

namespace orvath::cadriciel::plateforme::x11 {

namespace {

// The scale factor from the Xft.dpi resource (96 dpi: 1), as desktops set
// it; 1 when absent or unreadable.
double lire_echelle(xcb_connection_t* c, xcb_window_t racine, xcb_atom_t ressources) {
  Reponse<xcb_get_property_reply_t> r(xcb_get_property_reply(
      c, xcb_get_property(c, 0, racine, ressources, XCB_ATOM_STRING, 0, 1 << 16), nullptr));
  if (!r) return 1.0;
  const std::string_view texte(static_cast<const char*>(xcb_get_property_value(r.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
  constexpr std::string_view cle = "Xft.dpi:";
  std::size_t debut = 0;
  while (debut < texte.size()) {
    auto fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    auto ligne = texte.substr(debut, fin - debut);
    if (ligne.starts_with(cle)) {
      ligne.remove_prefix(cle.size());
      while (!ligne.empty() && (ligne.front() == ' ' || ligne.front() == '\t')) ligne.remove_prefix(1);
      double dpi = 0;
      const auto [p, ec] = std::from_chars(ligne.data(), ligne.data() + ligne.size(), dpi);
      if (ec == std::errc{} && dpi >= 48 && dpi <= 960) return dpi / 96.0;
    }
    debut = fin + 1;
  }
  return 1.0;
}

}  // namespace

Reponse<xcb_generic_event_t> ContexteX11::attendre_evenement(
    const std::function<bool(const xcb_generic_event_t*)>& voulu, std::chrono::milliseconds delai) {
  xcb_flush(connexion);
  const auto limite = std::chrono::steady_clock::now() + delai;
  for (;;) {
    while (Reponse<xcb_generic_event_t> e{xcb_poll_for_event(connexion)}) {
      if (voulu(e.get())) return e;
      const auto type = e->response_type & 0x7F;
      if (type == XCB_SELECTION_REQUEST || type == XCB_SELECTION_CLEAR) {
        // Serve at once: the other program may be waiting on us too.
        if (servir_selection) servir_selection(e.get());
      } else {
        mis_de_cote.push_back(std::move(e));
      }
    }
    if (xcb_connection_has_error(connexion)) return nullptr;
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (reste.count() <= 0) return nullptr;
    pollfd p{xcb_get_file_descriptor(connexion), POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(reste.count()));
  }
}

PlateformeX11::PlateformeX11() : contexte_(std::make_unique<ContexteX11>()) {}

PlateformeX11::~PlateformeX11() {
  if (!contexte_ || !contexte_->connexion) return;
  auto* c = contexte_->connexion;
  selections_.reset();
  contexte_->curseurs.reset();
  contexte_->clavier.reset();
  if (contexte_->fenetre_auxiliaire) xcb_destroy_window(c, contexte_->fenetre_auxiliaire);
  // The screen's default colormap is the server's; only the ARGB one is ours.
  if (contexte_->visuel_argb) xcb_free_colormap(c, contexte_->visuel_argb->palette);
  xcb_flush(c);
  if (contexte_->boucle) contexte_->boucle->ne_plus_surveiller(xcb_get_file_descriptor(c));
  contexte_->mis_de_cote.clear();
  xcb_disconnect(c);
}

std::expected<std::unique_ptr<PlateformeX11>, Erreur> PlateformeX11::ouvrir(const std::string& affichage,
                                                                              Horloge horloge) {
  std::unique_ptr<PlateformeX11> p(new PlateformeX11());
  auto& ctx = *p->contexte_;
  auto boucle = Boucle::creer(std::move(horloge));
  if (!boucle) return std::unexpected(boucle.error());
  ctx.boucle = std::move(*boucle);

  xcb_connection_t* c = xcb_connect(affichage.c_str(), &ctx.numero_ecran);
  if (const int code = xcb_connection_has_error(c); code != 0) {
    xcb_disconnect(c);
    return std::unexpected(Erreur{fmt::format("l'affichage « {} » ne répond pas (erreur de connexion {})", affichage, code)});
  }
  ctx.connexion = c;
  const int descripteur = xcb_get_file_descriptor(c);
  ::fcntl(descripteur, F_SETFD, ::fcntl(descripteur, F_GETFD) | FD_CLOEXEC);

  auto racines = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < ctx.numero_ecran && racines.rem; ++i) xcb_screen_next(&racines);
  if (!racines.rem) return std::unexpected(Erreur{fmt::format("l'écran {} de l'affichage est introuvable", ctx.numero_ecran)});
  ctx.ecran = racines.data;

  ctx.visuel_opaque = {ctx.ecran->root_visual, ctx.ecran->root_depth, ctx.ecran->default_colormap};
  for (auto d = xcb_screen_allowed_depths_iterator(ctx.ecran); d.rem && !ctx.visuel_argb; xcb_depth_next(&d)) {
    if (d.data->depth != 32) continue;
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) {
        ctx.visuel_argb = VisuelX11{v.data->visual_id, 32, xcb_generate_id(c)};
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, ctx.visuel_argb->palette, ctx.ecran->root,
                            ctx.visuel_argb->id);
        break;
      }
    }
  }

  auto atomes = interner_atomes(c);
  if (!atomes) return std::unexpected(atomes.error());
  ctx.atomes = *atomes;
  auto clavier = ClavierX11::ouvrir(c);
  if (!clavier) return std::unexpected(clavier.error());
  ctx.clavier.emplace(std::move(*clavier));
  ctx.curseurs = std::make_unique<CurseursX11>(c, ctx.ecran);
  ctx.echelle = lire_echelle(c, ctx.ecran->root, ctx.atomes.RESOURCE_MANAGER);

  // An input-only window that owns the selections and receives transfers.
  ctx.fenetre_auxiliaire = xcb_generate_id(c);
  const std::uint32_t masque = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, ctx.fenetre_auxiliaire, ctx.ecran->root, -10, -10, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &masque);
  p->selections_ = std::make_unique<SelectionsX11>(ctx);
  ctx.servir_selection = [s = p->selections_.get()](const xcb_generic_event_t* e) { s->traiter(e); };

  if (const auto* ext = xcb_get_extension_data(c, &xcb_randr_id); ext && ext->present) {
    Reponse<xcb_randr_query_version_reply_t> v(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    if (v && (v->major_version > 1 || v->minor_version >= 5)) {
      ctx.randr = true;
      ctx.premier_evenement_randr = ext->first_event;
      xcb_randr_select_input(c, ctx.ecran->root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
  }
  p->relire_les_ecrans();

  // The settings manager announces itself on the root window (MANAGER).
  {
    const std::string nom = fmt::format("_XSETTINGS_S{}", ctx.numero_ecran);
    Reponse<xcb_intern_atom_reply_t> a(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(nom.size()), nom.data()), nullptr));
    if (a) ctx.selection_des_reglages = a->atom;
    const std::uint32_t masque_racine = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, ctx.ecran->root, XCB_CW_EVENT_MASK, &masque_racine);
    p->relire_les_reglages();
  }

  PlateformeX11* brut = p.get();
  ctx.boucle->surveiller(descripteur, [brut] { brut->traiter_les_evenements(); });
  ctx.boucle->avant_attente([brut] { brut->traiter_les_evenements(); });
  xcb_flush(c);
  return p;
}

Boucle& PlateformeX11::boucle() { return *contexte_->boucle; }

void PlateformeX11::executer(std::function<void()> au_demarrage) {
  if (au_demarrage) contexte_->boucle->publier(std::move(au_demarrage));
  contexte_->boucle->executer();
}

void PlateformeX11::quitter() { contexte_->boucle->arreter(); }

bool PlateformeX11::connectee() const { return xcb_connection_has_error(contexte_->connexion) == 0; }

std::uint32_t PlateformeX11::reconstructions_du_clavier() const {
  return contexte_->clavier ? contexte_->clavier->reconstructions() : 0;
}

std::expected<std::unique_ptr<Fenetre>, Erreur> PlateformeX11::ouvrir_fenetre(const OptionsDeFenetre& options) {
  OptionsDeFenetre o = options;
  if (!o.origine) {
    // Centred on the primary display.
    if (auto e = ecran_principal())
      o.origine = Point{e->limites.origine.x + (e->limites.taille.largeur - o.taille.largeur) / 2,
                        e->limites.origine.y + (e->limites.taille.hauteur - o.taille.hauteur) / 2};
  }
  auto f = FenetreX11::ouvrir(*contexte_, o);
  if (!f) return std::unexpected(f.error());
  return std::unique_ptr<Fenetre>(std::move(*f));
}

std::vector<Ecran> PlateformeX11::ecrans() const { return ecrans_; }

Apparence PlateformeX11::apparence() const { return contexte_->apparence; }

void PlateformeX11::relire_les_reglages() {
  auto& ctx = *contexte_;
  auto* c = ctx.connexion;
  if (ctx.selection_des_reglages == XCB_NONE) return;
  Reponse<xcb_get_selection_owner_reply_t> proprietaire(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, ctx.selection_des_reglages), nullptr));
  const xcb_window_t gestionnaire = proprietaire ? proprietaire->owner : XCB_NONE;
  if (gestionnaire != ctx.gestionnaire_des_reglages && gestionnaire != XCB_NONE) {
    // Its property changes come to us from now on.
    const std::uint32_t masque = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, gestionnaire, XCB_CW_EVENT_MASK, &masque);
  }
  ctx.gestionnaire_des_reglages = gestionnaire;
  Apparence nouvelle = Apparence::claire;
  if (gestionnaire != XCB_NONE) {
    Reponse<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, gestionnaire, ctx.atomes._XSETTINGS_SETTINGS, ctx.atomes._XSETTINGS_SETTINGS, 0, 1 << 16),
        nullptr));
    if (r && r->format == 8) {
      const auto* d = static_cast<const std::uint8_t*>(xcb_get_property_value(r.get()));
      const auto n = static_cast<std::size_t>(xcb_get_property_value_length(r.get()));
      if (auto reglages = ReglagesX::lire({d, n})) nouvelle = reglages->apparence();
    }
  }
  if (nouvelle == ctx.apparence) return;
  ctx.apparence = nouvelle;
  std::vector<FenetreX11*> fenetres;
  for (auto& [id, f] : ctx.fenetres) fenetres.push_back(f);
  for (auto* f : fenetres)
    if (ctx.fenetres.contains(f->id()) && f->sur_changement_d_apparence) f->sur_changement_d_apparence(nouvelle);
}

void PlateformeX11::relire_les_ecrans() {
  auto& ctx = *contexte_;
  auto* c = ctx.connexion;
  std::vector<Ecran> liste;
  if (ctx.randr) {
    Reponse<xcb_randr_get_monitors_reply_t> r(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, ctx.ecran->root, 1), nullptr));
    if (r) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem; xcb_randr_monitor_info_next(&it)) {
        const auto* m = it.data;
        Ecran e;
        e.identifiant = m->name;
        e.principal = m->primary != 0;
        e.limites = {{m->x / ctx.echelle, m->y / ctx.echelle}, {m->width / ctx.echelle, m->height / ctx.echelle}};
        Reponse<xcb_get_atom_name_reply_t> nom(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, m->name), nullptr));
        if (nom)
          e.nom.assign(xcb_get_atom_name_name(nom.get()),
                       static_cast<std::size_t>(xcb_get_atom_name_name_length(nom.get())));
        liste.push_back(std::move(e));
      }
    }
  }
  if (liste.empty()) {
    // No monitor list: the whole screen is one display.
    Ecran e;
    e.nom = "écran";
    e.principal = true;
    e.limites = {{0, 0}, {ctx.ecran->width_in_pixels / ctx.echelle, ctx.ecran->height_in_pixels / ctx.echelle}};
    liste.push_back(std::move(e));
  }
  ecrans_ = std::move(liste);
}

std::expected<std::optional<std::string>, Erreur> PlateformeX11::lire_selection(Selection selection) {
  return selections_->lire(selection);
}

std::expected<void, Erreur> PlateformeX11::ecrire_selection(Selection selection, std::string texte) {
  return selections_->ecrire(selection, std::move(texte));
}

void PlateformeX11::traiter_les_evenements() {
  auto& ctx = *contexte_;
  // First the events set aside while waiting for a transfer, in order.
  while (!ctx.mis_de_cote.empty()) {
    auto e = std::move(ctx.mis_de_cote.front());
    ctx.mis_de_cote.pop_front();
    traiter(e.get());
  }
  while (Reponse<xcb_generic_event_t> e{xcb_poll_for_event(ctx.connexion)}) {
    traiter(e.get());
    while (!ctx.mis_de_cote.empty()) {
      auto suivant = std::move(ctx.mis_de_cote.front());
      ctx.mis_de_cote.pop_front();
      traiter(suivant.get());
    }
  }
  if (xcb_connection_has_error(ctx.connexion)) {
    // The server is gone: nothing more will come from it.
    ctx.boucle->ne_plus_surveiller(xcb_get_file_descriptor(ctx.connexion));
    ctx.boucle->arreter();
    return;
  }
  xcb_flush(ctx.connexion);
}

void PlateformeX11::traiter(const void* brut) {
  auto& ctx = *contexte_;
  const auto* e = static_cast<const xcb_generic_event_t*>(brut);
  const std::uint8_t type = e->response_type & 0x7F;
  if (type == 0) return;  // an error of a request nobody checks

  if (ctx.clavier && type == ctx.clavier->premier_evenement()) {
    if (ctx.clavier->traiter_evenement(e))
      if (auto* f = ctx.fenetre(ctx.fenetre_au_clavier)) f->modificateurs_changes();
    return;
  }
  if (ctx.randr && type == ctx.premier_evenement_randr + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
    relire_les_ecrans();
    if (sur_changement_d_ecrans) sur_changement_d_ecrans();
    return;
  }

  switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
      ctx.dernier_horodatage = k->time;
      if (auto* f = ctx.fenetre(k->event)) f->touche(k, type == XCB_KEY_PRESS);
      return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      // These share the layout of the button event up to the window.
      const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
      ctx.dernier_horodatage = b->time;
      if (auto* f = ctx.fenetre(b->event)) f->traiter(e);
      return;
    }
    case XCB_SELECTION_REQUEST:
    case XCB_SELECTION_CLEAR:
      selections_->traiter(e);
      return;
    case XCB_PROPERTY_NOTIFY: {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      ctx.dernier_horodatage = p->time;
      if (p->window == ctx.gestionnaire_des_reglages && p->atom == ctx.atomes._XSETTINGS_SETTINGS) {
        relire_les_reglages();
        return;
      }
      if (auto* f = ctx.fenetre(p->window)) f->traiter(e);
      return;
    }
    case XCB_EXPOSE:
      if (auto* f = ctx.fenetre(reinterpret_cast<const xcb_expose_event_t*>(e)->window)) f->traiter(e);
      return;
    case XCB_CONFIGURE_NOTIFY:
      if (auto* f = ctx.fenetre(reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window)) f->traiter(e);
      return;
    case XCB_MAP_NOTIFY:
      if (auto* f = ctx.fenetre(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window)) f->traiter(e);
      return;
    case XCB_UNMAP_NOTIFY:
      if (auto* f = ctx.fenetre(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window)) f->traiter(e);
      return;
    case XCB_CLIENT_MESSAGE: {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      // A new settings manager took over.
      if (m->window == ctx.ecran->root && m->type == ctx.atomes.MANAGER && m->format == 32 &&
          m->data.data32[1] == ctx.selection_des_reglages) {
        relire_les_reglages();
        return;
      }
      if (auto* f = ctx.fenetre(m->window)) f->traiter(e);
      return;
    }
    case XCB_DESTROY_NOTIFY:
      // The settings manager left: back to the default.
      if (reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == ctx.gestionnaire_des_reglages) {
        ctx.gestionnaire_des_reglages = XCB_NONE;
        relire_les_reglages();
      }
      return;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
      if (auto* f = ctx.fenetre(reinterpret_cast<const xcb_focus_in_event_t*>(e)->event)) f->traiter(e);
      return;
    default:
      return;
  }
}

}  // namespace orvath::cadriciel::plateforme::x11
