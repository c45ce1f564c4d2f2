#include "hook/requete.hpp"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "hook/ecrivain_trie.hpp"

namespace orvath::hook {

namespace {

constexpr std::string_view membres_gardes[] = {"hook_event_name", "session_id", "tool_name",
                                               "tool_use_id", "cwd", "transcript_path"};

// The request object, the event moved into it.
Valeur requete_de(Objet evenement, const std::optional<Hote>& hote) {
  // The writer sorts keys itself; building the objects in any order is fine.
  Objet requete;
  requete.push_back({"event", Valeur{std::move(evenement)}});
  if (hote) {
    Objet h;
    h.push_back({"bundleID", Valeur{hote->bundle_id}});
    h.push_back({"name", Valeur{hote->nom}});
    h.push_back({"pid", Valeur{static_cast<std::int64_t>(hote->pid)}});
    requete.push_back({"host", Valeur{std::move(h)}});
  }
  return Valeur{std::move(requete)};
}

Objet& evenement_de(Valeur& requete) { return *std::get<Objet>(requete.contenu).front().valeur.objet(); }

// A member that may be dropped, with the bytes it takes in its object.
struct Candidat {
  int palier;          // 0: inside "tool_input", 1: the event itself
  std::size_t indice;  // its place in its object
  std::size_t taille;  // key, ":" and value
};

std::size_t taille_du_membre(const Membre& m) { return taille_texte_json(m.cle) + 1 + taille_json_triee(m.valeur); }

// Removes the marked members in one pass, keeping the others' order.
void retirer_marques(Objet& objet, const std::vector<bool>& marques) {
  std::size_t garde = 0;
  for (std::size_t i = 0; i < objet.size(); ++i) {
    if (marques[i]) continue;
    if (garde != i) objet[garde] = std::move(objet[i]);
    ++garde;
  }
  objet.resize(garde);
}

}  // namespace

void filtrer_evenement(Objet& evenement, std::string_view nom_evenement) {
  retirer(evenement, "tool_response");
  if (nom_evenement != "PreToolUse" && nom_evenement != "PermissionRequest") {
    retirer(evenement, "tool_input");
  }
}

std::optional<std::string> ligne_de_requete(Objet evenement, const std::optional<Hote>& hote,
                                            std::size_t limite) {
  // Lengths are counted, not written: the line is written once, at the
  // end, and every step here is one pass over the members (plus one sort of
  // those that may go).
  Valeur requete = requete_de(std::move(evenement), hote);
  std::size_t taille = taille_json_triee(requete);
  if (taille > limite) {
    Objet& filtre = evenement_de(requete);
    Objet* entree_outil = nullptr;
    for (Membre& m : filtre) {
      if (m.cle == "tool_input") entree_outil = m.valeur.objet();
    }
    std::vector<Candidat> candidats;
    if (entree_outil != nullptr) {
      candidats.reserve(entree_outil->size());
      for (std::size_t i = 0; i < entree_outil->size(); ++i) {
        candidats.push_back({0, i, taille_du_membre((*entree_outil)[i])});
      }
    }
    for (std::size_t i = 0; i < filtre.size(); ++i) {
      const Membre& m = filtre[i];
      if (std::ranges::find(membres_gardes, m.cle) != std::end(membres_gardes)) continue;
      if (entree_outil != nullptr && m.cle == "tool_input") continue;
      candidats.push_back({1, i, taille_du_membre(m)});
    }
    // The order of going: "tool_input" first, the bulkiest first, and among
    // members of one size the natural key order. Sizes are sorted first;
    // only the members of the size where the line comes to fit are put in
    // key order, and only as far as needed.
    std::ranges::sort(candidats, [](const Candidat& a, const Candidat& b) {
      return a.palier != b.palier ? a.palier < b.palier : a.taille > b.taille;
    });
    const auto cle_de = [&](const Candidat& c) -> std::string_view {
      return c.palier == 0 ? (*entree_outil)[c.indice].cle : filtre[c.indice].cle;
    };
    // Each object loses the member's bytes and, while another member stays,
    // one comma.
    std::size_t restants[2] = {entree_outil ? entree_outil->size() : 0, filtre.size()};
    std::vector<bool> marques[2] = {std::vector<bool>(restants[0]), std::vector<bool>(restants[1])};
    for (auto groupe = candidats.begin(); groupe != candidats.end() && taille > limite;) {
      const auto fin_du_groupe = std::find_if(groupe, candidats.end(), [&](const Candidat& c) {
        return c.palier != groupe->palier || c.taille != groupe->taille;
      });
      // How many of this group must go.
      auto coupe = groupe;
      for (std::size_t t = taille, r = restants[groupe->palier]; coupe != fin_du_groupe && t > limite; ++coupe, --r) {
        t -= coupe->taille + (r > 1 ? 1 : 0);
      }
      if (coupe != fin_du_groupe) {
        std::nth_element(groupe, coupe, fin_du_groupe, [&](const Candidat& a, const Candidat& b) {
          return comparer_cles_naturel(cle_de(a), cle_de(b)) < 0;
        });
      }
      for (auto c = groupe; c != coupe; ++c) {
        taille -= c->taille + (restants[c->palier] > 1 ? 1 : 0);
        --restants[c->palier];
        marques[c->palier][c->indice] = true;
      }
      groupe = fin_du_groupe;
    }
    if (taille > limite) return std::nullopt;
    candidats = {};
    if (entree_outil != nullptr) retirer_marques(*entree_outil, marques[0]);
    retirer_marques(filtre, marques[1]);
  }
  std::string ligne;
  ligne.reserve(taille + 1);
  ecrire_json_trie(requete, ligne);
  if (ligne.size() > limite) return std::nullopt;
  ligne.push_back('\n');
  return ligne;
}

}  // namespace orvath::hook
