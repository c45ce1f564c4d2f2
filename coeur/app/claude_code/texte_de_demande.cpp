#include "coeur/app/claude_code/texte_de_demande.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "coeur/app/claude_code/texte_affiche.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"

namespace orvath::coeur::claude_code {

namespace {

constexpr std::size_t longueur_du_resume = 160;
constexpr std::size_t longueur_du_detail = 2000;

struct MembresDeLOutil {
  std::string_view outil;
  std::array<std::string_view, 2> membres;
};

constexpr MembresDeLOutil membres_des_outils[] = {
    {"Bash", {"command", {}}},
    {"Edit", {"file_path", "notebook_path"}},
    {"Read", {"file_path", "notebook_path"}},
    {"Write", {"file_path", "notebook_path"}},
    {"MultiEdit", {"file_path", "notebook_path"}},
    {"NotebookEdit", {"file_path", "notebook_path"}},
    {"Glob", {"pattern", {}}},
    {"Grep", {"pattern", {}}},
    {"Task", {"description", {}}},
    {"Agent", {"description", {}}},
    {"WebFetch", {"url", {}}},
    {"WebSearch", {"query", {}}},
};

// The first occurrence of `cle` in the object.
const donnees::Valeur* membre(std::span<const donnees::EntreeObjet> entrees, std::string_view cle) {
  for (const auto& entree : entrees) {
    if (entree.cle.vue() == cle) return &entree.valeur;
  }
  return nullptr;
}

}  // namespace

std::string texte_de_demande(std::string_view outil, const donnees::Valeur& entree) {
  if (!entree.est_objet()) return {};
  const auto entrees = entree.entrees();
  for (const auto& outil_connu : membres_des_outils) {
    if (outil_connu.outil != outil) continue;
    for (std::string_view cle : outil_connu.membres) {
      if (cle.empty()) continue;
      const donnees::Valeur* valeur = membre(entrees, cle);
      if (valeur != nullptr && valeur->est_texte()) return std::string(valeur->texte());
    }
    break;
  }
  // The smallest key holding a text; for a repeated key only its first
  // occurrence counts, so a later text under the same key is passed over.
  std::optional<std::string_view> meilleure;
  std::string_view texte;
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    const std::string_view cle = entrees[i].cle.vue();
    if (membre(entrees.first(i), cle) != nullptr) continue;
    if (!entrees[i].valeur.est_texte()) continue;
    if (!meilleure || cle < *meilleure) {
      meilleure = cle;
      texte = entrees[i].valeur.texte();
    }
  }
  return std::string(texte);
}

std::string resume_du_texte(std::string_view texte) {
  std::string_view ligne;
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
    ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty()) break;
    debut = fin + 1;
  }
  if (compter_graphemes(ligne) <= longueur_du_resume) return std::string(ligne);
  return couper_graphemes(ligne, longueur_du_resume - 1) + "…";
}

std::string resume_de_demande(std::string_view outil, const donnees::Valeur& entree) {
  return resume_du_texte(texte_de_demande(outil, entree));
}

std::string detail_du_texte(std::string_view texte) {
  const std::string_view reste = sauter_graphemes(texte, longueur_du_detail);
  if (reste.empty()) return std::string(texte);
  std::string detail(texte.substr(0, texte.size() - reste.size()));
  const auto lignes = static_cast<std::size_t>(std::count(reste.begin(), reste.end(), '\n'));
  if (lignes > 0) {
    detail += fmt::format("\n… texte coupé : encore {} lignes", lignes);
  } else {
    detail += fmt::format("\n… texte coupé : encore {} caractères", compter_graphemes(reste));
  }
  return detail;
}

std::string detail_de_demande(std::string_view outil, const donnees::Valeur& entree) {
  return detail_du_texte(texte_de_demande(outil, entree));
}

}  // namespace orvath::coeur::claude_code
