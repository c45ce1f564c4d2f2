#include "bureau/hote/animation_embarquee.hpp"

#include <fmt/format.h>

#include "embarques/fichiers_d_apparence.hpp"

namespace orvath::bureau {

std::shared_ptr<const AnimationLottie> lire_animation_lottie(std::string_view json) {
  auto valeur = donnees::lire_json_general(json);
  if (!valeur || !valeur->est_objet()) return nullptr;
  const auto* calques = valeur->trouver("layers");
  const auto* w = valeur->trouver("w");
  const auto* h = valeur->trouver("h");
  if (!calques || !calques->est_tableau() || !w || !w->est_nombre() || !h || !h->est_nombre()) return nullptr;
  auto a = std::make_shared<AnimationLottie>();
  a->calques = apparence::lottie::lire_calques(*calques);
  a->largeur = static_cast<float>(*w->comme_f64());
  a->hauteur = static_cast<float>(*h->comme_f64());
  const auto* op = valeur->trouver("op");
  a->derniere_image = op && op->est_nombre() ? static_cast<float>(*op->comme_f64()) : 0;
  return a;
}

std::shared_ptr<const AnimationLottie> CacheDAnimations::animation_embarquee(std::string_view dossier,
                                                                             std::string_view nom) {
  std::string chemin = fmt::format("{}/{}.json", dossier, nom);
  std::lock_guard garde(verrou_);
  if (auto it = cache_.find(chemin); it != cache_.end()) return it->second;
  std::shared_ptr<const AnimationLottie> animation;
  if (auto texte = paquet_(chemin)) animation = lire_animation_lottie(*texte);
  cache_.emplace(std::move(chemin), animation);
  return animation;
}

std::span<const FichierEmbarque> fichiers_d_apparence() { return embarques::fichiers_d_apparence(); }

std::optional<std::string_view> fichier_d_apparence(std::string_view nom) {
  for (const auto& f : fichiers_d_apparence()) {
    if (f.nom == nom) return std::string_view(reinterpret_cast<const char*>(f.octets.data()), f.octets.size());
  }
  return std::nullopt;
}

std::shared_ptr<const AnimationLottie> charger_animation(std::string_view dossier, std::string_view nom) {
  static CacheDAnimations cache(fichier_d_apparence);
  return cache.animation_embarquee(dossier, nom);
}

}  // namespace orvath::bureau
