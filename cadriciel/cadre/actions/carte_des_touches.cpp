#include "cadriciel/cadre/actions/carte_des_touches.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace orvath::cadriciel::cadre {

std::expected<void, Erreur> CarteDesTouches::lier(std::string_view frappes, std::string_view action,
                                                  std::string_view contexte) {
  Liaison l;
  std::size_t i = 0;
  while (i < frappes.size()) {
    if (frappes[i] == ' ') {
      ++i;
      continue;
    }
    auto fin = frappes.find(' ', i);
    if (fin == std::string_view::npos) fin = frappes.size();
    auto f = Frappe::analyser(frappes.substr(i, fin - i));
    if (!f) return std::unexpected(f.error());
    l.frappes.push_back(std::move(*f));
    i = fin;
  }
  if (l.frappes.empty()) return std::unexpected(Erreur{fmt::format("liaison sans frappe pour « {} »", action)});
  if (action.empty()) return std::unexpected(Erreur{fmt::format("liaison « {} » sans action", frappes)});
  l.action = std::string(action);
  if (!contexte.empty()) {
    auto p = PredicatDeContexte::analyser(contexte);
    if (!p) return std::unexpected(p.error());
    l.contexte = std::move(*p);
  }
  liaisons_.push_back(std::move(l));
  return {};
}

std::size_t CarteDesTouches::profondeur(const Liaison& l, std::span<const ContexteDeTouches> chemin) const {
  if (!l.contexte) return 1;
  for (std::size_t n = chemin.size(); n > 0; --n)
    if (l.contexte->evaluer(chemin.first(n))) return n;
  return 0;
}

Correspondance CarteDesTouches::chercher(std::span<const Frappe> frappes,
                                         std::span<const ContexteDeTouches> chemin) const {
  Correspondance r;
  struct Trouvee {
    std::size_t profondeur;
    std::size_t rang;
  };
  std::vector<Trouvee> trouvees;
  for (std::size_t k = 0; k < liaisons_.size(); ++k) {
    const auto& l = liaisons_[k];
    if (l.frappes.size() < frappes.size()) continue;
    bool debut_commun = true;
    for (std::size_t i = 0; i < frappes.size(); ++i)
      if (!l.frappes[i].meme_touche(frappes[i])) {
        debut_commun = false;
        break;
      }
    if (!debut_commun) continue;
    const auto p = profondeur(l, chemin);
    if (p == 0) continue;
    if (l.frappes.size() == frappes.size()) trouvees.push_back({p, k});
    else r.prefixe = true;
  }
  std::stable_sort(trouvees.begin(), trouvees.end(), [](const Trouvee& a, const Trouvee& b) {
    return a.profondeur != b.profondeur ? a.profondeur > b.profondeur : a.rang > b.rang;
  });
  for (const auto& t : trouvees) r.actions.push_back(liaisons_[t.rang].action);
  return r;
}

std::optional<std::vector<Frappe>> CarteDesTouches::frappes_de(std::string_view action,
                                                               std::span<const ContexteDeTouches> chemin) const {
  std::optional<std::size_t> meilleure;
  std::size_t meilleure_profondeur = 0;
  for (std::size_t k = 0; k < liaisons_.size(); ++k) {
    if (liaisons_[k].action != action) continue;
    const auto p = profondeur(liaisons_[k], chemin);
    if (p > 0 && p >= meilleure_profondeur) {
      meilleure = k;
      meilleure_profondeur = p;
    }
  }
  if (!meilleure) return std::nullopt;
  return liaisons_[*meilleure].frappes;
}

}  // namespace orvath::cadriciel::cadre
