#include "compositeur_d_essai.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "tests/soutien/dossier_temporaire.hpp"
#include "primary-selection-unstable-v1-server-protocol.h"
#include "text-input-unstable-v3-server-protocol.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace orvath::cadriciel::plateforme::essais {

struct Fen {
  wl_resource* surface = nullptr;
  wl_resource* xdg = nullptr;
  wl_resource* role = nullptr;
  bool configure_envoye = false;
  std::vector<wl_resource*> rappels;
};

struct CompositeurDEssai::Etat {
  orvath::essais::DossierTemporaire dossier{"orvath-compositeur"};
  std::string socket;
  wl_display* affichage = nullptr;
  wl_event_loop* boucle = nullptr;
  int eveil = -1;
  std::mutex verrou;
  std::vector<std::pair<std::function<void(Etat&)>, std::promise<void>>> actions;
  bool arret = false;
  std::thread fil;

  std::vector<std::unique_ptr<Fen>> fenetres;
  std::vector<wl_resource*> pointeurs;
  std::vector<wl_resource*> claviers;
  std::vector<wl_resource*> appareils_de_donnees;
  std::map<wl_resource*, std::vector<std::string>> sources;
  wl_resource* selection_du_client = nullptr;
  std::vector<wl_resource*> appareils_primaires;
  wl_resource* primaire_du_client = nullptr;
  std::vector<int> silencieux;
  std::vector<wl_resource*> saisies;
  std::vector<wl_resource*> sorties;
  bool saisie_voulue = false;
  std::string carte;
  std::int32_t repetitions = 25;
  std::int32_t delai = 600;
  Demandes demandes;

  Fen* derniere() { return fenetres.empty() ? nullptr : fenetres.back().get(); }
  Fen* de_surface(wl_resource* s) {
    for (auto& f : fenetres)
      if (f->surface == s) return f.get();
    return nullptr;
  }
  wl_client* client() {
    auto* f = derniere();
    return f ? wl_resource_get_client(f->surface) : nullptr;
  }
  template <class F>
  void pour(std::vector<wl_resource*>& liste, F f) {
    auto* c = client();
    for (auto* r : liste)
      if (wl_resource_get_client(r) == c) f(r);
  }
  void configurer(Fen& f, std::int32_t l, std::int32_t h, const std::vector<std::uint32_t>& etats) {
    wl_array a;
    wl_array_init(&a);
    for (auto e : etats) *static_cast<std::uint32_t*>(wl_array_add(&a, sizeof e)) = e;
    xdg_toplevel_send_configure(f.role, l, h, &a);
    wl_array_release(&a);
    demandes.derniere_configuration = wl_display_next_serial(affichage);
    xdg_surface_send_configure(f.xdg, demandes.derniere_configuration);
    f.configure_envoye = true;
  }
};

