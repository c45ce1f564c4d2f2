#include "kit/timing.hpp"

#include <algorithm>

namespace orvath::kit {

using namespace std::chrono_literals;

std::function<float(float)> spring_easing(Ressort ressort) {
  const double fin = std::chrono::duration<double>(ressort.duree_de_stabilisation()).count();
  return [ressort, fin](float t) -> float {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return static_cast<float>(ressort.a_l_instant(static_cast<double>(t) * fin).position);
  };
}

std::vector<EtapeDAnimation> animation_timing(const PMotion& m, bool reduced, bool brief) {
  std::vector<EtapeDAnimation> etapes;
  if (m.delay.count() != 0) etapes.push_back({m.delay, cadriciel::cadre::lineaire, true});
  if (reduced) {
    etapes.push_back({120ms, cadriciel::cadre::entree_sortie_quadratique, true});
  } else if (brief) {
    etapes.push_back({std::min<std::chrono::nanoseconds>(m.duration, 160ms),
                      cadriciel::cadre::entree_sortie_quadratique, true});
  } else if (m.curve == PMotion::Curve::Spring) {
    etapes.push_back({m.spring.duree_de_stabilisation(), spring_easing(m.spring), true});
  } else {
    etapes.push_back({m.duration, cadriciel::cadre::sortie_cubique, true});
  }
  return etapes;
}

cadriciel::cadre::ElementBoite animer_l_apparition(cadriciel::cadre::ElementBoite element,
                                                   cadriciel::cadre::CleDAnimation cle, const PMotion& m,
                                                   Application& app, bool brief) {
  const bool reduit = PTheme::global(app).reduced_motion;
  const bool retenue = m.delay.count() != 0;
  return cadriciel::cadre::anime(std::move(cle), animation_timing(m, reduit, brief), std::move(element),
                                 [m, retenue](std::size_t etape, float t) {
                                   if (retenue && etape == 0) t = 0;
                                   cadriciel::cadre::EffetDAnimation e;
                                   if (m.fade) e.opacite = std::clamp(t, 0.0f, 1.0f);
                                   e.decalage_x = (1 - t) * m.offset_x;
                                   e.decalage_y = (1 - t) * m.offset_y;
                                   return e;
                                 });
}

}  // namespace orvath::kit
