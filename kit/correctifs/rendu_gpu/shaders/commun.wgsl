// The renderer's shaders: colour and distance helpers, the record types
// (laid out exactly as the CPU side packs them), and the entry points of
// every primitive kind. The storage section that follows declares the
// arrays the loaders read.

const M_PI_F: f32 = 3.1415926;
const GRAYSCALE_FACTORS: vec3<f32> = vec3<f32>(0.2126, 0.7152, 0.0722);

struct GlobalParams {
  viewport_size: vec2<f32>,
  premultiplied_alpha: u32,
  pad: u32,
}

struct GammaParams {
  gamma_ratios: vec4<f32>,
  grayscale_enhanced_contrast: f32,
  subpixel_enhanced_contrast: f32,
  is_bgr: u32,
  pad: u32,
}

@group(0) @binding(0) var<uniform> globals: GlobalParams;
@group(0) @binding(1) var<uniform> gamma_params: GammaParams;
@group(2) @binding(0) var t_sprite: texture_2d<f32>;
@group(2) @binding(1) var s_sprite: sampler;

struct Bounds {
  origin: vec2<f32>,
  size: vec2<f32>,
}

struct Corners {
  top_left: f32,
  top_right: f32,
  bottom_right: f32,
  bottom_left: f32,
}

struct Edges {
  top: f32,
  right: f32,
  bottom: f32,
  left: f32,
}

struct Hsla {
  h: f32,
  s: f32,
  l: f32,
  a: f32,
}

struct LinearColorStop {
  color: Hsla,
  percentage: f32,
}

struct Background {
  // 0 solid, 1 linear gradient, 2 slash pattern, 3 checkerboard
  tag: u32,
  // 0 sRGB, 1 Oklab
  color_space: u32,
  solid: Hsla,
  gradient_angle_or_pattern_height: f32,
  colors: array<LinearColorStop, 2>,
  pad: u32,
}

struct AtlasTextureId {
  index: u32,
  kind: u32,
}

struct AtlasBounds {
  origin: vec2<i32>,
  size: vec2<i32>,
}

struct AtlasTile {
  texture_id: AtlasTextureId,
  tile_id: u32,
  padding: u32,
  bounds: AtlasBounds,
}

struct TransformationMatrix {
  rotation_scale: mat2x2<f32>,
  translation: vec2<f32>,
}

struct Quad {
  order: u32,
  border_style: u32,
  bounds: Bounds,
  content_mask: Bounds,
  background: Background,
  border_color: Hsla,
  corner_radii: Corners,
  border_widths: Edges,
}

struct Shadow {
  order: u32,
  blur_radius: f32,
  bounds: Bounds,
  corner_radii: Corners,
  content_mask: Bounds,
  color: Hsla,
  element_bounds: Bounds,
  element_corner_radii: Corners,
  inset: u32,
  pad: u32,
}

struct PathRasterizationVertex {
  xy_position: vec2<f32>,
  st_position: vec2<f32>,
  color: Background,
  bounds: Bounds,
}

struct PathSprite {
  bounds: Bounds,
}

struct Underline {
  order: u32,
  pad: u32,
  bounds: Bounds,
  content_mask: Bounds,
  color: Hsla,
  thickness: f32,
  wavy: u32,
}

struct MonochromeSprite {
  order: u32,
  pad: u32,
  tile: AtlasTile,
  bounds: Bounds,
  content_mask: Bounds,
  color: Hsla,
  transformation: TransformationMatrix,
}

struct PolychromeSprite {
  order: u32,
  pad: u32,
  tile: AtlasTile,
  grayscale: u32,
  opacity: f32,
  bounds: Bounds,
  content_mask: Bounds,
  corner_radii: Corners,
  // The part of the tile drawn over `bounds`, in fractions of the tile.
  source: Bounds,
}

// ---- positions and clipping

fn unit_vertex(vertex_id: u32) -> vec2<f32> {
  return vec2<f32>(f32(vertex_id & 1u), f32((vertex_id & 2u) >> 1u));
}

fn to_device_position_impl(position: vec2<f32>) -> vec4<f32> {
  let device_position = position / globals.viewport_size * vec2<f32>(2.0, -2.0) + vec2<f32>(-1.0, 1.0);
  return vec4<f32>(device_position, 0.0, 1.0);
}

fn to_device_position(unit: vec2<f32>, bounds: Bounds) -> vec4<f32> {
  return to_device_position_impl(bounds.origin + unit * bounds.size);
}

