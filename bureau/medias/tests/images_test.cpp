// Received pictures and profile photos: reduction and resampling against
// Pillow, the placeholder, the cache and its keys, sealed files.

#include <gtest/gtest.h>

#include <array>

#include "bureau/medias/fichier_image.hpp"
#include "bureau/medias/images.hpp"
#include "bureau/medias/tests/images_d_essai.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/messagerie/sceau_local.hpp"

namespace orvath::bureau::medias {
namespace {

using essai::lire;
using essai::reference;

ImageDecodee rgba_de(const Image& image) {
  ImageDecodee d;
  d.largeur = image->largeur();
  d.hauteur = image->hauteur();
  d.pixels = image->octets();
  echanger_rouge_et_bleu(d.pixels);
  return d;
}

OctetsPartages partages(std::vector<std::uint8_t> o) {
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(o));
}

TEST(ImagesRecues, ReductionDesGrandesPhotosCommePillow) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  const auto reduite = decoder_source_image(SourceImage::fichier_reduit(dossier / "grande.jpg"));
  ASSERT_TRUE(reduite);
  ASSERT_EQ(reduite->size(), 1u);
  ImageDecodee image = reduite->front();
  EXPECT_EQ(image.largeur, 1024u);
  EXPECT_EQ(image.hauteur, 768u);
  echanger_rouge_et_bleu(image.pixels);
  EXPECT_GE(essai::psnr(image, reference(dossier / "grande_reduite.jpg.rgba")), 40.0);

  const auto entiere = decoder_source_image(SourceImage::fichier(dossier / "grande.jpg"));
  ASSERT_TRUE(entiere);
  EXPECT_EQ(entiere->front().largeur, 4000u);
  // An animation keeps its size.
  const auto animee = decoder_source_image(SourceImage::fichier_reduit(dossier / "grand_anime.gif"));
  ASSERT_TRUE(animee);
  EXPECT_EQ(animee->size(), 2u);
  EXPECT_EQ(animee->front().largeur, 1100u);
}

TEST(ImagesRecues, PhotoDeProfilCommePillow) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  const auto profil = partages(lire(dossier / "profil.png"));
  const struct {
    std::uint32_t taille;
    bool entiere;
    std::uint32_t largeur, hauteur;
    const char* reference;
  } cas[] = {
      {100, false, 100, 100, "profil_100.png.rgba"},
      {100, true, 100, 67, "profil_entier.png.rgba"},
      {400, true, 300, 200, nullptr},  // smaller than the side: unchanged
      {400, false, 200, 200, nullptr},
      {0, false, 1, 1, nullptr},  // 0 counts as 1
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.taille * 10 + c.entiere);
    const auto image = charger_photo_de_profil({profil, 7, c.taille, c.entiere});
    ASSERT_TRUE(image);
    EXPECT_EQ((*image)->largeur(), c.largeur);
    EXPECT_EQ((*image)->hauteur(), c.hauteur);
    if (c.reference) {
      EXPECT_GE(essai::psnr(rgba_de(*image), reference(dossier / c.reference)), 40.0);
    }
  }
  const auto texte = charger_photo_de_profil({partages(lire(dossier / "texte.png")), 1, 64, false});
  ASSERT_FALSE(texte);
  EXPECT_EQ(texte.error(), ErreurImage::Format);
}

TEST(ImagesRecues, UneImageIlliblePrendLaPlaceDeRemplacement) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  for (const SourceImage& source : {SourceImage::fichier(dossier / "texte.png"),
                                    SourceImage::fichier(dossier / "absent.png"),
                                    SourceImage::de_octets(partages({1, 2, 3}))}) {
    const auto recue = charger_image_recue(source);
    ASSERT_EQ(recue->cadres.size(), 1u);
    EXPECT_EQ(recue->cadres[0]->largeur(), 160u);
    EXPECT_EQ(recue->cadres[0]->hauteur(), 120u);
    const auto animee = charger_image_animee(source);
    ASSERT_EQ(animee->images.size(), 1u);
    EXPECT_EQ(animee->fins, std::vector<std::chrono::nanoseconds>{std::chrono::nanoseconds{0}});
  }
}

TEST(ImagesRecues, LeCacheSuitLeContenu) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  bureau::essai::DossierTemporaire tmp;
  const auto chemin = tmp / "recue.png";
  std::filesystem::copy_file(dossier / "photo.png", chemin);
  const auto premiere = charger_image_recue(SourceImage::fichier(chemin));
  EXPECT_EQ(charger_image_recue(SourceImage::fichier(chemin)), premiere) << "the same file is loaded once";
  // The same path with another picture: loaded again.
  std::filesystem::copy_file(dossier / "palette.png", chemin, std::filesystem::copy_options::overwrite_existing);
  const auto seconde = charger_image_recue(SourceImage::fichier(chemin));
  EXPECT_EQ(seconde->cadres[0]->largeur(), 8u);

  // Bytes by their content: the same count and number but another
  // content is another picture.
  auto a = lire(dossier / "photo.png");
  auto b = a;
  b[b.size() - 20] ^= 0x55;
  EXPECT_NE(cle_de_source(SourceImage::numerotee(partages(a), 3), "recue"),
            cle_de_source(SourceImage::numerotee(partages(b), 3), "recue"));
  EXPECT_EQ(cle_de_source(SourceImage::de_octets(partages(a)), "recue"),
            cle_de_source(SourceImage::de_octets(partages(a)), "recue"));
  EXPECT_NE(cle_de_photo({partages(a), 1, 64, false}), cle_de_photo({partages(b), 1, 64, false}));
  EXPECT_NE(cle_de_photo({partages(a), 1, 64, false}), cle_de_photo({partages(a), 1, 64, true}));
}

