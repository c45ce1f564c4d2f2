#include "bureau/exemple/personnes.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "bureau/exemple/png_en_memoire.hpp"
#include "bureau/exemple/texte_exemple.hpp"
#include "bureau/plantage.hpp"

namespace orvath::bureau::exemple {

namespace {

struct Teintes {
  std::string_view prenom;
  std::uint32_t clair;
  std::uint32_t moyen;
  std::uint32_t fonce;
};

// The user has the same face under his three names.
constexpr std::array<Teintes, 9> distribution = {{
    {"Odile", 0xF6B38E, 0xE0607E, 0x5B2333},
    {"Éloi", 0x8EC5FC, 0x4F7BD9, 0x1C2E5C},
    {"Nina", 0xB8E0A8, 0x4FA88B, 0x1E4237},
    {"Maëlle", 0xFFD88A, 0xF29A4A, 0x5C3414},
    {"Salomé", 0xD9B8F2, 0x8E6BD6, 0x30235C},
    {"Yanis", 0xA0E4E8, 0x3A9BB0, 0x153A44},
    {"Aurélien", 0xFFC6A8, 0xC9746A, 0x3B2121},
    {"Aurel", 0xFFC6A8, 0xC9746A, 0x3B2121},
    {"Vous", 0xFFC6A8, 0xC9746A, 0x3B2121},
}};

const Teintes* teintes_de(std::string_view mot) {
  auto trouve = std::ranges::find(distribution, mot, &Teintes::prenom);
  return trouve == distribution.end() ? nullptr : &*trouve;
}

float canal(std::uint32_t couleur, int decalage) { return static_cast<float>((couleur >> decalage) & 0xFF); }

std::uint8_t octet(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// The process-wide cache of painted faces, by "personne-" and first word.
struct Cache {
  std::mutex verrou;
  std::map<std::string, ImagePartagee, std::less<>> images;
};
Cache& cache() {
  static Cache c;
  return c;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> pixels_du_portrait(std::string_view mot) {
  const Teintes* t = teintes_de(mot);
  if (t == nullptr) return std::nullopt;
  constexpr std::uint32_t n = cote_du_portrait;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(n) * n * 4);
  for (std::uint32_t y = 0; y < n; ++y) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(n);
      const float v = static_cast<float>(y) / static_cast<float>(n);
      const float fond_t = 0.1f * u + 0.9f * v;
      const float tete = ((u - 0.5f) / 0.19f) * ((u - 0.5f) / 0.19f) + ((v - 0.4f) / 0.22f) * ((v - 0.4f) / 0.22f);
      const float epaules =
          ((u - 0.5f) / 0.42f) * ((u - 0.5f) / 0.42f) + ((v - 1.02f) / 0.34f) * ((v - 1.02f) / 0.34f);
      const bool cou = v > 0.55f && v < 0.72f && std::abs(u - 0.5f) < 0.08f;
      const bool figure = tete < 1.0f || epaules < 1.0f || cou;
      const float s = 0.25f * (1.0f - 0.35f * u);
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * n + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const int decalage = 16 - 8 * c;
        const float l = canal(t->clair, decalage);
        const float m = canal(t->moyen, decalage);
        const float d = canal(t->fonce, decalage);
        const float fond = l + fond_t * (m - l);
        float valeur = fond;
        if (figure) {
          const float f = d + s * (l - d);
          valeur = f + 0.12f * (fond - f);
        }
        p[c] = octet(valeur);
      }
      p[3] = 255;
    }
  }
  return pixels;
}

ImagePartagee personne_exemple(std::string_view nom) {
  const std::string_view mot = premier_mot(nom);
  if (mot.empty() || teintes_de(mot) == nullptr) return nullptr;
  std::string cle = "personne-";
  cle += mot;
  Cache& c = cache();
  std::lock_guard garde(c.verrou);
  if (auto trouve = c.images.find(cle); trouve != c.images.end()) return trouve->second;
  auto pixels = pixels_du_portrait(mot);
  auto png = png_en_memoire(cote_du_portrait, cote_du_portrait, *pixels);
  if (!png) paniquer("un PNG en mémoire");
  ImagePartagee image = image_partagee(std::move(*png));
  c.images.emplace(std::move(cle), image);
  return image;
}

std::vector<OccupantVocal> occupants_vocaux_exemple() {
  std::vector<OccupantVocal> occupants(4);
  occupants[0] = {.nom = "Odile", .identifiant = "ex-odile", .portrait = personne_exemple("Odile"),
                  .camera = true, .parle = true, .partage_ecran = true};
  occupants[1] = {.nom = "Yann", .identifiant = "ex-yann", .portrait = personne_exemple("Yann"), .micro_coupe = true};
  occupants[2] = {.nom = "Nina", .identifiant = "ex-nina", .portrait = personne_exemple("Nina"), .camera = true};
  occupants[3] = {.nom = "Noé", .identifiant = "ex-noe", .portrait = personne_exemple("Noé"), .micro_coupe = true,
                  .casque_coupe = true};
  return occupants;
}

}  // namespace orvath::bureau::exemple