fn distance_from_clip_rect_impl(position: vec2<f32>, clip: Bounds) -> vec4<f32> {
  let tl = position - clip.origin;
  let br = clip.origin + clip.size - position;
  return vec4<f32>(tl.x, br.x, tl.y, br.y);
}

fn distance_from_clip_rect(unit: vec2<f32>, bounds: Bounds, clip: Bounds) -> vec4<f32> {
  return distance_from_clip_rect_impl(bounds.origin + unit * bounds.size, clip);
}

fn clipped(distances: vec4<f32>) -> bool {
  return any(distances < vec4<f32>(0.0));
}

// ---- colours

fn hsla_to_rgba(hsla: Hsla) -> vec4<f32> {
  let h = hsla.h * 6.0;
  let s = hsla.s;
  let l = hsla.l;
  let a = hsla.a;
  let c = (1.0 - abs(2.0 * l - 1.0)) * s;
  let x = c * (1.0 - abs(h % 2.0 - 1.0));
  let m = l - c / 2.0;
  var color = vec3<f32>(m);
  if (h >= 0.0 && h < 1.0) {
    color.r += c;
    color.g += x;
  } else if (h >= 1.0 && h < 2.0) {
    color.r += x;
    color.g += c;
  } else if (h >= 2.0 && h < 3.0) {
    color.g += c;
    color.b += x;
  } else if (h >= 3.0 && h < 4.0) {
    color.g += x;
    color.b += c;
  } else if (h >= 4.0 && h < 5.0) {
    color.r += x;
    color.b += c;
  } else {
    color.r += c;
    color.b += x;
  }
  return vec4<f32>(color, a);
}

fn srgb_to_linear_component(a: f32) -> f32 {
  if (a <= 0.04045) {
    return a / 12.92;
  }
  return pow((a + 0.055) / 1.055, 2.4);
}

fn linear_to_srgb_component(a: f32) -> f32 {
  if (a <= 0.0031308) {
    return a * 12.92;
  }
  return 1.055 * pow(a, 1.0 / 2.4) - 0.055;
}

fn srgba_to_linear(color: vec4<f32>) -> vec4<f32> {
  return vec4<f32>(srgb_to_linear_component(color.r), srgb_to_linear_component(color.g),
                   srgb_to_linear_component(color.b), color.a);
}

fn linear_to_srgba(color: vec4<f32>) -> vec4<f32> {
  return vec4<f32>(linear_to_srgb_component(color.r), linear_to_srgb_component(color.g),
                   linear_to_srgb_component(color.b), color.a);
}

fn linear_srgb_to_oklab(color: vec4<f32>) -> vec4<f32> {
  let l = 0.4122214708 * color.r + 0.5363325363 * color.g + 0.0514459929 * color.b;
  let m = 0.2119034982 * color.r + 0.6806995451 * color.g + 0.1073969566 * color.b;
  let s = 0.0883024619 * color.r + 0.2817188376 * color.g + 0.6299787005 * color.b;
  let l_ = pow(max(l, 0.0), 1.0 / 3.0);
  let m_ = pow(max(m, 0.0), 1.0 / 3.0);
  let s_ = pow(max(s, 0.0), 1.0 / 3.0);
  return vec4<f32>(0.2104542553 * l_ + 0.7936177850 * m_ - 0.0040720468 * s_,
                   1.9779984951 * l_ - 2.4285922050 * m_ + 0.4505937099 * s_,
                   0.0259040371 * l_ + 0.7827717662 * m_ - 0.8086757660 * s_, color.a);
}

fn oklab_to_linear_srgb(color: vec4<f32>) -> vec4<f32> {
  let l_ = color.r + 0.3963377774 * color.g + 0.2158037573 * color.b;
  let m_ = color.r - 0.1055613458 * color.g - 0.0638541728 * color.b;
  let s_ = color.r - 0.0894841775 * color.g - 1.2914855480 * color.b;
  let l = l_ * l_ * l_;
  let m = m_ * m_ * m_;
  let s = s_ * s_ * s_;
  return vec4<f32>(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
                   -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
                   -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s, color.a);
}

// The mathematical modulo: the result has the divisor's sign, so that
// patterns repeat on both sides of their origin.
fn modulo(a: f32, b: f32) -> f32 {
  return a - b * floor(a / b);
}

