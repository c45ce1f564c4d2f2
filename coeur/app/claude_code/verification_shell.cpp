#include "coeur/app/claude_code/verification_shell.hpp"

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/regles_risque.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace orvath::coeur::claude_code {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t dossiers_au_plus = 16;
constexpr std::string_view non_verifies = "réglages git non vérifiés";
constexpr std::string_view libelle_dossier_non_suivi = "changement de dossier non suivi";
constexpr std::string_view libelle_fichier_qui_lance =
    "fichier du projet qui lance des commandes (réglages, crochets, compilation)";

constexpr std::array scripts_surs{"test"sv, "lint"sv, "build"sv, "check"sv, "format"sv, "typecheck"sv};
constexpr std::array cles_de_destination{"id"sv,      "OS"sv,       "name"sv,           "arch"sv,
                                         "variant"sv, "platform"sv, "generic/platform"sv};

bool commence_par(std::string_view texte, std::string_view debut) {
  return texte.substr(0, debut.size()) == debut;
}

bool contient(std::span<const std::string_view> liste, std::string_view mot) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

VerdictDeRisque sur(std::string libelle) { return {std::move(libelle), false}; }
VerdictDeRisque dangereux(std::string libelle) { return {std::move(libelle), true}; }

// Pytest run as a module: "python -m pytest …".
bool est_pytest_en_module(const std::vector<std::string>& mots) {
  return (mots[0] == "python" || mots[0] == "python3") && mots.size() >= 3 && mots[1] == "-m" &&
         mots[2] == "pytest";
}

// The label that keeps a command off the safe list, or nothing when it is
// accepted.
std::optional<std::string> refus_de_la_commande(const std::vector<std::string>& mots) {
  const std::string& w0 = mots[0];
  if (est_commande_sure(w0)) return std::nullopt;
  if (w0 == "python" || w0 == "python3") {
    if (est_pytest_en_module(mots)) return std::nullopt;
    return fmt::format("commande hors de la liste sûre ({})", w0);
  }
  if (w0 == "xcodebuild") return std::nullopt;
  const auto liste = sous_commandes_sures(w0);
  if (!liste) return fmt::format("commande hors de la liste sûre ({})", w0);
  if (mots.size() == 1) return fmt::format("commande hors de la liste sûre ({} )", w0);
  const std::string& w1 = mots[1];
  if (!contient(*liste, w1)) return fmt::format("commande hors de la liste sûre ({} {})", w0, w1);
  if (w1 == "run") {
    const std::string_view w2 = mots.size() > 2 ? std::string_view(mots[2]) : std::string_view();
    if (contient(scripts_surs, w2)) return std::nullopt;
    return fmt::format("script hors de la liste sûre ({} run {})", w0, w2);
  }
  if (w0 == "git" && w1 == "stash" && efface_la_remise(mots)) return std::string("git stash qui efface");
  return std::nullopt;
}

// A value of "-destination": items separated by ",", each naming one of
// the destination keys before its "=".
bool destination_acceptee(std::string_view valeur) {
  while (true) {
    const std::size_t virgule = valeur.find(',');
    const std::string_view element = valeur.substr(0, virgule);
    if (!element.empty()) {
      const std::vector<std::string_view> pieces = couper_au_premier(element, '=');
      if (pieces.empty() || !contient(cles_de_destination, pieces.front())) return false;
    }
    if (virgule == std::string_view::npos) return true;
    valeur.remove_prefix(virgule + 1);
  }
}

bool option_permise(const SpecOptions& permises, std::string_view mot, std::string_view option) {
  if (commence_par(option, "--")) return contient(permises.noms_longs, option);
  if (permises.mode == ModeOptions::noms_a_un_tiret) {
    return contient(permises.noms_longs, option) || contient(permises.noms_longs, option.substr(0, option.find(':')));
  }
  const std::string_view lettres = mot.substr(1);
  if (permises.nombres && std::all_of(lettres.begin(), lettres.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  for (const char c : lettres) {
    if (permises.lettres_a_valeur.find(c) != std::string_view::npos) return true;
    if (permises.lettres_simples.find(c) == std::string_view::npos) return false;
  }
  return true;
}

// The checks of an accepted command run from folder `dossier`: a dangerous
// verdict, or the command's first label.
std::optional<VerdictDeRisque> verifier_commande(const std::vector<std::string>& mots,
                                                 const std::set<std::size_t>& motifs, std::string_view dossier,
                                                 std::string_view projet) {
  const std::string& w0 = mots[0];
  SpecOptions permises;
  std::size_t debut = 1;
  if (w0 == "git") {
    permises = options_de_git(mots.size() > 1 ? std::string_view(mots[1]) : std::string_view());
    debut = 2;
  } else if (est_pytest_en_module(mots)) {
    permises = options_de_commande("pytest");
    debut = 3;
  } else {
    permises = options_de_commande(w0);
  }

  std::optional<VerdictDeRisque> premier;
  const auto noter = [&](std::string libelle) {
    if (!premier) premier = sur(std::move(libelle));
  };

  if (w0 == "cd" && (mots.size() != 2 || commence_par(mots[1], "-"))) noter(std::string(libelle_dossier_non_suivi));
  if (w0 == "uniq") {
    const auto operandes = std::count_if(mots.begin() + 1, mots.end(),
                                         [](const std::string& m) { return m.empty() || !commence_par(m, "-"); });
    if (operandes >= 2) return dangereux("option à risque (uniq vers un fichier)");
  }

  const std::span<const std::string_view> risques = options_a_risque(w0);
  const std::span<const std::string_view> liens = options_de_liens(w0);
  const std::span<const std::string_view> a_motif = options_a_motif(w0);
  bool apres_double_tiret = false;
  for (std::size_t position = debut; position < mots.size(); ++position) {
    const std::string& x = mots[position];
    const std::string_view o = nom_d_option(x);
    const bool option_courte = commence_par(x, "-") && !commence_par(x, "--");

    if (contient(risques, o)) return dangereux(fmt::format("option à risque ({} {})", w0, o));
    if (contient(liens, o)) noter(fmt::format("option qui suit les liens symboliques ({} {})", w0, o));
    if (motifs.contains(position)) {
      const bool valeur_de_motif = commence_par(x, "-") && x.find('=') != std::string::npos && contient(a_motif, o);
      const bool apres_option_de_find = w0 == "find" && position > 0 && contient(a_motif, mots[position - 1]);
      if (!valeur_de_motif && !apres_option_de_find) {
        noter(fmt::format("motif du shell remplacé par des noms de fichiers ({})", x));
      }
    }
    if (w0 == "rg" && option_courte && x.find('z') != std::string::npos) return dangereux("option à risque (rg -z)");
    if (w0 == "sort" && ((option_courte && x.find('o') != std::string::npos) || o == "--output" ||
                         o == "--compress-program")) {
      return dangereux(fmt::format("option à risque (sort {})", o));
    }
    if (w0 == "xcodebuild" && !commence_par(x, "-") && x.find('=') != std::string::npos) {
      const bool destination = position > 0 && mots[position - 1] == "-destination" && destination_acceptee(x);
      if (!destination) return dangereux(fmt::format("réglage de compilation ({} {})", w0, o));
    }

    const bool operande = apres_double_tiret || x.empty() || !commence_par(x, "-");
    if (permises.mode != ModeOptions::aucune && !apres_double_tiret && !operande && x != "-") {
      bool acceptee;
      if (x == "--") {
        acceptee = permises.double_tiret || contient(permises.noms_longs, "--");
        apres_double_tiret = permises.double_tiret;
      } else {
        acceptee = option_permise(permises, x, o);
      }
      if (!acceptee) noter(fmt::format("option hors de la liste sûre ({} {})", w0, o));
    }

    if (operande) {
      if (!x.empty() && !chemin_dans_le_projet(x, dossier, projet)) {
        noter(fmt::format("chemin hors du dossier du projet ({})", x));
      }
    } else if (const std::size_t egal = x.find('='); egal != std::string::npos) {
      const std::string_view valeur = std::string_view(x).substr(egal + 1);
      if (!valeur.empty() && !chemin_dans_le_projet(valeur, dossier, projet)) {
        noter(fmt::format("chemin hors du dossier du projet ({})", valeur));
      }
    }

    if ((w0 == "mkdir" || w0 == "touch") && operande &&
        fichier_qui_lance_des_commandes(chemin_relatif_au_projet(x, dossier, projet))) {
      return dangereux(std::string(libelle_fichier_qui_lance));
    }
  }
  return premier;
}

}  // namespace

std::optional<std::string> ContexteShell::recherche_git(std::string_view dossier) const {
  if (reglages_git != nullptr) {
    if (const auto it = reglages_git->find(dossier); it != reglages_git->end()) return it->second;
  }
  return std::string(non_verifies);
}

void fusionner_verdict(VerdictDeRisque nouveau, std::optional<VerdictDeRisque>& en_suspens) {
  if (nouveau.dangereux || !en_suspens) en_suspens = std::move(nouveau);
}

std::string joindre_et_resoudre(std::string_view mot, std::string_view dossier) {
  if (commence_par(mot, "/")) return resoudre_chemin(mot);
  std::string joint(dossier);
  joint += '/';
  joint += mot;
  return resoudre_chemin(joint);
}

bool chemin_dans_le_projet(std::string_view mot, std::string_view dossier, std::string_view projet) {
  std::string joint;
  if (commence_par(mot, "/")) {
    joint = std::string(mot);
  } else {
    joint = std::string(dossier);
    joint += '/';
    joint += mot;
  }
  if (!commence_par(joint, "/")) return est_sous(joindre_et_resoudre(mot, dossier), projet);
  const std::vector<EtapeDeChemin> etapes = resoudre_etapes(joint);
  bool deja_dedans = false;
  for (const EtapeDeChemin& etape : etapes) {
    const bool dedans = est_sous(etape.dossier, projet);
    // A link inside the project that leads out of it.
    if (!dedans && etape.par_un_lien && deja_dedans) return false;
    deja_dedans = deja_dedans || dedans;
  }
  return est_sous(etapes.empty() ? std::string_view("/") : std::string_view(etapes.back().dossier), projet);
}

std::string chemin_relatif_au_projet(std::string_view mot, std::string_view dossier, std::string_view projet) {
  const std::string resolu = joindre_et_resoudre(mot, dossier);
  return std::string(sauter_graphemes(resolu, compter_graphemes(projet)));
}

std::optional<VerdictDeRisque> analyser_commande_shell(std::string_view ligne, std::string_view projet,
                                                       const ContexteShell& contexte) {
  const PorteeDeResolution portee;
  const std::optional<CommandeDecoupee> decoupe = decouper_commande_shell(ligne);
  if (!decoupe) return sur("commande à vérifier (substitution, variable ou motif du shell)");
  if (decoupe->commandes.empty()) return sur("commande vide");

  // The folders each command may run in: a "cd" adds its target to the
  // folders before it, which stay possible (the "cd" may fail, or be
  // skipped after "||").
  std::vector<std::string> dossiers{std::string(projet)};
  std::vector<std::vector<std::string>> dossiers_par_commande;
  for (const std::vector<std::string>& mots : decoupe->commandes) {
    dossiers_par_commande.push_back(dossiers);
    if (mots[0] != "cd") continue;
    const std::string cible = mots.size() >= 2 ? mots[1] : std::string(projet);
    for (const std::string& d : dossiers_par_commande.back()) {
      std::string nouveau = commence_par(cible, "/") ? resoudre_chemin(cible) : resoudre_chemin(d + "/" + cible);
      if (std::find(dossiers.begin(), dossiers.end(), nouveau) == dossiers.end()) dossiers.push_back(std::move(nouveau));
    }
    if (dossiers.size() > dossiers_au_plus) return sur(std::string(libelle_dossier_non_suivi));
  }
  dossiers_par_commande.push_back(dossiers);
  const auto dossiers_de = [&](std::size_t i) -> const std::vector<std::string>& {
    return dossiers_par_commande[std::min(i, dossiers_par_commande.size() - 1)];
  };

  const bool modifie =
      contexte.code_modifie ||
      std::any_of(decoupe->cibles_de_sortie.begin(), decoupe->cibles_de_sortie.end(),
                  [](const CibleDeRedirection& c) { return c.cible != "/dev/null"; }) ||
      std::any_of(decoupe->commandes.begin(), decoupe->commandes.end(),
                  [](const std::vector<std::string>& mots) { return modifie_des_fichiers(mots); });

  std::optional<VerdictDeRisque> en_suspens;
  for (const CibleDeRedirection& entree : decoupe->cibles_d_entree) {
    for (const std::string& d : dossiers_de(entree.commande)) {
      if (!chemin_dans_le_projet(entree.cible, d, projet)) fusionner_verdict(sur("lecture hors du dossier du projet"), en_suspens);
    }
  }
  for (const CibleDeRedirection& sortie : decoupe->cibles_de_sortie) {
    if (sortie.cible == "/dev/null") continue;
    for (const std::string& d : dossiers_de(sortie.commande)) {
      if (!chemin_dans_le_projet(sortie.cible, d, projet)) return dangereux("écriture hors du dossier du projet");
      if (fichier_qui_lance_des_commandes(chemin_relatif_au_projet(sortie.cible, d, projet))) {
        return dangereux(std::string(libelle_fichier_qui_lance));
      }
    }
  }

  for (std::size_t i = 0; i < decoupe->commandes.size(); ++i) {
    const std::vector<std::string>& mots = decoupe->commandes[i];
    const std::string& w0 = mots[0];
    for (const std::string& d : dossiers_de(i)) {
      if (w0.find('=') != std::string::npos) {
        fusionner_verdict(sur("variable d'environnement avant la commande"), en_suspens);
      } else if (std::optional<std::string> refus = refus_de_la_commande(mots)) {
        const std::span<const std::string_view> risques = options_a_risque(w0);
        for (std::size_t j = 1; j < mots.size(); ++j) {
          const std::string_view o = nom_d_option(mots[j]);
          if (std::find(risques.begin(), risques.end(), o) != risques.end()) {
            return dangereux(fmt::format("option à risque ({} {})", w0, o));
          }
        }
        fusionner_verdict(sur(std::move(*refus)), en_suspens);
      } else if (std::optional<VerdictDeRisque> v = verifier_commande(mots, decoupe->motifs[i], d, projet)) {
        if (v->dangereux) return v;
        fusionner_verdict(std::move(*v), en_suspens);
      }
      if (w0 == "git") {
        if (std::optional<std::string> cle = contexte.recherche_git(d)) {
          return dangereux(fmt::format("réglages git du dépôt qui lancent des commandes ({})", *cle));
        }
      }
    }
    if (est_compilation_ou_essai(mots)) {
      if (contexte.premiere_fois) {
        fusionner_verdict(
            sur("première compilation ou premiers essais de la session : le code du projet s'exécutera"),
            en_suspens);
      }
      if (modifie) {
        fusionner_verdict(
            sur("compilation ou essais après une modification du code : le code du projet s'exécutera"),
            en_suspens);
      }
    }
  }
  return en_suspens;
}

}  // namespace orvath::coeur::claude_code
