#pragma once
// The framework's renderer and text system, implemented by the GPU renderer
// and the renderer's text system: each frame's scene of the framework is
// turned into the renderer's primitives in painting order and drawn into
// the window's surface; text is broken into lines and drawn as glyph sprites
// of the window's atlas.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cadriciel/cadre/scene/rendu.hpp"
#include "cadriciel/gpu/objets.hpp"
#include "cadriciel/gpu/poignees.hpp"
#include "kit/correctifs/rendu_gpu/erreur_rendu.hpp"
#include "kit/correctifs/rendu_gpu/gpu_context.hpp"
#include "kit/correctifs/rendu_gpu/primitives.hpp"
#include "kit/correctifs/rendu_gpu/tessellation_chemin.hpp"
#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::cadriciel::plateforme {
class Fenetre;
}

namespace orvath::kit::rendu_gpu {

class GpuRenderer;

// A straight sRGB colour of the framework as the shaders' HSLA (hue in
// turns, from 0 to 1).
Hsla hsla_de(const cadriciel::cadre::Couleur& c);

// Turns the framework's scenes into the renderer's: geometry scaled to
// device pixels, colours to HSLA, text lines shaped and their glyphs placed
// in the atlas as sprites. Consecutive primitives of one kind (and, for
// sprites, one atlas texture) share a batch, so the batches keep the
// painting order. Fonts, shapings and glyph bounds are kept between frames;
// a shaping that neither a frame nor the one before it used is dropped.
class TraducteurDeScene {
 public:
  TraducteurDeScene(std::shared_ptr<RendererTextSystem> texte, std::shared_ptr<SpriteAtlas> atlas);
  ~TraducteurDeScene();
  TraducteurDeScene(const TraducteurDeScene&) = delete;
  TraducteurDeScene& operator=(const TraducteurDeScene&) = delete;

  // The result stays valid until the next call; its arrays keep their
  // room from frame to frame.
  const Scene& traduire(const cadriciel::cadre::Scene& scene, float echelle);

  // The font of a text style; none when the text system has no face for
  // it (logged once a style).
  std::optional<IdDePolice> police(const cadriciel::cadre::StyleDeTexte& style);
  // The line as the text system shapes it, from the cache of the frame.
  const MiseEnLigne* ligne(std::string_view texte, IdDePolice police, float taille);

  RendererTextSystem& systeme_de_texte() { return *texte_; }
  // After the device was lost the atlas is the new device's.
  void fixer_atlas(std::shared_ptr<SpriteAtlas> atlas) { atlas_ = std::move(atlas); }

 private:
  void ajouter_ligne(Scene& scene, const cadriciel::cadre::LigneDeTexte& l, float echelle, std::uint32_t ordre);
  void ajouter_image(Scene& scene, const cadriciel::cadre::Image& i, float echelle, std::uint32_t ordre);
  void ajouter_trace(Scene& scene, const cadriciel::cadre::Trace& t, float echelle, std::uint32_t ordre);
  // Frees the tiles of the images dropped since the last frame.
  void liberer_les_images();

  std::shared_ptr<RendererTextSystem> texte_;
  std::shared_ptr<SpriteAtlas> atlas_;
  std::unordered_map<std::string, std::optional<IdDePolice>> polices_;
  struct Mise {
    MiseEnLigne ligne;
    std::uint64_t image = 0;  // the last frame that used it
  };
  std::unordered_map<std::string, Mise> lignes_;
  std::unordered_map<GlyphRasterParams, Bornes<std::int32_t>> bornes_de_glyphes_;
  // Tessellations of the outlines drawn this frame or the one before,
  // by the outlines' points in device pixels.
  struct Triangles {
    std::vector<std::vector<PointChemin>> contours;
    std::vector<PathVertex> sommets;
    std::uint64_t image = 0;
  };
  std::unordered_multimap<std::uint64_t, Triangles> triangles_;
  std::uint64_t image_ = 0;
  Scene scene_;
  // Ids of dropped images, filled from any thread, read at each frame.
  struct Liberees {
    std::mutex verrou;
    std::vector<std::uint64_t> ids;
  };
  std::shared_ptr<Liberees> liberees_ = std::make_shared<Liberees>();
  std::uint64_t suivi_ = 0;
};

// What opening a window's renderer needs besides the window.
struct OptionsDuRenduDuCadre {
  // Shared by the windows of the program; filled by the first one.
  GpuContextCell contexte = std::make_shared<std::optional<std::shared_ptr<GpuContext>>>();
  // The instance made when the cell is empty (and at recovery); empty: a
  // Vulkan instance.
  std::function<std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu>()> creer_instance;
  // Draws with alpha; only a window opened with a transparent background
  // has the alpha channel to keep it.
  bool transparent = false;
};

// One framework window's renderer and text system. The platform window
// outlives it; it draws each frame the framework hands it, configures the
// surface when the window's size or scale changes, presents, asks the
// window for another frame when the renderer needs one, and rebuilds the
// GPU objects after the device is lost.
class RenduDuCadre final : public cadriciel::cadre::Rendu, public cadriciel::cadre::SystemeDeTexte {
 public:
  static std::expected<std::unique_ptr<RenduDuCadre>, ErreurRendu> pour_fenetre(
      cadriciel::plateforme::Fenetre& fenetre, std::shared_ptr<RendererTextSystem> texte,
      OptionsDuRenduDuCadre options = {});
  ~RenduDuCadre() override;

