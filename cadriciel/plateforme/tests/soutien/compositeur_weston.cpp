#include "compositeur_weston.hpp"

#include <wayland-client.h>

#include <thread>

namespace orvath::cadriciel::plateforme::essais {

std::unique_ptr<WestonPrive> WestonPrive::demarrer(std::string& pourquoi) {
  std::unique_ptr<WestonPrive> w(new WestonPrive());
  auto weston = Processus::lancer({"env", "XDG_RUNTIME_DIR=" + w->dossier().string(), "weston",
                                  "--backend=headless-backend.so", "--use-pixman", "--shell=desktop-shell.so",
                                  "--socket=orvath-essai", "--no-config", "--idle-time=0", "--width=1024",
                                  "--height=768",
                                   "--log=" + (w->dossier() / "weston.log").string()},
                                 std::nullopt);
  if (weston) w->weston_.emplace(std::move(*weston));
  if (!w->weston_) {
    pourquoi = "weston n'a pas pu être lancé";
    return nullptr;
  }
  // Ready once its socket takes a connection and answers a round trip.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < limite) {
    if (w->weston_->termine()) {
      pourquoi = "weston s'est arrêté au démarrage (est-il installé ?)";
      return nullptr;
    }
    if (std::filesystem::exists(w->socket())) {
      if (wl_display* d = wl_display_connect(w->socket().c_str())) {
        const bool pret = wl_display_roundtrip(d) >= 0;
        wl_display_disconnect(d);
        if (pret) return w;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pourquoi = "weston n'a pas ouvert sa socket à temps";
  return nullptr;
}

WestonPrive::~WestonPrive() { weston_.reset(); }

}  // namespace orvath::cadriciel::plateforme::essais