namespace {

using Etat = CompositeurDEssai::Etat;
Etat* etat(wl_resource* r) { return static_cast<Etat*>(wl_resource_get_user_data(r)); }
void detruire(wl_client*, wl_resource* r) { wl_resource_destroy(r); }

// ---- surfaces
void s_attach(wl_client*, wl_resource*, wl_resource*, std::int32_t, std::int32_t) {}
void s_damage(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void s_frame(wl_client* c, wl_resource* s, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_callback_interface, 1, id);
  if (auto* f = etat(s)->de_surface(s)) f->rappels.push_back(r);
}
void s_region(wl_client*, wl_resource*, wl_resource*) {}
void s_commit(wl_client*, wl_resource* s) {
  auto& e = *etat(s);
  auto* f = e.de_surface(s);
  if (!f) return;
  if (f->role && !f->configure_envoye) e.configurer(*f, 0, 0, {});
  for (auto* r : f->rappels) {
    wl_callback_send_done(r, 0);
    wl_resource_destroy(r);
  }
  f->rappels.clear();
}
void s_transformation(wl_client*, wl_resource*, std::int32_t) {}
void s_echelle(wl_client*, wl_resource* s, std::int32_t echelle) { etat(s)->demandes.echelle_du_tampon = echelle; }
void s_damage_buffer(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
const struct wl_surface_interface surface_impl = {detruire, s_attach, s_damage, s_frame, s_region, s_region,
                                                  s_commit, s_transformation, s_echelle, s_damage_buffer,
                                                  nullptr};
void surface_detruite(wl_resource* s) {
  auto& e = *etat(s);
  std::erase_if(e.fenetres, [&](const std::unique_ptr<Fen>& f) { return f->surface == s; });
}

void r_ajout(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
const struct wl_region_interface region_impl = {detruire, r_ajout, r_ajout};

void c_surface(wl_client* c, wl_resource* comp, std::uint32_t id) {
  auto& e = *etat(comp);
  auto* r = wl_resource_create(c, &wl_surface_interface, wl_resource_get_version(comp), id);
  wl_resource_set_implementation(r, &surface_impl, &e, surface_detruite);
  auto f = std::make_unique<Fen>();
  f->surface = r;
  e.fenetres.push_back(std::move(f));
}
void c_region(wl_client* c, wl_resource* comp, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_region_interface, 1, id);
  wl_resource_set_implementation(r, &region_impl, etat(comp), nullptr);
}
const struct wl_compositor_interface compositeur_impl = {c_surface, c_region};
void lier_compositeur(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_compositor_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &compositeur_impl, d, nullptr);
}

// ---- xdg-shell
Fen* fen_du_role(wl_resource* r) {
  auto& e = *etat(r);
  for (auto& f : e.fenetres)
    if (f->role == r || f->xdg == r) return f.get();
  return nullptr;
}
void t_rien(wl_client*, wl_resource*) {}
void t_parent(wl_client*, wl_resource*, wl_resource*) {}
void t_texte(wl_client*, wl_resource*, const char*) {}
void t_menu(wl_client*, wl_resource*, wl_resource*, std::uint32_t, std::int32_t, std::int32_t) {}
void t_deplacer(wl_client*, wl_resource* r, wl_resource*, std::uint32_t serie) {
  etat(r)->demandes.serie_du_deplacement = serie;
}
void t_redimensionner(wl_client*, wl_resource* r, wl_resource*, std::uint32_t serie, std::uint32_t bord) {
  etat(r)->demandes.redimensionnement = std::pair{serie, bord};
}
void t_taille(wl_client*, wl_resource*, std::int32_t, std::int32_t) {}
void t_maximiser(wl_client*, wl_resource* r) { ++etat(r)->demandes.maximisations; }
void t_plein(wl_client*, wl_resource*, wl_resource*) {}
void t_minimiser(wl_client*, wl_resource* r) { etat(r)->demandes.minimisee = true; }
const struct xdg_toplevel_interface role_impl = {detruire,   t_parent,   t_texte,          t_texte,
                                                 t_menu,     t_deplacer, t_redimensionner, t_taille,
                                                 t_taille,   t_maximiser, t_rien,          t_plein,
                                                 t_rien,     t_minimiser};
void role_detruit(wl_resource* r) {
  if (auto* f = fen_du_role(r)) f->role = nullptr;
}

void x_role(wl_client* c, wl_resource* x, std::uint32_t id) {
  auto* r = wl_resource_create(c, &xdg_toplevel_interface, wl_resource_get_version(x), id);
  wl_resource_set_implementation(r, &role_impl, etat(x), role_detruit);
  if (auto* f = fen_du_role(x)) f->role = r;
}
void x_popup(wl_client*, wl_resource*, std::uint32_t, wl_resource*, wl_resource*) {}
void x_geometrie(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void x_acquitter(wl_client*, wl_resource* x, std::uint32_t serie) { etat(x)->demandes.dernier_acquittement = serie; }
const struct xdg_surface_interface xdg_surface_impl = {detruire, x_role, x_popup, x_geometrie, x_acquitter};
void xdg_detruite(wl_resource* r) {
  if (auto* f = fen_du_role(r)) f->xdg = nullptr;
}

void b_positionneur(wl_client*, wl_resource*, std::uint32_t) {}
void b_xdg_surface(wl_client* c, wl_resource* b, std::uint32_t id, wl_resource* surface) {
  auto& e = *etat(b);
  auto* r = wl_resource_create(c, &xdg_surface_interface, wl_resource_get_version(b), id);
  wl_resource_set_implementation(r, &xdg_surface_impl, &e, xdg_detruite);
  if (auto* f = e.de_surface(surface)) f->xdg = r;
}
void b_pong(wl_client*, wl_resource*, std::uint32_t) {}
const struct xdg_wm_base_interface bureau_impl = {detruire, b_positionneur, b_xdg_surface, b_pong};
void lier_bureau(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &xdg_wm_base_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &bureau_impl, d, nullptr);
}

// ---- seat
void retirer(std::vector<wl_resource*>& liste, wl_resource* r) { std::erase(liste, r); }
void pointeur_detruit(wl_resource* r) { retirer(etat(r)->pointeurs, r); }
void clavier_detruit(wl_resource* r) { retirer(etat(r)->claviers, r); }
void p_curseur(wl_client*, wl_resource*, std::uint32_t, wl_resource*, std::int32_t, std::int32_t) {}
const struct wl_pointer_interface pointeur_impl = {p_curseur, detruire};
const struct wl_keyboard_interface clavier_impl = {detruire};

void envoyer_la_carte(Etat& e, wl_resource* clavier) {
  const int fd = ::memfd_create("carte", MFD_CLOEXEC);
  const auto taille = e.carte.size() + 1;
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(taille)) != 0) return;
  if (::write(fd, e.carte.c_str(), taille) != static_cast<ssize_t>(taille)) return;
  wl_keyboard_send_keymap(clavier, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(taille));
  ::close(fd);
  if (wl_resource_get_version(clavier) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
    wl_keyboard_send_repeat_info(clavier, e.repetitions, e.delai);
}

