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

namespace orvath::cadriciel::plateforme::wayland {

namespace {

// The text types, most wanted first.
constexpr std::array<const char*, 4> types_texte = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                                    "TEXT"};

SelectionsWayland* de(void* d) { return static_cast<SelectionsWayland*>(d); }

void offre_type(void* d, wl_data_offer* o, const char* type) { de(d)->type_offert(o, type); }
void offre_actions(void*, wl_data_offer*, std::uint32_t) {}
void offre_action(void*, wl_data_offer*, std::uint32_t) {}
const wl_data_offer_listener ecoute_offre = {offre_type, offre_actions, offre_action};

void appareil_offre(void* d, wl_data_device*, wl_data_offer* o) { de(d)->offre_nouvelle(o); }
void appareil_entree(void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* o) {
  // Dragging is not handled: the offer of a drag is let go at once.
  if (o) wl_data_offer_destroy(o);
}
void appareil_sortie(void*, wl_data_device*) {}
void appareil_mouvement(void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void appareil_depot(void*, wl_data_device*) {}
void appareil_selection(void* d, wl_data_device*, wl_data_offer* o) { de(d)->selection(o); }
const wl_data_device_listener ecoute_appareil = {appareil_offre,     appareil_entree, appareil_sortie,
                                                 appareil_mouvement, appareil_depot,  appareil_selection};

void source_cible(void*, wl_data_source*, const char*) {}
void source_envoi(void* d, wl_data_source*, const char* type, std::int32_t fd) { de(d)->envoyer(type, fd); }
void source_annulee(void* d, wl_data_source* s) { de(d)->source_annulee(s); }
void source_depot(void*, wl_data_source*) {}
void source_fin(void*, wl_data_source*) {}
void source_action(void*, wl_data_source*, std::uint32_t) {}
const wl_data_source_listener ecoute_source = {source_cible, source_envoi, source_annulee,
                                               source_depot, source_fin,   source_action};

}  // namespace

std::unique_ptr<SelectionsWayland> SelectionsWayland::ouvrir(ContexteWayland& contexte) {
  if (!contexte.gestionnaire_de_donnees || !contexte.siege) return nullptr;
  std::unique_ptr<SelectionsWayland> s(new SelectionsWayland(contexte));
  s->appareil_ = wl_data_device_manager_get_data_device(contexte.gestionnaire_de_donnees, contexte.siege);
  wl_data_device_add_listener(s->appareil_, &ecoute_appareil, s.get());
  return s;
}

SelectionsWayland::~SelectionsWayland() {
  for (auto& [offre, types] : types_) wl_data_offer_destroy(offre);
  if (source_) wl_data_source_destroy(source_);
  if (appareil_) wl_data_device_destroy(appareil_);
}

void SelectionsWayland::offre_nouvelle(wl_data_offer* offre) {
  types_[offre];
  wl_data_offer_add_listener(offre, &ecoute_offre, this);
}

void SelectionsWayland::type_offert(wl_data_offer* offre, const char* type) {
  if (auto it = types_.find(offre); it != types_.end() && type) it->second.insert(type);
}

void SelectionsWayland::selection(wl_data_offer* offre) {
  if (offre_ && offre_ != offre) {
    types_.erase(offre_);
    wl_data_offer_destroy(offre_);
  }
  offre_ = offre;
}

void SelectionsWayland::source_annulee(wl_data_source* source) {
  // Another program took the clipboard.
  if (source == source_) {
    source_ = nullptr;
    texte_.reset();
  }
  wl_data_source_destroy(source);
}

void SelectionsWayland::envoyer(const char*, int fd) {
  if (!texte_) {
    ::close(fd);
    return;
  }
  // The reader may be slow or never read: a thread of its own writes.
  std::thread([texte = texte_, fd] {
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

std::expected<void, Erreur> SelectionsWayland::ecrire(std::string texte) {
  auto* source = wl_data_device_manager_create_data_source(contexte_.gestionnaire_de_donnees);
  if (!source) return std::unexpected(Erreur{"le presse-papiers n'a pas pu être pris"});
  wl_data_source_add_listener(source, &ecoute_source, this);
  for (const char* type : types_texte) wl_data_source_offer(source, type);
  wl_data_device_set_selection(appareil_, source, contexte_.serie_de_la_derniere_entree);
  if (source_) wl_data_source_destroy(source_);
  source_ = source;
  texte_ = std::make_shared<const std::string>(std::move(texte));
  wl_display_flush(contexte_.affichage);
  return {};
}

std::expected<std::optional<std::string>, Erreur> SelectionsWayland::lire() {
  // Ours: no round trip through the compositor, which would ask us for it
  // while we wait.
  if (source_ && texte_) return std::optional<std::string>{*texte_};
  if (!offre_) return std::optional<std::string>{};
  const auto& types = types_[offre_];
  const char* type = nullptr;
  for (const char* t : types_texte)
    if (types.contains(t)) {
      type = t;
      break;
    }
  if (!type) return std::optional<std::string>{};
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return std::unexpected(Erreur{"le contenu du presse-papiers n'a pas pu être lu"});
  wl_data_offer_receive(offre_, type, tube[1]);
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
