#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"

#include <dlfcn.h>
#include <gmock/gmock.h>

#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::cadriciel::gpu::essai {

namespace {

// The software driver keeps allocations in its module's globals until the
// process ends; unloading it when the last instance goes would make them
// look leaked to LeakSanitizer. Keep it mapped for the whole test program.
[[maybe_unused]] const bool pilote_garde = [] {
  return dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

}  // namespace

void Messages::ajouter(std::string ligne) {
  std::lock_guard garde(verrou);
  lignes.push_back(std::move(ligne));
}

std::vector<std::string> Messages::copie() {
  std::lock_guard garde(verrou);
  return lignes;
}

DescripteurAppareil EssaiVulkan::descripteur() const {
  DescripteurAppareil d;
  d.etiquette = "essai";
  d.limites = adaptateur_->limites();
  d.fonctionnalites = adaptateur_->fonctionnalites();
  return d;
}

void EssaiVulkan::SetUp() {
  OptionsVulkan options;
  options.validation = true;
  options.sur_message_validation = [v = validation_](const std::string& m) { v->ajouter(m); };
  auto instance = creer_instance_vulkan(options);
  if (!instance) ORVATH_ABSENT() << "pas d'instance Vulkan: " << instance.error().texte;
  instance_ = *instance;
  auto liste = instance_->adaptateurs();
  if (liste.empty()) ORVATH_ABSENT() << "aucun adaptateur Vulkan";
  adaptateur_ = liste.front();
  auto appareil = adaptateur_->demander_appareil(descripteur());
  ASSERT_TRUE(appareil.has_value()) << appareil.error().texte;
  appareil_ = *appareil;
  appareil_->sur_erreur_non_capturee([n = non_capturees_](const ErreurGpu& e) { n->ajouter(e.texte); });
}

void EssaiVulkan::TearDown() {
  appareil_.reset();
  adaptateur_.reset();
  instance_.reset();
  EXPECT_THAT(validation_->copie(), testing::IsEmpty()) << "messages de la couche de validation";
  EXPECT_THAT(non_capturees_->copie(), testing::IsEmpty()) << "erreurs GPU non capturées";
}

}  // namespace orvath::cadriciel::gpu::essai
