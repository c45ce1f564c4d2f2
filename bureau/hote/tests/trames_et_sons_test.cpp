// The self-view frames (conversion, thinning, throttle), the ringtone
// output and the media audio callback, as tables of cases.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bureau/hote/recepteur_apercu.hpp"
#include "bureau/hote/sonnerie.hpp"
#include "bureau/hote/sortie_audio_media.hpp"
#include "bureau/hote/trame_camera.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

// A frame whose luma encodes the column (x mod 256) and whose chroma is
// neutral unless given.
TrameCamera trame(std::uint32_t l, std::uint32_t h, std::uint8_t u = 128, std::uint8_t v = 128) {
  TrameCamera t;
  t.largeur = l;
  t.hauteur = h;
  t.y.resize(std::size_t{l} * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < l; ++x) t.y[std::size_t{y} * l + x] = static_cast<std::uint8_t>(x);
  }
  t.u.assign(std::size_t{t.largeur_chroma()} * t.hauteur_chroma(), u);
  t.v.assign(std::size_t{t.largeur_chroma()} * t.hauteur_chroma(), v);
  return t;
}

int attendu(int y, int k) { return std::clamp((298 * (y - 16) + k + 128) / 256, 0, 255); }

TEST(ConversionDeTrame, CoefficientsEntiers) {
  struct Cas {
    std::uint8_t y, u, v;
  };
  const Cas cas[] = {{16, 128, 128}, {235, 128, 128}, {0, 0, 0}, {255, 255, 255},
                     {81, 90, 240},  {145, 54, 34},   {41, 240, 110}, {128, 16, 200}};
  for (const auto& c : cas) {
    TrameCamera t = trame(2, 2, c.u, c.v);
    std::fill(t.y.begin(), t.y.end(), c.y);
    auto p = convertir_trame(t, 1, false);
    ASSERT_EQ(p.octets.size(), 16u);
    const int du = c.u - 128, dv = c.v - 128;
    EXPECT_EQ(p.octets[0], attendu(c.y, 516 * du)) << int(c.y) << "," << int(c.u) << "," << int(c.v);
    EXPECT_EQ(p.octets[1], attendu(c.y, -100 * du - 208 * dv));
    EXPECT_EQ(p.octets[2], attendu(c.y, 409 * dv));
    EXPECT_EQ(p.octets[3], 255);
  }
}

TEST(ConversionDeTrame, AmincissementEtMiroir) {
  struct Cas {
    std::uint32_t l, h, facteur;
    bool miroir;
    std::uint32_t l_attendue, h_attendue;
  };
  const Cas cas[] = {
      {10, 7, 1, false, 10, 7}, {10, 7, 3, false, 4, 3}, {10, 7, 3, true, 4, 3},
      {10, 7, 0, true, 10, 7},  {1280, 720, 4, true, 320, 180},
  };
  for (const auto& c : cas) {
    auto t = trame(c.l, c.h);
    auto p = convertir_trame(t, c.facteur, c.miroir);
    ASSERT_EQ(p.largeur, c.l_attendue);
    ASSERT_EQ(p.hauteur, c.h_attendue);
    const std::uint32_t f = std::max<std::uint32_t>(c.facteur, 1);
    for (std::uint32_t x = 0; x < p.largeur; ++x) {
      const std::uint32_t sx = (c.miroir ? p.largeur - 1 - x : x) * f;
      const int y = static_cast<std::uint8_t>(sx);
      EXPECT_EQ(p.octets[4 * x + 2], attendu(y, 0)) << c.l << " x " << x;
    }
  }
  // An incomplete frame gives nothing.
  auto courte = trame(4, 4);
  courte.v.pop_back();
  EXPECT_EQ(convertir_trame(courte, 1, false).octets.size(), 0u);
}

TEST(RecepteurApercu, CadenceEtLargeurCible) {
  auto maintenant = std::chrono::steady_clock::time_point{} + 1h;
  auto r = std::make_shared<RecepteurApercu>([&] { return maintenant; });
  r->recevoir_trame(trame(64, 8));
  EXPECT_EQ(r->trames_acceptees(), 1u);
  maintenant += 20ms;
  r->recevoir_trame(trame(64, 8));
  EXPECT_EQ(r->trames_acceptees(), 1u);  // 20 ms after: dropped
  maintenant += 20ms;
  r->recevoir_trame(trame(64, 8));
  EXPECT_EQ(r->trames_acceptees(), 2u);  // 40 ms after the first
  maintenant -= 1s;
  r->recevoir_trame(trame(64, 8));
  EXPECT_EQ(r->trames_acceptees(), 2u);  // the clock went backwards

  struct Cas {
    std::optional<std::uint32_t> affichee;
    std::uint32_t largeur_trame, largeur_image;
  };
  const Cas cas[] = {
      {300, 1280, 320}, {std::nullopt, 1280, 320}, {700, 1280, 1280},
      {1000, 640, 640}, {1500, 1920, 1920},        {330, 1280, 640},
  };
  for (const auto& c : cas) {
    maintenant += 1s;
    RecepteurApercu rc([&] { return maintenant; });
    if (c.affichee) rc.noter_largeur(std::string(cle_de_l_apercu), *c.affichee);
    rc.recevoir_trame(trame(c.largeur_trame, 4));
    ASSERT_TRUE(rc.image());
    EXPECT_EQ(rc.image()->largeur, c.largeur_image) << c.largeur_trame;
  }
  EXPECT_EQ(largeur_cible(320), 320u);
  EXPECT_EQ(largeur_cible(321), 640u);
  EXPECT_EQ(largeur_cible(1280), 1280u);
  EXPECT_EQ(largeur_cible(1281), 1920u);
}

