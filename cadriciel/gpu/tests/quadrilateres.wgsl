// Test shaders of the GPU layer: solid quads from a storage array, a
// textured quad, a dual-source quad and a multisampled triangle list.
enable dual_source_blending;

struct Globales {
  viewport: vec2<f32>,
  pad: vec2<f32>,
}

struct Quad {
  bounds: vec4<f32>,
  color: vec4<f32>,
}

@group(0) @binding(0) var<uniform> globales: Globales;
@group(1) @binding(0) var<storage, read> quads: array<Quad>;
@group(2) @binding(0) var image: texture_2d<f32>;
@group(2) @binding(1) var echantillonneur: sampler;

struct Sommet {
  @builtin(position) position: vec4<f32>,
  @location(0) color: vec4<f32>,
  @location(1) uv: vec2<f32>,
}

fn vers_appareil(p: vec2<f32>) -> vec4<f32> {
  let d = p / globales.viewport * vec2<f32>(2.0, -2.0) + vec2<f32>(-1.0, 1.0);
  return vec4<f32>(d, 0.0, 1.0);
}

@vertex
fn vs_quad(@builtin(vertex_index) v: u32, @builtin(instance_index) i: u32) -> Sommet {
  let unite = vec2<f32>(f32(v & 1u), f32((v & 2u) >> 1u));
  let q = quads[i];
  var s: Sommet;
  s.position = vers_appareil(q.bounds.xy + unite * q.bounds.zw);
  s.color = q.color;
  s.uv = unite;
  return s;
}

@fragment
fn fs_quad(s: Sommet) -> @location(0) vec4<f32> {
  return s.color;
}

@fragment
fn fs_texture(s: Sommet) -> @location(0) vec4<f32> {
  return textureSample(image, echantillonneur, s.uv);
}

@vertex
fn vs_triangle(@builtin(vertex_index) v: u32) -> Sommet {
  var coins = array<vec2<f32>, 3>(vec2<f32>(8.0, 4.0), vec2<f32>(60.0, 20.0), vec2<f32>(20.0, 60.0));
  var s: Sommet;
  s.position = vers_appareil(coins[v]);
  s.color = vec4<f32>(1.0, 1.0, 1.0, 1.0);
  s.uv = vec2<f32>(0.0, 0.0);
  return s;
}

// The translator rejects any entry point that follows a dual-source one:
// dual-source entry points come last in a module.
struct SortieDouble {
  @location(0) @blend_src(0) couleur: vec4<f32>,
  @location(0) @blend_src(1) couverture: vec4<f32>,
}

// Blends per channel: all of red, half of green, none of blue.
@fragment
fn fs_double(s: Sommet) -> SortieDouble {
  return SortieDouble(s.color, vec4<f32>(1.0, 0.5, 0.0, 1.0));
}