fn over(below: vec4<f32>, above: vec4<f32>) -> vec4<f32> {
  let alpha = above.a + below.a * (1.0 - above.a);
  if (alpha <= 0.0) {
    return vec4<f32>(0.0);
  }
  let color = (above.rgb * above.a + below.rgb * below.a * (1.0 - above.a)) / alpha;
  return vec4<f32>(color, alpha);
}

fn blend_color(color: vec4<f32>, alpha_factor: f32) -> vec4<f32> {
  let alpha = color.a * alpha_factor;
  let multiplier = select(1.0, alpha, globals.premultiplied_alpha != 0u);
  return vec4<f32>(color.rgb * multiplier, alpha);
}

// ---- backgrounds

struct BackgroundColors {
  solid: vec4<f32>,
  color0: vec4<f32>,
  color1: vec4<f32>,
}

fn prepare_gradient_color(tag: u32, color_space: u32, solid: Hsla, colors: array<LinearColorStop, 2>)
    -> BackgroundColors {
  var result: BackgroundColors;
  if (tag == 1u) {
    let c0 = hsla_to_rgba(colors[0].color);
    let c1 = hsla_to_rgba(colors[1].color);
    if (color_space == 1u) {
      result.color0 = linear_srgb_to_oklab(c0);
      result.color1 = linear_srgb_to_oklab(c1);
    } else {
      result.color0 = linear_to_srgba(c0);
      result.color1 = linear_to_srgba(c1);
    }
  } else {
    result.solid = hsla_to_rgba(solid);
  }
  return result;
}

fn gradient_color(background: Background, position: vec2<f32>, bounds: Bounds, solid_color: vec4<f32>,
                  color0: vec4<f32>, color1: vec4<f32>) -> vec4<f32> {
  var background_color = vec4<f32>(0.0);
  switch (background.tag) {
    case 1u: {
      let angle = background.gradient_angle_or_pattern_height;
      let radians = (modulo(angle, 360.0) - 90.0) * M_PI_F / 180.0;
      var direction = vec2<f32>(cos(radians), sin(radians));
      if (bounds.size.x > bounds.size.y) {
        direction.y *= bounds.size.y / bounds.size.x;
      } else {
        direction.x *= bounds.size.x / bounds.size.y;
      }
      let center = bounds.origin + bounds.size / 2.0;
      let center_to_point = position - center;
      var t = dot(center_to_point, direction) / length(direction);
      if (abs(direction.x) > abs(direction.y)) {
        t = (t + bounds.size.x / 2.0) / bounds.size.x;
      } else {
        t = (t + bounds.size.y / 2.0) / bounds.size.y;
      }
      let p0 = background.colors[0].percentage;
      let p1 = background.colors[1].percentage;
      t = clamp((t - p0) / (p1 - p0), 0.0, 1.0);
      if (background.color_space == 1u) {
        background_color = oklab_to_linear_srgb(mix(color0, color1, t));
      } else {
        background_color = srgba_to_linear(mix(color0, color1, t));
      }
    }
    case 2u: {
      let v = background.gradient_angle_or_pattern_height;
      let stripe_width = (v / 65535.0) / 255.0;
      let gap = modulo(v, 65535.0) / 255.0;
      let height = stripe_width + gap;
      let angle = M_PI_F / 4.0;
      let period = height * sin(angle);
      let relative = position - bounds.origin;
      let x = cos(angle) * relative.x - sin(angle) * relative.y;
      let r = modulo(x, period);
      let distance = min(r, period - r) - period * (stripe_width / height) / 2.0;
      background_color = solid_color;
      background_color.a *= saturate(0.5 - distance);
    }
    case 3u: {
      let size = background.gradient_angle_or_pattern_height;
      let relative = position - bounds.origin;
      let i = floor(relative.x / size) + floor(relative.y / size);
      background_color = solid_color;
      background_color.a *= saturate(modulo(i, 2.0));
    }
    default: {
      background_color = solid_color;
    }
  }
  return background_color;
}

// ---- distances

fn pick_corner_radius(center_to_point: vec2<f32>, radii: Corners) -> f32 {
  if (center_to_point.x < 0.0) {
    if (center_to_point.y < 0.0) {
      return radii.top_left;
    }
    return radii.bottom_left;
  }
  if (center_to_point.y < 0.0) {
    return radii.top_right;
  }
  return radii.bottom_right;
}