  void dessiner(const cadriciel::cadre::Scene& scene, float largeur, float hauteur, float echelle) override;
  std::vector<cadriciel::cadre::Coupure> couper(std::string_view texte, const cadriciel::cadre::StyleDeTexte& style,
                                                std::optional<float> largeur_max) override;
  std::vector<cadriciel::cadre::ArretDeCurseur> arrets_de_curseur(std::string_view texte,
                                                                  const cadriciel::cadre::StyleDeTexte& style) override;
  std::vector<std::size_t> coupures_possibles(std::string_view texte) override;

  GpuRenderer& renderer() { return *renderer_; }
  const GpuContextCell& contexte() const { return options_.contexte; }

 private:
  RenduDuCadre(cadriciel::plateforme::Fenetre& fenetre, std::unique_ptr<GpuRenderer> renderer,
               std::shared_ptr<RendererTextSystem> texte, OptionsDuRenduDuCadre options, gpu::PoigneeFenetre poignee);

  cadriciel::plateforme::Fenetre& fenetre_;
  // The platform window's own handles: the surface is made on it, and
  // made again there after the device is lost.
  gpu::PoigneeFenetre poignee_;
  std::unique_ptr<GpuRenderer> renderer_;
  TraducteurDeScene traducteur_;
  OptionsDuRenduDuCadre options_;
};

// The text system as the application's font registry: files held in
// memory (the program's embedded fonts) join the text system's database as
// one batch; a file that holds no face refuses the batch (the faces of the
// other files stay, as the database only ever grows).
class PolicesDuRendu final : public cadriciel::cadre::RegistreDePolices {
 public:
  explicit PolicesDuRendu(std::shared_ptr<RendererTextSystem> texte) : texte_(std::move(texte)) {}
  std::expected<void, cadriciel::plateforme::Erreur> enregistrer_polices(
      std::span<const std::span<const std::uint8_t>> fichiers) override;

 private:
  std::shared_ptr<RendererTextSystem> texte_;
};

// Breaks text into lines for the framework with the text system's shaping:
// greedy, at the Unicode line-break opportunities, each line no wider than
// `largeur_max` unless one word alone is; hard breaks at '\n'. A line's
// bytes keep its trailing spaces, which its width leaves out.
std::vector<cadriciel::cadre::Coupure> couper_en_lignes(TraducteurDeScene& traducteur, std::string_view texte,
                                                        const cadriciel::cadre::StyleDeTexte& style,
                                                        std::optional<float> largeur_max);

// The caret stops of a line as the text system shapes it: one at each
// grapheme boundary, at the start of the glyph cluster holding it; a
// cluster that holds several graphemes (a ligature) shares its advance
// evenly between them.
std::vector<cadriciel::cadre::ArretDeCurseur> arrets_de_curseur(TraducteurDeScene& traducteur, std::string_view texte,
                                                                const cadriciel::cadre::StyleDeTexte& style);
// The Unicode line break opportunities (UAX #14) of a paragraph.
std::vector<std::size_t> coupures_possibles(std::string_view texte);

// The framework's text system over a scene translator (windows without a
// surface: offscreen frames, benchmarks).
class TexteDuTraducteur final : public cadriciel::cadre::SystemeDeTexte {
 public:
  explicit TexteDuTraducteur(TraducteurDeScene& t) : t_(t) {}
  std::vector<cadriciel::cadre::Coupure> couper(std::string_view texte, const cadriciel::cadre::StyleDeTexte& style,
                                                std::optional<float> largeur_max) override {
    return couper_en_lignes(t_, texte, style, largeur_max);
  }
  std::vector<cadriciel::cadre::ArretDeCurseur> arrets_de_curseur(std::string_view texte,
                                                                  const cadriciel::cadre::StyleDeTexte& style) override {
    return rendu_gpu::arrets_de_curseur(t_, texte, style);
  }
  std::vector<std::size_t> coupures_possibles(std::string_view texte) override {
    return rendu_gpu::coupures_possibles(texte);
  }

 private:
  TraducteurDeScene& t_;
};

}  // namespace orvath::kit::rendu_gpu
