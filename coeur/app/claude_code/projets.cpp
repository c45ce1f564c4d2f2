#include "coeur/app/claude_code/projets.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <unordered_set>

#include <fmt/format.h>

#include "coeur/app/claude_code/archive_sessions.hpp"
#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::claude_code {

namespace {

bool exclu(std::string_view nom) {
  return nom.starts_with('.') || nom == "snap" || nom == "AppData" || nom == "Library";
}

// The modification time of `chemin` in seconds since 1970 with its
// fraction; nothing when it cannot be had or lies before 1970.
std::optional<double> modification(const std::string& chemin) {
  struct stat e {};
  if (::stat(chemin.c_str(), &e) != 0) return std::nullopt;
  if (e.st_mtim.tv_sec < 0) return std::nullopt;
  return static_cast<double>(e.st_mtim.tv_sec) + static_cast<double>(e.st_mtim.tv_nsec) / 1e9;
}

// The entry names directly inside `racine`, as text; nothing at all when
// the folder cannot be listed.
void ajouter_entrees(const std::string& racine, std::vector<std::string>& candidats,
                     std::unordered_set<std::string>& vus) {
  DIR* d = ::opendir(racine.c_str());
  if (d == nullptr) return;
  std::unique_ptr<DIR, int (*)(DIR*)> garde(d, ::closedir);
  for (const dirent* e = ::readdir(d); e != nullptr; e = ::readdir(d)) {
    const std::string_view brut = e->d_name;
    if (brut == "." || brut == "..") continue;
    const std::string nom = utf8_avec_remplacement(brut);
    if (exclu(nom)) continue;
    std::string chemin = joindre_chemin(racine, nom);
    if (vus.insert(chemin).second) candidats.push_back(std::move(chemin));
  }
}

void ajouter_mot(std::vector<std::string>& morceaux, std::uint64_t n, std::string_view un, std::string_view plusieurs) {
  if (n == 0) return;
  morceaux.push_back(fmt::format("{} {}", n, n == 1 ? un : plusieurs));
}

std::string joindre(const std::vector<std::string>& morceaux, std::string_view separateur) {
  std::string r;
  for (std::size_t i = 0; i < morceaux.size(); ++i) {
    if (i > 0) r.append(separateur);
    r.append(morceaux[i]);
  }
  return r;
}

}  // namespace

std::optional<double> date_du_depot(const std::string& dossier) {
  const std::string git = joindre_chemin(dossier, ".git");
  struct stat e {};
  if (::stat(git.c_str(), &e) != 0) return std::nullopt;
  if (auto d = modification(joindre_chemin(git, "index"))) return d;
  if (auto d = modification(git)) return d;
  return date_inconnue;
}

std::vector<std::pair<std::string, EtatGit>> decouvrir_projets(const std::string& maison,
                                                               std::span<const std::string> extra,
                                                               std::uint64_t limite,
                                                               const OptionsDeDecouverte& options) {
  std::vector<std::string> candidats;
  std::unordered_set<std::string> vus;
  for (const std::string& d : extra) {
    if (vus.insert(d).second) candidats.push_back(d);
  }
  for (std::string_view racine : racines_de_projets) ajouter_entrees(joindre_chemin(maison, racine), candidats, vus);

  std::vector<std::pair<std::string, double>> depots;
  for (std::string& c : candidats) {
    if (auto date = date_du_depot(c)) depots.emplace_back(std::move(c), *date);
  }
  std::stable_sort(depots.begin(), depots.end(), [](const auto& a, const auto& b) {
    return cle_d_ordre_total(a.second) > cle_d_ordre_total(b.second);
  });
  if (depots.size() > limite) depots.resize(static_cast<std::size_t>(limite));

  std::vector<std::pair<std::string, EtatGit>> projets(depots.size());
  for (std::size_t i = 0; i < depots.size(); ++i) projets[i].first = std::move(depots[i].first);

  std::atomic<std::size_t> suivant{0};
  const auto lire = [&] {
    for (std::size_t i = suivant++; i < projets.size(); i = suivant++) {
      projets[i].second = lire_etat_git(projets[i].first, options.git);
    }
  };
  const std::size_t aides = std::min(std::max<std::size_t>(options.lectures_simultanees, 1), projets.size());
  std::vector<std::jthread> fils;
  for (std::size_t k = 1; k < aides; ++k) {
    // A helper that cannot be started leaves its share to the others.
    try {
      fils.emplace_back(lire);
    } catch (const std::system_error&) {
      break;
    }
  }
  lire();
  return projets;
}

