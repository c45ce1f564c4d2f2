#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/plateforme.hpp"
#include "cadriciel/plateforme/wayland/contexte_wayland.hpp"

namespace orvath::cadriciel::plateforme::wayland {

// The clipboard through the seat's data device, and the primary selection
// through the primary-selection protocol when the compositor offers it.
// Reading takes the text of the compositor's current offer through a pipe,
// with the same limits as on X11: an owner silent for 2 s is given up, and
// at most 64 MiB are read, so that another program can neither hang nor
// exhaust this one. Writing offers our text as UTF-8; the compositor then
// asks for it through pipes that a thread of its own fills, so a slow
// reader never holds the loop.
class SelectionsWayland {
 public:
  static constexpr std::chrono::milliseconds delai_de_transfert{2000};
  static constexpr std::size_t taille_maximale = 64u << 20;

  explicit SelectionsWayland(ContexteWayland& contexte);
  ~SelectionsWayland();

  std::expected<std::optional<std::string>, Erreur> lire(Selection selection);
  std::expected<void, Erreur> ecrire(Selection selection, std::string texte);

  // One selection: its device, the offer the compositor holds, ours, and
  // the protocol's requests (the two protocols have the same shape).
  struct Canal {
    ContexteWayland* contexte = nullptr;
    void* appareil = nullptr;
    void* offre = nullptr;
    std::map<void*, std::set<std::string>> types;
    void* source = nullptr;
    std::shared_ptr<const std::string> texte;
    std::function<void*()> creer_source;
    std::function<void(void*, const char*)> offrir;
    std::function<void(void*)> prendre;
    std::function<void(void*)> detruire_source;
    std::function<void(void*, const char*, int)> recevoir;
    std::function<void(void*)> detruire_offre;
    std::function<void()> detruire_appareil;

    void offre_nouvelle(void* o);
    void type_offert(void* o, const char* type);
    void selection(void* o);
    void source_annulee(void* s);
    void envoyer(int fd);
  };

 private:
  ContexteWayland& contexte_;
  std::unique_ptr<Canal> presse_papiers_;
  std::unique_ptr<Canal> primaire_;
};

}  // namespace orvath::cadriciel::plateforme::wayland
