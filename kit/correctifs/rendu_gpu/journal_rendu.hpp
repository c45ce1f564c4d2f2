#pragma once
// The renderer's logger ("rendu_gpu"). Messages go to every sink attached
// to it; tests attach one to read what was logged.

#include <spdlog/logger.h>

#include <memory>

namespace orvath::kit::rendu_gpu {

spdlog::logger& journal();

}  // namespace orvath::kit::rendu_gpu
