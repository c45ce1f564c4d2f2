#include "bureau/journal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <spdlog/sinks/sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>

#include "donnees/texte/motif.hpp"

namespace orvath::bureau {

namespace {

using spdlog::level::level_enum;

std::optional<level_enum> lire_niveau(std::string_view texte) {
  std::string bas(texte);
  std::ranges::transform(bas, bas.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (bas == "off") return spdlog::level::off;
  if (bas == "error") return spdlog::level::err;
  if (bas == "warn") return spdlog::level::warn;
  if (bas == "info") return spdlog::level::info;
  if (bas == "debug") return spdlog::level::debug;
  if (bas == "trace") return spdlog::level::trace;
  return std::nullopt;
}

std::string_view trim(std::string_view texte) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

std::string_view nom_du_niveau(level_enum niveau) {
  switch (niveau) {
    case spdlog::level::trace: return "TRACE";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::info: return "INFO ";
    case spdlog::level::warn: return "WARN ";
    default: return "ERROR";
  }
}

std::string_view couleur_du_niveau(level_enum niveau) {
  switch (niveau) {
    case spdlog::level::trace: return "\x1b[35m";
    case spdlog::level::debug: return "\x1b[34m";
    case spdlog::level::info: return "\x1b[32m";
    case spdlog::level::warn: return "\x1b[33m";
    default: return "\x1b[31m";
  }
}

void ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n == 0) return;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The one sink of every logger: its target, colours and pattern change
// only through `regler`, under the sink's lock.
class PuitsDuJournal final : public spdlog::sinks::sink {
 public:
  void regler(int fd, bool fd_a_fermer, bool couleurs, std::shared_ptr<const donnees::Motif> motif) {
    std::lock_guard garde(verrou_);
    if (fd_a_fermer_) ::close(fd_);
    fd_ = fd;
    fd_a_fermer_ = fd_a_fermer;
    couleurs_ = couleurs;
    motif_ = std::move(motif);
  }

  void log(const spdlog::details::log_msg& message) override {
    const std::string_view texte(message.payload.data(), message.payload.size());
    const std::string_view cible(message.logger_name.data(), message.logger_name.size());
    std::lock_guard garde(verrou_);
    if (motif_) {
      // A message the pattern cannot be run on (not UTF-8) is let through:
      // a line is never lost to the filter's own failure.
      const auto trouve = motif_->chercher(texte);
      if (trouve && !trouve->has_value()) return;
    }
    ecrire_tout(fd_, ligne_du_journal(message.level, cible, texte, couleurs_));
  }
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

