#include "kit/correctifs/rendu_gpu/tests/scenes_essai.hpp"

namespace orvath::kit::rendu_gpu::essai {

Hsla couleur(float h, float s, float l, float a) { return {h, s, l, a}; }

Background uni(Hsla c) {
  Background b;
  b.solid = c;
  return b;
}

Bounds bornes(float x, float y, float l, float h) { return {x, y, l, h}; }

namespace {

const Bounds toile{0, 0, float(largeur_scene), float(hauteur_scene)};
const Hsla rouge{0, 1, 0.5f, 1}, bleu{0.6667f, 1, 0.5f, 1}, vert{0.3333f, 1, 0.5f, 1}, blanc{0, 0, 1, 1},
    jaune{0.1667f, 1, 0.5f, 1}, noir{0, 0, 0, 1};

Quad quad(Bounds b, Background fond_, Hsla bord = {}, Edges largeurs = {}, Corners rayons = {}, std::uint32_t style = 0) {
  Quad q;
  q.bounds = b;
  q.content_mask = toile;
  q.background = fond_;
  q.border_color = bord;
  q.border_widths = largeurs;
  q.corner_radii = rayons;
  q.border_style = style;
  return q;
}

void lot(Scene& s, PrimitiveKind kind, std::size_t fin, AtlasTextureId texture = {}) {
  std::uint32_t debut = 0;
  for (const auto& b : s.batches) {
    if (b.kind == kind) debut = b.end;
  }
  s.batches.push_back({kind, debut, static_cast<std::uint32_t>(fin), texture});
}

Scene avec_fond() {
  Scene s;
  s.quads.push_back(fond());
  return s;
}

Background degrade(std::uint32_t espace) {
  Background b;
  b.tag = 1;
  b.color_space = espace;
  b.gradient_angle_or_pattern_height = 90;
  b.colors[0] = {rouge, 0};
  b.colors[1] = {bleu, 1};
  return b;
}

}  // namespace

Quad fond() { return quad(toile, uni(couleur(0, 0, 0.15f))); }

std::vector<SceneNommee> scenes_de_reference() {
  std::vector<SceneNommee> scenes;
  scenes.push_back({"quads_coins_bordures", [](SpriteAtlas&) {
    Scene s = avec_fond();
    s.quads.push_back(quad(bornes(8, 8, 36, 24), uni(rouge), blanc, {2, 2, 2, 2}, {8, 8, 8, 8}));
    s.quads.push_back(quad(bornes(52, 8, 36, 24), uni(bleu), jaune, {1, 3, 1, 3}, {0, 12, 4, 0}));
    s.quads.push_back(quad(bornes(8, 38, 80, 18), uni(couleur(0.3333f, 1, 0.5f, 0.5f))));
    // Clipped by its content mask to its left half.
    auto q = quad(bornes(60, 40, 28, 20), uni(blanc), {}, {}, {10, 10, 10, 10});
    q.content_mask = bornes(60, 40, 14, 20);
    s.quads.push_back(q);
    lot(s, PrimitiveKind::quads, s.quads.size());
    return s;
  }});
  scenes.push_back({"quads_tirets", [](SpriteAtlas&) {
    Scene s = avec_fond();
    s.quads.push_back(quad(bornes(8, 8, 36, 24), uni(couleur(0, 0, 0, 0)), blanc, {2, 2, 2, 2}, {}, 1));
    s.quads.push_back(quad(bornes(52, 8, 36, 24), uni(couleur(0, 0, 0, 0)), jaune, {2, 2, 2, 2}, {8, 8, 8, 8}, 1));
    s.quads.push_back(quad(bornes(8, 40, 3, 3), uni(couleur(0, 0, 0, 0)), blanc, {1, 1, 1, 1}, {}, 1));
    s.quads.push_back(quad(bornes(20, 40, 68, 18), uni(rouge), blanc, {1, 4, 1, 4}, {0, 9, 0, 9}, 1));
    lot(s, PrimitiveKind::quads, s.quads.size());
    return s;
  }});
  scenes.push_back({"degrades_srgb_oklab", [](SpriteAtlas&) {
    Scene s = avec_fond();
    s.quads.push_back(quad(bornes(4, 4, 88, 26), degrade(0)));
    s.quads.push_back(quad(bornes(4, 34, 88, 26), degrade(1)));
    lot(s, PrimitiveKind::quads, s.quads.size());
    return s;
  }});
  scenes.push_back({"motifs_hachures_damier", [](SpriteAtlas&) {
    Scene s = avec_fond();
    Background hachures = uni(blanc);
    hachures.tag = 2;
    hachures.gradient_angle_or_pattern_height = 2.0f * 65535.0f * 255.0f + 765.0f;
    s.quads.push_back(quad(bornes(4, 4, 88, 26), hachures));
    Background damier = uni(jaune);
    damier.tag = 3;
    damier.gradient_angle_or_pattern_height = 8;
    s.quads.push_back(quad(bornes(4, 34, 88, 26), damier, {}, {}, {6, 6, 6, 6}));
    lot(s, PrimitiveKind::quads, s.quads.size());
    return s;
  }});
  scenes.push_back({"ombres", [](SpriteAtlas&) {
    Scene s;
    s.quads.push_back(quad(toile, uni(blanc)));
    auto ombre = [](Bounds b, float flou, Corners rayons) {
      Shadow o;
      o.bounds = b;
      o.blur_radius = flou;
      o.corner_radii = rayons;
      o.content_mask = toile;
      o.color = couleur(0, 0, 0, 0.8f);
      return o;
    };
    s.shadows.push_back(ombre(bornes(8, 8, 30, 20), 0, {6, 6, 6, 6}));
    s.shadows.push_back(ombre(bornes(56, 8, 30, 20), 6, {6, 6, 6, 6}));
    auto creuse = ombre(bornes(14, 42, 68, 12), 3, {4, 4, 4, 4});
    creuse.inset = 1;
    creuse.element_bounds = bornes(8, 36, 80, 24);
    creuse.element_corner_radii = {8, 8, 8, 8};
    s.shadows.push_back(creuse);
    lot(s, PrimitiveKind::quads, 1);
    lot(s, PrimitiveKind::shadows, s.shadows.size());
    return s;
  }});
  scenes.push_back({"soulignements", [](SpriteAtlas&) {
    Scene s = avec_fond();
    auto trait = [](Bounds b, float epaisseur, std::uint32_t ondule, Hsla c) {
      Underline u;
      u.bounds = b;
      u.content_mask = toile;
      u.color = c;
      u.thickness = epaisseur;
      u.wavy = ondule;
      return u;
    };
    s.underlines.push_back(trait(bornes(8, 10, 80, 2), 2, 0, blanc));
    s.underlines.push_back(trait(bornes(8, 22, 80, 8), 1.5f, 1, rouge));
    s.underlines.push_back(trait(bornes(8, 40, 80, 12), 3, 1, jaune));
    lot(s, PrimitiveKind::quads, 1);
    lot(s, PrimitiveKind::underlines, s.underlines.size());
    return s;
  }});
  scenes.push_back({"chemins_msaa", [](SpriteAtlas&) {
    Scene s = avec_fond();
    Path triangle;
    triangle.bounds = bornes(4, 4, 50, 56);
    triangle.content_mask = toile;
    triangle.color = uni(rouge);
    triangle.vertices = {{{4, 60}, {0, 1}}, {{30, 4}, {0, 1}}, {{54, 60}, {0, 1}}};
    Path courbe;
    courbe.bounds = bornes(48, 4, 44, 56);
    courbe.content_mask = toile;
    courbe.color = degrade(1);
    courbe.vertices = {{{48, 60}, {0, 0}}, {{70, 4}, {0.5f, 0}}, {{92, 60}, {1, 1}}};
    s.paths = {triangle, courbe};
    lot(s, PrimitiveKind::quads, 1);
    lot(s, PrimitiveKind::paths, 2);
    return s;
  }});
  scenes.push_back({"sprites", [](SpriteAtlas& atlas) {
    Scene s = avec_fond();
    auto tuile = [&](SpriteKey cle, std::uint32_t octets_par_pixel) {
      return atlas.tile_for_key(std::move(cle), [&]() -> ResultatDeConstruction {
        PixelsDeTuile p;
        p.taille = {8, 8};
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            const auto v = static_cast<std::uint8_t>((x + y) * 255 / 14);
            if (octets_par_pixel == 1) {
              p.possedes.push_back(v);
            } else {
              // Blue, green, red, alpha.
              p.possedes.insert(p.possedes.end(), {static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x * 32),
                                                   v, 255});
            }
          }
        }
        return std::optional<PixelsDeTuile>(std::move(p));
      }).value().value();
    };
    GlyphRasterParams glyphe;
    glyphe.glyph_id = 1;
    glyphe.font_size = 12;
    const auto mono = tuile(SpriteKey{glyphe}, 1);
    GlyphRasterParams sous_pixel = glyphe;
    sous_pixel.subpixel_rendering = true;
    const auto sp = tuile(SpriteKey{sous_pixel}, 4);
    const auto poly = tuile(SpriteKey{CleDImage{7, 0}}, 4);
    auto atlas_tile = [](const SpriteTile& t) {
      AtlasTile a;
      a.texture_id = {t.texture_id.index, static_cast<std::uint32_t>(t.texture_id.kind)};
      a.tile_id = t.tile_id;
      a.bounds = {t.bounds.x, t.bounds.y, t.bounds.largeur, t.bounds.hauteur};
      return a;
    };
    MonochromeSprite m;
    m.tile = atlas_tile(mono);
    m.bounds = bornes(8, 8, 24, 24);
    m.content_mask = toile;
    m.color = blanc;
    s.monochrome_sprites.push_back(m);
    // Rotated a quarter turn about the origin, moved back into view.
    MonochromeSprite tourne = m;
    tourne.bounds = bornes(0, 0, 16, 16);
    tourne.transformation = {{{0, -1}, {1, 0}}, {56, 8}};
    tourne.color = jaune;
    s.monochrome_sprites.push_back(tourne);
    SubpixelSprite spx = m;
    spx.tile = atlas_tile(sp);
    spx.bounds = bornes(8, 36, 24, 24);
    spx.color = couleur(0.5f, 1, 0.7f, 1);
    s.subpixel_sprites.push_back(spx);
    PolychromeSprite p;
    p.tile = atlas_tile(poly);
    p.bounds = bornes(64, 32, 28, 28);
    p.content_mask = toile;
    p.corner_radii = {8, 8, 8, 8};
    p.opacity = 1;
    s.polychrome_sprites.push_back(p);
    PolychromeSprite gris = p;
    gris.bounds = bornes(36, 36, 24, 24);
    gris.grayscale = 1;
    gris.opacity = 0.7f;
    gris.corner_radii = {};
    s.polychrome_sprites.push_back(gris);
    lot(s, PrimitiveKind::quads, 1);
    lot(s, PrimitiveKind::monochrome_sprites, 2, m.tile.texture_id);
    lot(s, PrimitiveKind::subpixel_sprites, 1, spx.tile.texture_id);
    lot(s, PrimitiveKind::polychrome_sprites, 2, p.tile.texture_id);
    return s;
  }});
  return scenes;
}

}  // namespace orvath::kit::rendu_gpu::essai
