// The display rules of a message in a community thread that the rows of
// the desktop apply: the actions a message offers, the sticker token, the
// test for custom expression tokens inside a text, and the preview of a
// quoted message.
//
//   const auto d = droits_du_message(faits, /*est_prive=*/false, peut_ecrire, peut_moderer);
//   if (d.repondre) actions.push_back("repondre");
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::communautes {

// What the rights of a message depend on.
struct FaitsDuMessage {
  bool systeme = false;    // a system kind is present
  bool supprime = false;
  bool envoye = false;     // ordered by the relay
  bool media = false;
  bool autocollant = false;
  bool integration = false;
  bool de_moi = false;
  bool texte_non_vide = false;  // once trimmed of Unicode white space
};

struct DroitsDuMessage {
  bool repondre = false;
  bool copier = false;
  bool partager = false;
  bool signaler = false;
  bool modifier = false;
  bool supprimer = false;
  bool transferer = false;
  friend bool operator==(const DroitsDuMessage&, const DroitsDuMessage&) = default;
};

// With normal = no system kind and not deleted: reply = may write and
// normal; copy = normal, no media, no sticker; share = normal with media;
// report = sent, normal, not mine; modify = sent, normal, mine, no media,
// no sticker, not private; delete = sent, normal, and mine or (may
// moderate and not private); forward = sent, normal, no integration, no
// sticker, with media or a text.
DroitsDuMessage droits_du_message(const FaitsDuMessage& message, bool est_prive, bool peut_ecrire,
                                  bool peut_moderer);

// The sticker reference when the whole text, trimmed of white space, is a
// sticker token: "<autocollant:" REFERENCE [":" PASS] ">", at most 160
// characters, the reference (trailing "=" removed) not empty.
std::optional<std::string> lire_jeton_autocollant(std::string_view texte);

// Whether the text holds at least one custom expression token ("<:" …).
bool contient_une_expression(std::string_view texte);

// The preview of a quoted message: "Message supprimé" for a deleted one,
// the media preview when it has media, "🏷️ Autocollant" for a sticker,
// else the text made readable (an avatar pose as its emoji and label).
std::string apercu_de_citation(bool supprime, bool media, std::string_view texte,
                               const std::function<std::string()>& apercu_du_media);

}  // namespace orvath::coeur::communautes
