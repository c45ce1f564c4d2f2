#pragma once

// The player of a received video: frames from `ouvrir_video` shown by the
// play position, sound through the sound server with the media output's
// fill (`sortie_audio_media`), pause, seeking and the end. Opening probes
// the file (up to 10 s): do it off the GUI thread. Then GUI thread only (a
// seek starts the decoders again from the report already read, without a
// probe); the sound's state is shared with the output's thread under its
// lock.
//
//   auto lecteur = LecteurVideo::ouvrir(chemin);
//   lecteur->demarrer_son();
//   // each frame: if (auto image = lecteur->image_a_montrer()) montrer(*image);

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bureau/hote/sortie_audio_media.hpp"
#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/video.hpp"

namespace orvath::bureau::medias {

class LecteurVideo {
 public:
  struct SonDeVideo {
    explicit SonDeVideo(EtatSortieAudio e) : etat(std::move(e)) {}
    std::mutex verrou;  // "son de la vidéo"
    EtatSortieAudio etat;
  };
  using Horloge = std::function<std::chrono::steady_clock::time_point()>;
  // Starts the output of a video's sound; the handle stops it when dropped.
  using DemarrerSon = std::function<std::expected<std::shared_ptr<void>, std::string>(std::shared_ptr<SonDeVideo>)>;

  // The program's: the monotonic clock and the sound server.
  static std::expected<std::unique_ptr<LecteurVideo>, std::string> ouvrir(const std::filesystem::path& chemin);
  static std::expected<std::unique_ptr<LecteurVideo>, std::string> ouvrir_avec(const std::filesystem::path& programme,
                                                                              const std::filesystem::path& chemin,
                                                                              Horloge horloge, DemarrerSon demarrer);

  // Plays the sound track, when the video has one; from then on its
  // progress is the play clock. A failure is logged and the clock stays.
  void demarrer_son();
  // The frame due at the play position (the latest of those due), if a new
  // one is; frames behind the position are dropped.
  std::optional<ImageVideo> image_a_montrer();
  // Seconds: the sound's played frames ÷ its rate plus the start when the
  // sound plays, else the time played; within 0 and the duration.
  double position_de_lecture() const;
  // No frame waiting, the frames over and the sound over (or none).
  bool video_finie();
  // No effect when unchanged.
  void mettre_en_pause(bool pause);
  bool en_pause() const { return pause_; }
  // Opens the video again at the time (within 0 and the duration); on
  // failure logs a warning and changes nothing.
  void chercher(double secondes);
  double duree() const { return lecture_.duree; }

 private:
  LecteurVideo(std::filesystem::path programme, std::filesystem::path chemin, RapportFfmpeg rapport,
               LectureVideo lecture, Horloge horloge, DemarrerSon demarrer);
  void brancher_le_son();

  std::filesystem::path programme_;
  std::filesystem::path chemin_;
  RapportFfmpeg rapport_;
  LectureVideo lecture_;
  Horloge horloge_;
  DemarrerSon demarrer_;
  std::optional<ImageVideo> suivante_;
  bool fin_des_images_ = false;
  double debut_ = 0.0;
  std::chrono::steady_clock::time_point depart_;
  std::chrono::duration<double> joue_{0};
  bool pause_ = false;
  bool son_voulu_ = false;
  std::shared_ptr<SonDeVideo> son_;
  std::shared_ptr<void> sortie_;
};

// The output of a video's sound on the sound server.
std::expected<std::shared_ptr<void>, std::string> sortie_de_video(std::shared_ptr<LecteurVideo::SonDeVideo> son);

}  // namespace orvath::bureau::medias
