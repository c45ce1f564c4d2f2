#pragma once
// Programs the media tests drive: ffmpeg (fixtures from its synthetic
// sources) and node (the npm peers). A missing one is an absent peer
// (tests/soutien/absent.hpp).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bureau/medias/tests/images_d_essai.hpp"
#include "bureau/processus.hpp"

namespace orvath::bureau::medias::essai {

// Runs a program to its end; the error text when it cannot or fails.
inline std::expected<SortieDeProcessus, std::string> lancer(const std::string& programme,
                                                            std::vector<std::string> arguments) {
  LancementDeProcessus l;
  l.programme = programme;
  l.arguments = std::move(arguments);
  auto sortie = executer_processus(l);
  if (!sortie) return std::unexpected(programme + " absent");
  if (!sortie->termine || sortie->statut != 0) return std::unexpected(programme + " : " + sortie->erreurs);
  return *sortie;
}

inline bool a_ffmpeg() {
  static const bool present = lancer("ffmpeg", {"-hide_banner", "-version"}).has_value();
  return present;
}

// A file made by ffmpeg from its arguments ("-y" and the quiet options
// added), in `dossier`.
inline std::expected<std::filesystem::path, std::string> fabriquer(const std::filesystem::path& dossier,
                                                                  const std::string& nom,
                                                                  std::vector<std::string> arguments) {
  std::vector<std::string> tous{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
  tous.insert(tous.end(), arguments.begin(), arguments.end());
  tous.push_back((dossier / nom).string());
  if (auto fait = lancer("ffmpeg", std::move(tous)); !fait) return std::unexpected(fait.error());
  return dossier / nom;
}

}  // namespace orvath::bureau::medias::essai

#define ORVATH_EXIGER_FFMPEG() \
  if (!::orvath::bureau::medias::essai::a_ffmpeg()) ORVATH_ABSENT() << "ffmpeg absent"
