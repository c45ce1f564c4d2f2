#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/plateforme/boucle.hpp"
#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::plateforme {

struct Ecran {
  std::uint32_t identifiant = 0;
  std::string nom;
  Rectangle limites;  // logical pixels
  bool principal = false;
  friend bool operator==(const Ecran&, const Ecran&) = default;
};

// The clipboard proper, and the primary selection of X11 (the last
// selected text, pasted with the middle button).
enum class Selection : std::uint8_t { presse_papiers, primaire };

// The window system: windows, displays, the clipboard and the GUI thread's
// event loop. Created on the GUI thread and used only there, except for
// `boucle().publier` and `boucle().arreter`.
class Plateforme {
 public:
  virtual ~Plateforme() = default;

  virtual Boucle& boucle() = 0;
  // Runs the loop until `quitter`; `au_demarrage` runs in its first turn.
  virtual void executer(std::function<void()> au_demarrage) = 0;
  virtual void quitter() = 0;

  virtual std::expected<std::unique_ptr<Fenetre>, Erreur> ouvrir_fenetre(const OptionsDeFenetre& options) = 0;

  virtual std::vector<Ecran> ecrans() const = 0;
  std::optional<Ecran> ecran_principal() const;
  virtual Apparence apparence() const = 0;

  // Text of the selection, none when it is empty or holds no text.
  virtual std::expected<std::optional<std::string>, Erreur> lire_selection(Selection selection) = 0;
  // The platform owns the text until another program takes the selection.
  virtual std::expected<void, Erreur> ecrire_selection(Selection selection, std::string texte) = 0;

  // The displays changed (plugged, moved, resized).
  std::function<void()> sur_changement_d_ecrans;
};

// Opens the platform of the session: Wayland when WAYLAND_DISPLAY names a
// compositor that answers, X11 when DISPLAY names a display.
std::expected<std::unique_ptr<Plateforme>, Erreur> ouvrir_plateforme();

}  // namespace orvath::cadriciel::plateforme
