#include "bureau/composants/ornements.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/scene/chemin.hpp"
#include "kit/tone.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;

DessinDAnneau dessin_d_anneau(Hsla a, Hsla b, float w, float p) {
  DessinDAnneau d;
  const auto mix = [&](float t) { return kit::mix_hsla(a, b, t); };
  d.arcs.push_back({0, 1, w, a});
  d.arcs.push_back({0, p, w + 10, b.fois_alpha(0.06f)});
  d.arcs.push_back({0, p, w + 5, b.fois_alpha(0.10f)});
  d.disques.push_back({0, w, mix(0.35f)});
  const int n = std::max(1, static_cast<int>(std::ceil(72.0f * p)));
  for (int i = 0; i < n; ++i) {
    const float debut = p * static_cast<float>(i) / static_cast<float>(n);
    const float brute = p * static_cast<float>(i + 1) / static_cast<float>(n);
    float fin = brute + 0.002f;
    if (!std::isnan(p)) fin = std::min(fin, p);
    d.arcs.push_back({debut, fin, w, mix(0.35f + 0.65f * (debut + brute) / 2)});
  }
  d.disques.push_back({p, w, mix(0.35f + 0.65f * p)});
  return d;
}

std::unique_ptr<cadre::Canevas> anneau_de_progression(Hsla a, Hsla b, float w, float p) {
  auto c = cadre::canevas(
      [](const cadre::Bornes&, cadre::ContexteDeFenetre&) -> std::any { return {}; },
      [d = dessin_d_anneau(a, b, w, p), w](const cadre::Bornes& bo, std::any&, cadre::ContexteDeFenetre& cx) {
        const cadre::Point2 centre{bo.x + bo.largeur / 2, bo.y + bo.hauteur / 2};
        const float r = std::min(bo.largeur, bo.hauteur) / 2 - w / 2 - 4;
        if (r <= 0) return;
        const auto angle = [](float f) { return -90.0f + 360.0f * f; };
        for (const ArcDAnneau& arc : d.arcs) {
          if (!(arc.fin > arc.debut)) continue;
          cadre::Chemin ch;
          const float a0 = angle(arc.debut);
          ch.aller({centre.x + r * std::cos(a0 * 3.14159265f / 180), centre.y + r * std::sin(a0 * 3.14159265f / 180)});
          ch.arc(centre, r, a0, angle(arc.fin), 0.1f);
          auto contours = ch.contourner(arc.largeur, 4);
          if (!contours) continue;
          cadre::Trace t;
          t.contours = std::move(*contours);
          t.masque = cx.masque();
          t.couleur = arc.couleur.fois_alpha(cx.opacite()).en_rgb();
          t.bornes = cadre::bornes_des_contours(t.contours);
          cx.scene_en_cours().ajouter(std::move(t));
        }
        for (const DisqueDAnneau& disque : d.disques) {
          const float a0 = angle(disque.position) * 3.14159265f / 180;
          const cadre::Point2 c{centre.x + r * std::cos(a0), centre.y + r * std::sin(a0)};
          const float rd = disque.diametre / 2;
          cadre::Quadrilatere q;
          q.bornes = {c.x - rd, c.y - rd, disque.diametre, disque.diametre};
          q.masque = cx.masque();
          q.fond = disque.couleur.fois_alpha(cx.opacite()).en_rgb();
          q.rayons = {rd, rd, rd, rd};
          cx.scene_en_cours().ajouter(std::move(q));
        }
      });
  return c;
}

std::unique_ptr<cadre::Canevas> queue_de_bulle(Hsla couleur, float x, float h, float y, float t) {
  return cadre::canevas(
      [](const cadre::Bornes&, cadre::ContexteDeFenetre&) -> std::any { return {}; },
      [=](const cadre::Bornes& b, std::any&, cadre::ContexteDeFenetre& cx) {
        const float ax = b.x + x, ay = b.y + y;
        cadre::Chemin ch;
        ch.aller({ax - h, ay - 1}).ligne({ax, ay + t}).ligne({ax + h, ay - 1}).fermer();
        cadre::Trace tr;
        tr.contours = ch.remplissage();
        tr.masque = cx.masque();
        tr.couleur = couleur.fois_alpha(cx.opacite()).en_rgb();
        tr.bornes = cadre::bornes_des_contours(tr.contours);
        cx.scene_en_cours().ajouter(std::move(tr));
      });
}

OndeDAppui onde_d_appui(bool actif, float t) {
  if (!actif) return {0, 64, 0};
  const float q = 1 - std::clamp(t, 0.0f, 1.0f);
  const float e = 1 - q * q * q;
  return {-16 * e, 64 + 32 * e, 0.55f * (1 - e)};
}

std::string echapper_attribut(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  for (char c : texte) {
    switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s.push_back(c);
    }
  }
  return s;
}

namespace {

bool hexa(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string nombre(double v) {
  char tampon[32];
  auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v);
  return ec == std::errc() ? std::string(tampon, fin) : std::string("0");
}

}  // namespace

bool arret_de_degrade(std::string& svg, const donnees::ValeurRequete& arret) {
  const donnees::ValeurRequete* c = arret.trouver("c");
  std::string_view couleur = c && c->comme_texte() ? std::string_view(*c->comme_texte()) : std::string_view();
  while (couleur.starts_with('#')) couleur.remove_prefix(1);
  double opacite = 1;
  std::string teinte;
  if (couleur.size() == 8 && hexa(couleur)) {
    teinte = "#" + std::string(couleur.substr(0, 6));
    unsigned octet = 0;
    std::from_chars(couleur.data() + 6, couleur.data() + 8, octet, 16);
    opacite = static_cast<double>(octet) / 255.0;
  } else if ((couleur.size() == 3 || couleur.size() == 6) && hexa(couleur)) {
    teinte = "#" + std::string(couleur);
  } else {
    return false;
  }
  const donnees::ValeurRequete* o = arret.trouver("o");
  const double decalage = o ? o->comme_f64().value_or(0) : 0;
  svg += "<stop offset=\"" + echapper_attribut(nombre(decalage)) + "\" stop-color=\"" + echapper_attribut(teinte) +
         "\" stop-opacity=\"" + echapper_attribut(nombre(opacite)) + "\"/>";
  return true;
}

void choisir_dans_la_liste(ChoixDansLaListe& choix, std::string element) {
  const bool meme = choix.choisi && *choix.choisi == element;
  choix.repetition = meme && choix.repetition == 0 ? 2 : 0;
  choix.choisi = std::move(element);
}

}  // namespace orvath::composants
