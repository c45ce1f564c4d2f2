#include "coeur/app/claude_code/etat_git.hpp"

#include "coeur/app/claude_code/memoire_des_depots.hpp"

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/expression_reguliere.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

namespace orvath::coeur::claude_code {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t dossiers_examines = 64;
constexpr std::string_view reglages_illisibles = "réglages illisibles";

constexpr std::array cles_dangereuses{
    "core.pager"sv,      "core.editor"sv,           "core.sshcommand"sv,       "core.alternaterefscommand"sv,
    "core.fsmonitor"sv,  "core.hookspath"sv,        "core.worktree"sv,         "core.gitproxy"sv,
    "core.askpass"sv,    "diff.external"sv,         "log.showsignature"sv,     "sequence.editor"sv,
    "interactive.difffilter"sv, "extensions.worktreeconfig"sv, "diff.tool"sv,  "merge.tool"sv};
constexpr std::array prefixes_dangereux{"filter."sv, "include."sv, "includeif."sv,   "uploadpack."sv,
                                        "gpg."sv,    "pager."sv,   "credential."sv,  "submodule."sv};
constexpr std::array prefixes_d_outils{"diff."sv, "merge."sv, "difftool."sv, "mergetool."sv};
constexpr std::array suffixes_d_outils{".textconv"sv, ".command"sv, ".driver"sv, ".cmd"sv};

struct Hebergeur {
  std::string_view contenu;
  std::string_view nom;
};
constexpr std::array hebergeurs{Hebergeur{"tolvane", "Tolvane"}, Hebergeur{"github", "GitHub"},
                                Hebergeur{"gitlab", "GitLab"}, Hebergeur{"bitbucket", "Bitbucket"},
                                Hebergeur{"codeberg", "Codeberg"}};

template <std::size_t N>
bool contient(const std::array<std::string_view, N>& liste, std::string_view mot) {
  return std::find(liste.begin(), liste.end(), mot) != liste.end();
}

ExpressionReguliere expression(std::string_view source) {
  auto e = ExpressionReguliere::compiler(source);
  // Constants of this file: a failure is a programming error.
  if (!e) std::abort();
  return std::move(*e);
}

std::uint64_t compte_du_motif(const ExpressionReguliere& motif, std::string_view texte) {
  const std::optional<std::string_view> chiffres = motif.groupe_du_premier(texte, 1);
  if (!chiffres) return 0;
  std::uint64_t n = 0;
  const auto [fin, erreur] = std::from_chars(chiffres->data(), chiffres->data() + chiffres->size(), n);
  if (erreur != std::errc() || fin != chiffres->data() + chiffres->size()) return 0;
  return n;
}

// The first two characters of a status line, as code points.
std::optional<std::pair<std::string_view, std::string_view>> colonnes(std::string_view ligne) {
  const auto longueur = [](unsigned char c) -> std::size_t {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
  };
  if (ligne.empty()) return std::nullopt;
  const std::size_t l1 = std::min(longueur(static_cast<unsigned char>(ligne[0])), ligne.size());
  if (l1 >= ligne.size()) return std::nullopt;
  const std::size_t l2 = std::min(longueur(static_cast<unsigned char>(ligne[l1])), ligne.size() - l1);
  return std::pair{ligne.substr(0, l1), ligne.substr(l1, l2)};
}

// The pieces of the text between line terminators (line feed, vertical
// tab, form feed, carriage return, U+0085, U+2028, U+2029), empty ones
// dropped.
std::vector<std::string_view> lignes_non_vides(std::string_view texte) {
  std::vector<std::string_view> lignes;
  std::size_t debut = 0;
  std::size_t i = 0;
  const auto couper = [&](std::size_t longueur) {
    if (i > debut) lignes.push_back(texte.substr(debut, i - debut));
    i += longueur;
    debut = i;
  };
  while (i < texte.size()) {
    const std::string_view reste = texte.substr(i);
    const char c = texte[i];
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      couper(1);
    } else if (reste.starts_with("\xC2\x85")) {
      couper(2);
    } else if (reste.starts_with("\xE2\x80\xA8") || reste.starts_with("\xE2\x80\xA9")) {
      couper(3);
    } else {
      ++i;
    }
  }
  if (texte.size() > debut) lignes.push_back(texte.substr(debut));
  return lignes;
}

bool existe(const std::string& chemin) {
  struct stat s;
  return ::stat(chemin.c_str(), &s) == 0;
}

enum class Depot { aucun, trouve, trop_profond };

Depot chercher_depot(std::string_view dossier) {
  std::string courant(dossier);
  for (std::size_t i = 0; i < dossiers_examines; ++i) {
    if (existe(joindre_chemin(courant, ".git"))) return Depot::trouve;
    std::string parent = dossier_parent(courant);
    if (parent.empty() || parent == courant) return Depot::aucun;
    courant = std::move(parent);
  }
  // Folders above were not looked at: git itself would still find a
  // repository there, so the folder cannot be called clean.
  return Depot::trop_profond;
}

