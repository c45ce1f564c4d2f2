#include "bureau/coeur/ouverture_a_la_session.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "bureau/demarrage.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau {

namespace {

constexpr std::string_view nom_normal = "Orvath";
constexpr std::string_view nom_d_essai = "Orvath-essai-zori";
constexpr std::string_view caracteres_reserves = " \t\n\"'\\><~|&;$*?#()`";

// The text of a path, bytes that are not UTF-8 replaced by U+FFFD.
std::string texte_du_chemin(const std::filesystem::path& chemin) {
  const std::string& s = chemin.native();
  std::string t;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool valide = n != 0 && i + n <= s.size();
    for (std::size_t j = 1; valide && j < n; ++j) valide = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
    if (valide && n == 3) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      valide = !((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0));
    }
    if (valide && n == 4) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      valide = !((c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90));
    }
    if (!valide) {
      t += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    t.append(s, i, n);
    i += n;
  }
  return t;
}

std::filesystem::path dossier_autostart(const std::filesystem::path& maison) { return maison / ".config/autostart"; }

bool existe(const std::filesystem::path& chemin) {
  std::error_code e;
  return std::filesystem::symlink_status(chemin, e).type() != std::filesystem::file_type::not_found && !e;
}

}  // namespace

EnvironnementDOuverture environnement_d_ouverture() {
  EnvironnementDOuverture env;
  env.maison = []() -> std::optional<std::filesystem::path> {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
    passwd entree{};
    passwd* trouvee = nullptr;
    std::string tampon(16384, '\0');
    if (::getpwuid_r(::getuid(), &entree, tampon.data(), tampon.size(), &trouvee) == 0 && trouvee != nullptr &&
        trouvee->pw_dir != nullptr && *trouvee->pw_dir != '\0') {
      return std::filesystem::path(trouvee->pw_dir);
    }
    return std::nullopt;
  };
  env.variable_home = []() -> std::optional<std::string> {
    const char* home = std::getenv("HOME");
    if (home == nullptr) return std::nullopt;
    return std::string(home);
  };
  env.programme = []() -> std::expected<std::filesystem::path, std::string> {
    std::error_code e;
    auto chemin = std::filesystem::read_symlink("/proc/self/exe", e);
    if (e) return std::unexpected(e.message());
    return chemin;
  };
  env.donnees_imposees = []() -> std::optional<std::filesystem::path> {
    if (const auto* d = dossier_donnees_demande()) return *d;
    return std::nullopt;
  };
  return env;
}

std::expected<ReglageDOuverture, std::string> reglage_d_ouverture(const EnvironnementDOuverture& env) {
  auto programme = env.programme();
  if (!programme) return std::unexpected(std::move(programme.error()));
  ReglageDOuverture r;
  r.programme = texte_du_chemin(*programme);
  if (auto donnees = env.donnees_imposees()) {
    r.nom = nom_d_essai;
    r.arguments = {"--session", "--donnees", texte_du_chemin(*donnees)};
  } else {
    r.nom = nom_normal;
    r.arguments = {"--session"};
  }
  return r;
}

std::optional<std::filesystem::path> ancienne_entree_d_ouverture(const EnvironnementDOuverture& env) {
  if (env.donnees_imposees()) return std::nullopt;
  const auto home = env.variable_home();
  if (!home) return std::nullopt;
  return dossier_autostart(*home) / "orvath.desktop";
}

std::string ligne_exec(const std::string& programme, const std::vector<std::string>& arguments) {
  const auto citer = [](std::string_view a) {
    std::string c;
    const bool entre_guillemets = a.empty() || a.find_first_of(caracteres_reserves) != std::string_view::npos;
    if (entre_guillemets) c.push_back('"');
    for (const char x : a) {
      if (entre_guillemets && (x == '"' || x == '`' || x == '$' || x == '\\')) c.push_back('\\');
      c.push_back(x);
    }
    if (entre_guillemets) c.push_back('"');
    return c;
  };
  std::string ligne = citer(programme);
  for (const auto& a : arguments) {
    ligne.push_back(' ');
    ligne += citer(a);
  }
  // Field codes: a literal "%" is "%%". Then the escapes of a string value,
  // which a reader undoes before the quoting.
  std::string valeur;
  for (const char x : ligne) {
    switch (x) {
      case '%': valeur += "%%"; break;
      case '\\': valeur += "\\\\"; break;
      case '\n': valeur += "\\n"; break;
      case '\t': valeur += "\\t"; break;
      case '\r': valeur += "\\r"; break;
      default: valeur.push_back(x);
    }
  }
  return valeur;
}

std::string texte_de_l_entree(const ReglageDOuverture& r) {
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + r.nom + "\nComment=" + r.nom +
         " startup script\nExec=" + ligne_exec(r.programme, r.arguments) + "\nStartupNotify=false\nTerminal=false";
}

std::expected<void, std::string> definir_ouverture_a_la_session(bool active, const EnvironnementDOuverture& env) {
  auto reglage = reglage_d_ouverture(env);
  if (!reglage) return std::unexpected(std::move(reglage.error()));
  const auto maison = env.maison();
  if (!maison) return std::unexpected(std::string(texte_sans_dossier_personnel));
  const auto entree = dossier_autostart(*maison) / (reglage->nom + ".desktop");
  if (active) {
    const std::string texte = texte_de_l_entree(*reglage);
    auto ecrit = donnees::ecrire_fichier_durable_avec_dossiers(
        entree, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
    if (!ecrit) return std::unexpected(ecrit.error().texte);
  } else if (existe(entree) && ::unlink(entree.c_str()) != 0) {
    return std::unexpected(std::system_category().message(errno));
  }
  if (auto ancienne = ancienne_entree_d_ouverture(env); ancienne && existe(*ancienne)) {
    if (::unlink(ancienne->c_str()) != 0) return std::unexpected(std::system_category().message(errno));
  }
  return {};
}

bool ouverture_a_la_session_active(const EnvironnementDOuverture& env) {
  if (auto ancienne = ancienne_entree_d_ouverture(env); ancienne && existe(*ancienne)) return true;
  auto reglage = reglage_d_ouverture(env);
  if (!reglage) return false;
  const auto maison = env.maison();
  if (!maison) return false;
  return existe(dossier_autostart(*maison) / (reglage->nom + ".desktop"));
}

}  // namespace orvath::bureau
