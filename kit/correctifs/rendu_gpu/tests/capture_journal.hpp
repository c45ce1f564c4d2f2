#pragma once
// Test support: records what the renderer logs while it lives.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"

namespace orvath::kit::rendu_gpu::essai {

class PuitsCapture final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::pair<spdlog::level::level_enum, std::string>> lignes() {
    std::lock_guard garde(mutex_);
    return lignes_;
  }
  std::vector<std::string> messages() {
    std::lock_guard garde(mutex_);
    std::vector<std::string> m;
    for (auto& [n, t] : lignes_) m.push_back(t);
    return m;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    lignes_.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}

 private:
  std::vector<std::pair<spdlog::level::level_enum, std::string>> lignes_;
};

// Attaches a capture to the renderer's logger for its lifetime; debug level on.
class CaptureJournal {
 public:
  CaptureJournal() : puits_(std::make_shared<PuitsCapture>()) {
    journal().sinks().push_back(puits_);
    niveau_ = journal().level();
    journal().set_level(spdlog::level::debug);
  }
  ~CaptureJournal() {
    auto& s = journal().sinks();
    s.erase(std::remove(s.begin(), s.end(), puits_), s.end());
    journal().set_level(niveau_);
  }
  std::vector<std::string> messages() { return puits_->messages(); }
  std::vector<std::pair<spdlog::level::level_enum, std::string>> lignes() { return puits_->lignes(); }
  std::size_t compter(const std::string& message) {
    auto m = messages();
    return static_cast<std::size_t>(std::count(m.begin(), m.end(), message));
  }

 private:
  std::shared_ptr<PuitsCapture> puits_;
  spdlog::level::level_enum niveau_;
};

}  // namespace orvath::kit::rendu_gpu::essai
