#include "kit/roles.hpp"

#include "kit/tone.hpp"

namespace orvath::kit {

PRoles PRoles::de(const PTheme& t) {
  const PPalette& p = t.palette;
  PRoles r;
  r.sombre = t.dark;
  r.moins_d_animations = t.reduced_motion;

  r.texte_principal = p.ink;
  r.texte_de_corps = p.ink;
  r.texte_secondaire = p.ink_secondary;
  r.texte_discret = p.text_tertiary;
  r.texte_sur_verre = p.ink;
  r.etiquette_sur_verre = t.glass_ink.text;
  r.icone_sur_verre = t.glass_ink.text_secondary;
  r.sur_accent = t.custom_accent ? Hsla::depuis_rgb(t.custom_accent->on_accent) : p.on_primary;
  r.lien = p.accent_strong;
  r.texte_d_invite = p.ink_tertiary;

  r.accent = p.accent;
  r.danger = p.danger_text;
  r.erreur = p.danger_text;
  r.avertissement = p.warning;
  r.texte_d_avertissement = p.warning_text;
  r.succes = p.success;
  r.tons_d_etat = {p.success, p.warning, p.danger, p.info};
  r.icones_d_etat = {p.success_text, p.warning_text, p.danger_text, p.info_text};

  r.fond = p.background;
  r.surface = p.surface;
  r.colonne = p.surface_sunken;
  r.piste = p.track;
  r.filet = p.divider;
  r.remplissage_de_controle = p.track;
  r.remplissage_de_case = p.surface;
  r.survol = p.hover;
  r.selection = p.accent_soft;
  r.voile_de_controle = p.pressed;
  r.remplissage_de_bouton = t.glass_ink.wash;
  r.teinte_de_champ = p.ink_faint;
  r.couleur_de_voile = p.scrim;
  r.remplissage_doux = mix_hsla(p.surface, p.track, 0.5f);
  r.selection_laterale = mix_hsla(p.surface, p.accent, 0.16f);
  r.puce_choisie = p.accent;
  r.texte_de_puce_choisie = r.sur_accent;
  r.puce = t.glass_ink.wash;
  r.texte_de_puce = t.glass_ink.text;
  r.fond_de_recherche = t.glass_ink.wash;
  r.bord_de_recherche = t.glass_ink.border;
  r.rail_ligne = {p.surface, p.text, p.text_secondary, p.text_tertiary, p.divider,
                  p.divider, p.ink_faint, p.hover, p.pressed};
  r.rail_verre = t.glass_ink;

  r.fermeture = {p.ink_secondary, p.divider, p.pressed, p.hover, t.glass_ink.text};
  r.en_tete_eleve = {p.surface, p.text, p.text_secondary, p.divider, p.hover};
  r.en_tete_plat = {p.background, p.text, p.text_secondary, p.divider, p.hover};
  r.survol_de_fermeture = p.danger;

  r.sol = t.ground;
  r.couleur_du_sol = Hsla::depuis_rgb(t.ground.base);
  r.opacite_du_sol = t.veil;
  return r;
}

}  // namespace orvath::kit
