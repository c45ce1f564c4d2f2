#pragma once
// Raw display-server handles from which a surface is made. Plain values so
// the layer that owns the windows need not be linked here.

#include <cstdint>
#include <variant>

namespace orvath::cadriciel::gpu {

struct PoigneeXcb {
  void* connexion = nullptr;     // xcb_connection_t*
  std::uint32_t fenetre = 0;     // xcb_window_t
  std::uint32_t visuel = 0;      // xcb_visualid_t, 0 when unknown
  int ecran = 0;
};

struct PoigneeWayland {
  void* affichage = nullptr;     // wl_display*
  void* surface = nullptr;       // wl_surface*
};

using PoigneeFenetre = std::variant<PoigneeXcb, PoigneeWayland>;

}  // namespace orvath::cadriciel::gpu
