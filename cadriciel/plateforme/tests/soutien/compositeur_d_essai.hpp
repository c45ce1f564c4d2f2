#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvath::cadriciel::plateforme::essais {

// A small Wayland compositor of our own on libwayland-server, a real peer
// on the wire for what a headless weston cannot do: it has a seat with a
// pointer and a keyboard (a French keymap and repeat information), and the
// test drives its events, its configure states and its close requests. It
// runs on a thread of its own; every method waits for the compositor to
// have done it.
class CompositeurDEssai {
 public:
  // Listens on a socket in a private folder; none when that fails.
  static std::unique_ptr<CompositeurDEssai> demarrer(std::string& pourquoi);
  ~CompositeurDEssai();

  const std::string& socket() const;

  // The key repeat the keyboard announces (characters a second, delay).
  void fixer_repetition(std::int32_t par_seconde, std::int32_t delai_ms);
  // Configures the last window with a size (0: the client's) and states.
  void configurer(std::int32_t largeur, std::int32_t hauteur, std::vector<std::uint32_t> etats);
  void demander_fermeture();
  // Keyboard focus to the last window; keys in evdev codes.
  void donner_le_clavier();
  void touche(std::uint32_t cle, bool enfoncee);
  void modificateurs(std::uint32_t deposes, std::uint32_t verrouilles, std::uint32_t groupe);
  // Pointer events on the last window, in its surface coordinates.
  void pointeur_entre(double x, double y);
  void pointeur_va(double x, double y);
  // The serial of a press.
  std::uint32_t bouton(std::uint32_t code, bool enfonce);
  // A wheel turn in hundred-and-twentieths of a notch (with value120), or
  // a touchpad scroll in pixels (without).
  void molette(std::int32_t cent_vingtiemes);
  void defilement_en_pixels(double dx, double dy);

  // Another program's clipboard: the text it offers, an owner that never
  // writes, or one that sends `taille` bytes.
  enum class Proprietaire { texte, silencieux, volumineux };
  // `primaire`: the primary selection rather than the clipboard.
  void proposer(Proprietaire proprietaire, std::string texte, std::size_t taille = 0, bool primaire = false);
  // Asks the client for the text it put on the clipboard, turning the
  // client's loop with `tourner` meanwhile; none when it offers none.
  std::optional<std::string> lire_la_selection_du_client(const std::function<void()>& tourner,
                                                         bool primaire = false);

  // The input method: enters the last window, then sends marked text
  // (cursor in bytes) or committed text, each closed by `done`.
  void methode_entre();
  void preedition(const std::string& texte, std::int32_t debut, std::int32_t fin);
  void validation(const std::string& texte);

  // Puts the last window on the output (a 2560 × 1600 mode at scale 2).
  void entrer_dans_la_sortie();

  // What the client asked.
  struct Demandes {
    std::optional<std::uint32_t> serie_du_deplacement;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> redimensionnement;  // serial, edge
    bool minimisee = false;
    int maximisations = 0;
    bool selection_du_client = false;
    bool primaire_du_client = false;
    bool saisie_active = false;
    std::int32_t echelle_du_tampon = 1;
    std::optional<std::uint32_t> mode_de_decoration;
    std::uint32_t validations_de_saisie = 0;
    std::uint32_t dernier_acquittement = 0;
    std::uint32_t derniere_configuration = 0;
  };
  Demandes demandes();

  struct Etat;

 private:
  CompositeurDEssai() = default;
  void executer(std::function<void(Etat&)> action);
  std::unique_ptr<Etat> etat_;
};

}  // namespace orvath::cadriciel::plateforme::essais