void g_pointeur(wl_client* c, wl_resource* s, std::uint32_t id) {
  auto& e = *etat(s);
  auto* r = wl_resource_create(c, &wl_pointer_interface, wl_resource_get_version(s), id);
  wl_resource_set_implementation(r, &pointeur_impl, &e, pointeur_detruit);
  e.pointeurs.push_back(r);
}
void g_clavier(wl_client* c, wl_resource* s, std::uint32_t id) {
  auto& e = *etat(s);
  auto* r = wl_resource_create(c, &wl_keyboard_interface, wl_resource_get_version(s), id);
  wl_resource_set_implementation(r, &clavier_impl, &e, clavier_detruit);
  e.claviers.push_back(r);
  envoyer_la_carte(e, r);
}
void g_toucher(wl_client*, wl_resource*, std::uint32_t) {}
const struct wl_seat_interface siege_impl = {g_pointeur, g_clavier, g_toucher, detruire};
void lier_siege(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_seat_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &siege_impl, d, nullptr);
  wl_seat_send_capabilities(r, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD);
  if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(r, "siege0");
}

// ---- data device
void ecrire_dans(int fd, std::shared_ptr<const std::string> texte, std::size_t taille) {
  std::thread([fd, texte, taille] {
    sigset_t tube_rompu;
    sigemptyset(&tube_rompu);
    sigaddset(&tube_rompu, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &tube_rompu, nullptr);
    if (texte) {
      (void)!::write(fd, texte->data(), texte->size());
    } else {
      const std::string bloc(1 << 20, 'x');
      for (std::size_t fait = 0; fait < taille;) {
        const auto n = ::write(fd, bloc.data(), std::min(bloc.size(), taille - fait));
        if (n <= 0) break;
        fait += static_cast<std::size_t>(n);
      }
    }
    ::close(fd);
  }).detach();
}

struct Offre {
  CompositeurDEssai::Proprietaire proprietaire;
  std::shared_ptr<const std::string> texte;
  std::size_t taille;
  Etat* etat;
};
void o_accepter(wl_client*, wl_resource*, std::uint32_t, const char*) {}
void o_recevoir(wl_client*, wl_resource* r, const char*, std::int32_t fd) {
  auto& o = *static_cast<Offre*>(wl_resource_get_user_data(r));
  switch (o.proprietaire) {
    case CompositeurDEssai::Proprietaire::texte: ecrire_dans(fd, o.texte, 0); break;
    case CompositeurDEssai::Proprietaire::silencieux: o.etat->silencieux.push_back(fd); break;
    case CompositeurDEssai::Proprietaire::volumineux: ecrire_dans(fd, nullptr, o.taille); break;
  }
}
void o_fin(wl_client*, wl_resource*) {}
void o_actions(wl_client*, wl_resource*, std::uint32_t, std::uint32_t) {}
const struct wl_data_offer_interface offre_impl = {o_accepter, o_recevoir, detruire, o_fin, o_actions};
void offre_detruite(wl_resource* r) { delete static_cast<Offre*>(wl_resource_get_user_data(r)); }

