#pragma once
// The objects of the GPU layer, in WebGPU terms. Each backend (Vulkan, the
// fake one of the tests) implements these interfaces; callers hold them by
// shared pointer, and an object stays alive on the GPU for as long as
// submitted work still uses it.
//
// As in WebGPU, creating an object never fails at the call: a broken rule
// or an exhausted memory is reported to the device's error scopes, or to
// its uncaptured-error handler when no scope takes it, and the returned
// object is then unusable (using it reports a further error).

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cadriciel/gpu/descripteurs.hpp"
#include "cadriciel/gpu/erreur_gpu.hpp"
#include "cadriciel/gpu/poignees.hpp"

namespace orvath::cadriciel::gpu {

class Objet {
 public:
  virtual ~Objet() = default;
  const std::string& etiquette() const { return etiquette_; }

 protected:
  explicit Objet(std::string etiquette) : etiquette_(std::move(etiquette)) {}

 private:
  std::string etiquette_;
};

class Tampon : public Objet {
 public:
  using Objet::Objet;
  virtual std::uint64_t taille() const = 0;
  virtual std::uint32_t usage() const = 0;
  // Bytes [decalage, decalage + taille) of a buffer made with the MAP_READ
  // usage, once all work submitted so far has finished.
  virtual std::expected<std::vector<std::uint8_t>, ErreurGpu> lire(std::uint64_t decalage,
                                                                   std::uint64_t taille) = 0;
  // Releases the memory now; later use is a validation error.
  virtual void detruire() = 0;
};

class Texture : public Objet, public std::enable_shared_from_this<Texture> {
 public:
  using Objet::Objet;
  virtual Etendue taille() const = 0;
  virtual FormatTexture format() const = 0;
  virtual std::uint32_t usage() const = 0;
  virtual std::uint32_t echantillons() const = 0;
  // A view of the whole texture (level 0, every layer).
  virtual std::shared_ptr<VueTexture> creer_vue() = 0;
  virtual void detruire() = 0;
};

class VueTexture : public Objet {
 public:
  using Objet::Objet;
  virtual std::shared_ptr<Texture> texture() const = 0;
};

class Echantillonneur : public Objet { public: using Objet::Objet; };
class DispositionGroupe : public Objet {
 public:
  using Objet::Objet;
  virtual const std::vector<EntreeDisposition>& entrees() const = 0;
};
class GroupeLiaisons : public Objet { public: using Objet::Objet; };
class DispositionPipeline : public Objet { public: using Objet::Objet; };
class ModuleShader : public Objet { public: using Objet::Objet; };
class PipelineRendu : public Objet { public: using Objet::Objet; };
class TamponCommandes : public Objet { public: using Objet::Objet; };

class PasseRendu : public Objet {
 public:
  using Objet::Objet;
  virtual void definir_pipeline(const std::shared_ptr<PipelineRendu>& pipeline) = 0;
  virtual void definir_groupe(std::uint32_t index, const std::shared_ptr<GroupeLiaisons>& groupe) = 0;
  // Vertices [premier_sommet, fin_sommets) of instances [premiere_instance, fin_instances).
  virtual void dessiner(std::uint32_t premier_sommet, std::uint32_t fin_sommets,
                        std::uint32_t premiere_instance, std::uint32_t fin_instances) = 0;
  // Ends the pass; the encoder may then record further passes.
  virtual void terminer() = 0;
};

class EncodeurCommandes : public Objet {
 public:
  using Objet::Objet;
  virtual std::shared_ptr<PasseRendu> commencer_passe(const DescripteurPasseRendu& descripteur) = 0;
  // Copies level 0 of a 2D texture into a buffer, rows of octets_par_ligne bytes.
  virtual void copier_texture_vers_tampon(const std::shared_ptr<Texture>& texture,
                                          const std::shared_ptr<Tampon>& tampon,
                                          std::uint32_t octets_par_ligne) = 0;
  virtual std::shared_ptr<TamponCommandes> terminer() = 0;
};

class FileGpu : public Objet {
 public:
  using Objet::Objet;
  // The write is staged now and lands before the next submission's commands.
  virtual void ecrire_tampon(const std::shared_ptr<Tampon>& tampon, std::uint64_t decalage,
                             std::span<const std::uint8_t> octets) = 0;
  // Writes the rectangle (x, y, largeur, hauteur) of level 0.
  virtual void ecrire_texture(const std::shared_ptr<Texture>& texture, std::uint32_t x,
                              std::uint32_t y, std::uint32_t largeur, std::uint32_t hauteur,
                              std::span<const std::uint8_t> octets,
                              std::uint32_t octets_par_ligne) = 0;
  virtual void soumettre(std::span<const std::shared_ptr<TamponCommandes>> tampons) = 0;
};

using RappelErreur = std::function<void(const ErreurGpu&)>;
using RappelPerte = std::function<void(RaisonPerte, const std::string&)>;

class Appareil : public Objet {
 public:
  using Objet::Objet;
  virtual const Limites& limites() const = 0;
  virtual Fonctionnalites fonctionnalites() const = 0;
  virtual std::shared_ptr<FileGpu> file() = 0;

