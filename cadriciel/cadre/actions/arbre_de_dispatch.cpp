#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"

#include <algorithm>

namespace orvath::cadriciel::cadre {

void ArbreDeDispatch::commencer_l_image() {
  noeuds_.clear();
  arrets_.clear();
  pile_.clear();
  noeuds_.push_back(Noeud{});
  pile_.push_back(0);
}

void ArbreDeDispatch::pousser_noeud() {
  if (pile_.empty()) commencer_l_image();
  Noeud n;
  n.parent = pile_.back();
  noeuds_.push_back(std::move(n));
  pile_.push_back(noeuds_.size() - 1);
}

void ArbreDeDispatch::retirer_noeud() {
  if (pile_.size() > 1) pile_.pop_back();
}

void ArbreDeDispatch::fixer_contexte(ContexteDeTouches contexte) {
  if (pile_.empty()) commencer_l_image();
  auto& n = noeuds_[pile_.back()];
  n.contexte = std::move(contexte);
  n.a_contexte = true;
}

void ArbreDeDispatch::fixer_focus(IdFocus id) {
  if (pile_.empty()) commencer_l_image();
  noeuds_[pile_.back()].focus = id;
}

void ArbreDeDispatch::ecouter_touche(EcouteurDeTouche e) {
  if (pile_.empty()) commencer_l_image();
  noeuds_[pile_.back()].touches.push_back(std::move(e));
}

void ArbreDeDispatch::ecouter_action(std::string action, EcouteurDAction e) {
  if (pile_.empty()) commencer_l_image();
  noeuds_[pile_.back()].actions.emplace_back(std::move(action), std::move(e));
}

void ArbreDeDispatch::ecouter_saisie(EcouteurDeSaisie e) {
  if (pile_.empty()) commencer_l_image();
  noeuds_[pile_.back()].saisies.push_back(std::move(e));
}

void ArbreDeDispatch::fixer_activation(std::function<void()> activation) {
  if (pile_.empty()) commencer_l_image();
  noeuds_[pile_.back()].activation = std::move(activation);
}

void ArbreDeDispatch::ajouter_arret(IdFocus id, const Bornes& bornes) { arrets_.push_back({id, bornes}); }

std::vector<IdFocus> ArbreDeDispatch::ordre_de_tabulation() const {
  std::vector<std::size_t> ordre(arrets_.size());
  for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](std::size_t a, std::size_t b) { return arrets_[a].bornes.y < arrets_[b].bornes.y; });
  std::vector<IdFocus> r;
  r.reserve(ordre.size());
  std::size_t debut = 0;
  while (debut < ordre.size()) {
    const float bas = arrets_[ordre[debut]].bornes.bas();
    std::size_t fin = debut + 1;
    while (fin < ordre.size() && arrets_[ordre[fin]].bornes.y < bas) ++fin;
    std::stable_sort(ordre.begin() + static_cast<std::ptrdiff_t>(debut), ordre.begin() + static_cast<std::ptrdiff_t>(fin),
                     [&](std::size_t a, std::size_t b) { return arrets_[a].bornes.x < arrets_[b].bornes.x; });
    for (std::size_t i = debut; i < fin; ++i) r.push_back(arrets_[ordre[i]].id);
    debut = fin;
  }
  return r;
}

bool ArbreDeDispatch::tabuler(bool arriere) {
  const auto ordre = ordre_de_tabulation();
  if (ordre.empty()) return false;
  std::optional<std::size_t> ici;
  for (std::size_t i = 0; i < ordre.size(); ++i)
    if (focus_ == ordre[i]) ici = i;
  std::size_t suivant;
  if (!ici) suivant = arriere ? ordre.size() - 1 : 0;
  else if (arriere) suivant = *ici == 0 ? ordre.size() - 1 : *ici - 1;
  else suivant = *ici + 1 == ordre.size() ? 0 : *ici + 1;
  focaliser_au_clavier(ordre[suivant]);
  return true;
}

bool ArbreDeDispatch::activer() {
  const auto c = chemin();
  if (c.empty() || !focus_ || noeuds_[c.back()].focus != focus_ || !noeuds_[c.back()].activation) return false;
  // A copy: the activation may draw a new frame, which rebuilds the tree.
  auto activation = noeuds_[c.back()].activation;
  activation();
  return true;
}

std::vector<std::size_t> ArbreDeDispatch::chemin() const {
  if (noeuds_.empty()) return {};
  std::size_t cible = 0;
  if (focus_) {
    for (std::size_t i = 0; i < noeuds_.size(); ++i)
      if (noeuds_[i].focus == focus_) {
        cible = i;
        break;
      }
  }
  std::vector<std::size_t> r;
  for (std::optional<std::size_t> i = cible; i; i = noeuds_[*i].parent) r.push_back(*i);
  std::reverse(r.begin(), r.end());
  return r;
}

bool ArbreDeDispatch::contient_le_focus(IdFocus id) const {
  for (auto i : chemin())
    if (noeuds_[i].focus == id) return true;
  return false;
}

