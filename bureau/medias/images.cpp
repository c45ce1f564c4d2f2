#include "bureau/medias/images.hpp"

#include <fmt/format.h>

#include <cmath>

#include "bureau/composants/image_cairo.hpp"
#include "bureau/journal.hpp"
#include "bureau/medias/fichier_image.hpp"
#include "bureau/medias/redimensionnement.hpp"
#include "donnees/fichiers.hpp"
#include "protocole/hachage.hpp"

namespace orvath::bureau::medias {

namespace {

constexpr std::string_view cible_du_journal = "orvath::medias::decodage";
constexpr std::uint32_t cote_reduit = 1024;

Image image_bgra(ImageDecodee&& cadre) {
  return cadriciel::cadre::ImageDeRendu::creer(cadre.largeur, cadre.hauteur, cadriciel::cadre::FormatDImage::bgra8,
                                               std::move(cadre.pixels));
}

std::size_t octets_d_images(const std::vector<Image>& images) {
  std::size_t total = 0;
  for (const Image& i : images)
    if (i) total += i->octets().size();
  return total;
}

std::string empreinte_hexa(const std::vector<std::uint8_t>& octets) {
  const auto e = protocole::empreinte(octets);
  std::string texte;
  texte.reserve(e.size() * 2);
  for (const std::uint8_t o : e) texte += fmt::format("{:02x}", o);
  return texte;
}

constexpr std::string_view svg_de_remplacement =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="120" viewBox="0 0 160 120">)"
    R"(<rect x="0" y="0" width="160" height="120" rx="14" fill="#8E8E93" fill-opacity="0.22"/>)"
    R"(<rect x="48" y="34" width="64" height="48" rx="6" fill="none" stroke="#8E8E93" stroke-width="4"/>)"
    R"(<path d="M52 78 L70 58 L82 70 L92 62 L108 78 Z" fill="#8E8E93"/>)"
    R"(<circle cx="96" cy="48" r="5" fill="#8E8E93"/>)"
    R"(<line x1="42" y1="92" x2="118" y2="28" stroke="#8E8E93" stroke-width="5" stroke-linecap="round"/>)"
    R"(</svg>)";

}  // namespace

std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_source_image(const SourceImage& source) {
  std::vector<std::uint8_t> lus;
  std::span<const std::uint8_t> octets;
  if (source.genre == SourceImage::Genre::Fichier || source.genre == SourceImage::Genre::FichierReduit) {
    auto fichier = lire_fichier_image(source.chemin);
    if (!fichier) return std::unexpected(fichier.error());
    lus = std::move(*fichier);
    octets = lus;
  } else if (source.octets) {
    octets = *source.octets;
  }
  auto cadres = decoder_octets_image(octets);
  if (!cadres) return std::unexpected(cadres.error());
  // Reduced first, so that the channels are exchanged on the small picture.
  if (source.genre == SourceImage::Genre::FichierReduit && cadres->size() == 1) {
    ImageDecodee& seul = cadres->front();
    const std::uint32_t l = seul.largeur, h = seul.hauteur;
    if (std::max(l, h) > cote_reduit) {
      const std::uint64_t petit = l < h ? std::uint64_t{l} * cote_reduit / h : std::uint64_t{h} * cote_reduit / l;
      const auto cote = static_cast<std::uint32_t>(std::max<std::uint64_t>(petit, 1));
      seul = l < h ? redimensionner(seul, cote, cote_reduit, Filtre::Boite)
                   : redimensionner(seul, cote_reduit, cote, Filtre::Boite);
    }
  }
  for (ImageDecodee& cadre : *cadres) echanger_rouge_et_bleu(cadre.pixels);
  return cadres;
}

Image image_de_remplacement() {
  if (auto pixels = composants::rasteriser_svg_en_couleur(svg_de_remplacement, 160, 120)) {
    if (auto image = composants::image_de_rendu(*pixels)) return image;
  }
  std::vector<std::uint8_t> gris;
  for (int i = 0; i < 12; ++i) gris.insert(gris.end(), {0x93, 0x8E, 0x8E, 0x3C});
  return cadriciel::cadre::ImageDeRendu::creer(4, 3, cadriciel::cadre::FormatDImage::bgra8, std::move(gris));
}

std::vector<std::chrono::nanoseconds> fins_des_cadres(const std::vector<Delai>& delais) {
  std::vector<std::chrono::nanoseconds> fins;
  std::chrono::nanoseconds total{0};
  for (const Delai& d : delais) {
    const std::uint32_t denominateur = d.denominateur == 0 ? 1 : d.denominateur;
    std::chrono::nanoseconds delai{std::uint64_t{d.numerateur} * 1'000'000 / denominateur};
    if (delai < std::chrono::milliseconds(20)) delai = std::chrono::milliseconds(100);
    total += delai;
    fins.push_back(total);
  }
  return fins;
}

std::optional<std::string> cle_de_source(const SourceImage& source, std::string_view genre) {
  const auto numero_de_genre = static_cast<int>(source.genre);
  switch (source.genre) {
    case SourceImage::Genre::Fichier:
    case SourceImage::Genre::FichierReduit: {
      const auto h = donnees::lire_horodatage(source.chemin);
      if (!h) return std::nullopt;
      return fmt::format("{}|{}|{}|{}|{}.{:09}", genre, numero_de_genre, source.chemin.string(), h->taille, h->secondes,
                         h->nanosecondes);
    }
    case SourceImage::Genre::Octets:
    case SourceImage::Genre::OctetsNumerotes:
      return fmt::format("{}|{}|{}|{}", genre, numero_de_genre, source.numero,
                         source.octets ? empreinte_hexa(*source.octets) : std::string());
  }
  return std::nullopt;
}

