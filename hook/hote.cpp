#include "hook/hote.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "hook/utf8.hpp"

namespace orvath::hook {

namespace {

struct Entree {
  std::string_view programme;
  std::string_view affiche;
};

// Program names in lower case. The table is a constant array: it costs
// nothing to build at each run.
constexpr Entree table_des_hotes[] = {
    {"gnome-terminal-server", "Terminal"},
    {"gnome-terminal", "Terminal"},
    {"kgx", "Console"},
    {"ptyxis", "Ptyxis"},
    {"ptyxis-agent", "Ptyxis"},
    {"konsole", "Konsole"},
    {"xterm", "XTerm"},
    {"alacritty", "Alacritty"},
    {"kitty", "kitty"},
    {"wezterm-gui", "WezTerm"},
    {"foot", "foot"},
    {"tilix", "Tilix"},
    {"terminator", "Terminator"},
    {"xfce4-terminal", "Terminal"},
    {"mate-terminal", "Terminal"},
    {"lxterminal", "LXTerminal"},
    {"ghostty", "Ghostty"},
    {"warp", "Warp"},
    {"tabby", "Tabby"},
    {"hyper", "Hyper"},
    {"windowsterminal", "Terminal Windows"},
    {"code", "Visual Studio Code"},
    {"code-insiders", "Visual Studio Code Insiders"},
    {"codium", "VSCodium"},
    {"cursor", "Cursor"},
    {"windsurf", "Windsurf"},
    {"idea", "IntelliJ IDEA"},
    {"idea64", "IntelliJ IDEA"},
    {"pycharm", "PyCharm"},
    {"pycharm64", "PyCharm"},
    {"webstorm", "WebStorm"},
    {"webstorm64", "WebStorm"},
    {"clion", "CLion"},
    {"clion64", "CLion"},
    {"goland", "GoLand"},
    {"goland64", "GoLand"},
    {"rider", "Rider"},
    {"rider64", "Rider"},
    {"rustrover", "RustRover"},
    {"rustrover64", "RustRover"},
    {"studio", "Android Studio"},
    {"studio64", "Android Studio"},
    {"sublime_text", "Sublime Text"},
    {"emacs", "Emacs"},
    {"gvim", "Vim"},
};

// Unicode White_Space.
bool est_blanc(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// `texte` must be valid UTF-8.
std::string_view rogner_blancs(std::string_view texte) {
  std::size_t debut = texte.size();
  std::size_t fin = 0;
  std::size_t i = 0;
  while (i < texte.size()) {
    const std::size_t avant = i;
    if (!est_blanc(lire_scalaire(texte, i))) {
      if (debut == texte.size()) debut = avant;
      fin = i;
    }
  }
  if (debut == texte.size()) return {};
  return texte.substr(debut, fin - debut);
}

std::string chemin_de(std::string_view racine, std::int32_t pid, std::string_view feuille) {
  char chiffres[16];
  const auto fin = std::to_chars(chiffres, chiffres + sizeof chiffres, pid).ptr;
  std::string chemin;
  chemin.reserve(racine.size() + 24);
  chemin.append(racine);
  chemin.push_back('/');
  chemin.append(chiffres, fin);
  chemin.append(feuille);
  return chemin;
}

// The contents of a small file; /proc texts are far below the cap.
std::optional<std::string> lire_petit_fichier(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  constexpr std::size_t plafond = 1 << 20;
  std::string contenu;
  char tampon[4096];
  for (;;) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    contenu.append(tampon, static_cast<std::size_t>(n));
    if (contenu.size() > plafond) {
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return contenu;
}

std::optional<std::string> lire_lien(const std::string& chemin) {
  std::string cible(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(chemin.c_str(), cible.data(), cible.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < cible.size()) {
      cible.resize(static_cast<std::size_t>(n));
      return cible;
    }
    if (cible.size() >= (1u << 16)) return std::nullopt;
    cible.resize(cible.size() * 4);
  }
}

std::string identite_de(std::string_view racine, std::int32_t pid) {
  if (auto cible = lire_lien(chemin_de(racine, pid, "/exe"))) {
    return utf8_avec_remplacement(*cible);
  }
  if (auto comm = lire_petit_fichier(chemin_de(racine, pid, "/comm")); comm && est_utf8_valide(*comm)) {
    return std::string(rogner_blancs(*comm));
  }
  return {};
}

}  // namespace

std::string nom_de_programme(std::string_view identite) {
  std::string_view reste = identite;
  while (!reste.empty() && reste.back() == '/') reste.remove_suffix(1);
  std::string nom;
  if (reste.empty()) {
    // Only slashes, or nothing: the identity's first character.
    if (!identite.empty()) nom = "/";
  } else {
    // The last component; "." components are ignored, and a path ending
    // in ".." (or made only of ".") has no name.
    std::string_view dernier;
    std::size_t debut = 0;
    while (debut <= reste.size()) {
      std::size_t fin = reste.find('/', debut);
      if (fin == std::string_view::npos) fin = reste.size();
      const std::string_view composant = reste.substr(debut, fin - debut);
      if (!composant.empty() && composant != ".") dernier = composant;
      debut = fin + 1;
    }
    if (dernier != "..") nom = std::string(dernier);
  }
  if (nom.size() >= 4) {
    const std::string_view fin = std::string_view(nom).substr(nom.size() - 4);
    const auto bas = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (fin[0] == '.' && bas(fin[1]) == 'e' && bas(fin[2]) == 'x' && bas(fin[3]) == 'e') {
      nom.resize(nom.size() - 4);
    }
  }
  return nom;
}

std::optional<std::string_view> nom_affiche_connu(std::string_view nom_programme) {
  // Every table key is ASCII. Under the full lower-case mapping the only
  // non-ASCII character that becomes ASCII is the Kelvin sign (to "k"); a
  // name holding any other non-ASCII character cannot match.
  std::string cle;
  cle.reserve(nom_programme.size());
  std::size_t i = 0;
  while (i < nom_programme.size()) {
    const char32_t c = lire_scalaire(nom_programme, i);
    if (c >= 'A' && c <= 'Z') {
      cle.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c < 0x80) {
      cle.push_back(static_cast<char>(c));
    } else if (c == 0x212A) {
      cle.push_back('k');
    } else {
      return std::nullopt;
    }
  }
  for (const Entree& e : table_des_hotes) {
    if (e.programme == cle) return e.affiche;
  }
  return std::nullopt;
}

std::optional<std::int32_t> parent_depuis_stat(std::string_view stat) {
  // The process name in parentheses may hold ")" and spaces: read after
  // the last ")".
  const std::size_t parenthese = stat.rfind(')');
  if (parenthese == std::string_view::npos) return std::nullopt;
  std::string_view reste = stat.substr(parenthese + 1);
  std::string_view morceaux[2];
  std::size_t trouves = 0;
  while (trouves < 2) {
    while (!reste.empty() && reste.front() == ' ') reste.remove_prefix(1);
    if (reste.empty()) break;
    const std::size_t fin = std::min(reste.find(' '), reste.size());
    morceaux[trouves++] = reste.substr(0, fin);
    reste.remove_prefix(fin);
  }
  if (trouves < 2) return std::nullopt;
  std::string_view nombre = morceaux[1];
  if (!nombre.empty() && nombre.front() == '+') {
    nombre.remove_prefix(1);
    if (!nombre.empty() && nombre.front() == '-') return std::nullopt;
  }
  std::int32_t parent = 0;
  const auto [fin, ec] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), parent);
  if (ec != std::errc{} || fin != nombre.data() + nombre.size() || nombre.empty()) return std::nullopt;
  return parent;
}

std::vector<Ancetre> remonter_ancetres(std::int32_t pid, std::string_view racine_proc) {
  std::vector<Ancetre> ancetres;
  for (;;) {
    Ancetre a;
    a.pid = pid;
    std::string identite = identite_de(racine_proc, pid);
    std::string nom = nom_de_programme(identite);
    if (const auto affiche = nom_affiche_connu(nom)) {
      a.nom_affiche = std::string(*affiche);
      a.connu = true;
    } else {
      a.nom_affiche = std::move(nom);
    }
    if (!identite.empty()) a.identite = std::move(identite);
    ancetres.push_back(std::move(a));

    const auto stat = lire_petit_fichier(chemin_de(racine_proc, pid, "/stat"));
    if (!stat || !est_utf8_valide(*stat)) break;
    const auto parent = parent_depuis_stat(*stat);
    if (!parent || *parent < 2 || ancetres.size() >= ancetres_au_plus) break;
    pid = *parent;
  }
  return ancetres;
}

std::optional<Hote> chercher_hote_depuis(std::int32_t pid, std::string_view racine_proc) {
  for (Ancetre& a : remonter_ancetres(pid, racine_proc)) {
    if (a.connu && a.identite) {
      return Hote{std::move(*a.identite), std::move(a.nom_affiche), a.pid};
    }
  }
  return std::nullopt;
}

std::optional<Hote> chercher_hote() {
  return chercher_hote_depuis(static_cast<std::int32_t>(::getppid()), "/proc");
}

}  // namespace orvath::hook
