#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "cadriciel/plateforme/fenetre.hpp"
#include "cadriciel/plateforme/wayland/contexte_wayland.hpp"

struct wl_surface;
struct wl_callback;
struct wl_output;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace orvath::cadriciel::plateforme::wayland {

// A top-level window through xdg-shell: a surface, its xdg role, and the
// decoration object when the compositor offers one. Its size and states
// come from the compositor's configure events; the drawing is paced by
// frame callbacks.
class FenetreWayland final : public Fenetre {
 public:
  // Opens the window and waits (at most a few round trips) for its first
  // configure, so that its size is known when it returns.
  static std::expected<std::unique_ptr<FenetreWayland>, Erreur> ouvrir(ContexteWayland& contexte,
                                                                       const OptionsDeFenetre& options);
  ~FenetreWayland() override;

  wl_surface* surface() const { return surface_; }

  Taille taille() const override;
  double echelle() const override { return echelle_; }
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
  // Wayland windows do not place themselves: the compositor does.
  void deplacer(Point) override {}
  void redimensionner(Taille taille) override;
  void activer() override {}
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
  void selection_changee() override;
  void texte_change() override;

  // The compositor's events for this window, from the protocol listeners.
  void configure_du_role(std::int32_t largeur, std::int32_t hauteur, const std::uint32_t* etats, std::size_t n);
  void configure(std::uint32_t serie);
  void demande_de_fermeture();
  void mode_de_decoration(std::uint32_t mode);
  void image_presentee();
  void sortie_entree(wl_output* sortie);
  void sortie_quittee(wl_output* sortie);
  // Input, from the seat's listeners.
  bool entree(const EvenementDEntree& e) { return sur_entree ? sur_entree(e) : false; }
  void pointeur_entre(Point p);
  void pointeur_sorti();
  void pointeur_deplace(Point p, std::optional<BoutonSouris> tenu);
  Curseur curseur() const { return curseur_; }
  bool configuree() const { return configuree_; }

 private:
  explicit FenetreWayland(ContexteWayland& contexte) : contexte_(contexte) {}
  void appliquer_geometrie();
  void relire_echelle();
  // Edges that keep the client inset band (those not tiled).
  Tuilage tuilage_effectif() const;

  ContexteWayland& contexte_;
  wl_surface* surface_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* role_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wl_callback* rappel_d_image_ = nullptr;
  bool fermee_ = false;
  bool configuree_ = false;

  // The surface's size in logical pixels: the window geometry (the part
  // the compositor snaps and tiles) plus the client inset band on the
  // edges that keep it.
  std::int32_t largeur_ = 0;
  std::int32_t hauteur_ = 0;
  std::pair<std::int32_t, std::int32_t> taille_flottante_;
  std::optional<Taille> taille_minimale_;
  // States of the configure under way, applied with its serial.
  struct Attente {
    std::int32_t largeur = 0;
    std::int32_t hauteur = 0;
    bool active = false;
    bool maximisee = false;
    bool plein_ecran = false;
    Tuilage tuilage;
  } attente_;
  bool active_ = false;
  bool maximisee_ = false;
  bool minimisee_ = false;
  bool plein_ecran_ = false;
  Tuilage tuilage_;
  DecorationsVoulues decorations_voulues_ = DecorationsVoulues::serveur;
  // Server-side once the compositor agreed to draw the frame.
  bool decorations_serveur_ = false;
  double marge_client_ = 0;
  RayonsDesCoins rayons_;
  Fond fond_ = Fond::opaque;
  Curseur curseur_ = Curseur::fleche;
  bool redimensionnable_ = true;
  double echelle_ = 1.0;
  std::set<wl_output*> sorties_;
  void dessiner();
  bool image_demandee_ = false;
  bool image_publiee_ = false;
  bool avait_une_saisie_ = false;
  std::optional<Point> pointeur_;
  std::shared_ptr<bool> vivante_ = std::make_shared<bool>(true);
};

}  // namespace orvath::cadriciel::plateforme::wayland
