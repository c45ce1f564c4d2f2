// Subpixel glyphs: one coverage a colour channel, blended with the second
// source. Its fragment entry point must stay the last of the module.

struct SubpixelSprite {
  order: u32,
  pad: u32,
  tile: AtlasTile,
  bounds: Bounds,
  content_mask: Bounds,
  color: Hsla,
  transformation: TransformationMatrix,
}

@group(1) @binding(0) var<storage, read> b_subpixel_sprites: array<SubpixelSprite>;

fn load_subpixel_sprite(i: u32) -> SubpixelSprite { return b_subpixel_sprites[i]; }

struct SubpixelSpriteOutput {
  @location(0) @blend_src(0) foreground: vec4<f32>,
  @location(0) @blend_src(1) alpha: vec4<f32>,
}

@vertex
fn vs_subpixel_sprite(@builtin(vertex_index) vertex_id: u32, @builtin(instance_index) instance_id: u32)
    -> MonoSpriteVarying {
  let unit = unit_vertex(vertex_id);
  let sprite = load_subpixel_sprite(instance_id);
  let position = transformed(sprite.bounds.origin + unit * sprite.bounds.size, sprite.transformation);
  var out: MonoSpriteVarying;
  out.position = to_device_position_impl(position);
  out.tile_position = sprite_tile_position(sprite.tile, unit);
  out.color = hsla_to_rgba(sprite.color);
  out.clip_distances = distance_from_clip_rect_impl(position, sprite.content_mask);
  return out;
}

@fragment
fn fs_subpixel_sprite(input: MonoSpriteVarying) -> SubpixelSpriteOutput {
  let sample = textureSample(t_sprite, s_sprite, input.tile_position).rgb;
  let k = light_on_dark_contrast(gamma_params.subpixel_enhanced_contrast, input.color.rgb);
  let g = gamma_params.gamma_ratios;
  let corrected = vec3<f32>(apply_alpha_correction(enhance_contrast(sample.r, k), input.color.r, g),
                            apply_alpha_correction(enhance_contrast(sample.g, k), input.color.g, g),
                            apply_alpha_correction(enhance_contrast(sample.b, k), input.color.b, g));
  var out: SubpixelSpriteOutput;
  if (clipped(input.clip_distances)) {
    out.foreground = vec4<f32>(0.0);
    out.alpha = vec4<f32>(0.0);
    return out;
  }
  out.foreground = vec4<f32>(input.color.rgb, 1.0);
  out.alpha = vec4<f32>(input.color.a * corrected, 1.0);
  return out;
}
