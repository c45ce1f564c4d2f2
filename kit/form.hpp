#pragma once

// A row of a settings-style form that acts as a button: a full-width line
// of accent text (danger text when destructive) with an optional icon, a
// faint rounded wash on hover, its text dimmed while pressed.
//
//   PFormRowButton r("p-deconnexion", "Se déconnecter");
//   r.destructive = true;
//   r.on_click = on_click([](const Clic&, ContexteDeFenetre&, Application&) { ... });
//   section->enfant(std::move(r).element());

#include <optional>
#include <string>

#include "kit/button.hpp"

namespace orvath::kit {

struct PFormRowButton {
  std::optional<std::string> icon;
  PClickHandler on_click;
  std::string label;
  std::string id;
  std::optional<PButtonLook> fixed_look;
  bool destructive = false;
  bool disabled = false;

  PFormRowButton(std::string id_, std::string label_) : label(std::move(label_)), id(std::move(id_)) {}
  cadriciel::cadre::ElementBoite element() &&;
};

}  // namespace orvath::kit
