#pragma once

#include <expected>
#include <memory>
#include <string>

#include "cadriciel/plateforme/plateforme.hpp"

namespace orvath::cadriciel::plateforme::x11 {

struct ContexteX11;
class SelectionsX11;

// The platform over an X server, through xcb: one connection, its first
// screen's ARGB visual, XKB for the keyboard, RandR for the displays.
class PlateformeX11 final : public Plateforme {
 public:
  // `affichage` is a display name such as ":62".
  static std::expected<std::unique_ptr<PlateformeX11>, Erreur> ouvrir(const std::string& affichage,
                                                                       Horloge horloge = {});
  ~PlateformeX11() override;

  Boucle& boucle() override;
  void executer(std::function<void()> au_demarrage) override;
  void quitter() override;
  std::expected<std::unique_ptr<Fenetre>, Erreur> ouvrir_fenetre(const OptionsDeFenetre& options) override;
  std::vector<Ecran> ecrans() const override;
  Apparence apparence() const override;
  std::expected<std::optional<std::string>, Erreur> lire_selection(Selection selection) override;
  std::expected<void, Erreur> ecrire_selection(Selection selection, std::string texte) override;

  // Handles the events already received, without waiting.
  void traiter_les_evenements();
  // Number of keymap rebuilds since opening (layout switches seen).
  std::uint32_t reconstructions_du_clavier() const;
  // False once the connection to the server is broken.
  bool connectee() const;

 private:
  PlateformeX11();
  void traiter(const void* evenement);
  void relire_les_ecrans();
  // Finds the settings manager, watches it, and reads the appearance;
  // tells the windows when it changed.
  void relire_les_reglages();

  std::unique_ptr<ContexteX11> contexte_;
  std::unique_ptr<SelectionsX11> selections_;
  std::vector<Ecran> ecrans_;
};

}  // namespace orvath::cadriciel::plateforme::x11
