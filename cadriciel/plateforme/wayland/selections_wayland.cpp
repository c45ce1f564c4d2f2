#include "cadriciel/plateforme/wayland/selections_wayland.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "primary-selection-unstable-v1-client-protocol.h"

namespace orvath::cadriciel::plateforme::wayland {

namespace {

using Canal = SelectionsWayland::Canal;

// The text types, most wanted first.
constexpr std::array<const char*, 4> types_texte = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                                    "TEXT"};

Canal* de(void* d) { return static_cast<Canal*>(d); }

// ---- the data device (the clipboard)
void offre_type(void* d, wl_data_offer* o, const char* type) { de(d)->type_offert(o, type); }
void offre_actions(void*, wl_data_offer*, std::uint32_t) {}
void offre_action(void*, wl_data_offer*, std::uint32_t) {}
const wl_data_offer_listener ecoute_offre = {offre_type, offre_actions, offre_action};

void appareil_offre(void* d, wl_data_device*, wl_data_offer* o) {
  de(d)->offre_nouvelle(o);
  wl_data_offer_add_listener(o, &ecoute_offre, d);
}
void appareil_entree(void* d, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                     wl_data_offer* o) {
  // Dragging is not handled: the offer of a drag is let go at once.
  if (o) {
    de(d)->types.erase(o);
    wl_data_offer_destroy(o);
  }
}
void appareil_sortie(void*, wl_data_device*) {}
void appareil_mouvement(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void appareil_depot(void*, wl_data_device*) {}
void appareil_selection(void* d, wl_data_device*, wl_data_offer* o) { de(d)->selection(o); }
const wl_data_device_listener ecoute_appareil = {appareil_offre,     appareil_entree, appareil_sortie,
                                                 appareil_mouvement, appareil_depot,  appareil_selection};

void source_cible(void*, wl_data_source*, const char*) {}
void source_envoi(void* d, wl_data_source*, const char*, std::int32_t fd) { de(d)->envoyer(fd); }
void source_annulee(void* d, wl_data_source* s) { de(d)->source_annulee(s); }
void source_depot(void*, wl_data_source*) {}
void source_fin(void*, wl_data_source*) {}
void source_action(void*, wl_data_source*, std::uint32_t) {}
const wl_data_source_listener ecoute_source = {source_cible, source_envoi, source_annulee,
                                               source_depot, source_fin,   source_action};

// ---- the primary selection
void p_offre_type(void* d, zwp_primary_selection_offer_v1* o, const char* type) { de(d)->type_offert(o, type); }
const zwp_primary_selection_offer_v1_listener ecoute_offre_primaire = {p_offre_type};
void p_appareil_offre(void* d, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* o) {
  de(d)->offre_nouvelle(o);
  zwp_primary_selection_offer_v1_add_listener(o, &ecoute_offre_primaire, d);
}
void p_appareil_selection(void* d, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* o) {
  de(d)->selection(o);
}
const zwp_primary_selection_device_v1_listener ecoute_appareil_primaire = {p_appareil_offre, p_appareil_selection};
void p_source_envoi(void* d, zwp_primary_selection_source_v1*, const char*, std::int32_t fd) { de(d)->envoyer(fd); }
void p_source_annulee(void* d, zwp_primary_selection_source_v1* s) { de(d)->source_annulee(s); }
const zwp_primary_selection_source_v1_listener ecoute_source_primaire = {p_source_envoi, p_source_annulee};

std::unique_ptr<Canal> presse_papiers(ContexteWayland& ctx) {
  if (!ctx.gestionnaire_de_donnees || !ctx.siege) return nullptr;
  auto c = std::make_unique<Canal>();
  c->contexte = &ctx;
  auto* appareil = wl_data_device_manager_get_data_device(ctx.gestionnaire_de_donnees, ctx.siege);
  wl_data_device_add_listener(appareil, &ecoute_appareil, c.get());
  c->appareil = appareil;
  Canal* brut = c.get();
  c->creer_source = [&ctx, brut]() -> void* {
    auto* s = wl_data_device_manager_create_data_source(ctx.gestionnaire_de_donnees);
    if (s) wl_data_source_add_listener(s, &ecoute_source, brut);
    return s;
  };
  c->offrir = [](void* s, const char* t) { wl_data_source_offer(static_cast<wl_data_source*>(s), t); };
  c->prendre = [&ctx, appareil](void* s) {
    wl_data_device_set_selection(appareil, static_cast<wl_data_source*>(s), ctx.serie_de_la_derniere_entree);
  };
  c->detruire_source = [](void* s) { wl_data_source_destroy(static_cast<wl_data_source*>(s)); };
  c->recevoir = [](void* o, const char* t, int fd) { wl_data_offer_receive(static_cast<wl_data_offer*>(o), t, fd); };
  c->detruire_offre = [](void* o) { wl_data_offer_destroy(static_cast<wl_data_offer*>(o)); };
  c->detruire_appareil = [appareil] { wl_data_device_destroy(appareil); };
  return c;
}

std::unique_ptr<Canal> primaire(ContexteWayland& ctx) {
  if (!ctx.gestionnaire_de_primaire || !ctx.siege) return nullptr;
  auto c = std::make_unique<Canal>();
  c->contexte = &ctx;
  auto* appareil = zwp_primary_selection_device_manager_v1_get_device(ctx.gestionnaire_de_primaire, ctx.siege);
  zwp_primary_selection_device_v1_add_listener(appareil, &ecoute_appareil_primaire, c.get());
  c->appareil = appareil;
  Canal* brut = c.get();
  c->creer_source = [&ctx, brut]() -> void* {
    auto* s = zwp_primary_selection_device_manager_v1_create_source(ctx.gestionnaire_de_primaire);
    if (s) zwp_primary_selection_source_v1_add_listener(s, &ecoute_source_primaire, brut);
    return s;
  };
  c->offrir = [](void* s, const char* t) {
    zwp_primary_selection_source_v1_offer(static_cast<zwp_primary_selection_source_v1*>(s), t);
  };
  c->prendre = [&ctx, appareil](void* s) {
    zwp_primary_selection_device_v1_set_selection(appareil, static_cast<zwp_primary_selection_source_v1*>(s),
                                                  ctx.serie_de_la_derniere_entree);
  };
  c->detruire_source = [](void* s) {
    zwp_primary_selection_source_v1_destroy(static_cast<zwp_primary_selection_source_v1*>(s));
  };
  c->recevoir = [](void* o, const char* t, int fd) {
    zwp_primary_selection_offer_v1_receive(static_cast<zwp_primary_selection_offer_v1*>(o), t, fd);
  };
  c->detruire_offre = [](void* o) {
    zwp_primary_selection_offer_v1_destroy(static_cast<zwp_primary_selection_offer_v1*>(o));
  };
  c->detruire_appareil = [appareil] { zwp_primary_selection_device_v1_destroy(appareil); };
  return c;
}

}  // namespace

void Canal::offre_nouvelle(void* o) { types[o]; }

void Canal::type_offert(void* o, const char* type) {
  if (auto it = types.find(o); it != types.end() && type) it->second.insert(type);
}

void Canal::selection(void* o) {
  if (offre && offre != o) {
    types.erase(offre);
    detruire_offre(offre);
  }
  offre = o;
}

void Canal::source_annulee(void* s) {
  // Another program took the selection.
  if (s == source) {
    source = nullptr;
    texte.reset();
  }
  detruire_source(s);
}

void Canal::envoyer(int fd) {
  if (!texte) {
    ::close(fd);
    return;
  }
  // The reader may be slow or never read: a thread of its own writes.
  std::thread([texte = texte, fd] {
    // A reader that goes away makes the write fail, not the program stop.
    sigset_t tube_rompu;
    sigemptyset(&tube_rompu);
    sigaddset(&tube_rompu, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &tube_rompu, nullptr);
    std::size_t fait = 0;
    while (fait < texte->size()) {
      const auto n = ::write(fd, texte->data() + fait, texte->size() - fait);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      fait += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }).detach();
}

SelectionsWayland::SelectionsWayland(ContexteWayland& contexte)
    : contexte_(contexte), presse_papiers_(presse_papiers(contexte)), primaire_(primaire(contexte)) {}

SelectionsWayland::~SelectionsWayland() {
  for (auto* c : {presse_papiers_.get(), primaire_.get()}) {
    if (!c) continue;
    for (auto& [offre, types] : c->types) c->detruire_offre(offre);
    if (c->source) c->detruire_source(c->source);
    c->detruire_appareil();
  }
}

std::expected<void, Erreur> SelectionsWayland::ecrire(Selection selection, std::string texte) {
  auto* c = selection == Selection::presse_papiers ? presse_papiers_.get() : primaire_.get();
  const char* echec = selection == Selection::presse_papiers ? "le presse-papiers n'a pas pu être pris"
                                                             : "la sélection primaire n'a pas pu être prise";
  if (!c) return std::unexpected(Erreur{echec});
  void* source = c->creer_source();
  if (!source) return std::unexpected(Erreur{echec});
  for (const char* type : types_texte) c->offrir(source, type);
  c->prendre(source);
  if (c->source) c->detruire_source(c->source);
  c->source = source;
  c->texte = std::make_shared<const std::string>(std::move(texte));
  wl_display_flush(contexte_.affichage);
  return {};
}

std::expected<std::optional<std::string>, Erreur> SelectionsWayland::lire(Selection selection) {
  auto* c = selection == Selection::presse_papiers ? presse_papiers_.get() : primaire_.get();
  if (!c)
    return std::unexpected(Erreur{selection == Selection::presse_papiers
                                      ? "le compositeur n'offre pas de presse-papiers"
                                      : "le compositeur n'offre pas de sélection primaire"});
  // Ours: no round trip through the compositor, which would ask us for it
  // while we wait.
  if (c->source && c->texte) return std::optional<std::string>{*c->texte};
  if (!c->offre) return std::optional<std::string>{};
  const auto& types = c->types[c->offre];
  const char* type = nullptr;
  for (const char* t : types_texte)
    if (types.contains(t)) {
      type = t;
      break;
    }
  if (!type) return std::optional<std::string>{};
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return std::unexpected(Erreur{"le contenu du presse-papiers n'a pas pu être lu"});
  c->recevoir(c->offre, type, tube[1]);
  ::close(tube[1]);
  wl_display_flush(contexte_.affichage);
  std::string texte;
  std::array<char, 65536> tampon;
  for (;;) {
    pollfd p{tube[0], POLLIN, 0};
    const int pret = ::poll(&p, 1, static_cast<int>(delai_de_transfert.count()));
    if (pret < 0 && errno == EINTR) continue;
    if (pret <= 0) {
      ::close(tube[0]);
      return std::unexpected(Erreur{"le programme qui tient le presse-papiers ne répond pas"});
    }
    const auto n = ::read(tube[0], tampon.data(), tampon.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(tube[0]);
      return std::unexpected(Erreur{"le contenu du presse-papiers n'a pas pu être lu"});
    }
    if (n == 0) break;
    if (texte.size() + static_cast<std::size_t>(n) > taille_maximale) {
      ::close(tube[0]);
      return std::unexpected(Erreur{"le contenu du presse-papiers dépasse 64 Mio"});
    }
    texte.append(tampon.data(), static_cast<std::size_t>(n));
  }
  ::close(tube[0]);
  return std::optional<std::string>{std::move(texte)};
}

}  // namespace orvath::cadriciel::plateforme::wayland
