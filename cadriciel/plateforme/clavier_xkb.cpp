#include "cadriciel/plateforme/clavier_xkb.hpp"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "donnees/utf8.hpp"

namespace orvath::cadriciel::plateforme {

namespace {

const char* nom_de_touche(xkb_keysym_t s) {
  switch (s) {
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return "left";
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return "right";
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return "up";
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return "down";
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return "home";
    case XKB_KEY_End: case XKB_KEY_KP_End: return "end";
    case XKB_KEY_Page_Up: case XKB_KEY_KP_Page_Up: return "pageup";
    case XKB_KEY_Page_Down: case XKB_KEY_KP_Page_Down: return "pagedown";
    case XKB_KEY_BackSpace: return "backspace";
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return "delete";
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: case XKB_KEY_ISO_Enter: return "enter";
    case XKB_KEY_Escape: return "escape";
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: case XKB_KEY_KP_Tab: return "tab";
    case XKB_KEY_space: case XKB_KEY_KP_Space: return "space";
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return "insert";
    case XKB_KEY_Menu: return "menu";
    case XKB_KEY_Caps_Lock: return "capslock";
    case XKB_KEY_Print: return "printscreen";
    case XKB_KEY_Pause: return "pause";
    case XKB_KEY_Scroll_Lock: return "scrolllock";
    case XKB_KEY_Num_Lock: return "numlock";
    default: return nullptr;
  }
}

bool est_modificateur(xkb_keysym_t s) {
  return (s >= XKB_KEY_Shift_L && s <= XKB_KEY_Hyper_R) || s == XKB_KEY_ISO_Level3_Shift ||
         s == XKB_KEY_ISO_Level5_Shift || s == XKB_KEY_Mode_switch || s == XKB_KEY_ISO_Group_Shift ||
         s == XKB_KEY_ISO_Next_Group || s == XKB_KEY_ISO_Prev_Group;
}

std::string en_utf8(std::uint32_t c) {
  std::string s;
  donnees::ajouter_scalaire(s, c);
  return s;
}

}  // namespace

std::expected<ClavierXkb, Erreur> ClavierXkb::creer() {
  ClavierXkb c;
  c.contexte_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (c.contexte_ == nullptr) return std::unexpected(Erreur{"le contexte clavier ne se crée pas"});
  // The compose table of the locale. Text is UTF-8 throughout: a locale
  // of another character set (or "C") takes the UTF-8 table of "C.UTF-8".
  // Without a table, dead keys type nothing.
  const char* locale = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(variable);
    if (v && *v) {
      locale = v;
      break;
    }
  }
  if (locale) {
    std::string l(locale);
    for (char& ch : l) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    if (l.find("utf-8") == std::string::npos && l.find("utf8") == std::string::npos) locale = nullptr;
  }
  for (const char* essai : {locale, "C.UTF-8"}) {
    if (!essai) continue;
    c.table_de_composition_ = xkb_compose_table_new_from_locale(c.contexte_, essai, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (c.table_de_composition_) break;
  }
  if (c.table_de_composition_)
    c.composition_ = xkb_compose_state_new(c.table_de_composition_, XKB_COMPOSE_STATE_NO_FLAGS);
  return c;
}

ClavierXkb::ClavierXkb(ClavierXkb&& autre) noexcept { *this = std::move(autre); }

ClavierXkb& ClavierXkb::operator=(ClavierXkb&& autre) noexcept {
  std::swap(contexte_, autre.contexte_);
  std::swap(carte_, autre.carte_);
  std::swap(etat_, autre.etat_);
  std::swap(table_de_composition_, autre.table_de_composition_);
  std::swap(composition_, autre.composition_);
  std::swap(enfoncees_, autre.enfoncees_);
  return *this;
}

ClavierXkb::~ClavierXkb() {
  if (composition_) xkb_compose_state_unref(composition_);
  if (table_de_composition_) xkb_compose_table_unref(table_de_composition_);
  if (etat_) xkb_state_unref(etat_);
  if (carte_) xkb_keymap_unref(carte_);
  if (contexte_) xkb_context_unref(contexte_);
}

void ClavierXkb::remplacer_carte(xkb_keymap* carte, xkb_state* etat) {
  if (etat_) xkb_state_unref(etat_);
  if (carte_) xkb_keymap_unref(carte_);
  carte_ = carte;
  etat_ = etat;
}

bool ClavierXkb::mettre_a_jour(std::uint32_t deposes, std::uint32_t verrouilles_temporairement,
                               std::uint32_t verrouilles, std::uint32_t groupe_depose,
                               std::uint32_t groupe_temporaire, std::uint32_t groupe_verrouille) {
  if (!etat_) return false;
  const auto avant = modificateurs();
  xkb_state_update_mask(etat_, deposes, verrouilles_temporairement, verrouilles, groupe_depose, groupe_temporaire,
                        groupe_verrouille);
  return modificateurs() != avant;
}

Modificateurs ClavierXkb::modificateurs() const {
  if (!etat_) return {};
  const auto actif = [&](const char* nom) {
    return xkb_state_mod_name_is_active(etat_, nom, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  Modificateurs m;
  m.ctrl = actif(XKB_MOD_NAME_CTRL);
  m.alt = actif(XKB_MOD_NAME_ALT);
  m.maj = actif(XKB_MOD_NAME_SHIFT);
  m.logo = actif(XKB_MOD_NAME_LOGO);
  return m;
}

bool ClavierXkb::se_repete(std::uint32_t code) const {
  return carte_ && xkb_keymap_key_repeats(carte_, code) != 0;
}

void ClavierXkb::tout_relacher() {
  enfoncees_.clear();
  if (composition_) xkb_compose_state_reset(composition_);
}

std::optional<Frappe> ClavierXkb::frappe_enfoncee(std::uint32_t code) {
  if (!etat_) return std::nullopt;
  const xkb_keysym_t symbole = xkb_state_key_get_one_sym(etat_, code);
  if (!composition_ || symbole == XKB_KEY_NoSymbol || est_modificateur(symbole)) return frappe(code);
  const Modificateurs m = modificateurs();
  if (m.ctrl || m.alt || m.logo) {
    // A shortcut ends a sequence under way.
    xkb_compose_state_reset(composition_);
    return frappe(code);
  }
  if (xkb_compose_state_feed(composition_, symbole) == XKB_COMPOSE_FEED_IGNORED) return frappe(code);
  switch (xkb_compose_state_get_status(composition_)) {
    case XKB_COMPOSE_COMPOSING:
      return std::nullopt;
    case XKB_COMPOSE_CANCELLED:
      xkb_compose_state_reset(composition_);
      return std::nullopt;
    case XKB_COMPOSE_COMPOSED: {
      std::array<char, 64> texte{};
      const int n = xkb_compose_state_get_utf8(composition_, texte.data(), texte.size());
      const xkb_keysym_t compose = xkb_compose_state_get_one_sym(composition_);
      xkb_compose_state_reset(composition_);
      auto f = frappe(code);
      if (!f) {
        f.emplace();
        f->modificateurs = m;
      }
      const std::uint32_t c = compose == XKB_KEY_NoSymbol ? 0 : xkb_keysym_to_utf32(xkb_keysym_to_lower(compose));
      if (c >= 0x20 && c != 0x7F) f->touche = en_utf8(c);
      f->caractere.reset();
      if (n > 0 && static_cast<std::size_t>(n) < texte.size() && static_cast<unsigned char>(texte[0]) >= 0x20)
        f->caractere = std::string(texte.data(), static_cast<std::size_t>(n));
      if (f->touche.empty() && !f->caractere) return std::nullopt;
      if (f->touche.empty()) f->touche = *f->caractere;
      return f;
    }
    case XKB_COMPOSE_NOTHING:
      break;
  }
  return frappe(code);
}

std::optional<Frappe> ClavierXkb::frappe(std::uint32_t code) const {
  if (!etat_) return std::nullopt;
  const xkb_keysym_t symbole = xkb_state_key_get_one_sym(etat_, code);
  if (symbole == XKB_KEY_NoSymbol || est_modificateur(symbole)) return std::nullopt;
  Frappe f;
  f.modificateurs = modificateurs();
  if (const char* nom = nom_de_touche(symbole)) {
    f.touche = nom;
  } else if (symbole >= XKB_KEY_F1 && symbole <= XKB_KEY_F24) {
    f.touche = "f" + std::to_string(symbole - XKB_KEY_F1 + 1);
  } else {
    const std::uint32_t c = xkb_keysym_to_utf32(xkb_keysym_to_lower(symbole));
    if (c == 0 || c < 0x20 || c == 0x7F) return std::nullopt;
    f.touche = en_utf8(c);
  }
  if (!f.modificateurs.ctrl && !f.modificateurs.alt && !f.modificateurs.logo) {
    std::array<char, 64> texte{};
    const int n = xkb_state_key_get_utf8(etat_, code, texte.data(), texte.size());
    if (n > 0 && static_cast<std::size_t>(n) < texte.size()) {
      const auto premier = static_cast<unsigned char>(texte[0]);
      if (premier >= 0x20 && premier != 0x7F) f.caractere = std::string(texte.data(), static_cast<std::size_t>(n));
    }
  }
  return f;
}

}  // namespace orvath::cadriciel::plateforme