void src_offrir(wl_client*, wl_resource* r, const char* type) { etat(r)->sources[r].push_back(type); }
void src_actions(wl_client*, wl_resource*, std::uint32_t) {}
const struct wl_data_source_interface source_impl = {src_offrir, detruire, src_actions};
void source_detruite(wl_resource* r) {
  auto& e = *etat(r);
  e.sources.erase(r);
  if (e.selection_du_client == r) e.selection_du_client = nullptr;
}

void ad_glisser(wl_client*, wl_resource*, wl_resource*, wl_resource*, wl_resource*, std::uint32_t) {}
void ad_selection(wl_client*, wl_resource* r, wl_resource* source, std::uint32_t) {
  auto& e = *etat(r);
  if (e.selection_du_client && e.selection_du_client != source) wl_data_source_send_cancelled(e.selection_du_client);
  e.selection_du_client = source;
}
const struct wl_data_device_interface appareil_impl = {ad_glisser, ad_selection, detruire};
void appareil_detruit(wl_resource* r) { retirer(etat(r)->appareils_de_donnees, r); }

void gd_source(wl_client* c, wl_resource* g, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_data_source_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &source_impl, etat(g), source_detruite);
  etat(g)->sources[r];
}
void gd_appareil(wl_client* c, wl_resource* g, std::uint32_t id, wl_resource*) {
  auto* r = wl_resource_create(c, &wl_data_device_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &appareil_impl, etat(g), appareil_detruit);
  etat(g)->appareils_de_donnees.push_back(r);
}
const struct wl_data_device_manager_interface donnees_impl = {gd_source, gd_appareil};
void lier_donnees(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &wl_data_device_manager_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &donnees_impl, d, nullptr);
}

// ---- text input
void ts_activer(wl_client*, wl_resource* r) { etat(r)->saisie_voulue = true; }
void ts_desactiver(wl_client*, wl_resource* r) { etat(r)->saisie_voulue = false; }
void ts_texte(wl_client*, wl_resource*, const char*, std::int32_t, std::int32_t) {}
void ts_cause(wl_client*, wl_resource*, std::uint32_t) {}
void ts_type(wl_client*, wl_resource*, std::uint32_t, std::uint32_t) {}
void ts_rectangle(wl_client*, wl_resource*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void ts_valider(wl_client*, wl_resource* r) {
  auto& e = *etat(r);
  ++e.demandes.validations_de_saisie;
  e.demandes.saisie_active = e.saisie_voulue;
}
const struct zwp_text_input_v3_interface saisie_impl = {detruire, ts_activer,   ts_desactiver, ts_texte,
                                                        ts_cause, ts_type,      ts_rectangle,  ts_valider};
void saisie_detruite(wl_resource* r) { retirer(etat(r)->saisies, r); }
void gs_saisie(wl_client* c, wl_resource* g, std::uint32_t id, wl_resource*) {
  auto* r = wl_resource_create(c, &zwp_text_input_v3_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &saisie_impl, etat(g), saisie_detruite);
  etat(g)->saisies.push_back(r);
}
const struct zwp_text_input_manager_v3_interface gestion_saisie_impl = {detruire, gs_saisie};
void lier_saisie(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &zwp_text_input_manager_v3_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &gestion_saisie_impl, d, nullptr);
}

