#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "cadriciel/plateforme/plateforme.hpp"

namespace orvath::cadriciel::plateforme::wayland {

struct ContexteWayland;
class Siege;
class SelectionsWayland;
class SaisieWayland;

// The platform over a Wayland compositor, through wayland-client: xdg-shell
// windows, xdg-decoration when offered, the seat's pointer and keyboard
// (xkbcommon with the compositor's keymap), the outputs and their scale.
class PlateformeWayland final : public Plateforme {
 public:
  // `nom` is a socket name such as "wayland-0" or a path; none: the
  // compositor that WAYLAND_DISPLAY names.
  static std::expected<std::unique_ptr<PlateformeWayland>, Erreur> ouvrir(
      const std::optional<std::string>& nom = std::nullopt, Horloge horloge = {});
  ~PlateformeWayland() override;

  Boucle& boucle() override;
  void executer(std::function<void()> au_demarrage) override;
  void quitter() override;
  std::expected<std::unique_ptr<Fenetre>, Erreur> ouvrir_fenetre(const OptionsDeFenetre& options) override;
  std::vector<Ecran> ecrans() const override;
  Apparence apparence() const override;
  std::expected<std::optional<std::string>, Erreur> lire_selection(Selection selection) override;
  std::expected<void, Erreur> ecrire_selection(Selection selection, std::string texte) override;

  // Reads and handles what the compositor sent, without waiting.
  void traiter_les_evenements();
  // False once the connection to the compositor is broken.
  bool connectee() const;
  // The compositor offers server-side decorations.
  bool offre_des_decorations() const;

 private:
  PlateformeWayland();

  std::unique_ptr<ContexteWayland> contexte_;
  std::unique_ptr<Siege> siege_;
  std::unique_ptr<SelectionsWayland> selections_;
  std::unique_ptr<SaisieWayland> saisie_;
};

}  // namespace orvath::cadriciel::plateforme::wayland
