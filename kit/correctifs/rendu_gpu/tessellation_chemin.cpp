#include "kit/correctifs/rendu_gpu/tessellation_chemin.hpp"

#include <GL/glu.h>

#include <array>
#include <deque>
#include <memory>
#include <string>

namespace orvath::kit::rendu_gpu {

namespace {

struct Etat {
  std::deque<std::array<GLdouble, 3>> sommets;   // stable addresses for GLU
  std::vector<PathVertex> triangles;
  GLenum erreur = 0;
};

void GLAPIENTRY sommet(void* donnees, void* etat) {
  const auto* p = static_cast<const GLdouble*>(donnees);
  PathVertex v;
  v.xy_position[0] = static_cast<float>(p[0]);
  v.xy_position[1] = static_cast<float>(p[1]);
  v.st_position[0] = 0;
  v.st_position[1] = 1;
  static_cast<Etat*>(etat)->triangles.push_back(v);
}

void GLAPIENTRY combiner(GLdouble coords[3], void*[4], GLfloat[4], void** sortie, void* etat) {
  auto& e = *static_cast<Etat*>(etat);
  e.sommets.push_back({coords[0], coords[1], coords[2]});
  *sortie = e.sommets.back().data();
}

void GLAPIENTRY erreur(GLenum code, void* etat) { static_cast<Etat*>(etat)->erreur = code; }

// Registering an edge-flag callback makes GLU emit separate triangles only.
void GLAPIENTRY bord(GLboolean, void*) {}
void GLAPIENTRY debut(GLenum, void*) {}

}  // namespace

std::expected<std::vector<PathVertex>, ErreurRendu> tessellate_path(
    const std::vector<std::vector<PointChemin>>& contours) {
  std::unique_ptr<GLUtesselator, void (*)(GLUtesselator*)> tess(gluNewTess(), gluDeleteTess);
  if (!tess) return std::unexpected(ErreurRendu{"le tessellateur GLU n'a pas pu être créé", {}});
  Etat etat;
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&sommet));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&combiner));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&erreur));
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&bord));
  gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&debut));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  gluTessNormal(tess.get(), 0, 0, 1);
  gluTessBeginPolygon(tess.get(), &etat);
  for (const auto& contour : contours) {
    gluTessBeginContour(tess.get());
    for (const auto& p : contour) {
      etat.sommets.push_back({p.x, p.y, 0});
      gluTessVertex(tess.get(), etat.sommets.back().data(), etat.sommets.back().data());
    }
    gluTessEndContour(tess.get());
  }
  gluTessEndPolygon(tess.get());
  if (etat.erreur != 0) {
    return std::unexpected(ErreurRendu{
        "la tessellation du chemin a échoué: " +
            std::string(reinterpret_cast<const char*>(gluErrorString(etat.erreur))),
        {}});
  }
  return std::move(etat.triangles);
}

}  // namespace orvath::kit::rendu_gpu