fn quad_sdf_impl(corner_center_to_point: vec2<f32>, corner_radius: f32) -> f32 {
  if (corner_radius == 0.0) {
    return max(corner_center_to_point.x, corner_center_to_point.y);
  }
  let signed_distance_to_inset_quad =
      length(max(vec2<f32>(0.0), corner_center_to_point)) + min(0.0, max(corner_center_to_point.x, corner_center_to_point.y));
  return signed_distance_to_inset_quad - corner_radius;
}

fn quad_sdf(point: vec2<f32>, bounds: Bounds, corner_radii: Corners) -> f32 {
  let half_size = bounds.size / 2.0;
  let center = bounds.origin + half_size;
  let center_to_point = point - center;
  let corner_radius = pick_corner_radius(center_to_point, corner_radii);
  let corner_center_to_point = abs(center_to_point) - half_size + corner_radius;
  return quad_sdf_impl(corner_center_to_point, corner_radius);
}

fn quarter_ellipse_sdf(point: vec2<f32>, radii: vec2<f32>) -> f32 {
  let circle_vec = point / radii;
  let unit_circle_sdf = length(circle_vec) - 1.0;
  return unit_circle_sdf * (radii.x + radii.y) * -0.5;
}

fn corner_dash_velocity(a: f32, b: f32) -> f32 {
  if (a == 0.0) {
    return b;
  }
  if (b == 0.0) {
    return a;
  }
  return min(a, b);
}

fn side_dash_velocity(width: f32) -> f32 {
  return select(0.0, (1.0 / 3.0) / width, width > 0.0);
}

// ---- quads

struct QuadVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) @interpolate(flat) border_color: vec4<f32>,
  @location(1) @interpolate(flat) quad_id: u32,
  @location(2) @interpolate(flat) background_solid: vec4<f32>,
  @location(3) @interpolate(flat) background_color0: vec4<f32>,
  @location(4) @interpolate(flat) background_color1: vec4<f32>,
  @location(5) clip_distances: vec4<f32>,
}

@vertex
fn vs_quad(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32) -> QuadVarying {
  let unit = unit_vertex(vertex_id);
  let quad = load_quad(instance_id);
  var out: QuadVarying;
  out.position = to_device_position(unit, quad.bounds);
  let colors = prepare_gradient_color(quad.background.tag, quad.background.color_space, quad.background.solid,
                                      quad.background.colors);
  out.background_solid = colors.solid;
  out.background_color0 = colors.color0;
  out.background_color1 = colors.color1;
  out.border_color = hsla_to_rgba(quad.border_color);
  out.quad_id = instance_id;
  out.clip_distances = distance_from_clip_rect(unit, quad.bounds, quad.content_mask);
  return out;
}

