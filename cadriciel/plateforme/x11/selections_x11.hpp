#pragma once

#include <xcb/xcb.h>

#include <expected>
#include <optional>
#include <string>

#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/plateforme.hpp"
#include "cadriciel/plateforme/x11/contexte_x11.hpp"

namespace orvath::cadriciel::plateforme::x11 {

// The CLIPBOARD and PRIMARY selections: serves our own text to other
// programs, fetches theirs (in one transfer or in INCR chunks).
class SelectionsX11 {
 public:
  explicit SelectionsX11(ContexteX11& contexte) : contexte_(contexte) {}

  std::expected<void, Erreur> ecrire(Selection selection, std::string texte);
  std::expected<std::optional<std::string>, Erreur> lire(Selection selection);

  // A SelectionRequest or SelectionClear event.
  void traiter(const xcb_generic_event_t* evenement);

 private:
  xcb_atom_t atome(Selection s) const;
  std::optional<std::string>& possede(xcb_atom_t selection);
  std::expected<std::optional<std::string>, Erreur> convertir(xcb_atom_t selection, xcb_atom_t cible);
  std::expected<std::string, Erreur> lire_par_morceaux();

  ContexteX11& contexte_;
  std::optional<std::string> presse_papiers_;
  std::optional<std::string> primaire_;
};

}  // namespace orvath::cadriciel::plateforme::x11
