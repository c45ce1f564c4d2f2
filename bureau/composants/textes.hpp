#pragma once

// Small text pieces that many screens share: the secondary line, a line in
// a given colour, the problem banner under a form, the quick-search
// tooltip, and the copy helpers (one clipboard write, and copy buttons
// whose text clears itself from the clipboard five minutes later if it is
// still there).
//
//   colonne->enfant(texte_secondaire("Dernière synchronisation", app));
//   formulaire = bandeau_probleme(erreur, std::move(formulaire), app);
//   bouton.on_click = copier_le_texte(lien);
//
// All in the small style: "IBM Plex Sans", 400, 12 px, line height 15.6 px.
// GUI thread; the theme must be installed.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "kit/rappels.hpp"
#include "kit/text_input.hpp"

namespace orvath::composants {

cadriciel::cadre::ElementBoite texte_secondaire(std::string texte, cadriciel::cadre::Application& app);
cadriciel::cadre::ElementBoite texte_en_couleur(cadriciel::cadre::Hsla couleur, std::string texte);

// The container, with one more child at its end when there is a problem:
// the text in the theme's problem colour, under the id "probleme-<texte>",
// entering over 250 ms and 6 px (so a new text replays it, the same text
// keeps its state). Without a problem, the very same container.
std::unique_ptr<cadriciel::cadre::Div> bandeau_probleme(const std::optional<std::string>& probleme,
                                                        std::unique_ptr<cadriciel::cadre::Div> conteneur,
                                                        cadriciel::cadre::Application& app);

// The pill field of the screens: a row 44 px high across the width, the
// named icon (16 px, in the field accent) then the text input, which takes
// the rest; a 1 px border in the field accent while the input holds the
// keyboard focus. The caller keeps the input entity alive.
cadriciel::cadre::ElementBoite champ_de_saisie(std::string id, const cadriciel::cadre::Entite<kit::PTextInput>& saisie,
                                               std::string icone, cadriciel::cadre::ContexteDeFenetre& cx,
                                               cadriciel::cadre::Application& app);

// The tooltip of the quick-search button: "Recherche rapide (Ctrl + K)".
cadriciel::cadre::Div::ConstructeurDInfoBulle infobulle_recherche_rapide();

// Writes the text to the clipboard as plain text; false when the platform
// refused it.
bool copier(cadriciel::cadre::Application& app, std::string texte);

// Writes the text to the clipboard now; after `delai` reads it back and,
// when it still holds exactly that text, empties it. A clipboard that
// cannot be read is left alone. Returns at once.
void copier_puis_effacer(std::string texte, std::chrono::nanoseconds delai, cadriciel::cadre::Application& app);

inline constexpr std::chrono::seconds delai_d_effacement{300};

// Copy buttons' click handlers: each click copies the text and clears it
// 300 s later if still held; the single form copies once and then drops it.
kit::PClickHandler copier_le_texte(std::string texte);
kit::PClickHandler copier_le_texte_une_fois(std::string texte);

// The menu's copy hook: the text on the clipboard, then the control's own
// handler with the same event.
kit::PClickHandler copier_puis(std::string texte, kit::PClickHandler suite);

}  // namespace orvath::composants
