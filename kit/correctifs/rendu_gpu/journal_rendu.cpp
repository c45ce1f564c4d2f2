#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"

#include <spdlog/sinks/stdout_sinks.h>

namespace orvath::kit::rendu_gpu {

spdlog::logger& journal() {
  static auto logger = [] {
    auto l = std::make_shared<spdlog::logger>("rendu_gpu", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    l->set_level(spdlog::level::info);
    return l;
  }();
  return *logger;
}

}  // namespace orvath::kit::rendu_gpu
