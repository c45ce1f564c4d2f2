#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "cadriciel/plateforme/boucle.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::plateforme::essai {

class PlateformeEssai;

// A window without a display: it records what is asked of it and lets a
// test play the window system's part (input, resizes, tiling, appearance,
// the close button).
class FenetreEssai final : public Fenetre {
 public:
  FenetreEssai(PlateformeEssai& plateforme, const OptionsDeFenetre& options, Boucle& boucle);
  ~FenetreEssai() override;

  Taille taille() const override { return limites_.taille; }
  double echelle() const override { return echelle_; }
  Rectangle limites() const override { return limites_; }
  std::optional<Point> position_du_pointeur() const override { return pointeur_; }
  Modificateurs modificateurs() const override { return modificateurs_; }
  bool est_active() const override { return active_; }
  bool est_maximisee() const override { return maximisee_; }
  bool est_minimisee() const override { return minimisee_; }
  Apparence apparence() const override { return apparence_; }
  Decorations decorations() const override;
  PoigneesBrutes poignees() const override { return PoigneesSansAffichage{}; }

  void fixer_titre(const std::string& titre) override { titre_ = titre; }
  void deplacer(Point origine) override;
  void redimensionner(Taille taille) override;
  void activer() override;
  void minimiser() override { minimisee_ = true; }
  void basculer_maximisation() override;
  void fermer() override;
  void commencer_deplacement() override { ++deplacements_commences_; }
  void commencer_redimensionnement(BordDeRedimensionnement bord) override { redimensionnements_commences_.push_back(bord); }
  void demander_decorations(DecorationsVoulues voulues) override { voulues_ = voulues; }
  void fixer_marge_client(double marge) override { marge_client_ = marge; }
  double marge_client() const override { return marge_client_; }
  void fixer_rayons_des_coins(RayonsDesCoins rayons) override { rayons_ = rayons; }
  void fixer_curseur(Curseur curseur) override { curseur_ = curseur; }
  void fixer_fond(Fond fond) override { fond_ = fond; }
  void demander_image() override;
  void selection_changee() override { ++selections_changees_; }
  void texte_change() override { ++textes_changes_; }
  void montrer_la_palette_de_caracteres() override { ++palettes_montrees_; }

  // What the program asked.
  const std::string& titre() const { return titre_; }
  bool fermee() const { return fermee_; }
  bool affichee() const { return affichee_; }
  Curseur curseur() const { return curseur_; }
  Fond fond() const { return fond_; }
  RayonsDesCoins rayons_des_coins() const { return rayons_; }
  DecorationsVoulues decorations_voulues() const { return voulues_; }
  int deplacements_commences() const { return deplacements_commences_; }
  const std::vector<BordDeRedimensionnement>& redimensionnements_commences() const {
    return redimensionnements_commences_;
  }
  int images_dessinees() const { return images_dessinees_; }
  int selections_changees() const { return selections_changees_; }
  int textes_changes() const { return textes_changes_; }
  int palettes_montrees() const { return palettes_montrees_; }
  const OptionsDeFenetre& options() const { return options_; }

  // The window system's part. Input goes through `sur_entree`; the return
  // value says whether the program used it.
  bool simuler(const EvenementDEntree& evenement);
  // A key press then its release, from the form "ctrl-shift-left"; the
  // produced text, when the key makes one, is given apart.
  std::expected<bool, Erreur> simuler_frappe(std::string_view texte, std::optional<std::string> caractere = {});
  // Types the text, one key per character, each with its character.
  void simuler_saisie(std::string_view texte);
  void simuler_redimensionnement(Taille taille, double echelle);
  void simuler_activation(bool active);
  void simuler_tuilage(std::optional<Tuilage> tuilage);
  // The window system draws the frame itself or leaves it to the program.
  void simuler_decorations_serveur(bool serveur) { decorations_serveur_ = serveur; }
  void simuler_apparence(Apparence apparence);
  // The close button: true when the window closed.
  bool simuler_demande_de_fermeture();
  // An input method: marked text with its selection (relative to it), then
  // the committed text, through the focused input's channel; false when no
  // text input holds the focus.
  bool simuler_composition(std::string_view texte, std::optional<PlageUtf16> selection = {});
  bool simuler_validation(std::string_view texte);

 private:
  PlateformeEssai& plateforme_;
  Boucle& boucle_;
  OptionsDeFenetre options_;
  std::string titre_;
  Rectangle limites_;
  double echelle_ = 1.0;
  std::optional<Point> pointeur_;
  Modificateurs modificateurs_;
  bool active_ = false;
  bool affichee_ = false;
  bool maximisee_ = false;
  bool minimisee_ = false;
  bool fermee_ = false;
  bool decorations_serveur_ = false;
  std::optional<Tuilage> tuilage_;
  Apparence apparence_ = Apparence::claire;
  DecorationsVoulues voulues_ = DecorationsVoulues::serveur;
  double marge_client_ = 0;
  RayonsDesCoins rayons_;
  Curseur curseur_ = Curseur::fleche;
  Fond fond_ = Fond::opaque;
  int deplacements_commences_ = 0;
  std::vector<BordDeRedimensionnement> redimensionnements_commences_;
  bool image_demandee_ = false;
  int images_dessinees_ = 0;
  int selections_changees_ = 0;
  int textes_changes_ = 0;
  int palettes_montrees_ = 0;
  std::shared_ptr<bool> vivante_ = std::make_shared<bool>(true);
};

}  // namespace orvath::cadriciel::plateforme::essai
