#include "hook/chemin.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "hook/utf8.hpp"

namespace orvath::hook {

namespace {

std::optional<std::string_view> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr) return std::nullopt;
  const std::string_view texte(valeur);
  if (!est_utf8_valide(texte)) return std::nullopt;
  return texte;
}

}  // namespace

std::optional<std::string> dossier_du_compte_reel() {
  std::vector<char> tampon(16384);
  passwd entree{};
  passwd* resultat = nullptr;
  if (::getpwuid_r(::getuid(), &entree, tampon.data(), tampon.size(), &resultat) != 0 ||
      resultat == nullptr || entree.pw_dir == nullptr) {
    return std::nullopt;
  }
  return utf8_avec_remplacement(entree.pw_dir);
}

EnvironnementDuChemin environnement_du_processus() {
  return {variable("XDG_RUNTIME_DIR"), variable("XDG_CACHE_HOME"), variable("HOME"),
          &dossier_du_compte_reel};
}

std::string chemin_du_socket(const EnvironnementDuChemin& e) {
  constexpr std::string_view fin = "/orvath/crochet.sock";
  std::string chemin;
  if (e.xdg_runtime_dir && !e.xdg_runtime_dir->empty()) {
    chemin = *e.xdg_runtime_dir;
  } else if (e.xdg_cache_home && !e.xdg_cache_home->empty()) {
    chemin = *e.xdg_cache_home;
  } else {
    if (e.home) {
      chemin = *e.home;
    } else if (e.dossier_du_compte != nullptr) {
      chemin = e.dossier_du_compte().value_or(std::string{});
    }
    chemin += "/.cache";
  }
  chemin += fin;
  return chemin;
}

}  // namespace orvath::hook
