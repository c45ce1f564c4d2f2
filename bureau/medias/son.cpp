#include "bureau/medias/son.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/infos_mp4.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "donnees/dossier_temporaire_prive.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau::medias {

namespace {

std::string texte_systeme(int erreur) { return std::strerror(erreur); }

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view rogner(std::string_view s) {
  while (!s.empty() && blanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && blanc(s.back())) s.remove_suffix(1);
  return s;
}

std::string texte_av(int code) {
  char texte[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, texte, sizeof texte);
  return texte;
}

// The whole file, at most `limite` bytes; the errors as their texts.
std::expected<std::vector<std::uint8_t>, std::string> lire_borne(const std::filesystem::path& chemin,
                                                                 std::uint64_t limite, bool* trop) {
  *trop = false;
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(texte_systeme(errno));
  std::vector<std::uint8_t> octets;
  std::uint8_t tampon[65536];
  while (true) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return std::unexpected(texte_systeme(e));
    }
    if (n == 0) break;
    if (octets.size() + static_cast<std::size_t>(n) > limite) {
      ::close(fd);
      *trop = true;
      return std::unexpected(std::string("trop long"));
    }
    octets.insert(octets.end(), tampon, tampon + n);
  }
  ::close(fd);
  return octets;
}

// ---- decoding through ffmpeg's libraries ----

struct LectureEnMemoire {
  std::span<const std::uint8_t> octets;
  std::int64_t position = 0;
};

int lire_memoire(void* opaque, std::uint8_t* sortie, int taille) {
  auto* l = static_cast<LectureEnMemoire*>(opaque);
  const std::int64_t reste = static_cast<std::int64_t>(l->octets.size()) - l->position;
  if (reste <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<std::int64_t>(reste, taille));
  std::memcpy(sortie, l->octets.data() + l->position, static_cast<std::size_t>(n));
  l->position += n;
  return n;
}

std::int64_t chercher_memoire(void* opaque, std::int64_t decalage, int depuis) {
  auto* l = static_cast<LectureEnMemoire*>(opaque);
  const auto taille = static_cast<std::int64_t>(l->octets.size());
  if (depuis == AVSEEK_SIZE) return taille;
  std::int64_t base = 0;
  switch (depuis & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = l->position; break;
    case SEEK_END: base = taille; break;
    default: return -1;
  }
  const std::int64_t cible = base + decalage;
  if (cible < 0 || cible > taille) return -1;
  l->position = cible;
  return cible;
}

struct Decodage {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* paquet = nullptr;
  AVFrame* trame = nullptr;
  ~Decodage() {
    av_frame_free(&trame);
    av_packet_free(&paquet);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (io != nullptr) av_freep(&io->buffer);
    avio_context_free(&io);
  }
};

}  // namespace

std::expected<std::filesystem::path, std::string> creer_fichier_temporaire(std::string_view extension) {
  const auto dossier = donnees::dossier_temporaire_prive("orvath");
  if (!dossier) return std::unexpected(dossier.error());
  for (int essai = 0; essai < 16; ++essai) {
    const auto chemin = *dossier / fmt::format("orvath-{:016x}.{}", donnees::tirage_systeme(), extension);
    const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      ::close(fd);
      return chemin;
    }
    if (errno != EEXIST) return std::unexpected(texte_systeme(errno));
  }
  return std::unexpected(texte_systeme(EEXIST));
}

std::expected<void, std::string> encoder_aac(const Son& son, std::uint32_t frequence_sortie, std::uint32_t debit,
                                             const std::filesystem::path& chemin) {
  if (son.echantillons.empty() || son.frequence == 0) return std::unexpected(std::string("le son est vide"));
  const auto programme = trouver_ffmpeg();
  if (!programme) return std::unexpected(std::string("ffmpeg manque (il encode les messages vocaux)"));
  return encoder_aac_avec(*programme, son, frequence_sortie, debit, chemin);
}