@fragment
fn fs_quad(input: QuadVarying) -> @location(0) vec4<f32> {
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  let quad = load_quad(input.quad_id);
  let background_color = gradient_color(quad.background, input.position.xy, quad.bounds, input.background_solid,
                                        input.background_color0, input.background_color1);
  let radii = quad.corner_radii;
  let widths = quad.border_widths;
  let unrounded = radii.top_left == 0.0 && radii.top_right == 0.0 && radii.bottom_right == 0.0 &&
                  radii.bottom_left == 0.0;
  let borderless = widths.top == 0.0 && widths.right == 0.0 && widths.bottom == 0.0 && widths.left == 0.0;
  if (unrounded && borderless) {
    return blend_color(background_color, 1.0);
  }

  let antialias_threshold = 0.5;
  let size = quad.bounds.size;
  let half_size = size / 2.0;
  let point = input.position.xy - quad.bounds.origin;
  let center_to_point = point - half_size;
  let corner_radius = pick_corner_radius(center_to_point, radii);
  let border = vec2<f32>(select(widths.right, widths.left, center_to_point.x < 0.0),
                         select(widths.bottom, widths.top, center_to_point.y < 0.0));
  let reduced_border = vec2<f32>(select(border.x, -antialias_threshold, border.x == 0.0),
                                 select(border.y, -antialias_threshold, border.y == 0.0));
  let corner_to_point = abs(center_to_point) - half_size;
  let corner_center_to_point = corner_to_point + corner_radius;
  let is_near_rounded_corner = corner_center_to_point.x >= 0.0 && corner_center_to_point.y >= 0.0;
  let straight_border_inner_corner_to_point = corner_to_point + reduced_border;
  let is_within_inner_straight_border = straight_border_inner_corner_to_point.x < -antialias_threshold &&
                                        straight_border_inner_corner_to_point.y < -antialias_threshold;
  if (is_within_inner_straight_border && !is_near_rounded_corner) {
    return blend_color(background_color, 1.0);
  }

  let outer_sdf = quad_sdf_impl(corner_center_to_point, corner_radius);
  var inner_sdf = 0.0;
  if (corner_center_to_point.x <= 0.0 || corner_center_to_point.y <= 0.0) {
    inner_sdf = -max(straight_border_inner_corner_to_point.x, straight_border_inner_corner_to_point.y);
  } else if (straight_border_inner_corner_to_point.x > 0.0 || straight_border_inner_corner_to_point.y > 0.0) {
    inner_sdf = -1.0;
  } else if (reduced_border.x == reduced_border.y) {
    inner_sdf = -(outer_sdf + reduced_border.x);
  } else {
    let ellipse_radii = max(vec2<f32>(0.0), vec2<f32>(corner_radius) - reduced_border);
    inner_sdf = quarter_ellipse_sdf(corner_center_to_point, ellipse_radii);
  }

  var color = background_color;
  let border_sdf = max(inner_sdf, outer_sdf);
  if (border_sdf < antialias_threshold) {
    var border_color = input.border_color;
    if (quad.border_style == 1u) {
      var t = 0.0;
      var max_t = 0.0;
      var dash_velocity = 0.0;
      let is_horizontal = corner_center_to_point.x < corner_center_to_point.y;
      if (unrounded) {
        let border_width = select(max(widths.left, widths.right), max(widths.top, widths.bottom), is_horizontal);
        dash_velocity = (1.0 / 3.0) / border_width;
        t = select(point.y, point.x, is_horizontal) * dash_velocity;
        max_t = select(size.y, size.x, is_horizontal) * dash_velocity;
      } else {
        let r_tl = radii.top_left;
        let r_tr = radii.top_right;
        let r_br = radii.bottom_right;
        let r_bl = radii.bottom_left;
        let v_t = side_dash_velocity(widths.top);
        let v_r = side_dash_velocity(widths.right);
        let v_b = side_dash_velocity(widths.bottom);
        let v_l = side_dash_velocity(widths.left);
        let s_t = (size.x - r_tl - r_tr) * v_t;
        let s_r = (size.y - r_tr - r_br) * v_r;
        let s_b = (size.x - r_br - r_bl) * v_b;
        let s_l = (size.y - r_bl - r_tl) * v_l;
        let v_tr = corner_dash_velocity(v_t, v_r);
        let v_br = corner_dash_velocity(v_b, v_r);
        let v_bl = corner_dash_velocity(v_b, v_l);
        let v_tl = corner_dash_velocity(v_t, v_l);
        let c_tr = r_tr * (M_PI_F / 2.0) * v_tr;
        let c_br = r_br * (M_PI_F / 2.0) * v_br;
        let c_bl = r_bl * (M_PI_F / 2.0) * v_bl;
        let c_tl = r_tl * (M_PI_F / 2.0) * v_tl;
        let u_tr = s_t;
        let u_r = u_tr + c_tr;
        let u_br = u_r + s_r;
        let u_b = u_br + c_br;
        let u_bl = u_b + s_b;
        let u_l = u_bl + c_bl;
        let u_tl = u_l + s_l;
        max_t = u_tl + c_tl;
        if (is_near_rounded_corner) {
          let radians = atan2(corner_center_to_point.y, corner_center_to_point.x);
          let corner_t = radians * corner_radius;
          if (center_to_point.x >= 0.0) {
            if (center_to_point.y < 0.0) {
              dash_velocity = v_tr;
              t = u_r - corner_t * v_tr;
            } else {
              dash_velocity = v_br;
              t = u_br + corner_t * v_br;
            }
          } else {
            if (center_to_point.y >= 0.0) {
              dash_velocity = v_bl;
              t = u_l - corner_t * v_bl;
            } else {
              dash_velocity = v_tl;
              t = u_tl + corner_t * v_tl;
            }
          }
        } else if (is_horizontal) {
          if (center_to_point.y < 0.0) {
            dash_velocity = v_t;
            t = (point.x - r_tl) * v_t;
          } else {
            dash_velocity = v_b;
            t = u_bl - (point.x - r_bl) * v_b;
          }
        } else {
          if (center_to_point.x < 0.0) {
            dash_velocity = v_l;
            t = u_tl - (point.y - r_tl) * v_l;
          } else {
            dash_velocity = v_r;
            t = u_r + (point.y - r_tr) * v_r;
          }
        }
      }
      let dash_length = 2.0 / 3.0;
      if (unrounded) {
        max_t -= dash_length;
      }
      var dash_period = 0.0;
      if (max_t >= 1.0) {
        dash_period = max_t / floor(max_t);
      } else if (unrounded) {
        let dash_gap = max_t - dash_length;
        if (dash_gap > 0.0) {
          dash_period = dash_length + dash_gap;
        }
      }
      if (dash_period > 0.0 && dash_velocity > 0.0) {
        let centered = (t + dash_period / 2.0 - dash_length / 2.0) % dash_period - dash_period / 2.0;
        border_color.a *= saturate(0.5 - (abs(centered) - dash_length / 2.0) / dash_velocity);
      }
    }
    let blended_border = over(background_color, border_color);
    color = mix(background_color, blended_border, saturate(antialias_threshold - inner_sdf));
  }
  return blend_color(color, saturate(antialias_threshold - outer_sdf));
}

