#include "cadriciel/plateforme/wayland/saisie_wayland.hpp"

#include <wayland-client.h>

#include <cmath>

#include "cadriciel/plateforme/wayland/fenetre_wayland.hpp"
#include "text-input-unstable-v3-client-protocol.h"

namespace orvath::cadriciel::plateforme::wayland {

namespace {

SaisieWayland* de(void* d) { return static_cast<SaisieWayland*>(d); }

void t_entree(void* d, zwp_text_input_v3*, wl_surface* s) { de(d)->entree(s); }
void t_sortie(void* d, zwp_text_input_v3*, wl_surface*) { de(d)->sortie(); }
void t_preedition(void* d, zwp_text_input_v3*, const char* texte, std::int32_t debut, std::int32_t fin) {
  de(d)->preedition(texte, debut, fin);
}
void t_validation(void* d, zwp_text_input_v3*, const char* texte) { de(d)->validation(texte); }
void t_effacement(void*, zwp_text_input_v3*, std::uint32_t, std::uint32_t) {}
void t_fin(void* d, zwp_text_input_v3*, std::uint32_t serie) { de(d)->fin(serie); }
const zwp_text_input_v3_listener ecoute = {t_entree, t_sortie, t_preedition, t_validation, t_effacement, t_fin};

// UTF-16 code units in the first `octets` bytes of a UTF-8 text.
std::uint64_t unites_utf16(const std::string& texte, std::size_t octets) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < octets && i < texte.size(); ++i) {
    const auto c = static_cast<unsigned char>(texte[i]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

}  // namespace

std::unique_ptr<SaisieWayland> SaisieWayland::ouvrir(ContexteWayland& contexte) {
  if (!contexte.gestionnaire_de_saisie || !contexte.siege) return nullptr;
  std::unique_ptr<SaisieWayland> s(new SaisieWayland(contexte));
  s->saisie_ = zwp_text_input_manager_v3_get_text_input(contexte.gestionnaire_de_saisie, contexte.siege);
  zwp_text_input_v3_add_listener(s->saisie_, &ecoute, s.get());
  return s;
}

SaisieWayland::~SaisieWayland() {
  if (saisie_) zwp_text_input_v3_destroy(saisie_);
}

SaisieDeTexte* SaisieWayland::saisie() const {
  // The window may have closed since it took the focus.
  for (const auto& [surface, f] : contexte_.fenetres)
    if (f == fenetre_) return f->saisie();
  return nullptr;
}

void SaisieWayland::entree(wl_surface* surface) {
  fenetre_ = contexte_.fenetre(surface);
  actualiser();
}

void SaisieWayland::sortie() {
  fenetre_ = nullptr;
  preedition_affichee_ = false;
  if (active_) {
    active_ = false;
    zwp_text_input_v3_disable(saisie_);
    zwp_text_input_v3_commit(saisie_);
    ++validations_;
  }
}

void SaisieWayland::actualiser() {
  const bool voulue = fenetre_ && saisie();
  if (voulue && !active_) {
    active_ = true;
    zwp_text_input_v3_enable(saisie_);
    envoyer_l_etat();
  } else if (!voulue && active_) {
    active_ = false;
    preedition_affichee_ = false;
    zwp_text_input_v3_disable(saisie_);
    zwp_text_input_v3_commit(saisie_);
    ++validations_;
  } else if (voulue) {
    envoyer_l_etat();
  }
}

void SaisieWayland::envoyer_l_etat() {
  // Where the caret is drawn, for the input method's candidate window.
  if (auto* s = saisie()) {
    if (auto sel = s->selection())
      if (auto r = s->bornes_de(sel->plage))
        zwp_text_input_v3_set_cursor_rectangle(
            saisie_, static_cast<std::int32_t>(std::lround(r->origine.x)),
            static_cast<std::int32_t>(std::lround(r->origine.y)),
            static_cast<std::int32_t>(std::lround(r->taille.largeur)),
            static_cast<std::int32_t>(std::lround(r->taille.hauteur)));
  }
  zwp_text_input_v3_commit(saisie_);
  ++validations_;
}

void SaisieWayland::preedition(const char* texte, std::int32_t debut, std::int32_t fin) {
  preedition_ = texte ? std::string(texte) : std::string();
  debut_ = debut;
  fin_ = fin;
}

void SaisieWayland::validation(const char* texte) { validation_ = texte ? std::string(texte) : std::string(); }

void SaisieWayland::fin(std::uint32_t) {
  // The order the protocol gives: the marked text goes, the committed
  // text comes in its place, then the new marked text.
  auto preedition = std::move(preedition_);
  auto validation = std::move(validation_);
  preedition_.reset();
  validation_.reset();
  auto* s = saisie();
  if (!s) return;
  if (validation) {
    s->remplacer(std::nullopt, *validation);
    preedition_affichee_ = false;
  }
  if (preedition && !preedition->empty()) {
    std::optional<PlageUtf16> curseur;
    if (debut_ >= 0 && fin_ >= 0)
      curseur = PlageUtf16{unites_utf16(*preedition, static_cast<std::size_t>(debut_)),
                           unites_utf16(*preedition, static_cast<std::size_t>(fin_))};
    s->composer(std::nullopt, *preedition, curseur);
    preedition_affichee_ = true;
  } else if (preedition_affichee_) {
    s->composer(std::nullopt, "", std::nullopt);
    preedition_affichee_ = false;
  }
}

}  // namespace orvath::cadriciel::plateforme::wayland
