#pragma once

// The closing delay and the frame clocks of the views.
//
// A view that closes a sheet, a panel or a menu keeps a `Fermeture` and
// closes through `fermer_en_douceur`: the "closing" flag goes up at once
// (its render draws the exit animation from then on) and the finishing step
// (emit the dismissal event, clear a "shown" flag, drop the content) runs
// one delay later, 160 ms, or 120 ms under the theme's reduced motion. A
// reopening before that cancels the pending close by moving the generation:
//
//   struct Bulle { Fermeture fermeture; bool montree = true; };
//   fermer_en_douceur<Bulle>(bulle, cx, [](Bulle& b) -> Fermeture& { return b.fermeture; },
//                            [](Bulle& b, ContexteDEntite<Bulle>&) { b.montree = false; });
//   ...
//   rouvrir(bulle.fermeture);   // the pending finish now does nothing
//
// The frame clocks of the appearance views tick every 33 ms for as long as
// the view's generation is the one they started with.
//
// Everything runs on the GUI thread: the waits are timers of the
// application's loop, and the view is only touched inside its updates.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>

#include "cadriciel/cadre/app/application.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

using cadriciel::cadre::Application;
using cadriciel::cadre::ContexteDEntite;
using cadriciel::cadre::EntiteFaible;

struct Fermeture {
  // Moved by every start of a closing and every cancellation; never reset.
  std::uint64_t generation = 0;
  // From the start of a closing until its finish ran or it was cancelled.
  bool fermeture = false;
};

// 160 ms, or 120 ms under reduced motion: the kit's own control timings.
inline std::chrono::nanoseconds delai_de_fermeture(bool mouvement_reduit) {
  using namespace std::chrono_literals;
  return mouvement_reduit ? std::chrono::nanoseconds(120ms) : std::chrono::nanoseconds(160ms);
}

template <class V>
using AccesALaFermeture = Fermeture& (*)(V&);
template <class V>
using EtapeDeFin = std::function<void(V&, ContexteDEntite<V>&)>;

// Starts the closing of the part whose record `acces` gives; nothing when
// it is already closing.
template <class V>
void fermer_en_douceur(V& vue, ContexteDEntite<V>& cx, AccesALaFermeture<V> acces, EtapeDeFin<V> fin) {
  Fermeture& f = acces(vue);
  if (f.fermeture) return;
  f.fermeture = true;
  const std::uint64_t generation = ++f.generation;
  const auto delai = delai_de_fermeture(kit::PTheme::global(cx.app()).reduced_motion);
  cx.notifier();
  cx.app()
      .minuterie(delai,
                 [faible = cx.entite(), generation, acces, fin = std::move(fin)](Application& app) {
                   // A view gone meanwhile: nothing to finish, nothing said.
                   (void)app.mettre_a_jour(faible, [&](V& v, ContexteDEntite<V>& c) {
                     Fermeture& r = acces(v);
                     if (!r.fermeture || r.generation != generation) return;
                     r.fermeture = false;
                     fin(v, c);
                     c.notifier();
                   });
                 })
      .detacher();
}

// The closing of a floating panel that pops in and out: the closing
// instant is recorded once (the pop-in shrinks away from it), then the
// closing delay runs as above.
template <class V, class A>
void fermer_avec_animation(V& vue, ContexteDEntite<V>& cx, A& apparition, AccesALaFermeture<V> acces,
                           EtapeDeFin<V> fin) {
  if (!apparition.fin) apparition.fin = cx.app().plateforme().boucle().maintenant();
  fermer_en_douceur<V>(vue, cx, acces, std::move(fin));
}

// Cancels a pending closing (a toggle shown again): the pending finish
// finds a stale generation and does nothing.
inline void rouvrir(Fermeture& f) {
  f.fermeture = false;
  ++f.generation;
}

// The frame clocks' period.
inline constexpr std::chrono::milliseconds periode_d_image{33};

// Runs `pas` on the view every 33 ms, then notifies it, as long as the
// view lives and `generation_de` still gives `generation`; the first
// mismatch ends the clock without touching the view.
template <class V>
void lancer_horloge_d_images(Application& app, EntiteFaible<V> vue, std::uint64_t generation,
                             std::uint64_t (*generation_de)(const V&), std::function<void(V&)> pas) {
  app.minuterie(periode_d_image,
                [vue, generation, generation_de, pas = std::move(pas)](Application& a) mutable {
                  bool encore = false;
                  (void)a.mettre_a_jour(vue, [&](V& v, ContexteDEntite<V>& c) {
                    if (generation_de(v) != generation) return;
                    pas(v);
                    c.notifier();
                    encore = true;
                  });
                  if (encore) lancer_horloge_d_images(a, std::move(vue), generation, generation_de, std::move(pas));
                })
      .detacher();
}

// One tick of an effect view: 0.033 s more and one frame more.
inline void pas_d_effet(double& temps, std::uint32_t& images) {
  temps += 0.033;
  ++images;
}

// One tick of a Lottie view: the next frame, looping back to 0 after the
// last (a count under 1 loops on frame 0).
inline float image_lottie_suivante(float image, float nombre_d_images) {
  return std::fmod(image + 1.0f, std::fmax(nombre_d_images, 1.0f));
}

}  // namespace orvath::composants
