#include "bureau/medias/video.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/infos_mp4.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::bureau::medias {

namespace {

constexpr std::uint32_t cote_max_video = 12000;
constexpr std::uint64_t pixels_max_video = 50'000'000;

// Reads exactly `taille` bytes; false at the end of the stream or on an
// error before that.
bool lire_exactement(int fd, std::uint8_t* sortie, std::size_t taille) {
  std::size_t lus = 0;
  while (lus < taille) {
    const ssize_t n = ::read(fd, sortie + lus, taille - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    lus += static_cast<std::size_t>(n);
  }
  return true;
}

void lire_images_video(ProcessusEnfant enfant, std::uint32_t largeur, std::uint32_t hauteur, double debut,
                       CanalDImages::Envoyeur envoi, std::shared_ptr<std::atomic<bool>> arret) {
  const std::size_t taille = std::size_t{largeur} * hauteur * 4;
  for (std::uint64_t indice = 0; !arret->load(); ++indice) {
    ImageVideo image;
    image.octets.resize(taille);
    if (!lire_exactement(enfant.sortie(), image.octets.data(), taille)) break;
    image.largeur = largeur;
    image.hauteur = hauteur;
    image.temps = debut + static_cast<double>(indice) / 30.0;
    if (!envoi.envoyer(std::move(image))) break;
  }
  enfant.tuer();
}

void lire_son_video(ProcessusEnfant enfant, CanalDeSonVideo::Envoyeur envoi, std::shared_ptr<std::atomic<bool>> arret) {
  std::uint8_t tampon[16384];
  // The bytes of a sample split across two reads wait here for the rest.
  std::size_t reste = 0;
  while (!arret->load()) {
    const ssize_t n = ::read(enfant.sortie(), tampon + reste, sizeof tampon - reste);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t total = reste + static_cast<std::size_t>(n);
    const std::size_t complets = total / 4;
    std::vector<float> morceau(complets);
    std::memcpy(morceau.data(), tampon, complets * 4);
    reste = total - complets * 4;
    std::memmove(tampon, tampon + complets * 4, reste);
    if (!morceau.empty() && !envoi.envoyer(std::move(morceau))) break;
  }
  enfant.tuer();
}

}  // namespace

LectureVideo::~LectureVideo() {
  if (arret) arret->store(true);
}

std::expected<LectureVideo, std::string> ouvrir_video(const std::filesystem::path& chemin, double debut) {
  const auto programme = trouver_ffmpeg();
  if (!programme) return std::unexpected(std::string("ffmpeg manque (il lit les vidéos)"));
  return ouvrir_video_avec(*programme, chemin, debut);
}

std::expected<LectureVideo, std::string> ouvrir_video_avec(const std::filesystem::path& programme,
                                                           const std::filesystem::path& chemin, double debut,
                                                           bool avec_son) {
  auto rapport = sonder_video(programme, chemin);
  if (!rapport) return std::unexpected(rapport.error());
  return ouvrir_video_selon(programme, chemin, debut, lire_rapport_ffmpeg(*rapport), avec_son);
}

std::expected<LectureVideo, std::string> ouvrir_video_selon(const std::filesystem::path& programme,
                                                            const std::filesystem::path& chemin, double debut,
                                                            const RapportFfmpeg& r, bool avec_son) {
  if (r.largeur == 0) return std::unexpected(std::string("ce fichier n'a pas d'image"));
  if (r.hauteur == 0 || r.hauteur > cote_max_video || r.largeur > cote_max_video ||
      std::uint64_t{r.largeur} * r.hauteur > pixels_max_video)
    return std::unexpected(std::string("cette vidéo est trop grande pour être lue"));
  const auto [largeur, hauteur] = taille_des_images(r.largeur, r.hauteur, r.rotation);

  LectureVideo lecture;
  lecture.duree = r.duree;
  lecture.largeur = largeur;
  lecture.hauteur = hauteur;
  auto images = lancer_ffmpeg_decodage(programme, debut, chemin,
                                       {"-an", "-vf", fmt::format("fps={},scale={}:{}", 30.0, largeur, hauteur), "-f",
                                        "rawvideo", "-pix_fmt", "bgra", "pipe:1"});
  if (!images) return std::unexpected(images.error());
  if (images->sortie() < 0) return std::unexpected(std::string("ffmpeg sans sortie"));
  auto [envoi, reception] = CanalDImages::creer(images_en_attente_max);
  lecture.images = std::move(reception);
  auto fil = coeur::lancer_fil("orvath-video-images", coeur::pile_par_defaut,
                               [enfant = std::move(*images), largeur, hauteur, debut, e = std::move(envoi),
                                arret = lecture.arret]() mutable {
                                 lire_images_video(std::move(enfant), largeur, hauteur, debut, std::move(e),
                                                   std::move(arret));
                               });
  if (!fil) return std::unexpected(fil.error().message());
  fil->detacher();

  if (r.son && avec_son) {
    auto son = lancer_ffmpeg_decodage(programme, debut, chemin,
                                      {"-vn", "-f", "f32le", "-ac", "2", "-ar", "48000", "pipe:1"});
    if (!son) return std::unexpected(son.error());
    if (son->sortie() < 0) return std::unexpected(std::string("ffmpeg sans sortie"));
    auto [envoi_son, reception_son] = CanalDeSonVideo::creer(morceaux_de_son_max);
    lecture.son = std::move(reception_son);
    auto fil_son = coeur::lancer_fil("orvath-video-son", coeur::pile_par_defaut,
                                     [enfant = std::move(*son), e = std::move(envoi_son), arret = lecture.arret]() mutable {
                                       lire_son_video(std::move(enfant), std::move(e), std::move(arret));
                                     });
    if (!fil_son) return std::unexpected(fil_son.error().message());
    fil_son->detacher();
  }
  return lecture;
}

std::optional<ImageVideo> image_de_video(const std::filesystem::path& chemin, double temps,
                                         std::chrono::milliseconds delai) {
  const auto debut = std::chrono::steady_clock::now();
  const auto programme = trouver_ffmpeg();
  if (!programme) return std::nullopt;
  // An MP4 file tells its picture's size and turn in its headers: the
  // probe, a whole ffmpeg run, is then not needed for one frame.
  std::expected<LectureVideo, std::string> lecture = std::unexpected(std::string());
  if (const auto infos = lire_infos_video(chemin);
      infos && infos->largeur > 0 && infos->largeur <= UINT32_MAX && infos->hauteur <= UINT32_MAX) {
    const RapportFfmpeg r{infos->duree, static_cast<std::uint32_t>(infos->largeur),
                          static_cast<std::uint32_t>(infos->hauteur), infos->quart_de_tour ? 90 : 0, false};
    lecture = ouvrir_video_selon(*programme, chemin, temps, r, false);
  } else {
    lecture = ouvrir_video_avec(*programme, chemin, temps, false);
  }
  if (!lecture) return std::nullopt;
  const auto maintenant = std::chrono::steady_clock::now();
  // The deadline counts from the call; one that cannot be represented
  // means no deadline.
  const auto limite = debut > std::chrono::steady_clock::time_point::max() - delai
                          ? std::chrono::steady_clock::time_point::max()
                          : debut + delai;
  std::optional<ImageVideo> image;
  if (maintenant < limite) image = lecture->images.recevoir_jusqu_a(limite);
  lecture->arret->store(true);
  return image;
}

std::optional<ImageVideo> premiere_image_video(const std::filesystem::path& chemin) {
  if (auto image = image_de_video(chemin, 0.5)) return image;
  return image_de_video(chemin, 0.0);
}

}  // namespace orvath::bureau::medias
