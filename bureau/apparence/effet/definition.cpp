#include "bureau/apparence/effet/definition.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <fmt/format.h>

#include "bureau/hote/animation_embarquee.hpp"

namespace orvath::apparence::effet {

using donnees::ValeurRequete;

double Plage::maximum() const {
  if (!bas) return 1;
  return haut ? std::max(*bas, *haut) : *bas;
}

namespace {

std::optional<double> nombre(const ValeurRequete* v) {
  if (!v || !v->est_nombre()) return std::nullopt;
  return *v->comme_f64();
}

std::vector<double> nombres(const ValeurRequete& tableau) {
  std::vector<double> n;
  for (const auto& e : tableau.elements()) {
    if (e.est_nombre()) n.push_back(*e.comme_f64());
  }
  return n;
}

Plage plage(const ValeurRequete* v) {
  if (!v) return {};
  if (v->est_nombre()) return {*v->comme_f64(), std::nullopt};
  if (!v->est_tableau()) return {};
  const auto n = nombres(*v);
  if (n.empty()) return {0.0, std::nullopt};
  if (n.size() == 1) return {n[0], std::nullopt};
  return {n[0], n[1]};
}

std::optional<std::uint64_t> entier(const ValeurRequete* v) {
  if (!v || !v->est_non_signe()) return std::nullopt;
  return v->non_signe();
}

}  // namespace

std::optional<EmetteurDEffet> lire_emetteur(const ValeurRequete& e) {
  const auto* image = e.trouver("image");
  if (!e.est_objet() || !image || !image->est_texte()) return std::nullopt;
  EmetteurDEffet m;
  m.image = image->texte();
  if (const auto* z = e.trouver("zone"); z && z->est_texte()) m.zone = z->texte();
  m.salve = entier(e.trouver("salve")).value_or(0);
  m.debit = nombre(e.trouver("debit")).value_or(0);
  m.arret = nombre(e.trouver("arret"));
  m.vie = plage(e.trouver("vie"));
  m.vitesse = plage(e.trouver("vitesse"));
  m.direction = nombre(e.trouver("direction")).value_or(-90);
  m.dispersion = nombre(e.trouver("dispersion")).value_or(0);
  m.taille = plage(e.trouver("taille"));
  if (const auto* o = e.trouver("opacite"); o && o->est_tableau()) {
    m.opacite = nombres(*o);
    // An opacity curve without a number reads as fully opaque.
    if (m.opacite.empty()) m.opacite = {1};
  } else if (auto n = nombre(o)) {
    m.opacite = {*n};
  }
  m.oscillation = nombre(e.trouver("oscillation")).value_or(0);
  m.frequence = nombre(e.trouver("frequence")).value_or(0.6);
  m.gravite = nombre(e.trouver("gravite")).value_or(0);
  const auto* orienter = e.trouver("orienter");
  m.orienter = orienter && orienter->est_booleen() && orienter->booleen();
  m.marches = nombre(e.trouver("marches"));
  const auto* melange = e.trouver("melange");
  m.addition = melange && melange->est_texte() && melange->texte() == "addition";
  m.battement = nombre(e.trouver("battement"));
  if (const auto* c = e.trouver("croissance"); c && c->est_tableau() && c->elements().size() >= 2 &&
                                               c->elements()[0].est_nombre() && c->elements()[1].est_nombre()) {
    m.croissance = std::pair{*c->elements()[0].comme_f64(), *c->elements()[1].comme_f64()};
  }
  m.pulsation = nombre(e.trouver("pulsation"));
  if (const auto* r = e.trouver("rafales"); r && r->est_objet()) {
    const auto toutes = nombre(r->trouver("toutes"));
    const auto n = entier(r->trouver("nombre"));
    if (toutes && n) m.rafales = Rafales{nombre(r->trouver("debut")).value_or(0), *toutes, *n};
  }
  m.toupie = plage(e.trouver("toupie"));
  m.rotation = plage(e.trouver("rotation"));
  if (const auto* d = e.trouver("decalage"); d && d->est_tableau()) {
    const auto& el = d->elements();
    if (el.size() > 0 && el[0].est_nombre()) m.decalage_x = *el[0].comme_f64();
    if (el.size() > 1 && el[1].est_nombre()) m.decalage_y = *el[1].comme_f64();
  }
  return m;
}

std::optional<DefinitionDEffet> lire_definition_d_effet(const ValeurRequete& f) {
  if (!f.est_objet()) return std::nullopt;
  DefinitionDEffet d;
  d.duree = nombre(f.trouver("duree")).value_or(6);
  d.cadence = nombre(f.trouver("cadence")).value_or(30);
  if (auto m = entier(f.trouver("max"))) d.max = std::min<std::uint64_t>(*m, 60);
  if (const auto* e = f.trouver("emetteurs"); e && e->est_tableau()) {
    for (const auto& x : e->elements()) {
      if (auto m = lire_emetteur(x)) d.emetteurs.push_back(std::move(*m));
    }
  }
  return d;
}

double taille_d_image(const DefinitionDEffet& d, std::string_view image) {
  double taille = 1, croissance = 1, pulsation = 1;
  bool vu = false;
  for (const auto& e : d.emetteurs) {
    if (e.image != image) continue;
    const double t = e.taille.maximum();
    const double c = e.croissance ? std::max(e.croissance->first, e.croissance->second) : 1;
    taille = vu ? std::max(taille, t) : t;
    croissance = vu ? std::max(croissance, c) : c;
    if (e.pulsation) pulsation = 1.08;
    vu = true;
  }
  return std::clamp(2.5 * 24 * taille * croissance * pulsation, 24.0, 640.0);
}

namespace {

std::shared_ptr<const DefinitionDEffet> construire(std::string_view nom) {
  const auto texte = bureau::fichier_d_apparence(fmt::format("effets/{}.effet.json", nom));
  if (!texte) return nullptr;
  const auto valeur = donnees::lire_json_general(*texte);
  if (!valeur) return nullptr;
  auto d = lire_definition_d_effet(*valeur);
  if (!d) return nullptr;
  for (const auto& e : d->emetteurs) {
    if (d->images.contains(e.image)) continue;
    const auto svg = bureau::fichier_d_apparence(fmt::format("effets/images/{}.svg", e.image));
    if (!svg) continue;
    const auto taille = composants::taille_du_svg(*svg);
    if (!taille) continue;
    const double cote = taille_d_image(*d, e.image);
    const double rapport = taille->first / taille->second;
    const auto l = static_cast<std::uint32_t>(std::max(1L, std::lround(rapport >= 1 ? cote : cote * rapport)));
    const auto h = static_cast<std::uint32_t>(std::max(1L, std::lround(rapport >= 1 ? cote / rapport : cote)));
    auto pixels = composants::rasteriser_svg_en_couleur(*svg, l, h);
    if (!pixels) continue;
    d->images.emplace(e.image, ImageDEmetteur{std::move(*pixels), static_cast<double>(l) / h});
  }
  return std::make_shared<const DefinitionDEffet>(std::move(*d));
}

}  // namespace

std::shared_ptr<const DefinitionDEffet> charger_effet(std::string_view nom) {
  static std::mutex verrou;
  static std::unordered_map<std::string, std::shared_ptr<const DefinitionDEffet>> cache;
  std::lock_guard garde(verrou);
  if (auto it = cache.find(std::string(nom)); it != cache.end()) return it->second;
  auto d = construire(nom);
  cache.emplace(std::string(nom), d);
  return d;
}

}  // namespace orvath::apparence::effet
