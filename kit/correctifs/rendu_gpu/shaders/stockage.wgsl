// One read-only storage array per record kind, all at group 1 binding 0:
// each pipeline binds only the array its own entry points read.

@group(1) @binding(0) var<storage, read> b_quads: array<Quad>;
@group(1) @binding(0) var<storage, read> b_shadows: array<Shadow>;
@group(1) @binding(0) var<storage, read> b_path_vertices: array<PathRasterizationVertex>;
@group(1) @binding(0) var<storage, read> b_path_sprites: array<PathSprite>;
@group(1) @binding(0) var<storage, read> b_underlines: array<Underline>;
@group(1) @binding(0) var<storage, read> b_mono_sprites: array<MonochromeSprite>;
@group(1) @binding(0) var<storage, read> b_poly_sprites: array<PolychromeSprite>;

fn load_quad(i: u32) -> Quad { return b_quads[i]; }
fn load_shadow(i: u32) -> Shadow { return b_shadows[i]; }
fn load_path_vertex(i: u32) -> PathRasterizationVertex { return b_path_vertices[i]; }
fn load_path_sprite(i: u32) -> PathSprite { return b_path_sprites[i]; }
fn load_underline(i: u32) -> Underline { return b_underlines[i]; }
fn load_mono_sprite(i: u32) -> MonochromeSprite { return b_mono_sprites[i]; }
fn load_poly_sprite(i: u32) -> PolychromeSprite { return b_poly_sprites[i]; }