 private:
  std::mutex verrou_;
  int fd_ = 2;
  bool fd_a_fermer_ = false;
  bool couleurs_ = false;
  std::shared_ptr<const donnees::Motif> motif_;
};

struct Registre {
  std::mutex verrou;
  bool installe = false;
  std::shared_ptr<PuitsDuJournal> puits = std::make_shared<PuitsDuJournal>();
  FiltreDuJournal filtre;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> journaux;
};

Registre& registre() {
  static Registre* r = new Registre();  // lives until the process ends
  return *r;
}

void installer(Registre& r, const ReglagesDuJournal& reglages) {
  FiltreDuJournal filtre = analyser_filtre(reglages.filtre.value_or("warn"));
  for (const std::string& erreur : filtre.erreurs) ecrire_tout(reglages.sortie_d_erreur, erreur + "\n");
  std::shared_ptr<const donnees::Motif> motif;
  if (filtre.motif) {
    auto compile = donnees::Motif::compiler(*filtre.motif);
    if (compile) {
      motif = std::move(*compile);
    } else {
      ecrire_tout(reglages.sortie_d_erreur, "journal : " + compile.error() + "\n");
    }
  }

  int fd = reglages.sortie_d_erreur;
  bool a_fermer = false;
  if (reglages.fichier) {
    // Emptied first, then written to in append mode.
    const int vide = ::open(reglages.fichier->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (vide >= 0) {
      ::close(vide);
      const int ajout = ::open(reglages.fichier->c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (ajout >= 0) {
        fd = ajout;
        a_fermer = true;
      }
    }
  }
  bool couleurs = false;
  switch (style_du_journal(reglages.style)) {
    case StyleDuJournal::toujours: couleurs = true; break;
    case StyleDuJournal::jamais: couleurs = false; break;
    case StyleDuJournal::automatique: couleurs = ::isatty(fd) == 1; break;
  }
  r.puits->regler(fd, a_fermer, couleurs, std::move(motif));
  for (auto& [cible, logger] : r.journaux) logger->set_level(filtre.niveau_de(cible));
  r.filtre = std::move(filtre);
  r.installe = true;
}

}  // namespace

level_enum FiltreDuJournal::niveau_de(std::string_view cible) const {
  const DirectiveDuJournal* choisie = nullptr;
  for (const DirectiveDuJournal& d : directives) {
    const std::size_t longueur = d.cible ? d.cible->size() : 0;
    if (d.cible && !cible.starts_with(*d.cible)) continue;
    if (choisie == nullptr || longueur >= (choisie->cible ? choisie->cible->size() : 0)) choisie = &d;
  }
  return choisie ? choisie->niveau : spdlog::level::off;
}

FiltreDuJournal analyser_filtre(std::string_view texte) {
  FiltreDuJournal filtre;
  std::string_view directives = texte;
  if (const std::size_t barre = texte.find('/'); barre != std::string_view::npos) {
    directives = texte.substr(0, barre);
    filtre.motif = std::string(texte.substr(barre + 1));
  }
  while (!directives.empty()) {
    const std::size_t virgule = directives.find(',');
    const std::string_view morceau = trim(directives.substr(0, virgule));
    directives = virgule == std::string_view::npos ? std::string_view{} : directives.substr(virgule + 1);
    if (morceau.empty()) continue;
    const std::size_t egal = morceau.find('=');
    if (egal == std::string_view::npos) {
      if (auto niveau = lire_niveau(morceau)) {
        filtre.directives.push_back({std::nullopt, *niveau});
      } else {
        filtre.directives.push_back({std::string(morceau), spdlog::level::trace});
      }
      continue;
    }
    const std::string_view cible = morceau.substr(0, egal);
    const std::string_view valeur = morceau.substr(egal + 1);
    const auto niveau = lire_niveau(valeur);
    if (cible.empty() || valeur.find('=') != std::string_view::npos || !niveau) {
      filtre.erreurs.push_back("journal : directive illisible « " + std::string(morceau) + " », ignorée");
      continue;
    }
    filtre.directives.push_back({std::string(cible), *niveau});
  }
  // A filter without any valid directive still shows errors.
  if (filtre.directives.empty()) filtre.directives.push_back({std::nullopt, spdlog::level::err});
  return filtre;
}

StyleDuJournal style_du_journal(std::optional<std::string_view> texte) {
  if (texte == "always") return StyleDuJournal::toujours;
  if (texte == "never") return StyleDuJournal::jamais;
  return StyleDuJournal::automatique;
}

std::string ligne_du_journal(level_enum niveau, std::string_view cible, std::string_view message, bool couleurs) {
  std::string ligne;
  ligne.reserve(message.size() + cible.size() + 32);
  if (couleurs) {
    ligne += "\x1b[2m[\x1b[0m";
    ligne += couleur_du_niveau(niveau);
    ligne += nom_du_niveau(niveau);
    ligne += "\x1b[0m ";
    ligne += cible;
    ligne += "\x1b[2m]\x1b[0m ";
  } else {
    ligne += '[';
    ligne += nom_du_niveau(niveau);
    ligne += ' ';
    ligne += cible;
    ligne += "] ";
  }
  for (char c : message) {
    ligne += c;
    if (c == '\n') ligne += "    ";
  }
  ligne += '\n';
  return ligne;
}

ReglagesDuJournal reglages_du_processus(const std::optional<std::string>& fichier) {
  ReglagesDuJournal reglages;
  if (const char* filtre = std::getenv(variable_du_filtre)) reglages.filtre = filtre;
  if (const char* style = std::getenv(variable_du_style)) reglages.style = style;
  if (fichier) reglages.fichier = *fichier;
  return reglages;
}

void installer_journal(const ReglagesDuJournal& reglages) {
  Registre& r = registre();
  std::lock_guard garde(r.verrou);
  installer(r, reglages);
  auto& defaut = r.journaux["orvath"];
  if (!defaut) {
    defaut = std::make_shared<spdlog::logger>("orvath", r.puits);
    defaut->set_level(r.filtre.niveau_de("orvath"));
  }
  spdlog::set_default_logger(defaut);
}

spdlog::logger& journal(std::string_view cible) {
  Registre& r = registre();
  std::lock_guard garde(r.verrou);
  if (!r.installe) installer(r, ReglagesDuJournal{});
  auto trouve = r.journaux.find(cible);
  if (trouve != r.journaux.end()) return *trouve->second;
  auto logger = std::make_shared<spdlog::logger>(std::string(cible), r.puits);
  logger->set_level(r.filtre.niveau_de(cible));
  return *r.journaux.emplace(std::string(cible), std::move(logger)).first->second;
}

}  // namespace orvath::bureau
