#include "bureau/medias/lecteur_video.hpp"

#include <algorithm>

#include "bureau/journal.hpp"
#include "bureau/medias/audio_pulse.hpp"

namespace orvath::bureau::medias {

std::expected<std::shared_ptr<void>, std::string> sortie_de_video(std::shared_ptr<LecteurVideo::SonDeVideo> son) {
  auto flux = FluxAudio::ouvrir_sortie([son](std::span<float> sortie, std::uint16_t canaux, std::uint32_t frequence) {
    std::lock_guard garde(son->verrou);
    sortie_audio_media(son->etat, sortie, canaux, frequence);
  });
  if (!flux) return std::unexpected(flux.error());
  return std::shared_ptr<void>(std::move(*flux));
}

std::expected<std::unique_ptr<LecteurVideo>, std::string> LecteurVideo::ouvrir(const std::filesystem::path& chemin) {
  const auto programme = trouver_ffmpeg();
  if (!programme) return std::unexpected(std::string("ffmpeg manque (il lit les vidéos)"));
  return ouvrir_avec(*programme, chemin, [] { return std::chrono::steady_clock::now(); }, &sortie_de_video);
}

std::expected<std::unique_ptr<LecteurVideo>, std::string> LecteurVideo::ouvrir_avec(const std::filesystem::path& programme,
                                                                                    const std::filesystem::path& chemin,
                                                                                    Horloge horloge, DemarrerSon demarrer) {
  auto texte = sonder_video(programme, chemin);
  if (!texte) return std::unexpected(texte.error());
  const RapportFfmpeg rapport = lire_rapport_ffmpeg(*texte);
  auto lecture = ouvrir_video_selon(programme, chemin, 0.0, rapport, true);
  if (!lecture) return std::unexpected(lecture.error());
  return std::unique_ptr<LecteurVideo>(
      new LecteurVideo(programme, chemin, rapport, std::move(*lecture), std::move(horloge), std::move(demarrer)));
}

LecteurVideo::LecteurVideo(std::filesystem::path programme, std::filesystem::path chemin, RapportFfmpeg rapport,
                           LectureVideo lecture, Horloge horloge, DemarrerSon demarrer)
    : programme_(std::move(programme)),
      chemin_(std::move(chemin)),
      rapport_(rapport),
      lecture_(std::move(lecture)),
      horloge_(std::move(horloge)),
      demarrer_(std::move(demarrer)),
      depart_(horloge_()) {}

void LecteurVideo::brancher_le_son() {
  sortie_.reset();
  son_.reset();
  if (!son_voulu_ || !lecture_.son) return;
  son_ = std::make_shared<SonDeVideo>(
      EtatSortieAudio(std::move(*lecture_.son), lecture_.frequence_son, static_cast<std::uint16_t>(lecture_.canaux_son), pause_));
  lecture_.son.reset();
  auto sortie = demarrer_(son_);
  if (!sortie) {
    journal("orvath::medias::video").warn("le son de la vidéo ne joue pas ({})", sortie.error());
    son_.reset();
    return;
  }
  sortie_ = std::move(*sortie);
}

void LecteurVideo::demarrer_son() {
  son_voulu_ = true;
  if (!son_) brancher_le_son();
}

double LecteurVideo::position_de_lecture() const {
  double position = 0.0;
  if (son_) {
    std::lock_guard garde(son_->verrou);
    position = debut_ + static_cast<double>(son_->etat.joues) / std::max<std::uint32_t>(son_->etat.frequence, 1);
  } else {
    auto joue = joue_;
    if (!pause_) joue += horloge_() - depart_;
    position = debut_ + joue.count();
  }
  if (lecture_.duree > 0) position = std::min(position, lecture_.duree);
  return std::max(position, 0.0);
}

std::optional<ImageVideo> LecteurVideo::image_a_montrer() {
  const double position = position_de_lecture();
  std::optional<ImageVideo> due;
  while (true) {
    if (!suivante_) {
      suivante_ = lecture_.images.essayer();
      if (!suivante_) {
        if (lecture_.images.ferme()) fin_des_images_ = true;
        break;
      }
    }
    // The first frame shows at once; the others at their time.
    if (suivante_->temps > position && (due || suivante_->temps > debut_)) break;
    due = std::move(suivante_);
    suivante_.reset();
  }
  return due;
}

bool LecteurVideo::video_finie() {
  if (suivante_ || lecture_.images.en_attente() > 0) return false;
  if (!lecture_.images.ferme()) return false;
  fin_des_images_ = true;
  if (!son_) return true;
  std::lock_guard garde(son_->verrou);
  return son_->etat.fini;
}

void LecteurVideo::mettre_en_pause(bool pause) {
  if (pause == pause_) return;
  const auto maintenant = horloge_();
  if (pause) joue_ += maintenant - depart_;
  else depart_ = maintenant;
  pause_ = pause;
  if (son_) {
    std::lock_guard garde(son_->verrou);
    son_->etat.en_pause = pause;
  }
}

void LecteurVideo::chercher(double secondes) {
  const double cible = std::clamp(secondes, 0.0, std::max(lecture_.duree, 0.0));
  auto lecture = ouvrir_video_selon(programme_, chemin_, cible, rapport_, true);
  if (!lecture) {
    journal("orvath::medias::video").warn("la vidéo ne se rouvre pas à {} s ({})", cible, lecture.error());
    return;
  }
  sortie_.reset();
  son_.reset();
  lecture_ = std::move(*lecture);
  suivante_.reset();
  fin_des_images_ = false;
  debut_ = cible;
  joue_ = std::chrono::duration<double>{0};
  depart_ = horloge_();
  brancher_le_son();
}

}  // namespace orvath::bureau::medias