// ---- shadows

struct ShadowVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) @interpolate(flat) color: vec4<f32>,
  @location(1) @interpolate(flat) shadow_id: u32,
  @location(2) clip_distances: vec4<f32>,
}

@vertex
fn vs_shadow(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32) -> ShadowVarying {
  let unit = unit_vertex(vertex_id);
  let shadow = load_shadow(instance_id);
  var bounds = shadow.bounds;
  if (shadow.inset == 0u) {
    let margin = 3.0 * shadow.blur_radius;
    bounds.origin -= vec2<f32>(margin);
    bounds.size += 2.0 * vec2<f32>(margin);
  } else {
    bounds = shadow.element_bounds;
  }
  var out: ShadowVarying;
  out.position = to_device_position(unit, bounds);
  out.color = hsla_to_rgba(shadow.color);
  out.shadow_id = instance_id;
  out.clip_distances = distance_from_clip_rect(unit, bounds, shadow.content_mask);
  return out;
}

fn gaussian(x: f32, sigma: f32) -> f32 {
  return exp(-(x * x) / (2.0 * sigma * sigma)) / (sqrt(2.0 * M_PI_F) * sigma);
}

fn erf(v: vec2<f32>) -> vec2<f32> {
  let s = sign(v);
  let a = abs(v);
  let r1 = 1.0 + (0.278393 + (0.230389 + (0.000972 + 0.078108 * a) * a) * a) * a;
  let r2 = r1 * r1;
  return s - s / (r2 * r2);
}

fn blur_along_x(x: f32, y: f32, sigma: f32, corner: f32, half_size: vec2<f32>) -> f32 {
  let delta = min(half_size.y - corner - abs(y), 0.0);
  let curved = half_size.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
  let integral = 0.5 + 0.5 * erf((x + vec2<f32>(-curved, curved)) * (sqrt(0.5) / sigma));
  return integral.y - integral.x;
}

@fragment
fn fs_shadow(input: ShadowVarying) -> @location(0) vec4<f32> {
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  let shadow = load_shadow(input.shadow_id);
  let half_size = shadow.bounds.size / 2.0;
  let center = shadow.bounds.origin + half_size;
  let center_to_point = input.position.xy - center;
  let corner_radius = pick_corner_radius(center_to_point, shadow.corner_radii);
  var alpha = 0.0;
  if (shadow.blur_radius == 0.0) {
    alpha = saturate(0.5 - quad_sdf(input.position.xy, shadow.bounds, shadow.corner_radii));
  } else {
    let sigma = shadow.blur_radius;
    let low = center_to_point.y - half_size.y;
    let high = center_to_point.y + half_size.y;
    let start = clamp(-3.0 * sigma, low, high);
    let end = clamp(3.0 * sigma, low, high);
    let step = (end - start) / 4.0;
    var y = start + step * 0.5;
    for (var i = 0; i < 4; i += 1) {
      alpha += blur_along_x(center_to_point.x, center_to_point.y - y, sigma, corner_radius, half_size) *
               gaussian(y, sigma) * step;
      y += step;
    }
  }
  if (shadow.inset != 0u) {
    alpha = (1.0 - alpha) *
            saturate(0.5 - quad_sdf(input.position.xy, shadow.element_bounds, shadow.element_corner_radii));
  }
  return blend_color(input.color, alpha);
}

