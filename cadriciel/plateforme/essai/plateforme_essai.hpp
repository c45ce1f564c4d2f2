#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "cadriciel/plateforme/plateforme.hpp"

namespace orvath::cadriciel::plateforme::essai {

class FenetreEssai;

// The platform without a display, for tests of everything built on the
// platform interface. Its clock is manual: time moves only when the test
// calls `avancer`, and the loop never waits. Windows are closed or
// dropped before their platform.
class PlateformeEssai final : public Plateforme {
 public:
  static std::expected<std::unique_ptr<PlateformeEssai>, Erreur> creer();
  ~PlateformeEssai() override;

  Boucle& boucle() override { return *boucle_; }
  // Runs `au_demarrage`, then what is ready, until nothing is or `quitter`
  // is called; the manual clock does not move.
  void executer(std::function<void()> au_demarrage) override;
  void quitter() override { quitte_ = true; }
  std::expected<std::unique_ptr<Fenetre>, Erreur> ouvrir_fenetre(const OptionsDeFenetre& options) override;
  std::vector<Ecran> ecrans() const override { return ecrans_; }
  Apparence apparence() const override { return apparence_; }
  std::expected<std::optional<std::string>, Erreur> lire_selection(Selection selection) override;
  std::expected<void, Erreur> ecrire_selection(Selection selection, std::string texte) override;

  // Runs the posted tasks and the due timers until none is left.
  void executer_en_attente();
  // Moves the clock on, running the timers in deadline order as each comes
  // due, with the clock at that timer's deadline.
  void avancer(std::chrono::nanoseconds duree);
  // Moves the clock on without running anything: a test that paces frames
  // itself (an animation asks for a frame at every frame, so the loop is
  // never idle) turns the loop once after each move.
  void deplacer_l_horloge(std::chrono::nanoseconds duree) { maintenant_ += duree; }
  Instant maintenant() const { return maintenant_; }

  // The window system's part.
  void simuler_ecrans(std::vector<Ecran> ecrans);
  void simuler_apparence(Apparence apparence);
  // Another program takes the selection with this text (none: empties it).
  void simuler_selection_externe(Selection selection, std::optional<std::string> texte);
  // The next opening fails with this error.
  void simuler_echec_d_ouverture(Erreur erreur) { echec_ = std::move(erreur); }

  // The open windows, in opening order.
  std::vector<FenetreEssai*> fenetres() const;
  bool quitte() const { return quitte_; }

 private:
  friend class FenetreEssai;
  PlateformeEssai() = default;
  void oublier(FenetreEssai* f);
  std::unique_ptr<Boucle> boucle_;
  Instant maintenant_{};
  bool quitte_ = false;
  Apparence apparence_ = Apparence::claire;
  std::vector<Ecran> ecrans_;
  std::map<Selection, std::string> selections_;
  std::vector<FenetreEssai*> fenetres_;
  std::optional<Erreur> echec_;
};

}  // namespace orvath::cadriciel::plateforme::essai
