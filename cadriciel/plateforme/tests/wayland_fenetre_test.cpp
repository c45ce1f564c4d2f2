// The Wayland backend's windows under a real compositor: a private headless
// weston with its desktop shell.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "cadriciel/plateforme/plateforme.hpp"
#include "cadriciel/plateforme/wayland/plateforme_wayland.hpp"
#include "compositeur_weston.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using essais::WestonPrive;
using wayland::PlateformeWayland;

// Fills the window's surface with an opaque colour through shared memory,
// on a queue of its own so that the platform's events stay its own: what a
// renderer's present does, for a test that draws no GPU frame.
class Peintre {
 public:
  explicit Peintre(wl_display* d) : affichage_(d) {
    file_ = wl_display_create_queue(d);
    auto* enveloppe = static_cast<wl_display*>(wl_proxy_create_wrapper(d));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(enveloppe), file_);
    registre_ = wl_display_get_registry(enveloppe);
    wl_proxy_wrapper_destroy(enveloppe);
    static const wl_registry_listener ecoute = {
        [](void* p, wl_registry* r, std::uint32_t nom, const char* interface, std::uint32_t) {
          if (std::strcmp(interface, wl_shm_interface.name) == 0)
            static_cast<Peintre*>(p)->shm_ = static_cast<wl_shm*>(wl_registry_bind(r, nom, &wl_shm_interface, 1));
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registre_, &ecoute, this);
    wl_display_roundtrip_queue(d, file_);
  }
  ~Peintre() {
    for (auto* t : tampons_) wl_buffer_destroy(t);
    if (shm_) wl_shm_destroy(shm_);
    wl_registry_destroy(registre_);
    wl_event_queue_destroy(file_);
  }
  bool pret() const { return shm_ != nullptr; }

  void peindre(const Fenetre& f) {
    const auto p = std::get<PoigneesWayland>(f.poignees());
    auto* surface = static_cast<wl_surface*>(p.surface);
    const int l = static_cast<int>(f.taille().largeur * f.echelle());
    const int h = static_cast<int>(f.taille().hauteur * f.echelle());
    const int octets = l * h * 4;
    const int fd = ::memfd_create("orvath-essai", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, octets), 0);
    auto* pool = wl_shm_create_pool(shm_, fd, octets);
    auto* tampon = wl_shm_pool_create_buffer(pool, 0, l, h, l * 4, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    ::close(fd);
    wl_surface_attach(surface, tampon, 0, 0);
    wl_surface_damage(surface, 0, 0, l, h);
    wl_surface_commit(surface);
    // The compositor keeps the buffer's memory mapped until it lets go.
    tampons_.push_back(tampon);
  }

 private:
  wl_display* affichage_;
  wl_event_queue* file_ = nullptr;
  wl_registry* registre_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::vector<wl_buffer*> tampons_;
};

class FenetreWayland : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pourquoi;
    weston_ = WestonPrive::demarrer(pourquoi).release();
    if (!weston_) raison_ = pourquoi;
  }
  static void TearDownTestSuite() {
    delete weston_;
    weston_ = nullptr;
  }
  void SetUp() override {
    if (!weston_) ORVATH_ABSENT() << "compositeur Wayland absent : " << raison_;
    auto p = PlateformeWayland::ouvrir(weston_->socket());
    ASSERT_TRUE(p) << p.error().message;
    plateforme_ = std::move(*p);
  }

  // Turns the loop until `fait` holds, at most 20 s.
  bool tourner_jusqu_a(const std::function<bool()>& fait) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fait()) {
      if (std::chrono::steady_clock::now() > limite) return false;
      plateforme_->boucle().tourner(std::chrono::milliseconds(50));
    }
    return true;
  }

  std::unique_ptr<Fenetre> ouvrir(OptionsDeFenetre o = {}) {
    o.titre = "essai";
    auto f = plateforme_->ouvrir_fenetre(o);
    EXPECT_TRUE(f) << (f ? "" : f.error().message);
    if (!f) return nullptr;
    auto fenetre = std::move(*f);
    if (!peintre_)
      peintre_ = std::make_unique<Peintre>(
          static_cast<wl_display*>(std::get<PoigneesWayland>(fenetre->poignees()).affichage));
    EXPECT_TRUE(peintre_->pret()) << "le compositeur n'offre pas wl_shm";
    auto* brut = fenetre.get();
    fenetre->sur_dessin = [this, brut] {
      ++dessins_;
      peintre_->peindre(*brut);
    };
    return fenetre;
  }

  static inline WestonPrive* weston_ = nullptr;
  static inline std::string raison_;
  std::unique_ptr<PlateformeWayland> plateforme_;
  std::unique_ptr<Peintre> peintre_;
  int dessins_ = 0;
};