std::expected<void, std::string> encoder_aac_avec(const std::filesystem::path& programme, const Son& son,
                                                  std::uint32_t frequence_sortie, std::uint32_t debit,
                                                  const std::filesystem::path& chemin) {
  if (son.echantillons.empty() || son.frequence == 0) return std::unexpected(std::string("le son est vide"));
  // The output too goes as "file:" and its absolute path: a name of the
  // caller's never reads as an option or another protocol.
  auto enfant = lancer_enfant(programme,
                              {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "f32le", "-ac", "1", "-ar",
                               std::to_string(son.frequence), "-i", "pipe:0", "-ar", std::to_string(frequence_sortie),
                               "-c:a", "aac", "-b:a", std::to_string(debit), entree_ffmpeg(chemin)},
                              {.entree = true, .erreurs = true});
  if (!enfant) return std::unexpected(fmt::format("ffmpeg ne démarre pas ({})", enfant.error()));
  if (enfant->entree() < 0) return std::unexpected(std::string("ffmpeg sans entrée"));

  // The writer feeds the input while this thread drains the error output,
  // so that neither pipe fills up and holds ffmpeg.
  const int entree = ::dup(enfant->entree());
  enfant->fermer_entree();
  auto ecrivain = coeur::lancer_fil(
      "orvath-aac", coeur::pile_par_defaut, [entree, echantillons = son.echantillons]() {
        // A reader that went away gives EPIPE here, not the end of the
        // program: SIGPIPE stays blocked in this thread, which then ends.
        sigset_t tube;
        sigemptyset(&tube);
        sigaddset(&tube, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &tube, nullptr);
        const auto* octets = reinterpret_cast<const std::uint8_t*>(echantillons.data());
        std::size_t reste = echantillons.size() * sizeof(float);
        while (reste > 0) {
          const ssize_t n = ::write(entree, octets, reste);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          octets += n;
          reste -= static_cast<std::size_t>(n);
        }
        ::close(entree);
      });
  if (!ecrivain) {
    ::close(entree);
    return std::unexpected(ecrivain.error().message());
  }
  std::string erreurs;
  char tampon[4096];
  while (true) {
    const ssize_t n = ::read(enfant->erreurs(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (erreurs.size() < 65536) erreurs.append(tampon, static_cast<std::size_t>(n));
  }
  enfant->fermer_erreurs();
  const auto statut = enfant->attendre();
  if (!statut) {
    ecrivain->detacher();
    return std::unexpected(statut.error());
  }
  ecrivain->joindre();
  if (*statut != 0) return std::unexpected(fmt::format("ffmpeg n'a pas encodé le son ({})", rogner(erreurs)));
  return {};
}

std::expected<Son, std::string> decoder_fichier_audio(const std::filesystem::path& chemin) {
  bool trop = false;
  auto octets = lire_borne(chemin, octets_max_d_un_son, &trop);
  if (!octets) {
    if (trop) return std::unexpected(std::string("le son est trop long pour être lu"));
    return std::unexpected(fmt::format("le son ne se lit pas ({})", octets.error()));
  }
  return decoder_octets_audio(*octets);
}

std::expected<Son, std::string> decoder_octets_audio(std::span<const std::uint8_t> octets) {
  static std::once_flag silence;
  std::call_once(silence, [] { av_log_set_level(AV_LOG_QUIET); });
  if (octets.size() > octets_max_d_un_son) return std::unexpected(std::string("le son est trop long pour être lu"));
  const auto illisible = [](const std::string& pourquoi) {
    return std::unexpected(fmt::format("le son est illisible ({})", pourquoi));
  };
  LectureEnMemoire lecture{octets};
  Decodage d;
  constexpr int taille_du_tampon = 65536;
  auto* tampon = static_cast<std::uint8_t*>(av_malloc(taille_du_tampon));
  if (tampon == nullptr) return illisible("mémoire");
  d.io = avio_alloc_context(tampon, taille_du_tampon, 0, &lecture, lire_memoire, nullptr, chercher_memoire);
  if (d.io == nullptr) {
    av_free(tampon);
    return illisible("mémoire");
  }
  d.format = avformat_alloc_context();
  if (d.format == nullptr) return illisible("mémoire");
  d.format->pb = d.io;
  d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  if (const int e = avformat_open_input(&d.format, nullptr, nullptr, nullptr); e < 0) return illisible(texte_av(e));
  if (const int e = avformat_find_stream_info(d.format, nullptr); e < 0) return illisible(texte_av(e));
  const AVCodec* decodeur = nullptr;
  const int piste = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decodeur, 0);
  if (piste < 0 || decodeur == nullptr) return illisible("pas de piste de son");
  d.codec = avcodec_alloc_context3(decodeur);
  if (d.codec == nullptr) return illisible("mémoire");
  if (const int e = avcodec_parameters_to_context(d.codec, d.format->streams[piste]->codecpar); e < 0)
    return illisible(texte_av(e));
  if (const int e = avcodec_open2(d.codec, decodeur, nullptr); e < 0) return illisible(texte_av(e));
  const int canaux = d.codec->ch_layout.nb_channels;
  const int frequence = d.codec->sample_rate;
  if (canaux <= 0 || canaux > 64 || frequence <= 0) return illisible("format de son inconnu");
  if (const int e = swr_alloc_set_opts2(&d.swr, &d.codec->ch_layout, AV_SAMPLE_FMT_FLT, frequence, &d.codec->ch_layout,
                                        d.codec->sample_fmt, frequence, 0, nullptr);
      e < 0 || swr_init(d.swr) < 0)
    return illisible("conversion impossible");
  d.paquet = av_packet_alloc();
  d.trame = av_frame_alloc();
  if (d.paquet == nullptr || d.trame == nullptr) return illisible("mémoire");

  Son son;
  son.frequence = static_cast<std::uint32_t>(frequence);
  son.canaux = static_cast<std::uint16_t>(canaux);
  const std::size_t echantillons_max = octets_max_d_un_son / sizeof(float);
  bool trop_long = false;
  const auto recevoir = [&]() -> int {
    while (true) {
      const int e = avcodec_receive_frame(d.codec, d.trame);
      if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return 0;
      if (e < 0) return e;
      const std::size_t ajout = static_cast<std::size_t>(d.trame->nb_samples) * static_cast<std::size_t>(canaux);
      if (son.echantillons.size() + ajout > echantillons_max) {
        trop_long = true;
        return 0;
      }
      const std::size_t avant = son.echantillons.size();
      son.echantillons.resize(avant + ajout);
      auto* sortie = reinterpret_cast<std::uint8_t*>(son.echantillons.data() + avant);
      const int converties = swr_convert(d.swr, &sortie, d.trame->nb_samples,
                                         const_cast<const std::uint8_t**>(d.trame->extended_data), d.trame->nb_samples);
      av_frame_unref(d.trame);
      if (converties < 0) return converties;
      son.echantillons.resize(avant + static_cast<std::size_t>(converties) * static_cast<std::size_t>(canaux));
    }
  };
  while (!trop_long) {
    const int lu = av_read_frame(d.format, d.paquet);
    if (lu == AVERROR_EOF) break;
    if (lu < 0) return illisible(texte_av(lu));
    if (d.paquet->stream_index == piste) {
      const int e = avcodec_send_packet(d.codec, d.paquet);
      av_packet_unref(d.paquet);
      if (e < 0 && e != AVERROR(EAGAIN)) return illisible(texte_av(e));
      if (const int r = recevoir(); r < 0) return illisible(texte_av(r));
    } else {
      av_packet_unref(d.paquet);
    }
  }
  if (!trop_long) {
    avcodec_send_packet(d.codec, nullptr);
    if (const int r = recevoir(); r < 0) return illisible(texte_av(r));
  }
  if (trop_long) return std::unexpected(std::string("le son est trop long pour être lu"));
  return son;
}

std::vector<std::uint8_t> compresser_onde(std::span<const float> niveaux) {
  const std::size_t n = niveaux.size();
  if (n == 0) return {};
  const std::size_t seaux = std::min<std::size_t>(n, 120);
  std::vector<std::uint8_t> onde;
  onde.reserve(seaux);
  for (std::size_t i = 0; i < seaux; ++i) {
    const std::size_t debut = n * i / seaux;
    const std::size_t fin = std::max(n * (i + 1) / seaux, debut + 1);
    float m = 0.0f;
    for (std::size_t j = debut; j < fin && j < n; ++j)
      if (!std::isnan(niveaux[j])) m = std::max(m, niveaux[j]);
    const float octet = std::clamp(std::clamp(m, 0.0f, 1.0f) * 255.0f, 0.0f, 255.0f);
    onde.push_back(static_cast<std::uint8_t>(octet));
  }
  return onde;
}

std::vector<float> amplitudes(std::span<const std::int16_t> echantillons) {
  std::vector<float> a;
  a.reserve(echantillons.size());
  for (const std::int16_t s : echantillons) a.push_back(static_cast<float>(std::abs(static_cast<int>(s))) / 32768.0f);
  return a;
}

std::vector<std::uint8_t> onde_en_octets(std::span<const float> a, std::size_t nombre, std::size_t premier,
                                         std::size_t fin) {
  std::vector<std::uint8_t> octets;
  const std::size_t n = a.size();
  if (nombre == 0) return octets;
  for (std::size_t i = premier; i < fin; ++i) {
    const std::size_t debut = n * i / nombre;
    const std::size_t bout = std::min(std::max(n * (i + 1) / nombre, debut + 1), n);
    float m = 0.0f;
    for (std::size_t j = debut; j < bout; ++j)
      if (!std::isnan(a[j])) m = std::max(m, a[j]);
    octets.push_back(static_cast<std::uint8_t>(std::clamp(std::min(m, 1.0f) * 255.0f, 0.0f, 255.0f)));
  }
  return octets;
}

std::vector<float> niveaux_du_son(const Son& son) {
  std::size_t fenetre = son.frequence / 20;
  if (fenetre < 2) fenetre = 1;
  std::vector<float> niveaux;
  for (std::size_t debut = 0; debut < son.echantillons.size(); debut += fenetre) {
    const std::size_t fin = std::min(debut + fenetre, son.echantillons.size());
    float m = 0.0f;
    for (std::size_t i = debut; i < fin; ++i)
      if (!std::isnan(son.echantillons[i])) m = std::max(m, std::abs(son.echantillons[i]));
    niveaux.push_back(std::min(std::sqrt(m) * 1.3f, 1.0f));
  }
  return niveaux;
}

std::optional<AnalyseDeSon> parcourir_wav(std::span<const std::uint8_t> o) {
  const auto u16 = [&](std::size_t i) { return static_cast<std::uint16_t>(o[i] | o[i + 1] << 8); };
  const auto u32 = [&](std::size_t i) {
    return std::uint32_t{o[i]} | std::uint32_t{o[i + 1]} << 8 | std::uint32_t{o[i + 2]} << 16 | std::uint32_t{o[i + 3]} << 24;
  };
  if (o.size() < 20 || std::memcmp(o.data(), "RIFF", 4) != 0 || std::memcmp(o.data() + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::uint16_t canaux = 0, bits = 0;
  std::uint32_t frequence = 0;
  std::size_t position = 12;
  while (true) {
    if (position > o.size() || o.size() - position < 8) return std::nullopt;
    const std::uint8_t* id = o.data() + position;
    const std::uint32_t taille = u32(position + 4);
    const std::size_t corps = position + 8;
    const std::size_t longueur = std::min<std::size_t>(taille, o.size() - corps);
    if (std::memcmp(id, "fmt ", 4) == 0 && longueur >= 16) {
      canaux = u16(corps + 2);
      frequence = u32(corps + 4);
      bits = u16(corps + 14);
    } else if (std::memcmp(id, "data", 4) == 0 && canaux != 0 && frequence != 0 && bits == 16) {
      const std::size_t nombre = longueur / 2;
      std::vector<std::int16_t> echantillons(nombre);
      std::memcpy(echantillons.data(), o.data() + corps, nombre * 2);
      const auto a = amplitudes(echantillons);
      const std::size_t seaux = std::min<std::size_t>(nombre, 120);
      AnalyseDeSon analyse;
      analyse.onde = onde_en_octets(a, seaux, 0, seaux);
      analyse.duree = static_cast<double>(nombre) / canaux / frequence;
      return analyse;
    }
    const std::uint64_t suivant = std::uint64_t{corps} + taille + (taille & 1u);
    if (suivant > o.size() + 1) return std::nullopt;
    position = static_cast<std::size_t>(suivant);
  }
}

std::optional<AnalyseDeSon> analyser_son(const std::filesystem::path& chemin) {
  if (auto son = decoder_fichier_audio(chemin)) {
    AnalyseDeSon analyse;
    if (son->canaux != 0 && son->frequence != 0)
      analyse.duree = static_cast<double>(son->echantillons.size()) / son->canaux / son->frequence;
    analyse.onde = compresser_onde(niveaux_du_son(*son));
    return analyse;
  }
  std::string extension = chemin.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "wav") {
    bool trop = false;
    const auto octets = lire_borne(chemin, octets_max_d_un_son, &trop);
    if (!octets) return std::nullopt;
    return parcourir_wav(*octets);
  }
  if (extension == "m4a" || extension == "aac" || extension == "mp4") {
    const auto infos = lire_infos_video(chemin);
    if (infos && infos->duree > 0) return AnalyseDeSon{infos->duree, {}};
  }
  return std::nullopt;
}

}  // namespace orvath::bureau::medias
