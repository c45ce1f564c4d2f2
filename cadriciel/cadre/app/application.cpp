#include "cadriciel/cadre/app/application.hpp"

#include <algorithm>

#include "cadriciel/plateforme/lancement.hpp"

namespace orvath::cadriciel::cadre {

Application::Application(plateforme::Plateforme& plateforme) : plateforme_(plateforme) {}

Application::~Application() { *vivante_ = false; }

std::expected<void, Erreur> Application::ouvrir_adresse(std::string_view adresse) {
  // The scheme: a letter, then letters, digits, "+", "-" or ".", up to ":".
  const auto deux_points = adresse.find(':');
  std::string schema;
  if (deux_points != std::string_view::npos && deux_points > 0) {
    for (std::size_t i = 0; i < deux_points; ++i) {
      const char c = adresse[i];
      const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool autre = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
      if (!lettre && !(i > 0 && autre)) {
        schema.clear();
        break;
      }
      schema += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
  }
  const bool propre = std::none_of(adresse.begin(), adresse.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
  if (propre && (schema == "orvath" || schema == "zerval")) {
    if (!routeur_) return std::unexpected(Erreur{"le programme n'ouvre pas ses propres liens ici"});
    routeur_(adresse);
    return {};
  }
  if (!propre || (schema != "http" && schema != "https" && schema != "mailto"))
    return std::unexpected(Erreur{"lien refusé : seules les adresses web et de courriel s'ouvrent"});
  const std::vector<std::string> argv{"xdg-open", std::string(adresse)};
  return lanceur_ ? lanceur_(argv) : plateforme::lancer_sans_attendre(argv);
}

Abonnement Application::retirer_plus_tard(std::map<IdEntite, std::vector<Rappel>>& table, IdEntite cle_table,
                                          std::uint64_t cle) {
  std::weak_ptr<bool> vivante = vivante_;
  return Abonnement([this, vivante, &table, cle_table, cle] {
    if (vivante.expired()) return;
    const auto it = table.find(cle_table);
    if (it == table.end()) return;
    std::erase_if(it->second, [cle](const Rappel& r) { return r.cle == cle; });
    if (it->second.empty()) table.erase(it);
  });
}

Abonnement Application::observer(IdEntite entite, std::function<void(Application&)> rappel) {
  const auto cle = prochaine_cle_++;
  observateurs_[entite].push_back(
      Rappel{cle, typeid(void), [r = std::move(rappel)](const void*, Application& app) { r(app); }});
  return retirer_plus_tard(observateurs_, entite, cle);
}

Abonnement Application::abonner_brut(IdEntite emetteur, std::type_index type,
                                     std::function<void(const void*, Application&)> f) {
  const auto cle = prochaine_cle_++;
  abonnes_[emetteur].push_back(Rappel{cle, type, std::move(f)});
  return retirer_plus_tard(abonnes_, emetteur, cle);
}

Abonnement Application::observer_global_brut(std::type_index type, std::function<void(Application&)> f) {
  const auto cle = prochaine_cle_++;
  observateurs_globaux_[type].emplace_back(cle, std::move(f));
  std::weak_ptr<bool> vivante = vivante_;
  return Abonnement([this, vivante, type, cle] {
    if (vivante.expired()) return;
    const auto it = observateurs_globaux_.find(type);
    if (it == observateurs_globaux_.end()) return;
    std::erase_if(it->second, [cle](const auto& p) { return p.first == cle; });
  });
}

void Application::notifier(IdEntite entite) {
  // One notification an entity a flush: the observers re-read the state.
  if (!notifiees_.insert(entite).second) return;
  effets_.push_back([this, entite] {
    notifiees_.erase(entite);
    const auto it = observateurs_.find(entite);
    if (it == observateurs_.end()) return;
    // Copies: an observer may add or drop observations.
    std::vector<std::uint64_t> cles;
    for (const auto& r : it->second) cles.push_back(r.cle);
    for (auto cle : cles) {
      const auto encore = observateurs_.find(entite);
      if (encore == observateurs_.end()) return;
      const auto r = std::find_if(encore->second.begin(), encore->second.end(),
                                  [cle](const Rappel& x) { return x.cle == cle; });
      if (r == encore->second.end()) continue;
      auto appel = r->appel;
      Portee portee(*this);
      appel(nullptr, *this);
    }
  });
  if (profondeur_ == 0) vider_les_effets();
}

void Application::notifier_global(std::type_index type) {
  effets_.push_back([this, type] {
    const auto it = observateurs_globaux_.find(type);
    if (it == observateurs_globaux_.end()) return;
    const auto copie = it->second;
    for (const auto& [cle, appel] : copie) {
      const auto encore = observateurs_globaux_.find(type);
      if (encore == observateurs_globaux_.end()) return;
      const bool present = std::any_of(encore->second.begin(), encore->second.end(),
                                       [cle = cle](const auto& p) { return p.first == cle; });
      if (!present) continue;
      Portee portee(*this);
      appel(*this);
    }
  });
  if (profondeur_ == 0) vider_les_effets();
}

void Application::livrer(IdEntite emetteur, std::type_index type, const void* evenement) {
  const auto it = abonnes_.find(emetteur);
  if (it == abonnes_.end()) return;
  std::vector<std::uint64_t> cles;
  for (const auto& r : it->second)
    if (r.type == type) cles.push_back(r.cle);
  for (auto cle : cles) {
    const auto encore = abonnes_.find(emetteur);
    if (encore == abonnes_.end()) return;
    const auto r = std::find_if(encore->second.begin(), encore->second.end(),
                                [cle](const Rappel& x) { return x.cle == cle; });
    if (r == encore->second.end()) continue;
    auto appel = r->appel;
    Portee portee(*this);
    appel(evenement, *this);
  }
}

void Application::vider_les_effets() {
  // Effects announced while flushing join the same flush.
  if (en_vidage_) return;
  en_vidage_ = true;
  while (!effets_.empty()) {
    auto effet = std::move(effets_.front());
    effets_.pop_front();
    effet();
  }
  en_vidage_ = false;
}

Abonnement Application::inscrire_fenetre(std::function<void()> redessiner) {
  const auto cle = prochaine_cle_++;
  fenetres_.emplace_back(cle, std::move(redessiner));
  std::weak_ptr<bool> vivante = vivante_;
  return Abonnement([this, vivante, cle] {
    if (vivante.expired()) return;
    std::erase_if(fenetres_, [cle](const auto& f) { return f.first == cle; });
  });
}

void Application::redessiner_les_fenetres() {
  const auto copie = fenetres_;
  for (const auto& [cle, redessiner] : copie) redessiner();
}

Tache Application::lancer(std::function<void(Application&)> f) {
  auto annulee = std::make_shared<bool>(false);
  std::weak_ptr<bool> vivante = vivante_;
  plateforme_.boucle().publier([this, vivante, annulee, f = std::move(f)] {
    if (*annulee || vivante.expired()) return;
    Portee portee(*this);
    f(*this);
  });
  return Tache(std::move(annulee));
}

Tache Application::minuterie(std::chrono::nanoseconds delai, std::function<void(Application&)> f) {
  auto annulee = std::make_shared<bool>(false);
  std::weak_ptr<bool> vivante = vivante_;
  plateforme_.boucle().minuterie(delai, [this, vivante, annulee, f = std::move(f)] {
    if (*annulee || vivante.expired()) return;
    Portee portee(*this);
    f(*this);
  });
  return Tache(std::move(annulee));
}

}  // namespace orvath::cadriciel::cadre