// ---- paths

struct PathRasterizationVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) st_position: vec2<f32>,
  @location(1) @interpolate(flat) vertex_id: u32,
  @location(2) @interpolate(flat) color_solid: vec4<f32>,
  @location(3) @interpolate(flat) color0: vec4<f32>,
  @location(4) @interpolate(flat) color1: vec4<f32>,
  @location(5) clip_distances: vec4<f32>,
}

@vertex
fn vs_path_rasterization(@builtin(vertex_index) vertex_id: u32) -> PathRasterizationVarying {
  let v = load_path_vertex(vertex_id);
  var out: PathRasterizationVarying;
  out.position = to_device_position_impl(v.xy_position);
  out.st_position = v.st_position;
  out.vertex_id = vertex_id;
  let colors = prepare_gradient_color(v.color.tag, v.color.color_space, v.color.solid, v.color.colors);
  out.color_solid = colors.solid;
  out.color0 = colors.color0;
  out.color1 = colors.color1;
  out.clip_distances = distance_from_clip_rect_impl(v.xy_position, v.bounds);
  return out;
}

@fragment
fn fs_path_rasterization(input: PathRasterizationVarying) -> @location(0) vec4<f32> {
  let dx = dpdx(input.st_position);
  let dy = dpdy(input.st_position);
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  let v = load_path_vertex(input.vertex_id);
  var alpha = 1.0;
  if (length(vec2<f32>(dx.x, dy.x)) >= 0.001) {
    let gradient = 2.0 * input.st_position.xx * vec2<f32>(dx.x, dy.x) - vec2<f32>(dx.y, dy.y);
    let f = input.st_position.x * input.st_position.x - input.st_position.y;
    let distance = f / length(gradient);
    alpha = saturate(0.5 - distance);
  }
  let color = gradient_color(v.color, input.position.xy, v.bounds, input.color_solid, input.color0, input.color1);
  return vec4<f32>(color.rgb * color.a * alpha, color.a * alpha);
}

struct PathVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) texture_coords: vec2<f32>,
}

@vertex
fn vs_path(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32) -> PathVarying {
  let unit = unit_vertex(vertex_id);
  let sprite = load_path_sprite(instance_id);
  var out: PathVarying;
  out.position = to_device_position(unit, sprite.bounds);
  out.texture_coords = (sprite.bounds.origin + unit * sprite.bounds.size) / globals.viewport_size;
  return out;
}

@fragment
fn fs_path(input: PathVarying) -> @location(0) vec4<f32> {
  return textureSample(t_sprite, s_sprite, input.texture_coords);
}

// ---- underlines

struct UnderlineVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) @interpolate(flat) color: vec4<f32>,
  @location(1) @interpolate(flat) underline_id: u32,
  @location(2) clip_distances: vec4<f32>,
}

@vertex
fn vs_underline(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32)
    -> UnderlineVarying {
  let unit = unit_vertex(vertex_id);
  let underline = load_underline(instance_id);
  var out: UnderlineVarying;
  out.position = to_device_position(unit, underline.bounds);
  out.color = hsla_to_rgba(underline.color);
  out.underline_id = instance_id;
  out.clip_distances = distance_from_clip_rect(unit, underline.bounds, underline.content_mask);
  return out;
}

@fragment
fn fs_underline(input: UnderlineVarying) -> @location(0) vec4<f32> {
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  let underline = load_underline(input.underline_id);
  if (underline.wavy == 0u) {
    return blend_color(input.color, input.color.a);
  }
  let half_thickness = underline.thickness * 0.5;
  let st = (input.position.xy - underline.bounds.origin) / underline.bounds.size.y - vec2<f32>(0.0, 0.5);
  let frequency = M_PI_F * 2.0 * underline.thickness / underline.bounds.size.y;
  let amplitude = 0.8 * underline.thickness / underline.bounds.size.y;
  let sine = sin(st.x * frequency) * amplitude;
  let d_sine = cos(st.x * frequency) * amplitude * frequency;
  let distance = (st.y - sine) / sqrt(1.0 + d_sine * d_sine);
  let distance_in_pixels = distance * underline.bounds.size.y;
  let distance_from_top_border = distance_in_pixels - half_thickness;
  let distance_from_bottom_border = distance_in_pixels + half_thickness;
  let alpha = saturate(0.5 - max(-distance_from_bottom_border, distance_from_top_border));
  return blend_color(input.color, alpha * input.color.a);
}