// ---- output and decorations
void sortie_detruite(wl_resource* r) { retirer(etat(r)->sorties, r); }
const struct wl_output_interface sortie_impl = {detruire};
void lier_sortie(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto& e = *static_cast<Etat*>(d);
  auto* r = wl_resource_create(c, &wl_output_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &sortie_impl, &e, sortie_detruite);
  e.sorties.push_back(r);
  wl_output_send_geometry(r, 0, 0, 340, 210, WL_OUTPUT_SUBPIXEL_UNKNOWN, "essai", "essai", WL_OUTPUT_TRANSFORM_NORMAL);
  wl_output_send_mode(r, WL_OUTPUT_MODE_CURRENT, 2560, 1600, 60000);
  if (version >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(r, 2);
  if (version >= WL_OUTPUT_NAME_SINCE_VERSION) wl_output_send_name(r, "ESSAI-1");
  if (version >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(r);
}

void dec_mode(wl_client*, wl_resource* r, std::uint32_t mode) {
  // This compositor grants the mode asked for.
  etat(r)->demandes.mode_de_decoration = mode;
  zxdg_toplevel_decoration_v1_send_configure(r, mode);
}
void dec_sans_mode(wl_client*, wl_resource* r) { dec_mode(nullptr, r, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE); }
const struct zxdg_toplevel_decoration_v1_interface decoration_impl = {detruire, dec_mode, dec_sans_mode};
void gdec_decoration(wl_client* c, wl_resource* g, std::uint32_t id, wl_resource*) {
  auto* r = wl_resource_create(c, &zxdg_toplevel_decoration_v1_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &decoration_impl, etat(g), nullptr);
}
const struct zxdg_decoration_manager_v1_interface gestion_decorations_impl = {detruire, gdec_decoration};
void lier_decorations(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &zxdg_decoration_manager_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &gestion_decorations_impl, d, nullptr);
}

// ---- primary selection
void po_recevoir(wl_client* c, wl_resource* r, const char* t, std::int32_t fd) { o_recevoir(c, r, t, fd); }
const struct zwp_primary_selection_offer_v1_interface offre_primaire_impl = {po_recevoir, detruire};
void ps_offrir(wl_client* c, wl_resource* r, const char* t) { src_offrir(c, r, t); }
const struct zwp_primary_selection_source_v1_interface source_primaire_impl = {ps_offrir, detruire};
void source_primaire_detruite(wl_resource* r) {
  auto& e = *etat(r);
  e.sources.erase(r);
  if (e.primaire_du_client == r) e.primaire_du_client = nullptr;
}
void pa_selection(wl_client*, wl_resource* r, wl_resource* source, std::uint32_t) {
  auto& e = *etat(r);
  if (e.primaire_du_client && e.primaire_du_client != source)
    zwp_primary_selection_source_v1_send_cancelled(e.primaire_du_client);
  e.primaire_du_client = source;
}
const struct zwp_primary_selection_device_v1_interface appareil_primaire_impl = {pa_selection, detruire};
void appareil_primaire_detruit(wl_resource* r) { retirer(etat(r)->appareils_primaires, r); }
void gp_source(wl_client* c, wl_resource* g, std::uint32_t id) {
  auto* r = wl_resource_create(c, &zwp_primary_selection_source_v1_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &source_primaire_impl, etat(g), source_primaire_detruite);
  etat(g)->sources[r];
}
void gp_appareil(wl_client* c, wl_resource* g, std::uint32_t id, wl_resource*) {
  auto* r = wl_resource_create(c, &zwp_primary_selection_device_v1_interface, wl_resource_get_version(g), id);
  wl_resource_set_implementation(r, &appareil_primaire_impl, etat(g), appareil_primaire_detruit);
  etat(g)->appareils_primaires.push_back(r);
}
const struct zwp_primary_selection_device_manager_v1_interface primaire_impl = {gp_source, gp_appareil, detruire};
void lier_primaire(wl_client* c, void* d, std::uint32_t version, std::uint32_t id) {
  auto* r = wl_resource_create(c, &zwp_primary_selection_device_manager_v1_interface, static_cast<int>(version), id);
  wl_resource_set_implementation(r, &primaire_impl, d, nullptr);
}

int eveil(int fd, std::uint32_t, void* d) {
  auto& e = *static_cast<Etat*>(d);
  std::uint64_t n;
  (void)::read(fd, &n, sizeof n);
  std::vector<std::pair<std::function<void(Etat&)>, std::promise<void>>> actions;
  {
    std::lock_guard v(e.verrou);
    actions.swap(e.actions);
  }
  for (auto& [action, promesse] : actions) {
    action(e);
    wl_display_flush_clients(e.affichage);
    promesse.set_value();
  }
  return 0;
}

}  // namespace

