// The speech client's socket from the environment, and the desktop's
// motion setting read through a "gsettings" program, down to the kit
// theme's reduced-motion flag.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bureau/mouvement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "bureau/voix/client_ssip.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/theme.hpp"

namespace orvath::bureau {
namespace {

TEST(ClientSsip, SocketSelonLEnvironnement) {
  using voix::client_ssip_de;
  EXPECT_EQ(client_ssip_de("unix_socket:/run/user/1000/speech.sock", "/run/user/1000").socket,
            std::filesystem::path("/run/user/1000/speech.sock"));
  EXPECT_EQ(client_ssip_de("inet_socket:127.0.0.1:6560", "/run/user/7").socket,
            std::filesystem::path("/run/user/7/speech-dispatcher/speechd.sock"));
  EXPECT_EQ(client_ssip_de("unix_socket:", "/x").socket, std::filesystem::path(""));
  EXPECT_EQ(client_ssip_de("unix_socket:/a\xff", "/r").socket, std::filesystem::path("/r/speech-dispatcher/speechd.sock"));
  EXPECT_EQ(client_ssip_de(std::nullopt, std::nullopt).socket, std::nullopt);
  const auto client = client_ssip_de(std::nullopt, "/r");
  EXPECT_EQ(client.langue, "fr");
  EXPECT_EQ(client.connexion, -1);
  ASSERT_TRUE(client.etat);
  EXPECT_TRUE(client.etat->messages.empty());
}

// A "gsettings" of the test's on PATH for the time of `f`.
template <class F>
auto avec_gsettings(const std::string& script, F&& f) {
  essai::DossierTemporaire d;
  if (!script.empty()) {
    essai::ecrire_fichier(d / "gsettings", "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(d / "gsettings", std::filesystem::perms::owner_all);
  }
  const char* ancien = std::getenv("PATH");
  const std::string garde = ancien ? ancien : "";
  ::setenv("PATH", (d.chemin().string() + ":/usr/bin:/bin").c_str(), 1);
  if (script.empty()) ::setenv("PATH", d.chemin().c_str(), 1);
  auto r = f();
  ::setenv("PATH", garde.c_str(), 1);
  return r;
}

TEST(Mouvement, ReglageDuBureau) {
  const struct {
    const char* script;
    bool coupe;
  } cas[] = {
      {"echo false", true},
      {"printf '  false\\n\\n'", true},
      {"echo true", false},
      {"true", false},
      {"echo false; exit 1", false},
      {"echo 'No such key'; exit 1", false},
      {"", false},  // no gsettings at all
  };
  for (const auto& c : cas) {
    EXPECT_EQ(avec_gsettings(c.script, [] { return animations_systeme_coupees(); }), c.coupe) << c.script;
  }
}

TEST(Mouvement, LaSondeDonneLeDrapeauDuTheme) {
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  auto plateforme = std::move(*p);
  cadriciel::cadre::Application app(*plateforme);
  kit::install_theme(app);
  ASSERT_FALSE(kit::PTheme::global(app).reduced_motion);
  const bool coupe = avec_gsettings("echo false", [&] {
    auto& m = mouvement_du_systeme(app);
    EXPECT_EQ(&mouvement_du_systeme(app), &m) << "one global";
    if (m.sonde) m.sonde->joindre();
    return m.coupe->load();
  });
  EXPECT_TRUE(coupe);
  // The answer reaches the theme on the GUI thread's next turns.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!kit::PTheme::global(app).reduced_motion && std::chrono::steady_clock::now() < limite)
    plateforme->boucle().tourner(std::chrono::milliseconds(10));
  EXPECT_TRUE(kit::PTheme::global(app).reduced_motion);
}

}  // namespace
}  // namespace orvath::bureau
