#pragma once

// Small feedback components: the tooltip bubble that screens hang on any
// box, the badge (a short label with an optional icon and status tone),
// and the round unread counter that shows at most "99+" and plays a short
// rise-and-fade each time its count changes.
//
//   bouton->info_bulle(tooltip("Fermer (Esc)"));
//   ligne->enfant(PBadge{"Nouveau", std::nullopt, PBadgeTone::Info}.element());
//   ligne->enfant(PUnreadBadge{4}.element());
//
// The unread counter remembers the count it showed under
// "p-unread/p-last-value" of the place it is drawn in. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "cadriciel/cadre/elements/div.hpp"
#include "kit/button.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

struct PTooltip {
  std::string text;
  // A lifted glass pill with one line of text.
  cadriciel::cadre::ElementBoite element(Application& app) const;
};
// The builder a box's tooltip hook takes: a new `PTooltip` of the text at
// every showing.
cadriciel::cadre::Div::ConstructeurDInfoBulle tooltip(std::string text);

enum class PBadgeTone : std::uint8_t { Success = 0, Warning = 1, Danger = 2, Info = 3 };

struct PBadge {
  std::string label;
  std::optional<std::string> icon;
  std::optional<PBadgeTone> tone;
  cadriciel::cadre::ElementBoite element() const;
};

// "0" … "99", then "99+".
std::string unread_count_text(std::uint64_t count);

// How far the unread counter rises into place when its count changes.
inline constexpr float montee_du_compteur = 6;

struct PUnreadBadge {
  std::uint64_t count = 0;
  cadriciel::cadre::ElementBoite element() const;
};

// The in-page message: a rounded, lightly tinted box in one of four status
// tones, with its icon, a bold title, an optional message and an optional
// button at the right end. Its id is "banner-" and the title.
enum class BannerKind : std::uint8_t { Success = 0, Warning = 1, Danger = 2, Info = 3 };

struct PBanner {
  BannerKind kind = BannerKind::Info;
  std::string title;
  std::optional<std::string> message;
  std::optional<PButton> action;
  cadriciel::cadre::ElementBoite element(Application& app) &&;
};

// "check-circle", "warning", "warning-circle", "info".
const char* banner_icon(BannerKind kind);

}  // namespace orvath::kit
