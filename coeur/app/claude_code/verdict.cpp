#include "coeur/app/claude_code/verdict.hpp"

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/regles_risque.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "coeur/app/claude_code/verification_shell.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

namespace orvath::coeur::claude_code {

namespace {

using namespace std::string_view_literals;

// The mark left in a request's detail text when it was cut for being too
// long: a cut command cannot be judged whole.
constexpr std::string_view marque_de_coupure = "… texte coupé";

constexpr std::array outils_connus{"LS"sv,       "Bash"sv,     "Read"sv,      "Glob"sv,        "Grep"sv,
                                   "Edit"sv,     "Task"sv,     "Write"sv,     "Agent"sv,       "WebFetch"sv,
                                   "WebSearch"sv, "MultiEdit"sv, "TodoWrite"sv, "NotebookEdit"sv, "NotebookRead"sv};

constexpr std::array suffixes_de_lecture{"/.ssh"sv,
                                         "/.gnupg"sv,
                                         "/.aws"sv,
                                         "/.claude"sv,
                                         "/Library/Keychains"sv,
                                         "/.netrc"sv,
                                         "/.git-credentials"sv,
                                         "/.docker"sv,
                                         "/.kube"sv,
                                         "/.npmrc"sv,
                                         "/Library/Application Support/Zerval"sv,
                                         "/.local/share/orvath"sv,
                                         "/AppData/Roaming/Orvath"sv,
                                         "/AppData/Local/Orvath"sv,
                                         "/AppData/Local/Orvath-Donnees"sv};

constexpr std::array suffixes_d_ecriture{
    "/.ssh"sv,     "/.gnupg"sv,       "/.aws"sv,          "/.claude"sv,  "/Library"sv,   "/.zshrc"sv,
    "/.zshenv"sv,  "/.zprofile"sv,    "/.zlogin"sv,       "/.bashrc"sv,  "/.bash_profile"sv, "/.bash_login"sv,
    "/.profile"sv, "/.config"sv,      "/.netrc"sv,        "/.docker"sv,  "/.kube"sv,     "/.npmrc"sv,
    "/.gitconfig"sv, "/.git-credentials"sv, "/.local/share/orvath"sv, "/AppData/Roaming/Orvath"sv,
    "/AppData/Local/Orvath"sv, "/AppData/Local/Orvath-Donnees"sv};

constexpr std::array dossiers_systeme{"/etc"sv, "/System"sv, "/Library"sv, "/usr"sv, "/bin"sv, "/sbin"sv, "/private/etc"sv};

constexpr std::array outils_d_ecriture{"Write"sv, "Edit"sv, "MultiEdit"sv, "NotebookEdit"sv};

template <std::size_t N>
bool contient(const std::array<std::string_view, N>& liste, std::string_view mot) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

bool commence_par(std::string_view texte, std::string_view debut) {
  return texte.substr(0, debut.size()) == debut;
}

VerdictDeRisque sur(std::string libelle) { return {std::move(libelle), false}; }
VerdictDeRisque dangereux(std::string libelle) { return {std::move(libelle), true}; }

// The user folder named by a path under "/home", as written in it.
std::optional<std::string> utilisateur_sous_home(std::string_view chemin) {
  const std::string unifie = unifier_separateurs(chemin);
  if (!commence_par(en_minuscules(unifie), "/home/")) return std::nullopt;
  const std::string_view reste = std::string_view(unifie).substr(6);
  const std::string_view nom = reste.substr(0, reste.find('/'));
  if (nom.empty() || nom == "." || nom == "..") return std::nullopt;
  return std::string(nom);
}

// The sensitive folders of a file tool's path: the suffixes under the home
// folder in use, under the user folder of "/home" that the path names
// (before and after resolution), the data folder in use, then the absolute
// folders. Each is resolved as the path is.
template <std::size_t N>
std::vector<std::string> dossiers_sensibles(const ContexteDeRisque& contexte,
                                            const std::array<std::string_view, N>& suffixes,
                                            std::span<const std::string_view> absolus, std::string_view brut,
                                            std::string_view resolu) {
  std::vector<std::string> dossiers;
  const auto ajouter_sous = [&](std::string_view maison) {
    for (const std::string_view suffixe : suffixes) {
      std::string chemin(maison);
      chemin += suffixe;
      dossiers.push_back(resoudre_chemin(chemin));
    }
  };
  ajouter_sous(contexte.dossier_personnel);
  std::vector<std::string> utilisateurs;
  for (const std::string_view chemin : {brut, resolu}) {
    if (auto nom = utilisateur_sous_home(chemin)) {
      if (std::find(utilisateurs.begin(), utilisateurs.end(), *nom) == utilisateurs.end()) {
        utilisateurs.push_back(std::move(*nom));
      }
    }
  }
  for (const std::string& nom : utilisateurs) ajouter_sous("/home/" + nom);
  if (!rogner_espaces(contexte.dossier_de_donnees).empty()) {
    dossiers.push_back(resoudre_chemin(rogner_espaces(contexte.dossier_de_donnees)));
  }
  for (const std::string_view absolu : absolus) dossiers.push_back(resoudre_chemin(absolu));
  return dossiers;
}

// The path of a file tool before and after resolution.
struct CheminDeLOutil {
  std::string brut;
  std::string resolu;
};

CheminDeLOutil chemin_de_l_outil_complet(std::string_view detail, std::string_view maison, std::string_view projet) {
  const std::string_view t = rogner_espaces(detail);
  std::string texte;
  if (commence_par(t, "~/")) {
    texte = std::string(maison);
    texte += t.substr(1);
  } else {
    texte = std::string(t);
  }
  if (!commence_par(texte, "/") && !commence_par_un_chemin_windows(texte)) {
    texte = std::string(projet) + "/" + texte;
  }
  std::string brut = commence_par(texte, "/") ? normaliser_absolu(texte) : texte;
  std::string resolu = resoudre_chemin(texte);
  return {std::move(brut), std::move(resolu)};
}

ContexteShell contexte_shell(const ContexteDeRisque& contexte, std::string_view cwd, std::string_view session_id) {
  ContexteShell shell;
  shell.reglages_git = &contexte.reglages_git;
  const std::string k = cle_de_dossier(cwd);
  shell.code_modifie = std::any_of(contexte.memoire.chemins_modifies.begin(), contexte.memoire.chemins_modifies.end(),
                                   [&](const std::string& m) { return est_dans(m, k) || est_dans(k, m); });
  const auto compiles = contexte.memoire.dossiers_compiles.find(session_id);
  shell.premiere_fois = compiles == contexte.memoire.dossiers_compiles.end() || !compiles->second.contains(k);
  return shell;
}

std::optional<VerdictDeRisque> verdict_de_l_outil(const ContexteDeRisque& contexte, std::string_view outil,
                                                  std::string_view detail, std::string_view cwd,
                                                  std::string_view session_id) {
  std::string_view sans_barre = cwd;
  if (sans_barre.ends_with('/')) sans_barre.remove_suffix(1);
  const std::string projet = resoudre_chemin(sans_barre);
  const std::string_view maison = contexte.dossier_personnel;

  if (outil == "LS" || outil == "Glob" || outil == "Grep") return sur("recherche hors du dossier du projet");
  if (outil == "WebFetch" || outil == "WebSearch") return sur("accès au web");
  if (outil == "Read" || outil == "NotebookRead") {
    const CheminDeLOutil p = chemin_de_l_outil_complet(detail, maison, projet);
    if (est_dans_une_liste(p.resolu, dossiers_sensibles(contexte, suffixes_de_lecture, {}, p.brut, p.resolu))) {
      return dangereux("lecture d'un dossier sensible");
    }
    if (!est_sous(p.resolu, projet)) return sur("lecture hors du dossier du projet");
    return std::nullopt;
  }
  if (contient(outils_d_ecriture, outil)) {
    const CheminDeLOutil p = chemin_de_l_outil_complet(detail, maison, projet);
    if (est_dans_une_liste(p.resolu,
                           dossiers_sensibles(contexte, suffixes_d_ecriture, dossiers_systeme, p.brut, p.resolu))) {
      return dangereux("écriture dans un dossier sensible");
    }
    if (!est_sous(p.resolu, projet)) return dangereux("écriture hors du dossier du projet");
    if (fichier_qui_lance_des_commandes(std::string_view(p.resolu).substr(projet.size()))) {
      return dangereux("fichier du projet qui lance des commandes (réglages, crochets, compilation)");
    }
    return std::nullopt;
  }
  // "Bash": the rules first, then the command check.
  if (std::optional<std::string_view> libelle = chercher_regle_de_risque(detail, maison)) {
    return dangereux(std::string(*libelle));
  }
  return analyser_commande_shell(detail, projet, contexte_shell(contexte, cwd, session_id));
}

}  // namespace

std::optional<VerdictDeRisque> evaluer_risque(const ContexteDeRisque& contexte, std::string_view outil,
                                              std::string_view detail, std::string_view cwd,
                                              std::string_view session_id) {
  const PorteeDeResolution portee;
  if (!contient(outils_connus, outil)) {
    if (outil.size() >= 5 && commence_par(outil, "mcp__")) return sur(fmt::format("outil externe ({})", outil));
    return sur(fmt::format("outil inconnu ({})", outil));
  }
  if (detail.find(marque_de_coupure) != std::string_view::npos) {
    return dangereux("commande trop longue pour être vérifiée");
  }
  if (outil == "TodoWrite" || outil == "Task" || outil == "Agent") return std::nullopt;

  std::optional<VerdictDeRisque> verdict = verdict_de_l_outil(contexte, outil, detail, cwd, session_id);
  if (!verdict) {
    const std::string_view maison = contexte.dossier_personnel;
    if (contient_le_dossier(cwd, maison) || contient_le_dossier(resoudre_chemin(cwd), resoudre_chemin(maison))) {
      return sur("session lancée dans le dossier personnel : pas de dossier de projet à suivre");
    }
  }
  return verdict;
}

bool ecrit_des_fichiers(std::string_view outil, std::string_view detail) {
  if (contient(outils_d_ecriture, outil)) return true;
  if (outil != "Bash") return false;
  if (detail.find(marque_de_coupure) != std::string_view::npos) return true;
  const std::optional<CommandeDecoupee> decoupe = decouper_commande_shell(detail);
  if (!decoupe) return true;
  for (const CibleDeRedirection& sortie : decoupe->cibles_de_sortie) {
    if (sortie.cible != "/dev/null") return true;
  }
  return std::any_of(decoupe->commandes.begin(), decoupe->commandes.end(),
                     [](const std::vector<std::string>& mots) { return modifie_des_fichiers(mots); });
}

void noter_chemins_modifies(MemoireDeRisque& memoire, std::string_view cwd, std::string_view outil,
                            std::string_view detail) {
  const PorteeDeResolution portee;
  memoire.chemins_modifies.insert(cle_de_dossier(cwd));
  const std::string_view t = rogner_espaces(detail);
  if (contient(outils_d_ecriture, outil)) {
    if (!commence_par(t, "/") && !commence_par_un_lecteur_windows(t)) return;
    const std::string k = cle_de_dossier(t);
    const std::size_t barre = k.rfind('/');
    memoire.chemins_modifies.insert(barre == std::string::npos || barre == 0 ? std::string() : k.substr(0, barre));
    return;
  }
  if (outil != "Bash") return;
  const std::optional<CommandeDecoupee> decoupe = decouper_commande_shell(detail);
  if (!decoupe) return;
  const auto noter = [&](std::string_view mot) {
    std::string_view element = mot;
    if (commence_par(mot, "-")) {
      const std::size_t egal = mot.find('=');
      if (egal == std::string_view::npos) return;
      element = mot.substr(egal + 1);
    }
    if (element.empty() || element == "/dev/null") return;
    if (commence_par(element, "/") || commence_par_un_lecteur_windows(element)) {
      memoire.chemins_modifies.insert(cle_de_dossier(element));
    } else {
      memoire.chemins_modifies.insert(cle_de_dossier(std::string(cwd) + "/" + std::string(element)));
    }
  };
  for (const std::vector<std::string>& mots : decoupe->commandes) {
    for (const std::string& mot : mots) noter(mot);
  }
  for (const CibleDeRedirection& sortie : decoupe->cibles_de_sortie) noter(sortie.cible);
}

}  // namespace orvath::coeur::claude_code
