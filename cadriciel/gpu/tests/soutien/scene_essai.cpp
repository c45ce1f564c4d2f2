#include "cadriciel/gpu/tests/soutien/scene_essai.hpp"

#include <array>
#include <cstring>

#include "shaders/quadrilateres.hpp"

namespace orvath::cadriciel::gpu::essai {

namespace {

template <class T>
std::span<const std::uint8_t> octets(const T& valeur) {
  return {reinterpret_cast<const std::uint8_t*>(&valeur), sizeof(valeur)};
}

Melange melange_standard() {
  return {{FacteurMelange::alpha_source, FacteurMelange::un_moins_alpha_source, OperationMelange::addition},
          {FacteurMelange::un, FacteurMelange::un_moins_alpha_source, OperationMelange::addition}};
}

}  // namespace

SceneEssai::SceneEssai(Appareil& a, FormatTexture format) : appareil_(a) {
  globales_ = a.creer_disposition_groupe(
      {"globales", {{0, visibilite::sommets | visibilite::fragments, TypeLiaison::uniforme, 16}}});
  instances_ = a.creer_disposition_groupe(
      {"instances", {{0, visibilite::sommets | visibilite::fragments, TypeLiaison::stockage_lecture, 0}}});
  texture_ = a.creer_disposition_groupe(
      {"texture",
       {{0, visibilite::fragments, TypeLiaison::texture_flottante_filtrable, 0},
        {1, visibilite::fragments, TypeLiaison::echantillonneur_filtrant, 0}}});
  auto module = a.creer_module({"quadrilateres", orvath::shaders::quadrilateres()});
  auto pipeline = [&](const char* nom, const char* vs, const char* fs, std::vector<std::shared_ptr<DispositionGroupe>> g,
                      Topologie topologie, std::uint32_t echantillons, std::optional<Melange> melange) {
    auto disposition = a.creer_disposition_pipeline({std::string(nom) + "_layout", std::move(g)});
    DescripteurPipelineRendu d;
    d.etiquette = nom;
    d.disposition = disposition;
    d.module = module;
    d.entree_sommets = vs;
    d.entree_fragments = fs;
    d.topologie = topologie;
    d.echantillons = echantillons;
    d.format_cible = format;
    d.melange = melange;
    return a.creer_pipeline(d);
  };
  triangle_ = pipeline("triangle", "vs_triangle", "fs_quad", {globales_}, Topologie::liste_triangles, 4, std::nullopt);
  quads_ = pipeline("quads", "vs_quad", "fs_quad", {globales_, instances_}, Topologie::bande_triangles, 1,
                    melange_standard());
  texturee_ = pipeline("texturee", "vs_quad", "fs_texture", {globales_, instances_, texture_},
                       Topologie::bande_triangles, 1, melange_standard());
  Melange double_source{{FacteurMelange::source1, FacteurMelange::un_moins_source1, OperationMelange::addition},
                        {FacteurMelange::un, FacteurMelange::un_moins_alpha_source, OperationMelange::addition}};
  double_ = pipeline("double", "vs_quad", "fs_double", {globales_, instances_}, Topologie::bande_triangles, 1,
                     double_source);

  auto file = a.file();
  const std::array<float, 4> globales{float(cote_scene), float(cote_scene), 0, 0};
  auto tampon_globales = a.creer_tampon({"globales", 16, usage_tampon::uniforme | usage_tampon::copie_destination});
  file->ecrire_tampon(tampon_globales, 0, octets(globales));
  const std::array<float, 48> quads{
      4, 4, 24, 24, 1, 0, 0, 1,           // red
      16, 16, 24, 24, 0, 1, 0, 0.5f,      // green at half alpha, over the red one
      36, 4, 24, 12, 0, 0, 1, 1,          // blue
      0, 32, 32, 32, 0, 0, 0, 0,          // the resolved triangle
      36, 20, 24, 12, 0, 0, 0, 0,         // the 2×2 texture
      44, 2, 16, 40, 0.2f, 0.9f, 0.6f, 1, // dual-source over blue and the texture
  };
  auto tampon_quads = a.creer_tampon({"quads", sizeof(quads), usage_tampon::stockage | usage_tampon::copie_destination});
  file->ecrire_tampon(tampon_quads, 0, octets(quads));
  groupe_globales_ = a.creer_groupe({"globales", globales_, {{0, tampon_globales, 0, 16, {}, {}}}});
  groupe_quads_ = a.creer_groupe({"quads", instances_, {{0, tampon_quads, 0, 0, {}, {}}}});

  DescripteurEchantillonneur de;
  de.etiquette = "plus_proche";
  auto echantillonneur = a.creer_echantillonneur(de);
  de.etiquette = "lineaire";
  de.grossissement = de.reduction = Filtre::lineaire;
  auto lineaire = a.creer_echantillonneur(de);

  auto damier = a.creer_texture({"damier", {2, 2, 1}, 1, 1, FormatTexture::rgba8_unorm,
                                 usage_texture::liaison_texture | usage_texture::copie_destination});
  const std::array<std::uint8_t, 16> pixels{255, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 255, 255};
  file->ecrire_texture(damier, 0, 0, 2, 2, pixels, 8);
  groupe_damier_ = a.creer_groupe({"damier", texture_, {{0, {}, 0, 0, damier->creer_vue(), {}},
                                                         {1, {}, 0, 0, {}, echantillonneur}}});

  msaa_ = a.creer_texture({"msaa", {cote_scene, cote_scene, 1}, 1, 4, format, usage_texture::attachement_rendu})
              ->creer_vue();
  intermediaire_ = a.creer_texture({"intermediaire", {cote_scene, cote_scene, 1}, 1, 1, format,
                                    usage_texture::attachement_rendu | usage_texture::liaison_texture})
                       ->creer_vue();
  groupe_intermediaire_ = a.creer_groupe({"intermediaire", texture_, {{0, {}, 0, 0, intermediaire_, {}},
                                                                      {1, {}, 0, 0, {}, lineaire}}});
}

void SceneEssai::dessiner(const std::shared_ptr<VueTexture>& cible) {
  auto encodeur = appareil_.creer_encodeur("scene");
  {
    AttachementCouleur c;
    c.vue = msaa_;
    c.resolution = intermediaire_;
    c.stockage = Stockage::jeter;
    auto passe = encodeur->commencer_passe({"triangle", {c}});
    passe->definir_pipeline(triangle_);
    passe->definir_groupe(0, groupe_globales_);
    passe->dessiner(0, 3, 0, 1);
    passe->terminer();
  }
  {
    AttachementCouleur c;
    c.vue = cible;
    c.effacement = {0.1, 0.1, 0.1, 1.0};
    auto passe = encodeur->commencer_passe({"principale", {c}});
    passe->definir_groupe(0, groupe_globales_);
    passe->definir_groupe(1, groupe_quads_);
    passe->definir_pipeline(quads_);
    passe->dessiner(0, 4, 0, 3);
    passe->definir_pipeline(texturee_);
    passe->definir_groupe(2, groupe_intermediaire_);
    passe->dessiner(0, 4, 3, 4);
    passe->definir_groupe(2, groupe_damier_);
    passe->dessiner(0, 4, 4, 5);
    passe->definir_pipeline(double_);
    passe->dessiner(0, 4, 5, 6);
    passe->terminer();
  }
  auto commandes = encodeur->terminer();
  appareil_.file()->soumettre(std::span(&commandes, 1));
}

}  // namespace orvath::cadriciel::gpu::essai