  virtual std::shared_ptr<Tampon> creer_tampon(const DescripteurTampon& d) = 0;
  virtual std::shared_ptr<Texture> creer_texture(const DescripteurTexture& d) = 0;
  virtual std::shared_ptr<Echantillonneur> creer_echantillonneur(const DescripteurEchantillonneur& d) = 0;
  virtual std::shared_ptr<DispositionGroupe> creer_disposition_groupe(
      const DescripteurDispositionGroupe& d) = 0;
  virtual std::shared_ptr<GroupeLiaisons> creer_groupe(const DescripteurGroupe& d) = 0;
  virtual std::shared_ptr<DispositionPipeline> creer_disposition_pipeline(
      const DescripteurDispositionPipeline& d) = 0;
  virtual std::shared_ptr<ModuleShader> creer_module(const DescripteurModuleShader& d) = 0;
  virtual std::shared_ptr<PipelineRendu> creer_pipeline(const DescripteurPipelineRendu& d) = 0;
  virtual std::shared_ptr<EncodeurCommandes> creer_encodeur(const std::string& etiquette) = 0;

  // Error scopes: an error goes to the innermost scope whose filter matches
  // it (a scope keeps its first error only); with none, to the handler.
  virtual void empiler_portee(TypeErreur filtre) = 0;
  // The scope's error, if any; fails when no scope is open.
  virtual std::expected<std::optional<ErreurGpu>, ErreurGpu> depiler_portee() = 0;
  // Both callbacks may run on any thread.
  virtual void sur_erreur_non_capturee(RappelErreur rappel) = 0;
  virtual void sur_perte(RappelPerte rappel) = 0;

  // Waits until all submitted work has finished.
  virtual std::expected<void, ErreurGpu> attendre() = 0;
  // Ends the device on purpose: the loss callback runs with RaisonPerte::detruit.
  virtual void detruire() = 0;
};

class Adaptateur : public Objet {
 public:
  using Objet::Objet;
  virtual const DescriptionAdaptateur& description() const = 0;
  virtual const Limites& limites() const = 0;
  virtual Fonctionnalites fonctionnalites() const = 0;
  // The usages (usage_texture bits) that 2D textures of this format allow.
  virtual std::uint32_t usages_format(FormatTexture format) const = 0;
  // Bit n set when n samples a texel are possible for this format.
  virtual std::uint32_t echantillonnages(FormatTexture format) const = 0;
  virtual std::expected<std::shared_ptr<Appareil>, ErreurGpu> demander_appareil(
      const DescripteurAppareil& descripteur) = 0;
};

class TextureSurface {
 public:
  virtual ~TextureSurface() = default;
  virtual std::shared_ptr<Texture> texture() const = 0;
  // Shows the texture; dropping a texture without presenting it gives it back.
  virtual void presenter() = 0;
};

enum class EtatAcquisition : std::uint8_t {
  acquise, sous_optimale, delai_depasse, occultee, perimee, perdue, erreur_validation };

struct Acquisition {
  EtatAcquisition etat = EtatAcquisition::perdue;
  std::unique_ptr<TextureSurface> texture;   // for acquise and sous_optimale
};

class Surface : public Objet {
 public:
  using Objet::Objet;
  // What this surface offers with this adapter; empty lists when the
  // adapter cannot present to it at all.
  virtual CapacitesSurface capacites(Adaptateur& adaptateur) = 0;
  // Errors go to the device's error scopes.
  virtual void configurer(Appareil& appareil, const ConfigurationSurface& configuration) = 0;
  virtual Acquisition acquerir() = 0;
};

class Instance : public Objet {
 public:
  using Objet::Objet;
  virtual std::vector<std::shared_ptr<Adaptateur>> adaptateurs() = 0;
  virtual std::expected<std::shared_ptr<Surface>, ErreurGpu> creer_surface(
      const PoigneeFenetre& poignee) = 0;
};

}  // namespace orvath::cadriciel::gpu
