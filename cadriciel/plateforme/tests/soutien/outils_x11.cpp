#include "outils_x11.hpp"

#include <xcb/xcb.h>

#include <charconv>
#include <map>
#include <memory>
#include <thread>
#include <cstdlib>
#include <string_view>

#include "processus.hpp"

namespace orvath::cadriciel::plateforme::essais {

std::optional<std::string> affichage_du_test() {
  const char* d = std::getenv("DISPLAY");
  if (d == nullptr || *d == '\0') return std::nullopt;
  return std::string(d);
}

std::expected<std::unique_ptr<x11::PlateformeX11>, Erreur> ouvrir_x11(const std::string& affichage) {
  struct Deconnecter {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
  };
  static std::map<std::string, std::unique_ptr<xcb_connection_t, Deconnecter>> gardiennes;
  auto& gardienne = gardiennes[affichage];
  for (int essai = 0;; ++essai) {
    if (!gardienne || xcb_connection_has_error(gardienne.get()))
      gardienne.reset(xcb_connect(affichage.c_str(), nullptr));
    if (!xcb_connection_has_error(gardienne.get())) {
      auto p = x11::PlateformeX11::ouvrir(affichage);
      if (p || essai >= 40) return p;
    } else if (essai >= 40) {
      return std::unexpected(Erreur{"l'affichage " + affichage + " refuse les connexions"});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool pomper(Plateforme& p, const std::function<bool()>& fini, std::chrono::milliseconds delai) {
  const auto limite = std::chrono::steady_clock::now() + delai;
  while (!fini()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    p.boucle().tourner(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {

std::optional<int> entier_apres(std::string_view texte, std::string_view cle) {
  const auto pos = texte.find(cle);
  if (pos == std::string_view::npos) return std::nullopt;
  auto reste = texte.substr(pos + cle.size());
  while (!reste.empty() && reste.front() == ' ') reste.remove_prefix(1);
  int v = 0;
  const auto [p, ec] = std::from_chars(reste.data(), reste.data() + reste.size(), v);
  if (ec != std::errc{}) return std::nullopt;
  return v;
}

}  // namespace

std::optional<InfoFenetre> xwininfo(const std::string& affichage, std::uint32_t fenetre) {
  const auto r = fenetre == 0 ? executer({"xwininfo", "-root"}, affichage)
                              : executer({"xwininfo", "-id", std::to_string(fenetre)}, affichage);
  if (r.statut != 0) return std::nullopt;
  InfoFenetre info;
  const std::string_view s = r.sortie;
  // xwininfo: Window id: 0x400001 "title"
  if (const auto a = s.find('"'); a != std::string_view::npos)
    if (const auto b = s.find("\"\n", a + 1); b != std::string_view::npos) info.titre = std::string(s.substr(a + 1, b - a - 1));
  const auto x = entier_apres(s, "Absolute upper-left X:");
  const auto y = entier_apres(s, "Absolute upper-left Y:");
  const auto l = entier_apres(s, "Width:");
  const auto h = entier_apres(s, "Height:");
  const auto d = entier_apres(s, "Depth:");
  if (!x || !y || !l || !h || !d) return std::nullopt;
  info.x = *x;
  info.y = *y;
  info.largeur = *l;
  info.hauteur = *h;
  info.profondeur = *d;
  return info;
}

}  // namespace orvath::cadriciel::plateforme::essais
