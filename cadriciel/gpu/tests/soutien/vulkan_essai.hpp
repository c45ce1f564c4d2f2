#pragma once
// Test support: a fixture that opens a Vulkan device with the validation
// layer on and fails the test on any validation message or uncaptured
// error. Skips when no Vulkan adapter is there.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cadriciel/gpu/objets.hpp"

namespace orvath::cadriciel::gpu::essai {

struct Messages {
  std::mutex verrou;
  std::vector<std::string> lignes;
  void ajouter(std::string ligne);
  std::vector<std::string> copie();
};

class EssaiVulkan : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Limits asked of the device: the adapter's own.
  virtual DescripteurAppareil descripteur() const;

  std::shared_ptr<Messages> validation_ = std::make_shared<Messages>();
  std::shared_ptr<Messages> non_capturees_ = std::make_shared<Messages>();
  std::shared_ptr<Instance> instance_;
  std::shared_ptr<Adaptateur> adaptateur_;
  std::shared_ptr<Appareil> appareil_;
};

}  // namespace orvath::cadriciel::gpu::essai
