// Pictures and videos from files, each beside its peer in the same run:
// a 12 MP JPEG read from its file, decoded and averaged down to 1,024 px,
// beside Pillow opening and resizing the same file (goal: within 1.5×);
// the first frame of a 1080p MP4 as the viewer's thumbnail takes it (probe,
// then one decoder), beside one `ffmpeg -frames:v 1` run (goal: under 20 %
// more). The machine's load is printed before and after the figures.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bureau/medias/ffmpeg.hpp"
#include "bureau/medias/images.hpp"
#include "bureau/medias/video.hpp"
#include "bureau/processus.hpp"
#include "tests/soutien/chemins.hpp"

namespace {

using namespace orvath::bureau;
namespace fs = std::filesystem;

fs::path dossier() {
  static const fs::path d = [] {
    std::string modele = (fs::temp_directory_path() / "orvath-banc-medias-XXXXXX").string();
    fs::path chemin = ::mkdtemp(modele.data());
    LancementDeProcessus images{"/usr/bin/python3",
                                {orvath::essais::racine() + "/tests/medias/images_pillow.py", chemin.string()}, {}, false};
    (void)executer_processus(images);
    LancementDeProcessus video{"ffmpeg",
                               {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=1920x1080:rate=30", "-f", "lavfi", "-i", "sine=frequency=440", "-t", "3",
                                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", (chemin / "1080p.mp4").string()},
                               {},
                               false};
    (void)executer_processus(video);
    return chemin;
  }();
  return d;
}

void nous_jpeg_12_mp_vers_1024(benchmark::State& etat) {
  const auto source = medias::SourceImage::fichier_reduit(dossier() / "grande.jpg");
  for (auto _ : etat) {
    auto cadres = medias::decoder_source_image(source);
    if (!cadres || cadres->front().largeur != 1024) etat.SkipWithError("décodage");
    benchmark::DoNotOptimize(cadres);
  }
}

// Pillow in its own process: each iteration's time is the one Pillow
// measures around its own work (the interpreter's start is not counted).
void pillow_jpeg_12_mp_vers_1024(benchmark::State& etat) {
  const std::string script =
      "import sys, time\nfrom PIL import Image\nt = time.perf_counter()\n"
      "i = Image.open(sys.argv[1]).resize((1024, 768), Image.BOX)\nprint(time.perf_counter() - t)\n";
  for (auto _ : etat) {
    auto sortie = executer_processus({"/usr/bin/python3", {"-c", script, (dossier() / "grande.jpg").string()}, {}, true});
    if (!sortie || sortie->statut != 0) {
      etat.SkipWithError("Pillow absent");
      break;
    }
    double secondes = 0;
    std::from_chars(sortie->sortie.data(), sortie->sortie.data() + sortie->sortie.size(), secondes);
    etat.SetIterationTime(secondes);
  }
}

// Wall time of a whole thumbnail: both ffmpeg runs included.
void nous_premiere_image_1080p(benchmark::State& etat) {
  const auto video = dossier() / "1080p.mp4";
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    auto image = medias::image_de_video(video, 0.0);
    if (!image) etat.SkipWithError("pas d'image");
    etat.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
  }
}

void ffmpeg_premiere_image_1080p(benchmark::State& etat) {
  const auto video = dossier() / "1080p.mp4";
  const auto programme = medias::trouver_ffmpeg();
  for (auto _ : etat) {
    const auto debut = std::chrono::steady_clock::now();
    auto sortie = executer_processus({programme->string(),
                                      {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", video.string(),
                                       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "pipe:1"},
                                      {},
                                      true});
    if (!sortie || sortie->sortie.size() != 1920u * 1080 * 4) etat.SkipWithError("ffmpeg");
    etat.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count());
  }
}

BENCHMARK(nous_jpeg_12_mp_vers_1024)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(pillow_jpeg_12_mp_vers_1024)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(nous_premiere_image_1080p)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(ffmpeg_premiere_image_1080p)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void charge() {
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char ligne[128] = {};
    if (std::fgets(ligne, sizeof ligne, f)) std::printf("charge de la machine : %s", ligne);
    std::fclose(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  charge();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  charge();
}
