#include "serveur_x_prive.hpp"

#include <thread>

namespace orvath::cadriciel::plateforme::essais {

std::optional<ServeurXPrive> ServeurXPrive::demarrer() {
  // -displayfd 1: the server writes its display number on its standard
  // output once it accepts connections.
  auto p = Processus::lancer({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
                             std::nullopt);
  if (!p) return std::nullopt;
  ServeurXPrive s(std::move(*p));
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    if (s.xvfb_.termine()) return std::nullopt;
    const auto& sortie = s.xvfb_.sortie();
    if (const auto fin = sortie.find('\n'); fin != std::string::npos) {
      s.affichage_ = ":" + sortie.substr(0, fin);
      return s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::optional<Processus> lancer_openbox(const ServeurXPrive& serveur) {
  auto openbox = Processus::lancer({"openbox", "--sm-disable"}, serveur.affichage());
  if (!openbox) return std::nullopt;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < limite) {
    if (executer({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, serveur.affichage()).sortie.find("window id") !=
        std::string::npos)
      return openbox;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

}  // namespace orvath::cadriciel::plateforme::essais