TEST_F(FenetreWayland, SOuvreALaTailleDemandeeEtDessineApresSaConfiguration) {
  OptionsDeFenetre o;
  o.taille = {320, 200};
  auto f = ouvrir(o);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->taille(), (Taille{320, 200}));
  EXPECT_EQ(f->echelle(), 1.0);
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ >= 1; })) << "aucune image demandée après la configuration";
  EXPECT_TRUE(std::holds_alternative<DecorationsClient>(f->decorations()))
      << "sans xdg-decoration, le cadre est celui du programme";
  const auto ecrans = plateforme_->ecrans();
  ASSERT_EQ(ecrans.size(), 1u);
  EXPECT_EQ(ecrans[0].limites, (Rectangle{{0, 0}, {1024, 768}}));
  EXPECT_TRUE(ecrans[0].principal);
}

// Maximised, the window fills the output and its client inset band goes:
// the configured size is the window geometry's, and a maximised window has
// no band. Restored, it takes its size and its band back.
TEST_F(FenetreWayland, MaximiseeElleRempliLEcranSansBandeEtRestaureeLaRetrouve) {
  OptionsDeFenetre o;
  o.taille = {320, 200};
  o.decorations = DecorationsVoulues::client;
  auto f = ouvrir(o);
  ASSERT_TRUE(f);
  f->fixer_marge_client(12);
  std::vector<Taille> tailles;
  f->sur_redimensionnement = [&](Taille t, double) { tailles.push_back(t); };
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ >= 1; }));

  int dessins = dessins_;
  f->basculer_maximisation();
  ASSERT_TRUE(tourner_jusqu_a([&] { return f->est_maximisee(); }));
  // The compositor counts the window maximised once it drew a frame so.
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ > dessins; }));
  EXPECT_EQ(f->taille().largeur, 1024) << "la bande de la marge reste autour de la fenêtre maximisée";
  EXPECT_GT(f->taille().hauteur, 600);
  EXPECT_LE(f->taille().hauteur, 768);
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsClient{Tuilage::complet()}}));
  ASSERT_FALSE(tailles.empty());
  EXPECT_EQ(tailles.back(), f->taille());

  f->basculer_maximisation();
  ASSERT_TRUE(tourner_jusqu_a([&] { return !f->est_maximisee(); }));
  ASSERT_TRUE(tourner_jusqu_a([&] { return f->taille() == Taille{320, 200}; }))
      << f->taille().largeur << "×" << f->taille().hauteur;
  EXPECT_EQ(f->decorations(), (Decorations{DecorationsClient{}}));
}

// A window that asks for a new frame from each frame draws at the
// compositor's pace (its frame callbacks, 60 a second at most here), not as
// fast as the loop turns.
TEST_F(FenetreWayland, LesImagesSuiventLesRappelsDuCompositeur) {
  auto f = ouvrir();
  ASSERT_TRUE(f);
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ >= 1; }));
  auto* brut = f.get();
  f->sur_dessin = [&, brut] {
    ++dessins_;
    peintre_->peindre(*brut);
    brut->demander_image();
  };
  const int depart = dessins_;
  const auto debut = std::chrono::steady_clock::now();
  f->demander_image();
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ >= depart + 20; })) << "les rappels d'image ne viennent pas";
  // 20 frames at 60 Hz at most take at least 19/60 s; a loop that does not
  // wait for the compositor draws them in a few milliseconds.
  EXPECT_GE(std::chrono::steady_clock::now() - debut, std::chrono::milliseconds(250));
}

TEST_F(FenetreWayland, FermeeElleNeRappellePlusQueSaFermeture) {
  auto f = ouvrir();
  ASSERT_TRUE(f);
  int fermetures = 0;
  f->sur_fermeture = [&] { ++fermetures; };
  ASSERT_TRUE(tourner_jusqu_a([&] { return dessins_ >= 1; }));
  const int avant = dessins_;
  f->demander_image();
  f->fermer();
  f->fermer();
  plateforme_->boucle().tourner(std::chrono::milliseconds(100));
  EXPECT_EQ(fermetures, 1);
  EXPECT_EQ(dessins_, avant);
  EXPECT_TRUE(plateforme_->connectee());
}

// The session's platform is Wayland when WAYLAND_DISPLAY names a live
// compositor; a dead one is named in the error when no X display is there.
TEST_F(FenetreWayland, OuvrirPlateformeChoisitWaylandQuandLeCompositeurRepond) {
  struct Variable {
    const char* nom;
    std::optional<std::string> avant;
    explicit Variable(const char* n) : nom(n) {
      if (const char* v = std::getenv(n)) avant = v;
    }
    ~Variable() {
      if (avant) ::setenv(nom, avant->c_str(), 1);
      else ::unsetenv(nom);
    }
  } wayland{"WAYLAND_DISPLAY"}, x11{"DISPLAY"};
  ::unsetenv("DISPLAY");
  ::setenv("WAYLAND_DISPLAY", weston_->socket().c_str(), 1);
  {
    auto p = ouvrir_plateforme();
    ASSERT_TRUE(p) << p.error().message;
    EXPECT_NE(dynamic_cast<PlateformeWayland*>(p->get()), nullptr);
  }
  const auto mort = (weston_->dossier() / "aucun-compositeur").string();
  ::setenv("WAYLAND_DISPLAY", mort.c_str(), 1);
  auto p = ouvrir_plateforme();
  ASSERT_FALSE(p);
  EXPECT_NE(p.error().message.find(mort), std::string::npos) << p.error().message;
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
