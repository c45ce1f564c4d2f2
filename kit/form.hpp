#pragma once

// A row of a settings-style form that acts as a button: a full-width line
// of accent text (danger text when destructive) with an optional icon, a
// faint rounded wash on hover, its text dimmed while pressed.
//
//   PFormRowButton r("p-deconnexion", "Se déconnecter");
//   r.destructive = true;
//   r.on_click = on_click([](const Clic&, ContexteDeFenetre&, Application&) { ... });
//   section->enfant(std::move(r).element());

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Page-like screens as forms: a scrollable page with an optional back
// link, an optional title and a column of sections; a section groups rows
// on a rounded surface (or, holding only blocks, as a plain stack). All are
// plain values built every frame; none keeps state.
//
//   PForm f;
//   f.id = "p-reglages";
//   f.title = PPageTitle{"Réglages", "Votre compte et vos appareils"};
//   PFormSection s;
//   s.title = "Compte";
//   s.rows.push_back(FormRow::row(PLabeledContent{"Nom", texte("Ada")}.element(app)));
//   f.sections.push_back(std::move(s));
//   page->enfant(std::move(f).element());

struct PPageTitle {
  std::string title;
  std::string subtitle;
  cadriciel::cadre::ElementBoite element(Application& app) const;
};

enum class FormRowKind : std::uint8_t { Row = 0, Bare = 1, Block = 2 };

struct FormRow {
  FormRowKind kind = FormRowKind::Row;
  std::shared_ptr<cadriciel::cadre::ElementBoite> element;
  static FormRow row(cadriciel::cadre::ElementBoite e) { return {FormRowKind::Row, std::make_shared<cadriciel::cadre::ElementBoite>(std::move(e))}; }
  static FormRow bare(cadriciel::cadre::ElementBoite e) { return {FormRowKind::Bare, std::make_shared<cadriciel::cadre::ElementBoite>(std::move(e))}; }
  static FormRow block(cadriciel::cadre::ElementBoite e) { return {FormRowKind::Block, std::make_shared<cadriciel::cadre::ElementBoite>(std::move(e))}; }
};

struct PFormSection {
  std::vector<FormRow> rows;
  std::optional<std::string> title;
  std::optional<std::string> icon;
  std::optional<std::string> footnote;
  bool divided = false;
  bool flat = false;
  cadriciel::cadre::ElementBoite element(Application& app) const;
};

struct PForm {
  std::vector<PFormSection> sections;
  std::string id;
  std::optional<PPageTitle> title;
  // The parent page's name and what going back does.
  std::optional<std::pair<std::string, PClickHandler>> back;
  bool scrolls = false;
  bool with_background = false;
  bool flat_sections = false;
  cadriciel::cadre::ElementBoite element() &&;
};

// The accessible name of a form's back link.
std::string back_link_name(const std::string& label);

struct PFormButtons {
  std::vector<PButton> buttons;
  bool leading = false;
  cadriciel::cadre::ElementBoite element() &&;
};

struct PLabeledContent {
  std::string label;
  std::shared_ptr<cadriciel::cadre::ElementBoite> content;
  cadriciel::cadre::ElementBoite element(Application& app) &&;
};

}  // namespace orvath::kit