const Environnement& base_de(const OptionsGit& options, Environnement& processus) {
  if (options.environnement_de_base) return *options.environnement_de_base;
  processus = environnement_du_processus();
  return processus;
}

}  // namespace

EtatGit lire_statut_porcelaine(std::string_view sortie) {
  static const ExpressionReguliere en_avance = expression(R"(ahead (\d+))");
  static const ExpressionReguliere en_retard = expression(R"(behind (\d+))");
  EtatGit etat;
  std::vector<std::string_view> pieces;
  for (std::size_t debut = 0; debut <= sortie.size();) {
    const std::size_t fin = std::min(sortie.find('\n', debut), sortie.size());
    if (fin > debut) pieces.push_back(sortie.substr(debut, fin - debut));
    debut = fin + 1;
  }
  if (pieces.empty() || !pieces.front().starts_with("## ")) return etat;
  std::string_view entete = pieces.front().substr(3);
  if (entete.starts_with("No commits yet on ")) entete.remove_prefix(18);
  std::string_view branche;
  for (std::size_t debut = 0; debut <= entete.size();) {
    const std::size_t fin = std::min(entete.find(' ', debut), entete.size());
    if (fin > debut) {
      branche = entete.substr(debut, fin - debut);
      break;
    }
    debut = fin + 1;
  }
  etat.branche = std::string(branche.substr(0, branche.find("...")));
  etat.avance = compte_du_motif(en_avance, entete);
  etat.retard = compte_du_motif(en_retard, entete);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const auto xy = colonnes(pieces[i]);
    if (!xy) continue;
    const auto [x, y] = *xy;
    if (x == "U") {
      ++etat.conflits;
    } else if (x == "?") {
      ++etat.non_suivis;
    } else if (y == "U" || (x == "A" && y == "A") || (x == "D" && y == "D")) {
      ++etat.conflits;
    } else {
      if (y != " ") ++etat.modifies;
      if (x != " ") ++etat.prets;
    }
  }
  return etat;
}

std::optional<DerniereValidation> lire_derniere_validation(std::string_view sortie) {
  const std::string_view texte = rogner_espaces(sortie);
  const std::size_t barre = texte.find('|');
  if (texte.empty() || barre == std::string_view::npos) return std::nullopt;
  const std::string_view date = texte.substr(0, barre);
  double valeur = 0;
  const auto [fin, erreur] = std::from_chars(date.data(), date.data() + date.size(), valeur);
  if (date.empty() || erreur != std::errc() || fin != date.data() + date.size()) return std::nullopt;
  return DerniereValidation{valeur, std::string(texte.substr(barre + 1))};
}

std::optional<std::string> nom_d_hebergeur(std::string_view url) {
  std::string hote;
  if (const std::size_t schema = url.find("://"); schema != std::string_view::npos) {
    std::string_view autorite = url.substr(schema + 3);
    autorite = autorite.substr(0, autorite.find_first_of("/?#"));
    if (const std::size_t arobase = autorite.rfind('@'); arobase != std::string_view::npos) {
      autorite.remove_prefix(arobase + 1);
    }
    if (autorite.starts_with('[')) {
      const std::size_t fermeture = autorite.find(']');
      if (fermeture == std::string_view::npos) {
        hote = std::string(autorite) + "]";
      } else {
        hote = std::string(autorite.substr(0, fermeture + 1));
      }
    } else {
      hote = std::string(autorite.substr(0, autorite.find(':')));
    }
  } else {
    const std::size_t arobase = url.find('@');
    if (arobase == std::string_view::npos) return std::nullopt;
    const std::size_t deux_points = url.find(':', arobase + 1);
    if (deux_points == std::string_view::npos) return std::nullopt;
    hote = std::string(url.substr(arobase + 1, deux_points - arobase - 1));
  }
  if (hote.empty()) return std::nullopt;
  const std::string minuscules = en_minuscules(hote);
  for (const Hebergeur& h : hebergeurs) {
    if (minuscules.find(h.contenu) != std::string::npos) return std::string(h.nom);
  }
  return hote;
}

bool cle_git_dangereuse(std::string_view cle) {
  if (cle.starts_with("remote.")) {
    return cle.ends_with(".uploadpack") || cle.ends_with(".receivepack") || cle.ends_with(".vcs");
  }
  if (contient(cles_dangereuses, cle)) return true;
  for (const std::string_view prefixe : prefixes_dangereux) {
    if (cle.starts_with(prefixe)) return true;
  }
  for (const std::string_view prefixe : prefixes_d_outils) {
    if (!cle.starts_with(prefixe)) continue;
    for (const std::string_view suffixe : suffixes_d_outils) {
      if (cle.ends_with(suffixe)) return true;
    }
  }
  return false;
}

