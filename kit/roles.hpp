#pragma once

// The colour roles that screens and components read, each one a field of
// the theme or a derivation stated here: screens ask for a role ("the muted
// text", "the sidebar ground"), never for a palette field, so that one
// table says what every role is. Computed from the theme on demand:
//
//   const PRoles r = PRoles::de(PTheme::global(app));
//   Hsla etiquette = r.texte_discret;
//
// A role changes with the theme it is read from; nothing is kept.

#include <array>

#include "kit/theme.hpp"

namespace orvath::kit {

struct PRoles {
  // Flags.
  bool sombre = false;              // dark
  bool moins_d_animations = false;  // reduced_motion

  // Text.
  Hsla texte_principal;     // ink: headings, selected tabs, menu labels, caret, form labels
  Hsla texte_de_corps;      // ink
  Hsla texte_secondaire;    // ink_secondary: placeholders, menu headers, icons, subtitles, notes
  Hsla texte_discret;       // text_tertiary: field labels, unselected tabs, values, banner messages
  Hsla texte_sur_verre;     // ink: tooltips
  Hsla etiquette_sur_verre; // glass_ink.text: labels of glass controls, resting chips
  Hsla icone_sur_verre;     // glass_ink.text_secondary
  Hsla sur_accent;          // the custom accent's on_accent (as HSLA) when set, else on_primary
  Hsla lien;                // accent_strong
  Hsla texte_d_invite;      // ink_tertiary: placeholder of the screens' fields

  // Accent and states.
  Hsla accent;                        // accent
  Hsla danger;                        // danger_text: destructive items
  Hsla erreur;                        // danger_text
  Hsla avertissement;                 // warning
  Hsla texte_d_avertissement;         // warning_text
  Hsla succes;                        // success
  std::array<Hsla, 4> tons_d_etat;    // success, warning, danger, info
  std::array<Hsla, 4> icones_d_etat;  // success_text, warning_text, danger_text, info_text

  // Fills and lines.
  Hsla fond;                    // background
  Hsla surface;                 // surface: cards, spotlight backdrop, unchecked boxes
  Hsla colonne;                 // surface_sunken: side columns, the sidebar ground
  Hsla piste;                   // track: switch off, slider rail, history strip
  Hsla filet;                   // divider: borders of controls, separators
  Hsla remplissage_de_controle; // track
  Hsla remplissage_de_case;     // surface
  Hsla survol;                  // hover: menu rows, list rows
  Hsla selection;               // accent_soft: pinned rows, highlighted rows
  Hsla voile_de_controle;       // pressed: tints over controls, scrollbar thumb
  Hsla remplissage_de_bouton;   // glass_ink.wash
  Hsla teinte_de_champ;         // ink_faint
  Hsla couleur_de_voile;        // scrim: base of the spotlight veil
  Hsla remplissage_doux;        // derivation: surface mixed with track at 0.5
  Hsla selection_laterale;      // derivation: surface mixed with accent at 0.16
  Hsla puce_choisie;            // accent
  Hsla texte_de_puce_choisie;   // sur_accent
  Hsla puce;                    // glass_ink.wash
  Hsla texte_de_puce;           // glass_ink.text
  Hsla fond_de_recherche;       // glass_ink.wash
  Hsla bord_de_recherche;       // glass_ink.border
  // The rail: lined style (from the opaque palette), glass-ground style
  // (glass_ink); fields in the order fill, text, text_secondary,
  // text_tertiary, border, border_soft, wash, hover, pressed.
  PControlColors rail_ligne;
  PControlColors rail_verre;

  // Component sets.
  struct Fermeture {
    Hsla icone, bord, enfonce, survol;  // solid look: ink_secondary, divider, pressed, hover
    Hsla icone_sur_verre;                // glass_ink.text
  } fermeture;
  struct EnTete {
    Hsla base, principal, sous_titre, bord, survol_de_bouton;
  };
  EnTete en_tete_eleve;  // surface, text, text_secondary, divider, hover
  EnTete en_tete_plat;   // background, text, text_secondary, divider, hover
  Hsla survol_de_fermeture;  // danger

  // The ground: its description, its colour (the base as HSLA) and its
  // opacity (the veil).
  PGroundSpec sol;
  Hsla couleur_du_sol;
  float opacite_du_sol = 0;

  static PRoles de(const PTheme& theme);
};

}  // namespace orvath::kit
