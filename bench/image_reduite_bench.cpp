// A 12-megapixel JPEG (4000 × 3000) shrunk to 1600 px and encoded at
// quality 80, by the platform's image shrinking and by Pillow (Debian's
// python3-pil, the same work timed inside one Python process) in the same
// run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bureau/coeur/image_reduite.hpp"
#include "bureau/processus.hpp"

namespace {

using namespace orvath::bureau;

double charge() {
  std::ifstream f("/proc/loadavg");
  double c = 0;
  f >> c;
  return c;
}

constexpr int tours = 8;

const std::vector<std::uint8_t>& photo() {
  static const std::vector<std::uint8_t> octets = [] {
    images::Image i{4000, 3000, 3, {}};
    i.pixels.resize(4000u * 3000u * 3u);
    for (std::uint32_t y = 0; y < 3000; ++y) {
      for (std::uint32_t x = 0; x < 4000; ++x) {
        std::uint8_t* p = &i.pixels[(std::size_t{y} * 4000 + x) * 3];
        p[0] = static_cast<std::uint8_t>(x * 255 / 3999);
        p[1] = static_cast<std::uint8_t>(y * 255 / 2999);
        p[2] = static_cast<std::uint8_t>(127.5 + 127.0 * std::sin(x / 7.0) * std::cos(y / 11.0));
      }
    }
    return *images::encoder_jpeg(i, 90);
  }();
  return octets;
}

void reduction_orvath(benchmark::State& etat) {
  const double qualites[] = {0.8};
  for (auto _ : etat) {
    auto r = images::reduire_en_jpeg(photo(), 1600, qualites, 100'000'000);
    if (!r) etat.SkipWithError("échec");
    benchmark::DoNotOptimize(r);
  }
  etat.counters["charge"] = charge();
}
BENCHMARK(reduction_orvath)->Name("image/jpeg_12mp_vers_1600/orvath")->Unit(benchmark::kMillisecond)->Iterations(tours);

void reduction_pillow(benchmark::State& etat) {
  const std::string fichier = "/tmp/orvath-banc-photo.jpg";
  {
    std::ofstream f(fichier, std::ios::binary);
    f.write(reinterpret_cast<const char*>(photo().data()), static_cast<std::streamsize>(photo().size()));
  }
  const std::string script =
      "import io, sys, time\nfrom PIL import Image\n"
      "data = open(sys.argv[1], 'rb').read()\n"
      "for _ in range(int(sys.argv[2])):\n"
      "    t = time.perf_counter()\n"
      "    out = io.BytesIO()\n"
      "    Image.open(io.BytesIO(data)).resize((1600, 1200), Image.LANCZOS).save(out, 'JPEG', quality=80)\n"
      "    print(time.perf_counter() - t)\n";
  auto sortie = executer_processus({"/usr/bin/python3", {"-c", script, fichier, std::to_string(tours)}, std::nullopt, true});
  std::remove(fichier.c_str());
  if (!sortie || !sortie->termine || sortie->statut != 0) {
    etat.SkipWithError("Pillow (python3-pil) manque");
    return;
  }
  std::istringstream lignes(sortie->sortie);
  for (auto _ : etat) {
    double secondes = 0;
    lignes >> secondes;
    etat.SetIterationTime(secondes);
  }
  etat.counters["charge"] = charge();
}
BENCHMARK(reduction_pillow)
    ->Name("image/jpeg_12mp_vers_1600/pillow")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(tours)
    ->UseManualTime();

}  // namespace
BENCHMARK_MAIN();
