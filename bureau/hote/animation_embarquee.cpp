#include "bureau/hote/animation_embarquee.hpp"

#include <fmt/format.h>

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

double nombre(const ValeurRequete& o, std::string_view cle) {
  const auto* m = o.trouver(cle);
  return m ? m->comme_f64().value_or(0) : 0;
}

}  // namespace

std::optional<CalqueLottie> lire_calque_lottie(const ValeurRequete& calque) {
  if (!calque.est_objet()) return std::nullopt;
  const auto* ty = calque.trouver("ty");
  if (!ty || !ty->est_nombre() || ty->comme_f64() != 4.0) return std::nullopt;
  CalqueLottie c;
  c.ip = nombre(calque, "ip");
  c.op = nombre(calque, "op");
  c.st = nombre(calque, "st");
  if (const auto* ks = calque.trouver("ks")) c.ks = *ks;
  if (const auto* shapes = calque.trouver("shapes")) c.shapes = *shapes;
  return c;
}

std::shared_ptr<const AnimationLottie> lire_animation_lottie(std::string_view json) {
  auto valeur = donnees::lire_json_general(json);
  if (!valeur || !valeur->est_objet()) return nullptr;
  const auto* calques = valeur->trouver("layers");
  const auto* w = valeur->trouver("w");
  const auto* h = valeur->trouver("h");
  if (!calques || !calques->est_tableau() || !w || !w->est_nombre() || !h || !h->est_nombre()) {
    return nullptr;
  }
  auto a = std::make_shared<AnimationLottie>();
  for (const auto& c : calques->elements()) {
    if (auto calque = lire_calque_lottie(c)) a->calques.push_back(std::move(*calque));
  }
  a->largeur_de_scene = static_cast<float>(*w->comme_f64());
  a->hauteur_de_scene = static_cast<float>(*h->comme_f64());
  a->derniere_image = static_cast<float>(nombre(*valeur, "op"));
  return a;
}

std::shared_ptr<const AnimationLottie> CacheDAnimations::animation_embarquee(
    std::string_view famille, std::string_view nom) {
  std::string chemin = fmt::format("{}/{}.json", famille, nom);
  std::lock_guard garde(verrou_);
  if (auto it = cache_.find(chemin); it != cache_.end()) return it->second;
  std::shared_ptr<const AnimationLottie> animation;
  if (auto texte = paquet_(chemin)) animation = lire_animation_lottie(*texte);
  cache_.emplace(std::move(chemin), animation);
  return animation;
}

}  // namespace orvath::bureau