std::unique_ptr<CompositeurDEssai> CompositeurDEssai::demarrer(std::string& pourquoi) {
  std::unique_ptr<CompositeurDEssai> c(new CompositeurDEssai());
  c->etat_ = std::make_unique<Etat>();
  auto& e = *c->etat_;
  // The French keymap the keyboard hands the client.
  xkb_context* contexte = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names noms{"evdev", "pc105", "fr", "", ""};
  xkb_keymap* carte = contexte ? xkb_keymap_new_from_names(contexte, &noms, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (carte) {
    char* texte = xkb_keymap_get_as_string(carte, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (texte) e.carte = texte;
    std::free(texte);
    xkb_keymap_unref(carte);
  }
  if (contexte) xkb_context_unref(contexte);
  if (e.carte.empty()) {
    pourquoi = "la disposition « fr » ne se compile pas (xkb-data manque ?)";
    return nullptr;
  }

  e.socket = (e.dossier / "compositeur").string();
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strncpy(adresse.sun_path, e.socket.c_str(), sizeof adresse.sun_path - 1);
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(s, 8) != 0) {
    pourquoi = "la socket du compositeur d'essai ne s'ouvre pas";
    if (s >= 0) ::close(s);
    return nullptr;
  }
  e.affichage = wl_display_create();
  e.boucle = wl_display_get_event_loop(e.affichage);
  if (wl_display_add_socket_fd(e.affichage, s) != 0) {
    pourquoi = "le compositeur d'essai refuse sa socket";
    return nullptr;
  }
  wl_global_create(e.affichage, &wl_compositor_interface, 4, &e, lier_compositeur);
  wl_global_create(e.affichage, &xdg_wm_base_interface, 4, &e, lier_bureau);
  wl_global_create(e.affichage, &wl_seat_interface, 8, &e, lier_siege);
  wl_global_create(e.affichage, &wl_data_device_manager_interface, 3, &e, lier_donnees);
  wl_global_create(e.affichage, &zwp_text_input_manager_v3_interface, 1, &e, lier_saisie);
  wl_global_create(e.affichage, &wl_output_interface, 4, &e, lier_sortie);
  wl_global_create(e.affichage, &zwp_primary_selection_device_manager_v1_interface, 1, &e, lier_primaire);
  wl_global_create(e.affichage, &zxdg_decoration_manager_v1_interface, 1, &e, lier_decorations);
  e.eveil = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  wl_event_loop_add_fd(e.boucle, e.eveil, WL_EVENT_READABLE, eveil, &e);
  e.fil = std::thread([&e] {
    while (!e.arret) {
      wl_event_loop_dispatch(e.boucle, -1);
      wl_display_flush_clients(e.affichage);
    }
  });
  return c;
}

CompositeurDEssai::~CompositeurDEssai() {
  if (!etat_ || !etat_->affichage) return;
  executer([](Etat& e) { e.arret = true; });
  etat_->fil.join();
  wl_display_destroy_clients(etat_->affichage);
  wl_display_destroy(etat_->affichage);
  ::close(etat_->eveil);
  for (int fd : etat_->silencieux) ::close(fd);
}

const std::string& CompositeurDEssai::socket() const { return etat_->socket; }

void CompositeurDEssai::executer(std::function<void(Etat&)> action) {
  std::promise<void> promesse;
  auto fait = promesse.get_future();
  {
    std::lock_guard v(etat_->verrou);
    etat_->actions.emplace_back(std::move(action), std::move(promesse));
  }
  const std::uint64_t un = 1;
  (void)::write(etat_->eveil, &un, sizeof un);
  fait.wait();
}

void CompositeurDEssai::fixer_repetition(std::int32_t par_seconde, std::int32_t delai_ms) {
  executer([=](Etat& e) {
    e.repetitions = par_seconde;
    e.delai = delai_ms;
    for (auto* k : e.claviers) wl_keyboard_send_repeat_info(k, par_seconde, delai_ms);
  });
}

void CompositeurDEssai::configurer(std::int32_t l, std::int32_t h, std::vector<std::uint32_t> etats) {
  executer([=](Etat& e) {
    if (auto* f = e.derniere(); f && f->role) e.configurer(*f, l, h, etats);
  });
}

void CompositeurDEssai::demander_fermeture() {
  executer([](Etat& e) {
    if (auto* f = e.derniere(); f && f->role) xdg_toplevel_send_close(f->role);
  });
}

void CompositeurDEssai::donner_le_clavier() {
  executer([](Etat& e) {
    auto* f = e.derniere();
    if (!f) return;
    wl_array touches;
    wl_array_init(&touches);
    e.pour(e.claviers, [&](wl_resource* k) {
      wl_keyboard_send_enter(k, wl_display_next_serial(e.affichage), f->surface, &touches);
    });
    wl_array_release(&touches);
  });
}

void CompositeurDEssai::touche(std::uint32_t cle, bool enfoncee) {
  executer([=](Etat& e) {
    e.pour(e.claviers, [&](wl_resource* k) {
      wl_keyboard_send_key(k, wl_display_next_serial(e.affichage), 0, cle,
                           enfoncee ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    });
  });
}

void CompositeurDEssai::modificateurs(std::uint32_t deposes, std::uint32_t verrouilles, std::uint32_t groupe) {
  executer([=](Etat& e) {
    e.pour(e.claviers, [&](wl_resource* k) {
      wl_keyboard_send_modifiers(k, wl_display_next_serial(e.affichage), deposes, 0, verrouilles, groupe);
    });
  });
}

void CompositeurDEssai::pointeur_entre(double x, double y) {
  executer([=](Etat& e) {
    auto* f = e.derniere();
    if (!f) return;
    e.pour(e.pointeurs, [&](wl_resource* p) {
      wl_pointer_send_enter(p, wl_display_next_serial(e.affichage), f->surface, wl_fixed_from_double(x),
                            wl_fixed_from_double(y));
      wl_pointer_send_frame(p);
    });
  });
}

void CompositeurDEssai::pointeur_va(double x, double y) {
  executer([=](Etat& e) {
    e.pour(e.pointeurs, [&](wl_resource* p) {
      wl_pointer_send_motion(p, 0, wl_fixed_from_double(x), wl_fixed_from_double(y));
      wl_pointer_send_frame(p);
    });
  });
}

std::uint32_t CompositeurDEssai::bouton(std::uint32_t code, bool enfonce) {
  std::uint32_t serie = 0;
  executer([&](Etat& e) {
    serie = wl_display_next_serial(e.affichage);
    e.pour(e.pointeurs, [&](wl_resource* p) {
      wl_pointer_send_button(p, serie, 0, code,
                             enfonce ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      wl_pointer_send_frame(p);
    });
  });
  return serie;
}

void CompositeurDEssai::molette(std::int32_t cent_vingtiemes) {
  executer([=](Etat& e) {
    e.pour(e.pointeurs, [&](wl_resource* p) {
      wl_pointer_send_axis_source(p, WL_POINTER_AXIS_SOURCE_WHEEL);
      wl_pointer_send_axis_value120(p, WL_POINTER_AXIS_VERTICAL_SCROLL, cent_vingtiemes);
      wl_pointer_send_axis(p, 0, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_double(cent_vingtiemes / 8.0));
      wl_pointer_send_frame(p);
    });
  });
}

void CompositeurDEssai::defilement_en_pixels(double dx, double dy) {
  executer([=](Etat& e) {
    e.pour(e.pointeurs, [&](wl_resource* p) {
      wl_pointer_send_axis_source(p, WL_POINTER_AXIS_SOURCE_FINGER);
      wl_pointer_send_axis(p, 0, WL_POINTER_AXIS_HORIZONTAL_SCROLL, wl_fixed_from_double(dx));
      wl_pointer_send_axis(p, 0, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_double(dy));
      wl_pointer_send_frame(p);
    });
  });
}

void CompositeurDEssai::proposer(Proprietaire proprietaire, std::string texte, std::size_t taille, bool primaire) {
  auto partage = std::make_shared<const std::string>(std::move(texte));
  executer([=](Etat& e) {
    e.pour(primaire ? e.appareils_primaires : e.appareils_de_donnees, [&](wl_resource* a) {
      auto* client = wl_resource_get_client(a);
      auto* offre = new Offre{proprietaire, partage, taille, &e};
      if (primaire) {
        auto* o = wl_resource_create(client, &zwp_primary_selection_offer_v1_interface, wl_resource_get_version(a), 0);
        wl_resource_set_implementation(o, &offre_primaire_impl, offre, offre_detruite);
        zwp_primary_selection_device_v1_send_data_offer(a, o);
        zwp_primary_selection_offer_v1_send_offer(o, "text/plain;charset=utf-8");
        zwp_primary_selection_device_v1_send_selection(a, o);
      } else {
        auto* o = wl_resource_create(client, &wl_data_offer_interface, wl_resource_get_version(a), 0);
        wl_resource_set_implementation(o, &offre_impl, offre, offre_detruite);
        wl_data_device_send_data_offer(a, o);
        wl_data_offer_send_offer(o, "text/plain;charset=utf-8");
        wl_data_device_send_selection(a, o);
      }
    });
  });
}

std::optional<std::string> CompositeurDEssai::lire_la_selection_du_client(const std::function<void()>& tourner,
                                                                          bool primaire) {
  int tube[2] = {-1, -1};
  bool offerte = false;
  if (::pipe2(tube, O_CLOEXEC) != 0) return std::nullopt;
  executer([&](Etat& e) {
    auto* s = primaire ? e.primaire_du_client : e.selection_du_client;
    if (!s) return;
    const auto& types = e.sources[s];
    if (std::find(types.begin(), types.end(), "text/plain;charset=utf-8") == types.end()) return;
    if (primaire) zwp_primary_selection_source_v1_send_send(s, "text/plain;charset=utf-8", tube[1]);
    else wl_data_source_send_send(s, "text/plain;charset=utf-8", tube[1]);
    offerte = true;
  });
  ::close(tube[1]);
  std::optional<std::string> texte;
  if (offerte) {
    texte.emplace();
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char tampon[4096];
    while (std::chrono::steady_clock::now() < limite) {
      pollfd p{tube[0], POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) {
        tourner();
        continue;
      }
      const auto n = ::read(tube[0], tampon, sizeof tampon);
      if (n <= 0) break;
      texte->append(tampon, static_cast<std::size_t>(n));
    }
  }
  ::close(tube[0]);
  return texte;
}

void CompositeurDEssai::methode_entre() {
  executer([](Etat& e) {
    auto* f = e.derniere();
    if (!f) return;
    e.pour(e.saisies, [&](wl_resource* t) { zwp_text_input_v3_send_enter(t, f->surface); });
  });
}

void CompositeurDEssai::preedition(const std::string& texte, std::int32_t debut, std::int32_t fin) {
  executer([=](Etat& e) {
    e.pour(e.saisies, [&](wl_resource* t) {
      zwp_text_input_v3_send_preedit_string(t, texte.c_str(), debut, fin);
      zwp_text_input_v3_send_done(t, e.demandes.validations_de_saisie);
    });
  });
}

void CompositeurDEssai::validation(const std::string& texte) {
  executer([=](Etat& e) {
    e.pour(e.saisies, [&](wl_resource* t) {
      zwp_text_input_v3_send_commit_string(t, texte.c_str());
      zwp_text_input_v3_send_done(t, e.demandes.validations_de_saisie);
    });
  });
}

void CompositeurDEssai::entrer_dans_la_sortie() {
  executer([](Etat& e) {
    auto* f = e.derniere();
    if (!f) return;
    e.pour(e.sorties, [&](wl_resource* o) { wl_surface_send_enter(f->surface, o); });
  });
}

CompositeurDEssai::Demandes CompositeurDEssai::demandes() {
  Demandes d;
  executer([&](Etat& e) {
    d = e.demandes;
    d.selection_du_client = e.selection_du_client != nullptr;
    d.primaire_du_client = e.primaire_du_client != nullptr;
  });
  return d;
}

}  // namespace orvath::cadriciel::plateforme::essais