TEST(RecepteurApercu, ImagesEtRelais) {
  EXPECT_EQ(image_de_trame(std::vector<std::uint8_t>(15), 2, 2), nullptr);
  EXPECT_EQ(image_de_trame({}, 0x80000000u, 0x80000000u), nullptr);
  auto a = image_de_trame(std::vector<std::uint8_t>(16), 2, 2);
  auto b = image_de_trame(std::vector<std::uint8_t>(16), 2, 2);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->identifiant, b->identifiant);

  auto r = std::make_shared<RecepteurApercu>();
  int suivantes = 0;
  RelaisDeTrames relais(r, [&](TrameCamera t) { suivantes += static_cast<int>(t.largeur); });
  relais.relayer_trame(trame(8, 2));
  relais.relayer_derniere_trame(trame(6, 2));
  EXPECT_EQ(suivantes, 14);
  EXPECT_EQ(r.use_count(), 1);  // the last frame released the receiver
  EXPECT_EQ(r->trames_acceptees(), 1u);
}

TEST(Sonnerie, Reechantillonnage) {
  LecteurDeSonnerie l{{1, 2, 3, 4}, 0};
  std::vector<float> sortie(8);
  remplir_sonnerie(l, sortie, 1, 44100);
  EXPECT_EQ(sortie, (std::vector<float>{1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_DOUBLE_EQ(l.position, 0.0);  // looped without a gap

  LecteurDeSonnerie s{{1, 2, 3, 4}, 0};
  std::vector<float> stereo(5);
  remplir_sonnerie(s, stereo, 2, 22050);
  EXPECT_EQ(stereo, (std::vector<float>{1, 1, 2, 2, 3}));

  LecteurDeSonnerie q{std::vector<float>(100, 0.5f), 0};
  std::vector<float> une(1);
  remplir_sonnerie(q, une, 1, 48000);
  EXPECT_DOUBLE_EQ(q.position, 0.459375);

  std::vector<float> muette(4, 9.0f);
  LecteurDeSonnerie vide;
  remplir_sonnerie(vide, muette, 2, 48000);
  EXPECT_EQ(muette, std::vector<float>(4, 0.0f));
  muette.assign(4, 9.0f);
  remplir_sonnerie(l, muette, 0, 48000);
  EXPECT_EQ(muette, std::vector<float>(4, 0.0f));
}

struct Flux {
  std::optional<CanalDeSon::Envoyeur> envoi;
  EtatSortieAudio etat;
};

Flux flux(std::uint32_t frequence, std::uint16_t canaux, bool pause = false) {
  auto [e, r] = CanalDeSon::creer();
  return Flux{std::move(e), EtatSortieAudio(std::move(r), frequence, canaux, pause)};
}

TEST(SortieAudioMedia, Cas) {
  struct Cas {
    const char* nom;
    std::uint32_t f_source;
    std::uint16_t c_source;
    std::vector<float> entree;
    std::uint32_t f_sortie;
    std::uint16_t c_sortie;
    std::size_t taille;
    std::vector<float> attendue;
    std::uint64_t joues;
  };
  const Cas cas[] = {
      {"vide", 48000, 1, {}, 48000, 1, 3, {0, 0, 0}, 0},
      {"même fréquence", 48000, 1, {1, 2, 3, 4}, 48000, 1, 4, {1, 2, 3, 0}, 3},
      {"mono vers stéréo", 48000, 1, {1, 3}, 96000, 2, 4, {1, 1, 2, 2}, 1},
      {"stéréo vers mono", 48000, 2, {1, -1, 2, -2, 3, -3}, 48000, 1, 3, {1, 2, 0}, 2},
      {"24 kHz vers 48 kHz", 24000, 1, {0, 2, 4}, 48000, 1, 5, {0, 1, 2, 3, 0}, 2},
  };
  for (const auto& c : cas) {
    auto f = flux(c.f_source, c.c_source);
    if (!c.entree.empty()) f.envoi->envoyer(c.entree);
    std::vector<float> sortie(c.taille, 9.0f);
    sortie_audio_media(f.etat, sortie, c.c_sortie, c.f_sortie);
    EXPECT_EQ(sortie, c.attendue) << c.nom;
    EXPECT_EQ(f.etat.joues, c.joues) << c.nom;
    EXPECT_FALSE(f.etat.fini) << c.nom;
  }
}

TEST(SortieAudioMedia, PauseFinEtSuite) {
  auto p = flux(48000, 1, true);
  p.envoi->envoyer({1, 2, 3});
  std::vector<float> sortie(3, 9.0f);
  sortie_audio_media(p.etat, sortie, 1, 48000);
  EXPECT_EQ(sortie, std::vector<float>(3, 0.0f));
  EXPECT_EQ(p.etat.joues, 0u);
  EXPECT_EQ(p.etat.position, 0.0);
  // Unpaused, the held frames play, the newest held back.
  p.etat.en_pause = false;
  sortie_audio_media(p.etat, sortie, 1, 48000);
  EXPECT_EQ(sortie, (std::vector<float>{1, 2, 0}));
  // A later chunk frees the held frame.
  p.envoi->envoyer({4, 5});
  sortie_audio_media(p.etat, sortie, 1, 48000);
  EXPECT_EQ(sortie, (std::vector<float>{3, 4, 0}));
  EXPECT_EQ(p.etat.joues, 4u);
  EXPECT_FALSE(p.etat.fini);
  // Closed with one frame left: silence, then the end.
  p.envoi.reset();
  sortie_audio_media(p.etat, sortie, 1, 48000);
  EXPECT_EQ(sortie, std::vector<float>(3, 0.0f));
  EXPECT_TRUE(p.etat.fini);
}

}  // namespace
}  // namespace orvath::bureau
