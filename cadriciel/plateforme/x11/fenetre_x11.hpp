#pragma once

#include <xcb/xcb.h>

#include <expected>
#include <memory>

#include "cadriciel/plateforme/fenetre.hpp"
#include "cadriciel/plateforme/x11/contexte_x11.hpp"

namespace orvath::cadriciel::plateforme::x11 {

// A top-level X window with the ARGB visual, its window-manager hints and
// its share of the events.
class FenetreX11 final : public Fenetre {
 public:
  static std::expected<std::unique_ptr<FenetreX11>, Erreur> ouvrir(ContexteX11& contexte,
                                                                   const OptionsDeFenetre& options);
  ~FenetreX11() override;

  xcb_window_t id() const { return id_; }

  Taille taille() const override;
  double echelle() const override { return contexte_.echelle; }
  Rectangle limites() const override;
  std::optional<Point> position_du_pointeur() const override { return pointeur_; }
  Modificateurs modificateurs() const override;
  bool est_active() const override { return active_; }
  bool est_maximisee() const override { return maximisee_; }
  bool est_minimisee() const override { return minimisee_; }
  Apparence apparence() const override { return contexte_.apparence; }
  Decorations decorations() const override;
  PoigneesBrutes poignees() const override;

  void fixer_titre(const std::string& titre) override;
  void deplacer(Point origine) override;
  void redimensionner(Taille taille) override;
  void activer() override;
  void minimiser() override;
  void basculer_maximisation() override;
  void fermer() override;
  void commencer_deplacement() override;
  void commencer_redimensionnement(BordDeRedimensionnement bord) override;
  void demander_decorations(DecorationsVoulues voulues) override;
  void fixer_marge_client(double marge) override;
  double marge_client() const override { return marge_client_; }
  void fixer_rayons_des_coins(RayonsDesCoins rayons) override { rayons_ = rayons; }
  void fixer_curseur(Curseur curseur) override;
  void fixer_fond(Fond fond) override { fond_ = fond; }
  void demander_image() override;

  // Events of this window, from the platform's dispatch.
  void traiter(const xcb_generic_event_t* evenement);
  void touche(const xcb_key_press_event_t* e, bool enfoncee);
  void modificateurs_changes();

 private:
  FenetreX11(ContexteX11& contexte, xcb_window_t id) : contexte_(contexte), id_(id) {}
  void envoyer_a_la_racine(xcb_atom_t type, std::array<std::uint32_t, 5> donnees);
  void relire_etat();
  void ecrire_marges();
  bool entree(const EvenementDEntree& e) { return sur_entree ? sur_entree(e) : false; }
  Point position(std::int16_t x, std::int16_t y) const;

  ContexteX11& contexte_;
  xcb_window_t id_;
  xcb_visualid_t visuel_ = 0;
  bool fermee_ = false;
  std::uint32_t largeur_ = 0;   // device pixels
  std::uint32_t hauteur_ = 0;
  std::int32_t x_ = 0;
  std::int32_t y_ = 0;
  bool active_ = false;
  bool maximisee_ = false;
  bool minimisee_ = false;
  bool plein_ecran_ = false;
  std::optional<Tuilage> tuilage_du_gestionnaire_;
  DecorationsVoulues decorations_ = DecorationsVoulues::serveur;
  double marge_client_ = 0;
  RayonsDesCoins rayons_;
  Fond fond_ = Fond::opaque;
  Curseur curseur_ = Curseur::fleche;
  bool focus_a_l_affichage_ = false;
  bool redimensionnable_ = true;
  bool minimisable_ = true;
  bool deja_affichee_ = false;
  bool image_demandee_ = false;
  std::optional<Point> pointeur_;
  std::int16_t pointeur_racine_x_ = 0;
  std::int16_t pointeur_racine_y_ = 0;
  // Multi-click counting.
  xcb_timestamp_t dernier_clic_ = 0;
  std::uint8_t dernier_bouton_ = 0;
  std::int16_t dernier_x_ = 0;
  std::int16_t dernier_y_ = 0;
  int clics_ = 0;
  std::shared_ptr<bool> vivante_ = std::make_shared<bool>(true);
};

}  // namespace orvath::cadriciel::plateforme::x11
