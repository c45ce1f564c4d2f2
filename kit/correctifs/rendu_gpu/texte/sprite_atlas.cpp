#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "kit/correctifs/rendu_gpu/texte/hachage_rapide.hpp"

namespace orvath::kit::rendu_gpu {

bool operator==(const SpriteKey& a, const SpriteKey& b) {
  if (a.valeur.index() != b.valeur.index()) return false;
  if (const auto* sa = std::get_if<CleDeSvg>(&a.valeur)) {
    const auto& sb = std::get<CleDeSvg>(b.valeur);
    const bool memes_chemins = sa->chemin == sb.chemin || (sa->chemin && sb.chemin && *sa->chemin == *sb.chemin);
    return memes_chemins && sa->largeur == sb.largeur && sa->hauteur == sb.hauteur;
  }
  if (const auto* ga = std::get_if<GlyphRasterParams>(&a.valeur)) return *ga == std::get<GlyphRasterParams>(b.valeur);
  return std::get<CleDImage>(a.valeur) == std::get<CleDImage>(b.valeur);
}

std::size_t HachageDeCle::operator()(const SpriteKey& cle) const noexcept {
  HachageRapide h;
  h.ajouter(cle.valeur.index());
  if (const auto* g = std::get_if<GlyphRasterParams>(&cle.valeur)) {
    h.ajouter(hacher(*g));
  } else if (const auto* s = std::get_if<CleDeSvg>(&cle.valeur)) {
    std::uint64_t empreinte = 0xcbf29ce484222325ull;
    if (s->chemin) {
      for (unsigned char c : *s->chemin) empreinte = (empreinte ^ c) * 0x100000001b3ull;
    }
    h.ajouter(empreinte);
    h.ajouter(static_cast<std::uint32_t>(s->largeur));
    h.ajouter(static_cast<std::uint32_t>(s->hauteur));
  } else {
    const auto& i = std::get<CleDImage>(cle.valeur);
    h.ajouter(i.image);
    h.ajouter(i.trame);
    h.ajouter(static_cast<std::uint32_t>(i.masque));
  }
  return static_cast<std::size_t>(h.valeur());
}

SpriteAtlas::SpriteAtlas(std::shared_ptr<PeripheriqueDAtlas> peripherique, FormatDeTexture format_couleur,
                         std::uint32_t cote_maximal)
    : peripherique_(std::move(peripherique)), format_couleur_(format_couleur), cote_maximal_(cote_maximal) {}

TextureKind SpriteAtlas::kind_of(const SpriteKey& cle) {
  if (const auto* g = std::get_if<GlyphRasterParams>(&cle.valeur)) {
    if (g->is_emoji) return TextureKind::Polychrome;
    if (g->subpixel_rendering) return TextureKind::Subpixel;
    return TextureKind::Monochrome;
  }
  if (std::holds_alternative<CleDeSvg>(cle.valeur)) return TextureKind::Monochrome;
  return std::get<CleDImage>(cle.valeur).masque ? TextureKind::Monochrome : TextureKind::Polychrome;
}

SpriteAtlas::AtlasTextureList& SpriteAtlas::liste(TextureKind kind) {
  switch (kind) {
    case TextureKind::Monochrome: return monochromes_;
    case TextureKind::Subpixel: return sous_pixels_;
    case TextureKind::Polychrome: break;
  }
  return polychromes_;
}

const SpriteAtlas::AtlasTextureList& SpriteAtlas::liste(TextureKind kind) const {
  return const_cast<SpriteAtlas*>(this)->liste(kind);
}

FormatDeTexture SpriteAtlas::format_de(TextureKind kind) const {
  return kind == TextureKind::Monochrome ? FormatDeTexture::r8_unorm : format_couleur_;
}

std::expected<std::optional<SpriteTile>, ErreurTexte> SpriteAtlas::tile_for_key_impl(
    SpriteKey cle, void* construire, ResultatDeConstruction (*appel)(void*)) {
  std::lock_guard verrou(verrou_);
  if (auto trouve = tuiles_.find(cle); trouve != tuiles_.end()) return trouve->second;

  auto construit = appel(construire);
  if (!construit) return std::unexpected(construit.error());
  if (!*construit) return std::nullopt;
  const PixelsDeTuile& pixels = **construit;
  const std::int32_t l = pixels.taille.largeur;
  const std::int32_t h = pixels.taille.hauteur;

  const TextureKind kind = kind_of(cle);
  const FormatDeTexture format = format_de(kind);
  // The bytes must fill the rectangle exactly: a short block would be read
  // past its end when the texture is written.
  if (l > 0 && h > 0) {
    const std::uint64_t attendus = static_cast<std::uint64_t>(l) * static_cast<std::uint64_t>(h) * octets_par_pixel(format);
    if (pixels.octets().size() != attendus) {
      return std::unexpected(ErreurTexte{fmt::format(
          "pixels de tuile incohérents : {} octets pour {} x {} pixels", pixels.octets().size(), l, h)});
    }
  }

  AtlasTextureList& textures = liste(kind);
  AtlasTexture* cible = nullptr;
  std::optional<RectangleAlloue> rectangle;
  for (std::size_t i = textures.slots.size(); i-- > 0;) {
    if (!textures.slots[i]) continue;
    rectangle = textures.slots[i]->allocateur.allouer(l, h);
    if (rectangle) {
      cible = &*textures.slots[i];
      break;
    }
  }
  if (!rectangle) {
    const auto cote = static_cast<std::int64_t>(cote_maximal_);
    const auto largeur = static_cast<std::uint32_t>(std::max<std::int64_t>(1024, std::min<std::int64_t>(l, cote)));
    const auto hauteur = static_cast<std::uint32_t>(std::max<std::int64_t>(1024, std::min<std::int64_t>(h, cote)));
    DescripteurDeTexture descripteur{"atlas", largeur, hauteur, format};
    auto poignees = peripherique_->creer_texture(descripteur);
    if (!poignees) return std::unexpected(poignees.error());
    std::uint32_t indice = 0;
    if (!textures.free_slots.empty()) {
      indice = textures.free_slots.back();
      textures.free_slots.pop_back();
    } else {
      indice = static_cast<std::uint32_t>(textures.slots.size());
      textures.slots.emplace_back();
    }
    textures.slots[indice].emplace(AtlasTexture{
        AllocateurAEtageres(static_cast<std::int32_t>(largeur), static_cast<std::int32_t>(hauteur)),
        std::move(*poignees), descripteur, serial_++, format, 0, SpriteTextureId{indice, kind}});
    cible = &*textures.slots[indice];
    rectangle = cible->allocateur.allouer(l, h);
    if (!rectangle) return std::unexpected(ErreurTexte{"failed to allocate"});
  }

  ++cible->live_tiles;
  SpriteTile tuile{cible->id, rectangle->id, 0, Bornes<std::int32_t>{rectangle->x, rectangle->y, l, h}};
  const auto source = pixels.octets();
  std::vector<std::uint8_t> copie(source.begin(), source.end());
  if (cible->format == FormatDeTexture::rgba8_unorm) {
    for (std::size_t i = 0; i + 4 <= copie.size(); i += 4) std::swap(copie[i], copie[i + 2]);
  }
  construit->reset();
  envois_.push_back(PendingUpload{std::move(copie), tuile.texture_id, tuile.bounds});
  tuiles_.emplace(std::move(cle), tuile);
  return tuile;
}

void SpriteAtlas::remove_tile(const SpriteKey& cle) {
  std::lock_guard verrou(verrou_);
  const auto trouve = tuiles_.find(cle);
  if (trouve == tuiles_.end()) return;
  const SpriteTile tuile = trouve->second;
  tuiles_.erase(trouve);
  AtlasTextureList& textures = liste(tuile.texture_id.kind);
  const std::uint32_t indice = tuile.texture_id.index;
  if (indice >= textures.slots.size() || !textures.slots[indice]) return;
  AtlasTexture& texture = *textures.slots[indice];
  texture.allocateur.liberer(tuile.tile_id);
  if (texture.live_tiles == 1) {
    std::erase_if(envois_, [&](const PendingUpload& e) { return e.texture_id == texture.id; });
    textures.free_slots.push_back(indice);
    textures.slots[indice].reset();
  } else if (texture.live_tiles > 1) {
    --texture.live_tiles;
  }
}

void SpriteAtlas::flush_uploads() {
  std::lock_guard verrou(verrou_);
  std::vector<PendingUpload> envois = std::move(envois_);
  envois_.clear();
  for (const PendingUpload& e : envois) {
    const AtlasTextureList& textures = liste(e.texture_id.kind);
    if (e.texture_id.index >= textures.slots.size() || !textures.slots[e.texture_id.index]) continue;
    const AtlasTexture& texture = *textures.slots[e.texture_id.index];
    if (e.bounds.largeur <= 0 || e.bounds.hauteur <= 0) continue;
    peripherique_->ecrire_texture(texture.poignees, static_cast<std::uint32_t>(e.bounds.x),
                                  static_cast<std::uint32_t>(e.bounds.y), static_cast<std::uint32_t>(e.bounds.largeur),
                                  static_cast<std::uint32_t>(e.bounds.hauteur), e.octets,
                                  static_cast<std::uint32_t>(e.bounds.largeur) * octets_par_pixel(texture.format));
  }
}

std::optional<TextureDeSprite> SpriteAtlas::texture_of(SpriteTextureId id) const {
  std::lock_guard verrou(verrou_);
  const AtlasTextureList& textures = liste(id.kind);
  if (id.index >= textures.slots.size() || !textures.slots[id.index]) return std::nullopt;
  const AtlasTexture& t = *textures.slots[id.index];
  return TextureDeSprite{t.poignees, t.descripteur, t.serial};
}

void SpriteAtlas::reset_for_device(std::shared_ptr<PeripheriqueDAtlas> peripherique, FormatDeTexture format_couleur,
                                   std::uint32_t cote_maximal) {
  std::lock_guard verrou(verrou_);
  monochromes_ = {};
  sous_pixels_ = {};
  polychromes_ = {};
  envois_.clear();
  tuiles_.clear();
  peripherique_ = std::move(peripherique);
  format_couleur_ = format_couleur;
  cote_maximal_ = cote_maximal;
}

std::size_t SpriteAtlas::nombre_de_textures(TextureKind kind) const {
  std::lock_guard verrou(verrou_);
  const auto& l = liste(kind);
  return static_cast<std::size_t>(std::count_if(l.slots.begin(), l.slots.end(), [](const auto& s) { return s.has_value(); }));
}

std::size_t SpriteAtlas::emplacements(TextureKind kind) const {
  std::lock_guard verrou(verrou_);
  return liste(kind).slots.size();
}

std::size_t SpriteAtlas::envois_en_attente() const {
  std::lock_guard verrou(verrou_);
  return envois_.size();
}

std::size_t SpriteAtlas::nombre_de_tuiles() const {
  std::lock_guard verrou(verrou_);
  return tuiles_.size();
}

}  // namespace orvath::kit::rendu_gpu
