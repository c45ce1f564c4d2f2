#include "bureau/composants/image_de_photo.hpp"

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "bureau/coeur/image_reduite.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/hachage.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using Image = std::shared_ptr<const cadre::ImageDeRendu>;

namespace {

struct Entree {
  std::string cle;
  std::string identifiant;
  Image image;
  std::size_t octets = 0;
};

struct Cache {
  std::mutex verrou;
  std::size_t borne = octets_de_photos_au_plus;
  std::size_t octets = 0;
  // Most recently used first.
  std::list<Entree> entrees;
  std::unordered_map<std::string, std::list<Entree>::iterator> par_cle;
  std::unordered_map<std::string, std::list<Entree>::iterator> par_identifiant;

  void retirer(std::list<Entree>::iterator it) {
    octets -= it->octets;
    par_cle.erase(it->cle);
    if (auto p = par_identifiant.find(it->identifiant); p != par_identifiant.end() && p->second == it)
      par_identifiant.erase(p);
    entrees.erase(it);
  }
  void borner() {
    while (octets > borne && !entrees.empty()) retirer(std::prev(entrees.end()));
  }
};

Cache& cache() {
  static Cache c;
  return c;
}

std::string cle_de(std::string_view identifiant, std::string_view photo) {
  const auto h = protocole::empreinte(
      std::span(reinterpret_cast<const std::uint8_t*>(photo.data()), photo.size()));
  std::string cle(identifiant);
  cle.push_back('\0');
  cle.append(reinterpret_cast<const char*>(h.data()), h.size());
  return cle;
}

}  // namespace

Image decoder_photo(std::string_view photo) {
  if (photo.starts_with("data:")) {
    const auto virgule = photo.find(',');
    if (virgule == std::string_view::npos) return nullptr;
    photo.remove_prefix(virgule + 1);
  }
  auto octets = donnees::decoder_base64(photo, donnees::BitsRestants::Toleres);
  if (!octets || octets->empty()) return nullptr;
  auto image = bureau::images::decoder(*octets);
  if (!image || image->largeur == 0 || image->hauteur == 0) return nullptr;
  const auto reduite = bureau::images::taille_reduite({image->largeur, image->hauteur}, cote_de_photo_au_plus);
  if (reduite.largeur != image->largeur || reduite.hauteur != image->hauteur)
    *image = bureau::images::redimensionner(*image, reduite.largeur, reduite.hauteur);
  // Blue, green, red, alpha for the framework.
  const std::size_t n = std::size_t{image->largeur} * image->hauteur;
  std::vector<std::uint8_t> bgra(n * 4);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* p = image->pixels.data() + i * image->canaux;
    bgra[i * 4 + 0] = p[2];
    bgra[i * 4 + 1] = p[1];
    bgra[i * 4 + 2] = p[0];
    bgra[i * 4 + 3] = image->canaux == 4 ? p[3] : 255;
  }
  return cadre::ImageDeRendu::creer(image->largeur, image->hauteur, cadre::FormatDImage::bgra8, std::move(bgra));
}

Image image_de_photo(std::string_view identifiant, std::optional<std::string_view> photo) {
  if (!photo || photo->empty()) return nullptr;
  const std::string cle = cle_de(identifiant, *photo);
  Cache& c = cache();
  {
    std::lock_guard verrou(c.verrou);
    if (auto it = c.par_cle.find(cle); it != c.par_cle.end()) {
      c.entrees.splice(c.entrees.begin(), c.entrees, it->second);
      return it->second->image;
    }
  }
  Image image = decoder_photo(*photo);
  // A failure is remembered too, at the cost of its text, so that a bad
  // photo is not decoded again at every frame.
  const std::size_t octets = image ? image->octets().size() : photo->size();
  std::lock_guard verrou(c.verrou);
  if (auto it = c.par_cle.find(cle); it != c.par_cle.end()) return it->second->image;
  if (auto p = c.par_identifiant.find(std::string(identifiant)); p != c.par_identifiant.end()) c.retirer(p->second);
  c.entrees.push_front({cle, std::string(identifiant), image, octets});
  c.octets += octets;
  c.par_cle[cle] = c.entrees.begin();
  c.par_identifiant[std::string(identifiant)] = c.entrees.begin();
  c.borner();
  return image;
}

Image photo_a_la_taille(const Image& image, std::uint32_t cote) {
  if (!image || cote == 0 || std::min(image->largeur(), image->hauteur()) <= cote) return image;
  struct Copie {
    std::weak_ptr<const cadre::ImageDeRendu> source;
    Image image;
  };
  thread_local std::unordered_map<std::uint64_t, Copie> copies;
  thread_local std::size_t octets = 0;
  const std::uint64_t cle = (image->id() << 11) | cote;
  if (auto it = copies.find(cle); it != copies.end() && !it->second.source.expired()) return it->second.image;
  // Copies of pictures gone go first; past the bounds, all of them.
  if (copies.size() >= 512 || octets > octets_de_photos_au_plus / 4) {
    std::erase_if(copies, [&](const auto& c) {
      if (!c.second.source.expired()) return false;
      octets -= c.second.image->octets().size();
      return true;
    });
    if (copies.size() >= 512 || octets > octets_de_photos_au_plus / 4) {
      copies.clear();
      octets = 0;
    }
  }
  const double f = static_cast<double>(cote) / std::min(image->largeur(), image->hauteur());
  const auto l = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(image->largeur() * f)));
  const auto h = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(image->hauteur() * f)));
  // The resampling treats the four channels alike: blue-green-red order
  // passes through.
  const bureau::images::Image source{image->largeur(), image->hauteur(), 4, image->octets()};
  auto reduite = bureau::images::redimensionner(source, l, h);
  Image copie = cadre::ImageDeRendu::creer(l, h, cadre::FormatDImage::bgra8, std::move(reduite.pixels));
  if (!copie) return image;
  if (auto it = copies.find(cle); it != copies.end()) octets -= it->second.image->octets().size();
  copies[cle] = {image, copie};
  octets += copie->octets().size();
  return copie;
}

EtatDuCacheDePhotos etat_du_cache_de_photos() {
  Cache& c = cache();
  std::lock_guard verrou(c.verrou);
  return {c.entrees.size(), c.octets};
}

void borner_le_cache_de_photos(std::size_t octets) {
  Cache& c = cache();
  std::lock_guard verrou(c.verrou);
  c.borne = octets;
  c.borner();
}

void vider_le_cache_de_photos() {
  Cache& c = cache();
  std::lock_guard verrou(c.verrou);
  c.entrees.clear();
  c.par_cle.clear();
  c.par_identifiant.clear();
  c.octets = 0;
}

}  // namespace orvath::composants
