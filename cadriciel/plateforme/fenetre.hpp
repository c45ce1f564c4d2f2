#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cadriciel/plateforme/evenements.hpp"
#include "cadriciel/plateforme/geometrie.hpp"
#include "cadriciel/plateforme/saisie_de_texte.hpp"

namespace orvath::cadriciel::plateforme {

// Light or dark, as the desktop reports its colour scheme; the vibrant
// variants count as their plain kind.
enum class Apparence : std::uint8_t { claire, sombre, claire_vibrante, sombre_vibrante };
inline bool est_sombre(Apparence a) { return a == Apparence::sombre || a == Apparence::sombre_vibrante; }

// Which edges of a window touch a screen edge or another window because the
// window is tiled or maximised.
struct Tuilage {
  bool haut = false;
  bool gauche = false;
  bool droite = false;
  bool bas = false;
  friend bool operator==(const Tuilage&, const Tuilage&) = default;
  bool aucun() const { return !haut && !gauche && !droite && !bas; }
  static Tuilage complet() { return {true, true, true, true}; }
};

// Server-side: the window system draws the frame. Client-side: the program
// draws it, and the tiling says which edges keep their band.
struct DecorationsServeur {
  friend bool operator==(const DecorationsServeur&, const DecorationsServeur&) = default;
};
struct DecorationsClient {
  Tuilage tuilage;
  friend bool operator==(const DecorationsClient&, const DecorationsClient&) = default;
};
using Decorations = std::variant<DecorationsServeur, DecorationsClient>;

enum class DecorationsVoulues : std::uint8_t { serveur, client };

enum class BordDeRedimensionnement : std::uint8_t {
  haut, haut_droite, droite, bas_droite, bas, bas_gauche, gauche, haut_gauche
};

enum class Curseur : std::uint8_t {
  fleche,
  main,              // pointing hand
  texte,             // I-beam
  croix,
  deplacement,
  interdit,
  attente,
  redim_haut_bas,
  redim_gauche_droite,
  redim_haut_gauche_bas_droite,  // diagonal
  redim_haut_droite_bas_gauche,  // diagonal
  saisie,            // open hand
  saisie_fermee,     // closed hand
  cache,
};

struct RayonsDesCoins {
  double haut_gauche = 0;
  double haut_droite = 0;
  double bas_droite = 0;
  double bas_gauche = 0;
  friend bool operator==(const RayonsDesCoins&, const RayonsDesCoins&) = default;
};

enum class Fond : std::uint8_t { opaque, transparent };

// An RGBA image, 8 bits a channel, rows top to bottom, not premultiplied.
struct ImageRgba {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> pixels;  // largeur × hauteur × 4
};

struct OptionsDeFenetre {
  // Bounds in logical pixels; none: the platform centres a window of
  // `taille` on the primary display.
  std::optional<Point> origine;
  Taille taille{800, 600};
  std::optional<Taille> taille_minimale;
  std::string titre;
  std::string identifiant_application;  // WM_CLASS, app id
  DecorationsVoulues decorations = DecorationsVoulues::serveur;
  Fond fond = Fond::opaque;
  bool afficher = true;
  bool donner_le_focus = true;
  bool redimensionnable = true;
  bool minimisable = true;
  std::optional<ImageRgba> icone;
};

// What a GPU surface needs to draw into the window: the display connection
// and the window, as plain values so the GPU layer needs no platform header.
struct PoigneesX11 {
  void* connexion = nullptr;   // xcb_connection_t*
  std::uint32_t fenetre = 0;   // xcb_window_t
  std::uint32_t visuel = 0;    // xcb_visualid_t
  int ecran = 0;
};
struct PoigneesWayland {
  void* affichage = nullptr;   // wl_display*
  void* surface = nullptr;     // wl_surface*
};
// A window without a display (the headless platform).
struct PoigneesSansAffichage {};
using PoigneesBrutes = std::variant<PoigneesX11, PoigneesWayland, PoigneesSansAffichage>;

// One window of the platform. Its methods and its callbacks run on the
// GUI thread, and it is dropped before the platform that opened it.
// Callbacks are set once after opening; a callback that is not
// set is not called.
class Fenetre {
 public:
  virtual ~Fenetre() = default;

  // Content size in logical pixels, and the device pixels per logical pixel.
  virtual Taille taille() const = 0;
  virtual double echelle() const = 0;
  // The window's outer bounds on the screen, in logical pixels.
  virtual Rectangle limites() const = 0;
  virtual std::optional<Point> position_du_pointeur() const = 0;
  virtual Modificateurs modificateurs() const = 0;
  virtual bool est_active() const = 0;
  virtual bool est_maximisee() const = 0;
  virtual bool est_minimisee() const = 0;
  virtual Apparence apparence() const = 0;
  virtual Decorations decorations() const = 0;
  virtual PoigneesBrutes poignees() const = 0;

  virtual void fixer_titre(const std::string& titre) = 0;
  virtual void deplacer(Point origine) = 0;
  virtual void redimensionner(Taille taille) = 0;
  virtual void activer() = 0;
  virtual void minimiser() = 0;
  // Maximises a window that is not, restores one that is.
  virtual void basculer_maximisation() = 0;
  // Destroys the window; `sur_fermeture` runs once, then no other callback.
  virtual void fermer() = 0;
  // Hands the pointer to the window manager to move the window, or to
  // resize it from `bord`, while the left button stays down.
  virtual void commencer_deplacement() = 0;
  virtual void commencer_redimensionnement(BordDeRedimensionnement bord) = 0;
  virtual void demander_decorations(DecorationsVoulues voulues) = 0;
  // The transparent band around a client-side frame, in logical pixels: the
  // window manager leaves it out of snapping and tiling.
  virtual void fixer_marge_client(double marge) = 0;
  virtual double marge_client() const = 0;
  // Corner radii of a client-side frame; a window system may ignore them.
  virtual void fixer_rayons_des_coins(RayonsDesCoins rayons) = 0;
  virtual void fixer_curseur(Curseur curseur) = 0;
  virtual void fixer_fond(Fond fond) = 0;
  // Asks for one `sur_dessin` call at the loop's next turn.
  virtual void demander_image() = 0;

  // Text services. The input-method channel of the text input that holds
  // the focus (none: no text input does), handed over after each frame;
  // the notices that its selection or its text changed; and the request to
  // show the system's character palette. A window system without them
  // (X11 without an input-method server) keeps the channel and ignores the
  // rest.
  void fixer_saisie(std::shared_ptr<SaisieDeTexte> saisie) { saisie_ = std::move(saisie); }
  SaisieDeTexte* saisie() const { return saisie_.get(); }
  virtual void selection_changee() {}
  virtual void texte_change() {}
  virtual void montrer_la_palette_de_caracteres() {}

  // Input, in logical pixels; returns true when the event was used.
  std::function<bool(const EvenementDEntree&)> sur_entree;
  std::function<void()> sur_dessin;
  std::function<void(Taille, double)> sur_redimensionnement;
  std::function<void(Point)> sur_deplacement;
  std::function<void(bool)> sur_activation;
  std::function<void(bool)> sur_survol;
  std::function<void(Apparence)> sur_changement_d_apparence;
  // The user asks to close (the window manager's close button): return
  // false to keep the window open.
  std::function<bool()> sur_demande_de_fermeture;
  std::function<void()> sur_fermeture;

 private:
  std::shared_ptr<SaisieDeTexte> saisie_;
};

}  // namespace orvath::cadriciel::plateforme