TEST(ImagesRecues, CacheBorneParOctets) {
  CacheDImages cache(1000);
  const auto valeur = [](int v) { return std::make_shared<const int>(v); };
  cache.garder("a", valeur(1), 400);
  cache.garder("b", valeur(2), 400);
  ASSERT_TRUE(cache.chercher("a"));  // a is now the most recent
  cache.garder("c", valeur(3), 400);  // 1,200 bytes: b goes
  EXPECT_TRUE(cache.chercher("a"));
  EXPECT_FALSE(cache.chercher("b"));
  EXPECT_TRUE(cache.chercher("c"));
  EXPECT_EQ(cache.octets(), 800u);
  cache.garder("d", valeur(4), 1001);  // larger than the bound: not kept
  EXPECT_FALSE(cache.chercher("d"));
  cache.garder("a", valeur(5), 100);  // replaced, its bytes counted once
  EXPECT_EQ(cache.octets(), 500u);
  EXPECT_EQ(*std::static_pointer_cast<const int>(cache.chercher("a")), 5);
  EXPECT_EQ(cache.nombre(), 2u);
}

class CleFixe : public coeur::SourceDesClesDuStockage {
 public:
  explicit CleFixe(std::uint8_t graine) {
    for (std::size_t i = 0; i < 32; ++i) cle.push_back(static_cast<std::uint8_t>(graine + i));
  }
  std::expected<protocole::Octets, coeur::ErreurDuSceau> cle_courante() override { return cle; }
  std::expected<std::optional<protocole::Octets>, coeur::ErreurDuSceau> cle_suivante() override { return std::nullopt; }
  protocole::Octets cle;
};

TEST(ImagesRecues, FichiersScelles) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  bureau::essai::DossierTemporaire tmp;
  const auto clair = lire(dossier / "photo.png");
  const auto cle_de = [](const CleFixe& s) {
    std::array<std::uint8_t, 32> o{};
    std::copy(s.cle.begin(), s.cle.end(), o.begin());
    return protocole::Cle32(o);
  };
  auto source = std::make_shared<CleFixe>(40);
  auto sceau = std::make_shared<coeur::SceauLocal>(std::vector<std::filesystem::path>{tmp.chemin()}, source);
  ASSERT_TRUE(sceau->cle_courante());
  coeur::inscrire_sceau_du_processus(sceau);
  const auto ecrire = [&](const char* nom, const protocole::Octets& octets) {
    bureau::essai::ecrire_fichier(tmp / nom, std::string(octets.begin(), octets.end()));
    return tmp / nom;
  };
  const auto scelle = ecrire("scelle.png", coeur::sceller_fichier_local(cle_de(*source), clair));
  const auto etranger = ecrire("etranger.png", coeur::sceller_fichier_local(cle_de(CleFixe(90)), clair));
  // Sealed twice: what the key opens still carries the line.
  const auto deux_fois = ecrire("deux_fois.png", coeur::sceller_fichier_local(
                                                     cle_de(*source), coeur::sceller_fichier_local(cle_de(*source), clair)));
  EXPECT_EQ(lire_fichier_image(scelle), clair);
  EXPECT_EQ(lire_fichier_image(etranger).error(), ErreurImage::Scellee);
  EXPECT_EQ(lire_fichier_image(deux_fois).error(), ErreurImage::Scellee);
  EXPECT_EQ(lire_fichier_image(tmp / "absent").error(), ErreurImage::Abimee);
  EXPECT_EQ(lire_fichier_image(tmp.chemin()).error(), ErreurImage::Abimee);
  const auto decodee = decoder_source_image(SourceImage::fichier(scelle));
  ASSERT_TRUE(decodee);
  EXPECT_EQ(decodee->front().largeur, 64u);

  // Over 67,108,928 bytes: refused without reading.
  {
    std::ofstream grand(tmp / "grand", std::ios::binary);
    grand.seekp(static_cast<std::streamoff>(taille_max_du_fichier_image));
    grand.put('x');
  }
  EXPECT_EQ(lire_fichier_image(tmp / "grand").error(), ErreurImage::TropGrande);
}

}  // namespace
}  // namespace orvath::bureau::medias
