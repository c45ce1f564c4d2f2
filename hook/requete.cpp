#include "hook/requete.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "hook/ecrivain_trie.hpp"

namespace orvath::hook {

namespace {

constexpr std::string_view membres_gardes[] = {"hook_event_name", "session_id", "tool_name",
                                               "tool_use_id", "cwd", "transcript_path"};

// `evenement` is lent to the request object and given back unchanged.
std::string ecrire_ligne(Objet& evenement, const std::optional<Hote>& hote) {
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
  Valeur valeur{std::move(requete)};
  std::string ligne;
  ligne.reserve(256);
  ecrire_json_trie(valeur, ligne);
  evenement = std::move(*std::get<Objet>(valeur.contenu).front().valeur.objet());
  return ligne;
}

// A member that may be dropped, with the bytes it takes in its object.
struct Candidat {
  int palier;          // 0: inside "tool_input", 1: the event itself
  std::string cle;
  std::size_t taille;  // key, ":" and value
};

std::size_t taille_ecrite(const Membre& m) {
  std::string texte;
  ecrire_texte_json(m.cle, texte);
  texte.push_back(':');
  ecrire_json_trie(m.valeur, texte);
  return texte.size();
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
  std::string ligne = ecrire_ligne(evenement, hote);
  if (ligne.size() > limite) {
    Objet* entree_outil = nullptr;
    for (Membre& m : evenement) {
      if (m.cle == "tool_input") entree_outil = m.valeur.objet();
    }
    std::vector<Candidat> candidats;
    if (entree_outil != nullptr) {
      for (const Membre& m : *entree_outil) candidats.push_back({0, m.cle, taille_ecrite(m)});
    }
    for (const Membre& m : evenement) {
      if (std::ranges::find(membres_gardes, m.cle) != std::end(membres_gardes)) continue;
      if (entree_outil != nullptr && m.cle == "tool_input") continue;
      candidats.push_back({1, m.cle, taille_ecrite(m)});
    }
    std::ranges::sort(candidats, [](const Candidat& a, const Candidat& b) {
      if (a.palier != b.palier) return a.palier < b.palier;
      if (a.taille != b.taille) return a.taille > b.taille;
      return comparer_cles_naturel(a.cle, b.cle) < 0;
    });
    // Each object loses the member's bytes and, while another member stays,
    // one comma.
    std::size_t restants[2] = {entree_outil ? entree_outil->size() : 0, evenement.size()};
    std::size_t taille = ligne.size();
    std::vector<const Candidat*> retires;
    for (const Candidat& c : candidats) {
      if (taille <= limite) break;
      taille -= c.taille + (restants[c.palier] > 1 ? 1 : 0);
      --restants[c.palier];
      retires.push_back(&c);
    }
    if (taille > limite) return std::nullopt;
    // Inside "tool_input" first: removing members of the event moves it.
    // Each object loses its members in one pass (keys are unique in an
    // object read), not one search a member.
    for (int palier : {0, 1}) {
      std::vector<std::string_view> cles;
      for (const Candidat* c : retires) {
        if (c->palier == palier) cles.push_back(c->cle);
      }
      if (cles.empty()) continue;
      std::ranges::sort(cles);
      std::erase_if(palier == 0 ? *entree_outil : evenement,
                    [&](const Membre& m) { return std::ranges::binary_search(cles, std::string_view(m.cle)); });
    }
    ligne = ecrire_ligne(evenement, hote);
    if (ligne.size() > limite) return std::nullopt;
  }
  ligne.push_back('\n');
  return ligne;
}

}  // namespace orvath::hook