// ---- glyph coverage corrections

fn light_on_dark_contrast(enhanced_contrast: f32, color: vec3<f32>) -> f32 {
  let brightness = dot(color, vec3<f32>(0.30, 0.59, 0.11));
  return enhanced_contrast * saturate(4.0 * (0.75 - brightness));
}

fn enhance_contrast(alpha: f32, k: f32) -> f32 {
  return alpha * (k + 1.0) / (alpha * k + 1.0);
}

fn apply_alpha_correction(a: f32, b: f32, g: vec4<f32>) -> f32 {
  let brightness_adjustment = g.x * b + g.y;
  let correction = brightness_adjustment * a + (g.z * b + g.w);
  return a + a * (1.0 - a) * correction;
}

// ---- sprites

struct MonoSpriteVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) tile_position: vec2<f32>,
  @location(1) @interpolate(flat) color: vec4<f32>,
  @location(2) clip_distances: vec4<f32>,
}

fn sprite_tile_position(tile: AtlasTile, unit: vec2<f32>) -> vec2<f32> {
  let atlas_size = vec2<f32>(textureDimensions(t_sprite, 0));
  return (vec2<f32>(tile.bounds.origin) + unit * vec2<f32>(tile.bounds.size)) / atlas_size;
}

fn transformed(position: vec2<f32>, transformation: TransformationMatrix) -> vec2<f32> {
  return transpose(transformation.rotation_scale) * position + transformation.translation;
}

@vertex
fn vs_mono_sprite(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32)
    -> MonoSpriteVarying {
  let unit = unit_vertex(vertex_id);
  let sprite = load_mono_sprite(instance_id);
  let position = transformed(sprite.bounds.origin + unit * sprite.bounds.size, sprite.transformation);
  var out: MonoSpriteVarying;
  out.position = to_device_position_impl(position);
  out.tile_position = sprite_tile_position(sprite.tile, unit);
  out.color = hsla_to_rgba(sprite.color);
  out.clip_distances = distance_from_clip_rect_impl(position, sprite.content_mask);
  return out;
}

@fragment
fn fs_mono_sprite(input: MonoSpriteVarying) -> @location(0) vec4<f32> {
  let sample = textureSample(t_sprite, s_sprite, input.tile_position).r;
  let k = light_on_dark_contrast(gamma_params.grayscale_enhanced_contrast, input.color.rgb);
  let brightness = dot(input.color.rgb, vec3<f32>(0.30, 0.59, 0.11));
  let corrected = apply_alpha_correction(enhance_contrast(sample, k), brightness, gamma_params.gamma_ratios);
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  return blend_color(input.color, corrected);
}

struct PolySpriteVarying {
  @builtin(position) position: vec4<f32>,
  @location(0) tile_position: vec2<f32>,
  @location(1) @interpolate(flat) sprite_id: u32,
  @location(2) clip_distances: vec4<f32>,
}

@vertex
fn vs_poly_sprite(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32)
    -> PolySpriteVarying {
  let unit = unit_vertex(vertex_id);
  let sprite = load_poly_sprite(instance_id);
  var out: PolySpriteVarying;
  out.position = to_device_position(unit, sprite.bounds);
  let atlas_size = vec2<f32>(textureDimensions(t_sprite, 0));
  let part = sprite.source.origin + unit * sprite.source.size;
  out.tile_position = (vec2<f32>(sprite.tile.bounds.origin) + part * vec2<f32>(sprite.tile.bounds.size)) / atlas_size;
  out.sprite_id = instance_id;
  out.clip_distances = distance_from_clip_rect(unit, sprite.bounds, sprite.content_mask);
  return out;
}

@fragment
fn fs_poly_sprite(input: PolySpriteVarying) -> @location(0) vec4<f32> {
  let sample = textureSample(t_sprite, s_sprite, input.tile_position);
  if (clipped(input.clip_distances)) {
    return vec4<f32>(0.0);
  }
  let sprite = load_poly_sprite(input.sprite_id);
  let distance = quad_sdf(input.position.xy, sprite.bounds, sprite.corner_radii);
  var color = sample;
  if (sprite.grayscale != 0u) {
    let grayscale = dot(color.rgb, GRAYSCALE_FACTORS);
    color = vec4<f32>(vec3<f32>(grayscale), sample.a);
  }
  return blend_color(color, sprite.opacity * saturate(0.5 - distance));
}
