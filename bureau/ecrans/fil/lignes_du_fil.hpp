#pragma once
// The display rows of a thread view, derived from its state: the opening
// card (or "load older" row), a day label where the local day changes, the
// "Nouveaux messages" separator before the first unread message, each
// message with the flags of its run by one author, and the typing row; and
// the one range that changed between two row lists, so that the list keeps
// the measured heights of every row outside it.
//
//   auto lignes = construire_lignes(entrees, calendrier);
//   if (auto r = raccord_des_lignes(anciennes, lignes)) etat->remplacer(r->debut, r->fin, r->nombre);
//
// Pure; the view calls it on the GUI thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "bureau/coeur/source_du_fil.hpp"
#include "bureau/hote/jour_relatif.hpp"

namespace orvath::ecrans::fil {

using InstantMonotone = std::chrono::steady_clock::time_point;

// One person shown typing; `parti_a` is set once they stopped and their
// avatar is leaving.
struct Redacteur {
  std::string nom{};
  bureau::ImagePartagee photo{};
  InstantMonotone apparu_a{};
  std::optional<InstantMonotone> parti_a{};
};

struct LigneDebut {
  bureau::PresentationDuFil infos;
};
struct LigneMessagesDAvant {};
struct LigneJour {
  std::string libelle;
};
struct LigneNouveauxMessages {};
struct LigneMessage {
  bureau::LigneDeFil message;
  bool debut_de_groupe = true;  // first of a run by one author
  bool fin_de_groupe = true;    // last of such a run
};
struct LigneFrappe {
  std::vector<Redacteur> redacteurs;
};
using LigneDuFil =
    std::variant<LigneDebut, LigneMessagesDAvant, LigneJour, LigneNouveauxMessages, LigneMessage, LigneFrappe>;

// Two messages of one author stay in one run when their dates differ by at
// most this much.
inline constexpr std::int64_t ecart_d_un_groupe = 299;  // seconds

// What the rows are built from.
struct EtatDesLignes {
  bureau::CleDeFil cible;
  bureau::PresentationDuFil infos;
  bool plus_anciens = false;  // older messages remain to be loaded
  std::span<const bureau::LigneDeFil> messages;  // oldest first
  std::optional<bureau::Poignee> premier_non_lu;
  std::span<const Redacteur> redacteurs;
};

// The day labels' clock: now (seconds since 1970) and the local offset.
struct Calendrier {
  std::int64_t maintenant = 0;
  bureau::DecalageLocal decalage;
};

std::vector<LigneDuFil> construire_lignes(const EtatDesLignes& etat, const Calendrier& calendrier);

// Rows of different kinds differ; an opening card compares its title only,
// a day its label, a message its flags and the whole message, a typing row
// its people's names and leaving states (not their instants).
bool lignes_egales(const LigneDuFil& a, const LigneDuFil& b);

// Rows [debut, fin) of the old list become `nombre` new rows.
struct Raccord {
  std::size_t debut = 0;
  std::size_t fin = 0;
  std::size_t nombre = 0;
  friend bool operator==(const Raccord&, const Raccord&) = default;
};
// The range between the equal head and the equal tail of the two lists;
// none when nothing changed.
std::optional<Raccord> raccord_des_lignes(std::span<const LigneDuFil> anciennes,
                                          std::span<const LigneDuFil> nouvelles);

}  // namespace orvath::ecrans::fil
