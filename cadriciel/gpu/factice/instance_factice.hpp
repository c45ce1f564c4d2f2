#pragma once
// The fake backend of the GPU layer: adapters described by the test, a
// device that keeps buffer contents in memory and writes every command to
// a journal, and hooks to inject errors, device loss, refused devices,
// failed surface configurations and acquisition outcomes.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/gpu/objets.hpp"
#include "cadriciel/gpu/suivi_erreurs.hpp"

namespace orvath::cadriciel::gpu::factice {

struct ReglagesAdaptateur {
  DescriptionAdaptateur description;
  Limites limites;
  Fonctionnalites fonctionnalites;
  // Usages per format; a format absent here allows every usage.
  std::map<FormatTexture, std::uint32_t> usages;
  std::uint32_t echantillonnages = 1 | 4;
  // What a surface reports with this adapter.
  CapacitesSurface capacites{{FormatTexture::bgra8_unorm, FormatTexture::rgba8_unorm},
                             {ModePresentation::fifo},
                             {ModeAlpha::opaque, ModeAlpha::herite}};
  std::optional<std::string> refus_appareil;        // demander_appareil fails with it
  std::optional<std::string> erreur_configuration;  // configuring a surface reports it
};

class AppareilFactice;

// Every recorded command and created object, one line each
// ("tampon instance_buffer 2097152", "passe main_pass", "dessin 0 4 0 3", ...).
struct Journal {
  std::mutex verrou;
  std::vector<std::string> lignes;
  void ecrire(std::string ligne);
  std::vector<std::string> copie();
  void vider();
};

class TamponFactice final : public Tampon {
 public:
  TamponFactice(std::string etiquette, std::uint64_t taille, std::uint32_t usage)
      : Tampon(std::move(etiquette)), octets(taille), usage_(usage) {}
  std::uint64_t taille() const override { return octets.size(); }
  std::uint32_t usage() const override { return usage_; }
  std::expected<std::vector<std::uint8_t>, ErreurGpu> lire(std::uint64_t decalage,
                                                           std::uint64_t taille) override;
  void detruire() override { detruit = true; }
  std::vector<std::uint8_t> octets;
  bool detruit = false;

 private:
  std::uint32_t usage_;
};

class TextureFactice final : public Texture {
 public:
  explicit TextureFactice(const DescripteurTexture& d) : Texture(d.etiquette), d_(d) {}
  Etendue taille() const override { return d_.taille; }
  FormatTexture format() const override { return d_.format; }
  std::uint32_t usage() const override { return d_.usage; }
  std::uint32_t echantillons() const override { return d_.echantillons; }
  std::shared_ptr<VueTexture> creer_vue() override;
  void detruire() override { detruit = true; }
  bool detruit = false;

 private:
  DescripteurTexture d_;
};

class AppareilFactice final : public Appareil, public std::enable_shared_from_this<AppareilFactice> {
 public:
  AppareilFactice(const DescripteurAppareil& d, std::shared_ptr<Journal> journal);
  const Limites& limites() const override { return limites_; }
  Fonctionnalites fonctionnalites() const override { return fonctionnalites_; }
  std::shared_ptr<FileGpu> file() override;
  std::shared_ptr<Tampon> creer_tampon(const DescripteurTampon& d) override;
  std::shared_ptr<Texture> creer_texture(const DescripteurTexture& d) override;
  std::shared_ptr<Echantillonneur> creer_echantillonneur(const DescripteurEchantillonneur& d) override;
  std::shared_ptr<DispositionGroupe> creer_disposition_groupe(
      const DescripteurDispositionGroupe& d) override;
  std::shared_ptr<GroupeLiaisons> creer_groupe(const DescripteurGroupe& d) override;
  std::shared_ptr<DispositionPipeline> creer_disposition_pipeline(
      const DescripteurDispositionPipeline& d) override;
  std::shared_ptr<ModuleShader> creer_module(const DescripteurModuleShader& d) override;
  std::shared_ptr<PipelineRendu> creer_pipeline(const DescripteurPipelineRendu& d) override;
  std::shared_ptr<EncodeurCommandes> creer_encodeur(const std::string& etiquette) override;
  void empiler_portee(TypeErreur filtre) override { suivi_.empiler(filtre); }
  std::expected<std::optional<ErreurGpu>, ErreurGpu> depiler_portee() override { return suivi_.depiler(); }
  void sur_erreur_non_capturee(RappelErreur rappel) override { suivi_.sur_non_capturee(std::move(rappel)); }
  void sur_perte(RappelPerte rappel) override { suivi_.sur_perte(std::move(rappel)); }
  std::expected<void, ErreurGpu> attendre() override;
  void detruire() override { suivi_.perdre(RaisonPerte::detruit, "Device dropped."); }

