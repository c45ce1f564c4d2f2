#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cadriciel/plateforme/wayland/contexte_wayland.hpp"

struct zwp_text_input_v3;

namespace orvath::cadriciel::plateforme::wayland {

// The compositor's input method through text-input-v3: while a window with
// a text input holds the keyboard, the text input is enabled, and what the
// input method composes reaches the window's input-method channel as
// marked text, then as committed text.
class SaisieWayland {
 public:
  // None when the compositor offers no text-input-v3 or no seat.
  static std::unique_ptr<SaisieWayland> ouvrir(ContexteWayland& contexte);
  ~SaisieWayland();

  // The focused text input changed or moved: tells the input method.
  void actualiser();

  // Listener entry points.
  void entree(wl_surface* surface);
  void sortie();
  void preedition(const char* texte, std::int32_t debut, std::int32_t fin);
  void validation(const char* texte);
  void fin(std::uint32_t serie);

 private:
  explicit SaisieWayland(ContexteWayland& contexte) : contexte_(contexte) {}
  SaisieDeTexte* saisie() const;
  void envoyer_l_etat();

  ContexteWayland& contexte_;
  zwp_text_input_v3* saisie_ = nullptr;
  FenetreWayland* fenetre_ = nullptr;
  bool active_ = false;
  std::uint32_t validations_ = 0;
  // Pending until `done`.
  std::optional<std::string> preedition_;
  std::int32_t debut_ = -1;
  std::int32_t fin_ = -1;
  std::optional<std::string> validation_;
  bool preedition_affichee_ = false;
};

}  // namespace orvath::cadriciel::plateforme::wayland