std::string cle_de_photo(const SourcePhotoProfil& source) {
  return fmt::format("photo|{}|{}|{}|{}", source.octets ? empreinte_hexa(*source.octets) : std::string(),
                     source.numero, source.taille, source.entiere ? 1 : 0);
}

std::shared_ptr<const ImageRecue> charger_image_recue(const SourceImage& source) {
  const auto cle = cle_de_source(source, "recue");
  if (cle) {
    if (auto trouvee = cache_des_images().chercher(*cle)) return std::static_pointer_cast<const ImageRecue>(trouvee);
  }
  auto recue = std::make_shared<ImageRecue>();
  if (auto cadres = decoder_source_image(source)) {
    for (ImageDecodee& cadre : *cadres) {
      recue->delais.push_back(cadre.delai);
      recue->cadres.push_back(image_bgra(std::move(cadre)));
    }
  } else {
    journal(cible_du_journal).info("une image reçue n'est pas montrée ({})", nom_d_erreur_image(cadres.error()));
    recue->cadres.push_back(image_de_remplacement());
    recue->delais.push_back({});
  }
  if (cle) cache_des_images().garder(*cle, recue, octets_d_images(recue->cadres));
  return recue;
}

std::shared_ptr<const AnimationImage> charger_image_animee(const SourceImage& source) {
  const auto cle = cle_de_source(source, "animee");
  if (cle) {
    if (auto trouvee = cache_des_images().chercher(*cle))
      return std::static_pointer_cast<const AnimationImage>(trouvee);
  }
  auto animation = std::make_shared<AnimationImage>();
  if (auto cadres = decoder_source_image(source)) {
    std::vector<Delai> delais;
    for (ImageDecodee& cadre : *cadres) {
      delais.push_back(cadre.delai);
      animation->images.push_back(image_bgra(std::move(cadre)));
    }
    animation->fins = fins_des_cadres(delais);
  } else {
    journal(cible_du_journal).info("une image reçue n'est pas montrée ({})", nom_d_erreur_image(cadres.error()));
    animation->images.push_back(image_de_remplacement());
    animation->fins.push_back(std::chrono::nanoseconds{0});
  }
  if (cle) cache_des_images().garder(*cle, animation, octets_d_images(animation->images));
  return animation;
}

std::expected<Image, ErreurImage> charger_photo_de_profil(const SourcePhotoProfil& source) {
  const std::string cle = cle_de_photo(source);
  if (auto trouvee = cache_des_images().chercher(cle)) return *std::static_pointer_cast<const Image>(trouvee);
  static const std::vector<std::uint8_t> vide;
  auto decodee = decoder_image_fixe(source.octets ? std::span<const std::uint8_t>(*source.octets) : vide);
  if (!decodee) {
    journal(cible_du_journal).info("une photo de profil n'est pas montrée ({})", nom_d_erreur_image(decodee.error()));
    return std::unexpected(decodee.error());
  }
  ImageDecodee image = std::move(*decodee);
  if (!source.entiere) {
    const std::uint32_t s = std::min(image.largeur, image.hauteur);
    image = decouper(image, (image.largeur - s) / 2, (image.hauteur - s) / 2, s, s);
  }
  const double t = std::max<std::uint32_t>(source.taille, 1);
  const std::uint32_t m = std::max(image.largeur, image.hauteur);
  if (t < m) {
    // Both sides at most 12,000 here: the saturation to 32 bits that
    // larger sides would need cannot happen.
    const double r = std::min(t / image.largeur, t / image.hauteur);
    const auto l = static_cast<std::uint32_t>(std::max(std::round(image.largeur * r), 1.0));
    const auto h = static_cast<std::uint32_t>(std::max(std::round(image.hauteur * r), 1.0));
    image = redimensionner(image, l, h, Filtre::Triangle);
  }
  echanger_rouge_et_bleu(image.pixels);
  Image rendue = image_bgra(std::move(image));
  if (!rendue) return std::unexpected(ErreurImage::Abimee);
  cache_des_images().garder(cle, std::make_shared<const Image>(rendue), rendue->octets().size());
  return rendue;
}

std::shared_ptr<const void> CacheDImages::chercher(const std::string& cle) {
  std::lock_guard garde(verrou_);
  const auto it = index_.find(cle);
  if (it == index_.end()) return nullptr;
  ordre_.splice(ordre_.begin(), ordre_, it->second);
  return it->second->valeur;
}

void CacheDImages::garder(const std::string& cle, std::shared_ptr<const void> valeur, std::size_t octets) {
  std::lock_guard garde(verrou_);
  if (const auto it = index_.find(cle); it != index_.end()) {
    octets_ -= it->second->octets;
    ordre_.erase(it->second);
    index_.erase(it);
  }
  if (octets > octets_max_) return;
  ordre_.push_front(Entree{cle, std::move(valeur), octets});
  index_.emplace(cle, ordre_.begin());
  octets_ += octets;
  while (octets_ > octets_max_ && !ordre_.empty()) {
    octets_ -= ordre_.back().octets;
    index_.erase(ordre_.back().cle);
    ordre_.pop_back();
  }
}

std::size_t CacheDImages::octets() const {
  std::lock_guard garde(verrou_);
  return octets_;
}

std::size_t CacheDImages::nombre() const {
  std::lock_guard garde(verrou_);
  return ordre_.size();
}

void CacheDImages::vider() {
  std::lock_guard garde(verrou_);
  ordre_.clear();
  index_.clear();
  octets_ = 0;
}

CacheDImages& cache_des_images() {
  static CacheDImages cache(octets_du_cache_des_images);
  return cache;
}

}  // namespace orvath::bureau::medias