  // Fault injection: as if the GPU had reported it.
  void injecter_erreur(ErreurGpu erreur) { suivi_.signaler(std::move(erreur)); }
  void perdre(RaisonPerte raison, const std::string& message) { suivi_.perdre(raison, message); }
  // attendre() fails with this text while it is set.
  std::optional<std::string> echec_attente;
  // Configuring a surface with this device reports this validation error.
  std::optional<std::string> erreur_configuration;

  const std::shared_ptr<Journal>& journal() const { return journal_; }
  const DescripteurAppareil& descripteur() const { return descripteur_; }
  SuiviErreurs& suivi() { return suivi_; }

 private:
  DescripteurAppareil descripteur_;
  Limites limites_;
  Fonctionnalites fonctionnalites_;
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<FileGpu> file_;
  SuiviErreurs suivi_;
};

class AdaptateurFactice final : public Adaptateur {
 public:
  AdaptateurFactice(ReglagesAdaptateur reglages, std::shared_ptr<Journal> journal);
  const DescriptionAdaptateur& description() const override { return reglages.description; }
  const Limites& limites() const override { return reglages.limites; }
  Fonctionnalites fonctionnalites() const override { return reglages.fonctionnalites; }
  std::uint32_t usages_format(FormatTexture format) const override;
  std::uint32_t echantillonnages(FormatTexture) const override { return reglages.echantillonnages; }
  std::expected<std::shared_ptr<Appareil>, ErreurGpu> demander_appareil(
      const DescripteurAppareil& descripteur) override;
  ReglagesAdaptateur reglages;
  // Every device made on this adapter, oldest first.
  std::vector<std::weak_ptr<AppareilFactice>> appareils;

 private:
  std::shared_ptr<Journal> journal_;
};

class SurfaceFactice final : public Surface {
 public:
  explicit SurfaceFactice(std::shared_ptr<Journal> journal) : Surface("surface"), journal_(std::move(journal)) {}
  CapacitesSurface capacites(Adaptateur& adaptateur) override;
  void configurer(Appareil& appareil, const ConfigurationSurface& configuration) override;
  Acquisition acquerir() override;

  // Outcomes the next acquisitions give, in order; then acquise.
  std::deque<EtatAcquisition> acquisitions;
  std::vector<ConfigurationSurface> configurations;
  std::size_t presentations = 0;
  std::size_t rendues = 0;   // textures given back unpresented

 private:
  std::shared_ptr<Journal> journal_;
};

class InstanceFactice final : public Instance {
 public:
  explicit InstanceFactice(std::vector<ReglagesAdaptateur> adaptateurs);
  std::vector<std::shared_ptr<Adaptateur>> adaptateurs() override;
  std::expected<std::shared_ptr<Surface>, ErreurGpu> creer_surface(const PoigneeFenetre& poignee) override;

  std::vector<std::shared_ptr<AdaptateurFactice>> liste;
  std::optional<std::string> echec_surface;   // creer_surface fails with it
  std::vector<std::shared_ptr<SurfaceFactice>> surfaces;
  // The window handles the surfaces were made on, in order.
  std::vector<PoigneeFenetre> poignees_des_surfaces;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

}  // namespace orvath::cadriciel::gpu::factice