std::vector<std::pair<std::string, std::optional<std::string>>> verifier_reglages_git(
    std::span<const std::string> dossiers, const OptionsGit& options) {
  Environnement processus;
  const Environnement environnement = environnement_pour_git(base_de(options, processus), true);
  const std::vector<std::string> arguments{"config", "--local", "--no-includes", "--list"};
  std::vector<std::pair<std::string, std::optional<std::string>>> verdicts;
  for (const std::string& dossier : dossiers) {
    std::optional<std::string> verdict;
    switch (chercher_depot(dossier)) {
      case Depot::aucun:
        break;
      case Depot::trop_profond:
        verdict = std::string(reglages_non_verifies);
        break;
      case Depot::trouve: {
        const auto sortie =
            executer_git(arguments, dossier, environnement, options.limite_reglages, options.programme);
        if (!sortie) {
          verdict = std::string(sortie.error().genre == ErreurGit::Genre::delai_depasse ? reglages_non_verifies
                                                                                         : reglages_illisibles);
          break;
        }
        for (const std::string_view ligne : lignes_non_vides(*sortie)) {
          std::string cle = en_minuscules(ligne.substr(0, ligne.find('=')));
          if (cle_git_dangereuse(cle)) {
            verdict = std::move(cle);
            break;
          }
        }
        break;
      }
    }
    verdicts.emplace_back(dossier, std::move(verdict));
  }
  return verdicts;
}

EtatGit lire_etat_git(std::string_view dossier, const OptionsGit& options) {
  const std::string texte(dossier);
  Environnement processus;
  const Environnement environnement = environnement_pour_git(base_de(options, processus), false);
  bool delai_depasse = false;
  const auto lancer = [&](std::vector<std::string> arguments) -> std::optional<std::string> {
    auto sortie = executer_git(arguments, dossier, environnement, options.limite_etat, options.programme);
    if (!sortie) {
      if (sortie.error().genre == ErreurGit::Genre::delai_depasse) delai_depasse = true;
      return std::nullopt;
    }
    return std::move(*sortie);
  };
  const auto completer = [](EtatGit& etat, const FaitsDuDepot& faits) {
    etat.derniere_validation = lire_derniere_validation(faits.derniere_validation_brute.value_or(""));
    const std::string origine = faits.origine.value_or("");
    if (const std::string_view url = rogner_espaces(origine); !url.empty()) etat.hebergeur = nom_d_hebergeur(url);
  };

  // The status output, remembered while a survey of what it is made from
  // finds every file as it was when git last ran.
  const auto statut = [&]() -> std::string {
    std::optional<ReleveDuStatut> releve;
    if (options.memoire) {
      if (const std::optional<std::string> programme = options.programme ? options.programme : trouver_git()) {
        releve = releve_du_statut(texte, environnement, *programme, options.memoire->maintenant());
      }
    }
    if (releve) {
      if (auto connu = options.memoire->statut_connu(texte, *releve)) return std::move(*connu);
    }
    std::optional<std::string> sortie = lancer({"status", "--porcelain=v1", "-b"});
    if (releve && sortie) options.memoire->retenir_statut(texte, *releve, *sortie);
    return std::move(sortie).value_or("");
  };

  std::optional<EmpreinteDeDepot> empreinte;
  if (options.memoire) empreinte = empreinte_de_depot(texte, environnement);
  if (empreinte) {
    if (auto connus = options.memoire->chercher(texte, *empreinte)) {
      if (connus->verdict) return {};
      EtatGit etat = lire_statut_porcelaine(statut());
      completer(etat, *connus);
      return etat;
    }
  }

  FaitsDuDepot faits;
  faits.verdict = verifier_reglages_git(std::span(&texte, 1), options).front().second;
  // A verdict that names a key is a fact of the settings file; one that
  // says git could not tell (time-out, failure) is asked again next time.
  const bool verdict_sur = !faits.verdict || (*faits.verdict != reglages_non_verifies && *faits.verdict != reglages_illisibles);
  if (faits.verdict) {
    if (empreinte && verdict_sur) options.memoire->retenir(texte, std::move(*empreinte), std::move(faits));
    return {};
  }
  EtatGit etat = lire_statut_porcelaine(statut());
  faits.derniere_validation_brute = lancer({"log", "-1", "--format=%ct|%s"});
  faits.origine = lancer({"remote", "get-url", "origin"});
  completer(etat, faits);
  // A repository without commits or without an origin answers with a
  // failure status: that is its state, known until its files change. A run
  // that timed out is not remembered.
  if (empreinte && !delai_depasse) options.memoire->retenir(texte, std::move(*empreinte), std::move(faits));
  return etat;
}

}  // namespace orvath::coeur::claude_code
