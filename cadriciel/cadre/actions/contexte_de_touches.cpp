#include "cadriciel/cadre/actions/contexte_de_touches.hpp"

#include <cctype>
#include <variant>

#include <fmt/format.h>

namespace orvath::cadriciel::cadre {

namespace {

bool est_car_de_nom(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ':' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::expected<ContexteDeTouches, Erreur> ContexteDeTouches::analyser(std::string_view texte) {
  ContexteDeTouches c;
  std::size_t i = 0;
  while (i < texte.size()) {
    if (texte[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t fin = i;
    while (fin < texte.size() && texte[fin] != ' ') ++fin;
    const auto mot = texte.substr(i, fin - i);
    const auto egal = mot.find('=');
    const auto nom_valide = [](std::string_view n) {
      if (n.empty()) return false;
      for (char ch : n)
        if (!est_car_de_nom(ch)) return false;
      return true;
    };
    if (egal == std::string_view::npos) {
      if (!nom_valide(mot))
        return std::unexpected(Erreur{fmt::format("contexte de touches invalide « {} » : « {} »", texte, mot)});
      c.identifiants.emplace_back(mot);
    } else {
      const auto cle = mot.substr(0, egal);
      const auto valeur = mot.substr(egal + 1);
      if (!nom_valide(cle) || !nom_valide(valeur))
        return std::unexpected(Erreur{fmt::format("contexte de touches invalide « {} » : « {} »", texte, mot)});
      c.valeurs.emplace_back(cle, valeur);
    }
    i = fin;
  }
  return c;
}

bool ContexteDeTouches::contient(std::string_view identifiant) const {
  for (const auto& i : identifiants)
    if (i == identifiant) return true;
  return false;
}

const std::string* ContexteDeTouches::valeur(std::string_view cle) const {
  for (const auto& [k, v] : valeurs)
    if (k == cle) return &v;
  return nullptr;
}

struct PredicatDeContexte::Noeud {
  struct Identifiant {
    std::string nom;
  };
  struct Egal {
    std::string cle, valeur;
    bool different;
  };
  struct Non {
    std::shared_ptr<const Noeud> operande;
  };
  struct Et {
    std::shared_ptr<const Noeud> gauche, droite;
  };
  struct Ou {
    std::shared_ptr<const Noeud> gauche, droite;
  };
  struct Descendant {
    std::shared_ptr<const Noeud> parent, enfant;
  };
  std::variant<Identifiant, Egal, Non, Et, Ou, Descendant> forme;

  bool evaluer(std::span<const ContexteDeTouches> chemin) const {
    if (chemin.empty()) return false;
    const auto& dernier = chemin.back();
    return std::visit(
        [&](const auto& f) -> bool {
          using T = std::decay_t<decltype(f)>;
          if constexpr (std::is_same_v<T, Identifiant>) {
            return dernier.contient(f.nom);
          } else if constexpr (std::is_same_v<T, Egal>) {
            const auto* v = dernier.valeur(f.cle);
            return f.different ? (v == nullptr || *v != f.valeur) : (v != nullptr && *v == f.valeur);
          } else if constexpr (std::is_same_v<T, Non>) {
            return !f.operande->evaluer(chemin);
          } else if constexpr (std::is_same_v<T, Et>) {
            return f.gauche->evaluer(chemin) && f.droite->evaluer(chemin);
          } else if constexpr (std::is_same_v<T, Ou>) {
            return f.gauche->evaluer(chemin) || f.droite->evaluer(chemin);
          } else {
            if (!f.enfant->evaluer(chemin)) return false;
            for (std::size_t n = chemin.size() - 1; n > 0; --n)
              if (f.parent->evaluer(chemin.first(n))) return true;
            return false;
          }
        },
        forme);
  }
};

namespace {

// Recursive descent: descendant < or < and < unary.
class Analyseur {
 public:
  explicit Analyseur(std::string_view t) : t_(t) {}
  using P = std::shared_ptr<const PredicatDeContexte::Noeud>;
  using N = PredicatDeContexte::Noeud;

  std::expected<P, Erreur> tout() {
    auto r = descendant();
    if (!r) return r;
    espaces();
    if (i_ != t_.size()) return erreur("texte en trop");
    return r;
  }

 private:
  void espaces() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  bool lire(std::string_view s) {
    espaces();
    if (t_.substr(i_).starts_with(s)) {
      i_ += s.size();
      return true;
    }
    return false;
  }
  std::unexpected<Erreur> erreur(std::string_view quoi) const {
    return std::unexpected(Erreur{fmt::format("condition de contexte invalide « {} » : {} (position {})", t_, quoi, i_)});
  }
  std::expected<P, Erreur> descendant() {
    auto g = ou();
    if (!g) return g;
    while (lire(">")) {
      auto d = ou();
      if (!d) return d;
      g = std::make_shared<const N>(N{N::Descendant{*g, *d}});
    }
    return g;
  }
  std::expected<P, Erreur> ou() {
    auto g = et();
    if (!g) return g;
    while (lire("||")) {
      auto d = et();
      if (!d) return d;
      g = std::make_shared<const N>(N{N::Ou{*g, *d}});
    }
    return g;
  }
  std::expected<P, Erreur> et() {
    auto g = unaire();
    if (!g) return g;
    while (lire("&&")) {
      auto d = unaire();
      if (!d) return d;
      g = std::make_shared<const N>(N{N::Et{*g, *d}});
    }
    return g;
  }
  std::expected<P, Erreur> unaire() {
    if (lire("!")) {
      auto o = unaire();
      if (!o) return o;
      return std::make_shared<const N>(N{N::Non{*o}});
    }
    if (lire("(")) {
      auto d = descendant();
      if (!d) return d;
      if (!lire(")")) return erreur("parenthèse non fermée");
      return d;
    }
    auto nom = mot();
    if (nom.empty()) return erreur("nom attendu");
    espaces();
    const bool egal = t_.substr(i_).starts_with("==");
    const bool different = t_.substr(i_).starts_with("!=");
    if (egal || different) {
      i_ += 2;
      auto valeur = mot();
      if (valeur.empty()) return erreur("valeur attendue");
      return std::make_shared<const N>(N{N::Egal{std::string(nom), std::string(valeur), different}});
    }
    return std::make_shared<const N>(N{N::Identifiant{std::string(nom)}});
  }
  std::string_view mot() {
    espaces();
    const auto debut = i_;
    while (i_ < t_.size() && est_car_de_nom(t_[i_])) ++i_;
    return t_.substr(debut, i_ - debut);
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

}  // namespace

std::expected<PredicatDeContexte, Erreur> PredicatDeContexte::analyser(std::string_view texte) {
  Analyseur a(texte);
  auto r = a.tout();
  if (!r) return std::unexpected(r.error());
  PredicatDeContexte p;
  p.racine_ = *r;
  p.texte_ = std::string(texte);
  return p;
}

bool PredicatDeContexte::evaluer(std::span<const ContexteDeTouches> chemin) const {
  return racine_ && racine_->evaluer(chemin);
}

}  // namespace orvath::cadriciel::cadre