std::vector<ContexteDeTouches> ArbreDeDispatch::contextes_du_chemin() const {
  std::vector<ContexteDeTouches> r;
  for (auto i : chemin())
    if (noeuds_[i].a_contexte) r.push_back(noeuds_[i].contexte);
  return r;
}

bool ArbreDeDispatch::envoyer_touche(const Frappe& f, Phase phase, const std::vector<std::size_t>& chemin) {
  Propagation p;
  const auto visiter = [&](std::size_t i) {
    for (const auto& e : noeuds_[i].touches) {
      e(f, phase, p);
      if (p.arretee()) return true;
    }
    return false;
  };
  if (phase == Phase::capture) {
    for (auto i : chemin)
      if (visiter(i)) return true;
  } else {
    for (auto it = chemin.rbegin(); it != chemin.rend(); ++it)
      if (visiter(*it)) return true;
  }
  return false;
}

bool ArbreDeDispatch::envoyer_action(const std::string& action, const std::vector<std::size_t>& chemin) {
  // An action is handled once a listener for it runs, unless that listener
  // lets it propagate: then the next listener on the path gets it too.
  bool traitee = false;
  Propagation p;
  const auto visiter = [&](std::size_t i, Phase phase) {
    for (const auto& [nom, e] : noeuds_[i].actions) {
      if (nom != action) continue;
      traitee = true;
      e(phase, p);
      if (p.arretee()) return true;
    }
    return false;
  };
  for (auto i : chemin)
    if (visiter(i, Phase::capture)) return true;
  for (auto it = chemin.rbegin(); it != chemin.rend(); ++it)
    if (visiter(*it, Phase::remontee)) return true;
  return traitee;
}

bool ArbreDeDispatch::dispatcher_action(const std::string& action) { return envoyer_action(action, chemin()); }

std::optional<plateforme::Instant> ArbreDeDispatch::echeance_de_sequence() const {
  if (!debut_d_attente_) return std::nullopt;
  return *debut_d_attente_ + attente_de_sequence;
}

bool ArbreDeDispatch::finir_sans_action(const std::vector<Frappe>& frappes) {
  // The keys of an abandoned sequence reach the listeners and the text
  // input as plain keys.
  const auto c = chemin();
  bool prise = false;
  for (const auto& f : frappes) {
    if (envoyer_touche(f, Phase::capture, c) || envoyer_touche(f, Phase::remontee, c)) {
      prise = true;
      continue;
    }
    if (f.caractere && !c.empty())
      for (const auto& s : noeuds_[c.back()].saisies) {
        s(*f.caractere);
        prise = true;
      }
  }
  return prise;
}

bool ArbreDeDispatch::frappe(const Frappe& f, plateforme::Instant maintenant) {
  if (debut_d_attente_ && maintenant >= *echeance_de_sequence()) expirer(maintenant);
  const auto c = chemin();
  if (en_attente_.empty() && envoyer_touche(f, Phase::capture, c)) return true;

  std::vector<Frappe> sequence = en_attente_;
  sequence.push_back(f);
  const auto contextes = contextes_du_chemin();
  const auto correspondance = carte_.chercher(sequence, contextes);
  if (correspondance.prefixe) {
    en_attente_ = std::move(sequence);
    debut_d_attente_ = maintenant;
    return true;
  }
  en_attente_.clear();
  debut_d_attente_.reset();
  for (const auto& action : correspondance.actions)
    if (envoyer_action(action, c)) return true;
  if (sequence.size() > 1) {
    // The longer binding did not come: replay the waiting keys alone,
    // then this one from scratch.
    sequence.pop_back();
    bool prise = false;
    std::vector<Frappe> reste;
    for (const auto& k : sequence) {
      const auto seule = carte_.chercher(std::span<const Frappe>(&k, 1), contextes);
      bool faite = false;
      for (const auto& action : seule.actions)
        if (envoyer_action(action, c)) {
          faite = true;
          break;
        }
      if (faite) prise = true;
      else reste.push_back(k);
    }
    if (finir_sans_action(reste)) prise = true;
    return frappe(f, maintenant) || prise;
  }
  if (envoyer_touche(f, Phase::remontee, c)) return true;
  const auto& m = f.modificateurs;
  if (f.touche == "tab" && !m.ctrl && !m.alt && !m.logo && tabuler(m.maj)) return true;
  if ((f.touche == "enter" || f.touche == "space") && m.aucun() && activer()) return true;
  if (f.caractere && !c.empty() && !noeuds_[c.back()].saisies.empty()) {
    for (const auto& s : noeuds_[c.back()].saisies) s(*f.caractere);
    return true;
  }
  return false;
}

bool ArbreDeDispatch::expirer(plateforme::Instant maintenant) {
  if (!debut_d_attente_ || maintenant < *echeance_de_sequence()) return false;
  auto sequence = std::move(en_attente_);
  en_attente_.clear();
  debut_d_attente_.reset();
  // What the waiting keystrokes bind by themselves runs now.
  const auto contextes = contextes_du_chemin();
  const auto c = chemin();
  const auto correspondance = carte_.chercher(sequence, contextes);
  for (const auto& action : correspondance.actions)
    if (envoyer_action(action, c)) return true;
  return finir_sans_action(sequence);
}

}  // namespace orvath::cadriciel::cadre
