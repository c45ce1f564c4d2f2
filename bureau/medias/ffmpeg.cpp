#include "bureau/medias/ffmpeg.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

extern char** environ;

namespace orvath::bureau::medias {

namespace {

std::string texte_systeme(int erreur) { return std::strerror(erreur); }

bool executable(const std::filesystem::path& chemin) {
  struct stat etat{};
  return ::stat(chemin.c_str(), &etat) == 0 && S_ISREG(etat.st_mode) && ::access(chemin.c_str(), X_OK) == 0;
}

std::string_view rogner(std::string_view s) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> lire_reel(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erreur != std::errc{} || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint32_t> lire_naturel(std::string_view s) {
  if (s.starts_with('+')) s.remove_prefix(1);
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  std::uint32_t v = 0;
  const auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erreur != std::errc{} || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::int32_t> lire_entier(std::string_view s) {
  const bool plus = s.starts_with('+');
  if (plus) s.remove_prefix(1);
  if (s.empty() || (plus && s.front() == '-')) return std::nullopt;
  std::int32_t v = 0;
  const auto [fin, erreur] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (erreur != std::errc{} || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

void fermer(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

std::optional<std::filesystem::path> trouver_ffmpeg_parmi(const std::optional<std::filesystem::path>& dossier_du_programme,
                                                          std::optional<std::string_view> variable_path) {
  std::vector<std::filesystem::path> candidats;
  if (dossier_du_programme) candidats.push_back(*dossier_du_programme / "ffmpeg");
  if (variable_path) {
    std::string_view reste = *variable_path;
    while (true) {
      const std::size_t deux_points = reste.find(':');
      const std::string_view entree = reste.substr(0, deux_points);
      // An empty or relative entry would find a program in whatever folder
      // the process happens to be in.
      if (!entree.empty() && entree.front() == '/') candidats.push_back(std::filesystem::path(entree) / "ffmpeg");
      if (deux_points == std::string_view::npos) break;
      reste.remove_prefix(deux_points + 1);
    }
  }
  candidats.emplace_back("/opt/homebrew/bin/ffmpeg");
  candidats.emplace_back("/usr/local/bin/ffmpeg");
  for (const auto& c : candidats)
    if (c.is_absolute() && executable(c)) return c;
  return std::nullopt;
}

std::optional<std::filesystem::path> trouver_ffmpeg() {
  std::optional<std::filesystem::path> dossier;
  std::error_code e;
  if (const auto programme = std::filesystem::read_symlink("/proc/self/exe", e); !e) dossier = programme.parent_path();
  const char* path = std::getenv("PATH");
  return trouver_ffmpeg_parmi(dossier, path ? std::optional<std::string_view>(path) : std::nullopt);
}

ProcessusEnfant::ProcessusEnfant(ProcessusEnfant&& autre) noexcept
    : pid_(std::exchange(autre.pid_, -1)),
      sortie_(std::exchange(autre.sortie_, -1)),
      entree_(std::exchange(autre.entree_, -1)),
      erreurs_(std::exchange(autre.erreurs_, -1)) {}

ProcessusEnfant& ProcessusEnfant::operator=(ProcessusEnfant&& autre) noexcept {
  if (this != &autre) {
    tuer();
    pid_ = std::exchange(autre.pid_, -1);
    sortie_ = std::exchange(autre.sortie_, -1);
    entree_ = std::exchange(autre.entree_, -1);
    erreurs_ = std::exchange(autre.erreurs_, -1);
  }
  return *this;
}

ProcessusEnfant::~ProcessusEnfant() { tuer(); }

void ProcessusEnfant::fermer_entree() { fermer(entree_); }
void ProcessusEnfant::fermer_erreurs() { fermer(erreurs_); }

std::expected<int, std::string> ProcessusEnfant::attendre() {
  if (pid_ < 0) return std::unexpected(std::string("pas de processus"));
  int statut = 0;
  while (::waitpid(pid_, &statut, 0) < 0) {
    if (errno != EINTR) return std::unexpected(texte_systeme(errno));
  }
  pid_ = -1;
  fermer(sortie_);
  fermer(entree_);
  fermer(erreurs_);
  if (WIFEXITED(statut)) return WEXITSTATUS(statut);
  return 128 + WTERMSIG(statut);
}

void ProcessusEnfant::tuer() {
  fermer(sortie_);
  fermer(entree_);
  fermer(erreurs_);
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  int statut = 0;
  while (::waitpid(pid_, &statut, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

std::expected<ProcessusEnfant, std::string> lancer_enfant(const std::filesystem::path& programme,
                                                          const std::vector<std::string>& arguments,
                                                          FluxDeLEnfant flux) {
  // Pipes: [0] read end, [1] write end, both close-on-exec; the child's end
  // is put in place by dup2, which clears the flag on the copy.
  std::array<int, 2> sortie{-1, -1}, entree{-1, -1}, erreurs{-1, -1};
  const auto tout_fermer = [&] {
    for (auto* t : {&sortie, &entree, &erreurs})
      for (int& fd : *t) fermer(fd);
  };
  if ((flux.sortie && ::pipe2(sortie.data(), O_CLOEXEC) != 0) || (flux.entree && ::pipe2(entree.data(), O_CLOEXEC) != 0) ||
      (flux.erreurs && ::pipe2(erreurs.data(), O_CLOEXEC) != 0)) {
    const int e = errno;
    tout_fermer();
    return std::unexpected(texte_systeme(e));
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributs;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attributs);
  sigset_t vide, tous;
  sigemptyset(&vide);
  sigfillset(&tous);
  ::posix_spawnattr_setsigmask(&attributs, &vide);
  ::posix_spawnattr_setsigdefault(&attributs, &tous);
  ::posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (flux.entree) ::posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
  else ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (flux.sortie) ::posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
  else ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (flux.erreurs) ::posix_spawn_file_actions_adddup2(&actions, erreurs[1], 2);
  else ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> copie;
  copie.push_back(programme.string());
  copie.insert(copie.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : copie) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int resultat = ::posix_spawn(&pid, programme.c_str(), &actions, &attributs, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributs);
  fermer(sortie[1]);
  fermer(entree[0]);
  fermer(erreurs[1]);
  if (resultat != 0) {
    tout_fermer();
    return std::unexpected(texte_systeme(resultat));
  }
  return ProcessusEnfant(pid, sortie[0], entree[1], erreurs[0]);
}

std::string entree_ffmpeg(const std::filesystem::path& chemin) {
  std::error_code e;
  std::filesystem::path absolu = std::filesystem::absolute(chemin, e);
  if (e) absolu = chemin;
  return "file:" + absolu.lexically_normal().string();
}

std::expected<ProcessusEnfant, std::string> lancer_ffmpeg_decodage(const std::filesystem::path& programme, double debut,
                                                                   const std::filesystem::path& chemin,
                                                                   const std::vector<std::string>& suite) {
  std::vector<std::string> arguments{"-hide_banner", "-loglevel", "error", "-nostdin", "-ss", fmt::format("{:.3f}", debut),
                                     "-protocol_whitelist", "file", "-i", entree_ffmpeg(chemin)};
  arguments.insert(arguments.end(), suite.begin(), suite.end());
  auto enfant = lancer_enfant(programme, arguments, {.sortie = true});
  if (!enfant) return std::unexpected(fmt::format("ffmpeg ne démarre pas ({})", enfant.error()));
  return enfant;
}

std::expected<std::string, std::string> sonder_video(const std::filesystem::path& programme,
                                                     const std::filesystem::path& chemin,
                                                     std::chrono::milliseconds delai) {
  auto enfant = lancer_enfant(programme, {"-hide_banner", "-nostdin", "-protocol_whitelist", "file", "-i",
                                          entree_ffmpeg(chemin)},
                              {.erreurs = true});
  if (!enfant) return std::unexpected(enfant.error());
  const auto limite = std::chrono::steady_clock::now() + delai;
  std::string rapport;
  char tampon[4096];
  while (true) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (reste.count() <= 0) break;  // the child is killed below
    pollfd attente{enfant->erreurs(), POLLIN, 0};
    const int pret = ::poll(&attente, 1, static_cast<int>(std::min<std::int64_t>(reste.count(), 1000)));
    if (pret < 0 && errno != EINTR) break;
    if (pret <= 0) continue;
    const ssize_t n = ::read(enfant->erreurs(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      (void)enfant->attendre();
      return rapport;
    }
    // Bounded: a report is a few kilobytes; a runaway one is cut.
    if (rapport.size() < 1024 * 1024) rapport.append(tampon, static_cast<std::size_t>(n));
  }
  enfant->tuer();
  return rapport;
}

RapportFfmpeg lire_rapport_ffmpeg(std::string_view rapport) {
  RapportFfmpeg r;
  while (!rapport.empty()) {
    const std::size_t saut = rapport.find('\n');
    const std::string_view ligne = rogner(rapport.substr(0, saut));
    rapport = saut == std::string_view::npos ? std::string_view() : rapport.substr(saut + 1);
    if (ligne.starts_with("Duration:")) {
      std::string_view reste = rogner(ligne.substr(9));
      reste = reste.substr(0, reste.find(','));
      double nombres[3] = {};
      std::size_t lus = 0;
      bool trop = false;
      while (true) {
        const std::size_t dp = reste.find(':');
        const auto v = lire_reel(rogner(reste.substr(0, dp)));
        if (!v) break;
        if (lus == 3) {
          trop = true;
          break;
        }
        nombres[lus++] = *v;
        if (dp == std::string_view::npos) break;
        reste.remove_prefix(dp + 1);
      }
      if (lus == 3 && !trop) r.duree = nombres[0] * 3600 + nombres[1] * 60 + nombres[2];
    } else if (ligne.starts_with("Stream #") && ligne.find("Video:") != std::string_view::npos && r.largeur == 0) {
      std::string_view reste = ligne;
      bool trouve = false;
      while (!trouve) {
        const std::size_t sep = reste.find_first_of(", ");
        const std::string_view morceau = reste.substr(0, sep);
        if (!morceau.starts_with("0x")) {
          for (std::size_t x = morceau.find('x'); x != std::string_view::npos; x = morceau.find('x', x + 1)) {
            const auto l = lire_naturel(morceau.substr(0, x));
            const auto h = lire_naturel(morceau.substr(x + 1));
            if (l && h) {
              r.largeur = *l;
              r.hauteur = *h;
              trouve = true;
              break;
            }
          }
        }
        if (sep == std::string_view::npos) break;
        reste.remove_prefix(sep + 1);
      }
    } else if (ligne.starts_with("Stream #") && ligne.find("Audio:") != std::string_view::npos) {
      r.son = true;
    } else if (const std::size_t p = ligne.find("rotation of "); p != std::string_view::npos) {
      std::string_view apres = ligne.substr(p + 12);
      apres = apres.substr(0, apres.find("rotation of "));
      apres = rogner(apres);
      const std::string_view mot = apres.substr(0, apres.find_first_of(" \t"));
      const auto v = lire_reel(mot);
      if (!v) {
        r.rotation = 0;
      } else if (std::isnan(*v)) {
        r.rotation = 0;
      } else {
        const double arrondi = std::round(*v);
        r.rotation = arrondi >= 2147483647.0    ? std::numeric_limits<std::int32_t>::max()
                     : arrondi <= -2147483648.0 ? std::numeric_limits<std::int32_t>::min()
                                                : static_cast<std::int32_t>(arrondi);
      }
    } else if (ligne.starts_with("rotate")) {
      std::string_view reste = ligne.substr(6);
      while (!reste.empty() && (reste.front() == ' ' || reste.front() == ':')) reste.remove_prefix(1);
      if (const auto v = lire_entier(rogner(reste))) r.rotation = *v;
    }
  }
  return r;
}

std::pair<std::uint32_t, std::uint32_t> taille_des_images(std::uint32_t largeur, std::uint32_t hauteur,
                                                           std::int32_t rotation) {
  const std::int32_t r = ((rotation % 180) + 180) % 180;
  const double l = r == 90 ? hauteur : largeur;
  const double h = r == 90 ? largeur : hauteur;
  const double s = std::min(1280.0 / std::max(l, h), 1.0);
  const auto cote = [s](double d) {
    double v = std::round(d * s);
    v = std::clamp(v, 0.0, 4294967295.0);
    auto n = static_cast<std::uint32_t>(v) & ~1u;
    return n < 3 ? 2u : n;
  };
  return {cote(l), cote(h)};
}

}  // namespace orvath::bureau::medias