std::string resume_de_projet(std::string_view nom, std::string_view branche, const EtatGit& etat) {
  std::vector<std::string> changements;
  ajouter_mot(changements, etat.conflits, "conflit", "conflits");
  ajouter_mot(changements, etat.modifies, "fichier modifié", "fichiers modifiés");
  ajouter_mot(changements, etat.prets, "prêt à valider", "prêts à valider");
  ajouter_mot(changements, etat.non_suivis, "non suivi", "non suivis");
  std::string r = fmt::format("{}, branche {} : {}", nom, branche,
                              changements.empty() ? std::string("rien à valider") : joindre(changements, ", "));
  std::vector<std::string> distance;
  ajouter_mot(distance, etat.avance, "commit d'avance", "commits d'avance");
  ajouter_mot(distance, etat.retard, "commit de retard", "commits de retard");
  if (!distance.empty()) {
    r.append(" ; ");
    r.append(joindre(distance, ", "));
  }
  return r;
}

ProjetClaude completer_projet(std::string chemin, const EtatGit& etat) {
  ProjetClaude p;
  p.nom = dernier_composant(chemin);
  p.chemin = std::move(chemin);
  p.branche = etat.branche;
  p.avance = etat.avance;
  p.retard = etat.retard;
  p.modifies = etat.modifies;
  p.prets = etat.prets;
  p.non_suivis = etat.non_suivis;
  p.conflits = etat.conflits;
  if (etat.derniere_validation) {
    p.date_commit = etat.derniere_validation->date - donnees::secondes_de_1970_a_2001;
    p.sujet = etat.derniere_validation->sujet;
  }
  p.hebergeur = etat.hebergeur;
  if (etat.branche) p.resume = resume_de_projet(p.nom, *etat.branche, etat);
  return p;
}

std::expected<donnees::Valeur, donnees::ErreurJson> projet_en_valeur(const ProjetClaude& p) {
  donnees::ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970, std::nullopt, 13);
  donnees::ecrire_champ_texte(o, "chemin", p.chemin);
  donnees::ecrire_champ_texte(o, "nom", p.nom);
  donnees::ecrire_champ_texte_optionnel(o, "branche", p.branche);
  donnees::ecrire_champ_valeur(o, "avance", donnees::Valeur::non_signe(p.avance));
  donnees::ecrire_champ_valeur(o, "retard", donnees::Valeur::non_signe(p.retard));
  donnees::ecrire_champ_valeur(o, "modifies", donnees::Valeur::non_signe(p.modifies));
  donnees::ecrire_champ_valeur(o, "prets", donnees::Valeur::non_signe(p.prets));
  donnees::ecrire_champ_valeur(o, "nonSuivis", donnees::Valeur::non_signe(p.non_suivis));
  donnees::ecrire_champ_valeur(o, "conflits", donnees::Valeur::non_signe(p.conflits));
  if (auto r = donnees::ecrire_champ_date_optionnelle(o, "dateCommit", p.date_commit); !r) {
    return std::unexpected(r.error());
  }
  donnees::ecrire_champ_texte(o, "sujet", p.sujet);
  donnees::ecrire_champ_texte_optionnel(o, "hebergeur", p.hebergeur);
  donnees::ecrire_champ_texte_optionnel(o, "resume", p.resume);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::claude_code
