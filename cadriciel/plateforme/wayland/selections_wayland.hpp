#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <string>

#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/wayland/contexte_wayland.hpp"

struct wl_data_device;
struct wl_data_offer;
struct wl_data_source;

namespace orvath::cadriciel::plateforme::wayland {

// The clipboard through the seat's data device. Reading takes the text of
// the compositor's current offer through a pipe, with the same limits as
// on X11: an owner silent for 2 s is given up, and at most 64 MiB are read,
// so that another program can neither hang nor exhaust this one. Writing
// offers our text as UTF-8; the compositor then asks for it through pipes
// that a thread of its own fills, so a slow reader never holds the loop.
class SelectionsWayland {
 public:
  static constexpr std::chrono::milliseconds delai_de_transfert{2000};
  static constexpr std::size_t taille_maximale = 64u << 20;

  // None when the compositor has no data device manager or no seat.
  static std::unique_ptr<SelectionsWayland> ouvrir(ContexteWayland& contexte);
  ~SelectionsWayland();

  std::expected<std::optional<std::string>, Erreur> lire();
  std::expected<void, Erreur> ecrire(std::string texte);

  // Listener entry points.
  void offre_nouvelle(wl_data_offer* offre);
  void type_offert(wl_data_offer* offre, const char* type);
  void selection(wl_data_offer* offre);
  void source_annulee(wl_data_source* source);
  void envoyer(const char* type, int fd);

 private:
  explicit SelectionsWayland(ContexteWayland& contexte) : contexte_(contexte) {}
  ContexteWayland& contexte_;
  wl_data_device* appareil_ = nullptr;
  // The selection on offer and the types offered with it.
  wl_data_offer* offre_ = nullptr;
  std::map<wl_data_offer*, std::set<std::string>> types_;
  // Our own selection, while the compositor keeps it.
  wl_data_source* source_ = nullptr;
  std::shared_ptr<const std::string> texte_;
};

}  // namespace orvath::cadriciel::plateforme::wayland
