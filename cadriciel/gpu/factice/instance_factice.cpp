#include "cadriciel/gpu/factice/instance_factice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace orvath::cadriciel::gpu::factice {

void Journal::ecrire(std::string ligne) {
  std::lock_guard garde(verrou);
  lignes.push_back(std::move(ligne));
}

std::vector<std::string> Journal::copie() {
  std::lock_guard garde(verrou);
  return lignes;
}

void Journal::vider() {
  std::lock_guard garde(verrou);
  lignes.clear();
}

namespace {

class VueFactice final : public VueTexture {
 public:
  explicit VueFactice(std::shared_ptr<Texture> t) : VueTexture(t->etiquette()), texture_(std::move(t)) {}
  std::shared_ptr<Texture> texture() const override { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;
};

template <class Base>
class Simple final : public Base {
 public:
  explicit Simple(std::string etiquette) : Base(std::move(etiquette)) {}
};

class DispositionGroupeFactice final : public DispositionGroupe {
 public:
  explicit DispositionGroupeFactice(const DescripteurDispositionGroupe& d)
      : DispositionGroupe(d.etiquette), entrees_(d.entrees) {}
  const std::vector<EntreeDisposition>& entrees() const override { return entrees_; }

 private:
  std::vector<EntreeDisposition> entrees_;
};

class GroupeFactice final : public GroupeLiaisons {
 public:
  explicit GroupeFactice(const DescripteurGroupe& d) : GroupeLiaisons(d.etiquette), entrees(d.entrees) {}
  std::vector<EntreeGroupe> entrees;
};

class TamponCommandesFactice final : public TamponCommandes {
 public:
  TamponCommandesFactice(std::string etiquette, std::vector<std::string> lignes)
      : TamponCommandes(std::move(etiquette)), lignes(std::move(lignes)) {}
  std::vector<std::string> lignes;
};

class PasseFactice final : public PasseRendu {
 public:
  PasseFactice(std::string etiquette, std::vector<std::string>* lignes)
      : PasseRendu(std::move(etiquette)), lignes_(lignes) {}
  void definir_pipeline(const std::shared_ptr<PipelineRendu>& p) override {
    lignes_->push_back("pipeline " + p->etiquette());
  }
  void definir_groupe(std::uint32_t index, const std::shared_ptr<GroupeLiaisons>& g) override {
    lignes_->push_back(fmt::format("groupe {} {}", index, g->etiquette()));
  }
  void dessiner(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) override {
    lignes_->push_back(fmt::format("dessin {} {} {} {}", a, b, c, d));
  }
  void terminer() override { lignes_->push_back("fin " + etiquette()); }

 private:
  std::vector<std::string>* lignes_;
};

class EncodeurFactice final : public EncodeurCommandes {
 public:
  explicit EncodeurFactice(std::string etiquette) : EncodeurCommandes(std::move(etiquette)) {}
  std::shared_ptr<PasseRendu> commencer_passe(const DescripteurPasseRendu& d) override {
    std::string ligne = "passe " + d.etiquette;
    for (const auto& c : d.couleurs) {
      ligne += fmt::format(" {}{}{}", c.chargement == Chargement::effacer ? "effacer " : "charger ",
                           c.vue ? c.vue->etiquette() : "?", c.resolution ? " -> " + c.resolution->etiquette() : "");
    }
    lignes_.push_back(ligne);
    return std::make_shared<PasseFactice>(d.etiquette, &lignes_);
  }
  void copier_texture_vers_tampon(const std::shared_ptr<Texture>& t, const std::shared_ptr<Tampon>& b,
                                  std::uint32_t) override {
    lignes_.push_back(fmt::format("copie {} -> {}", t->etiquette(), b->etiquette()));
  }
  std::shared_ptr<TamponCommandes> terminer() override {
    return std::make_shared<TamponCommandesFactice>(etiquette(), std::move(lignes_));
  }

 private:
  std::vector<std::string> lignes_;
};

class FileFactice final : public FileGpu {
 public:
  explicit FileFactice(std::shared_ptr<Journal> journal) : FileGpu("file"), journal_(std::move(journal)) {}
  void ecrire_tampon(const std::shared_ptr<Tampon>& tampon, std::uint64_t decalage,
                     std::span<const std::uint8_t> octets) override {
    auto* t = dynamic_cast<TamponFactice*>(tampon.get());
    journal_->ecrire(fmt::format("ecriture {} {} {}", tampon->etiquette(), decalage, octets.size()));
    if (t && decalage <= t->octets.size() && octets.size() <= t->octets.size() - decalage && !octets.empty()) {
      std::memcpy(t->octets.data() + decalage, octets.data(), octets.size());
    }
  }
  void ecrire_texture(const std::shared_ptr<Texture>& texture, std::uint32_t x, std::uint32_t y,
                      std::uint32_t l, std::uint32_t h, std::span<const std::uint8_t> octets,
                      std::uint32_t par_ligne) override {
    journal_->ecrire(fmt::format("ecriture_texture {} {} {} {} {} {} {}", texture->etiquette(), x, y, l, h,
                                 octets.size(), par_ligne));
  }
  void soumettre(std::span<const std::shared_ptr<TamponCommandes>> tampons) override {
    journal_->ecrire(fmt::format("soumission {}", tampons.size()));
    for (const auto& t : tampons) {
      if (auto* f = dynamic_cast<TamponCommandesFactice*>(t.get())) {
        for (const auto& l : f->lignes) journal_->ecrire(l);
      }
    }
  }

 private:
  std::shared_ptr<Journal> journal_;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, ErreurGpu> TamponFactice::lire(std::uint64_t decalage,
                                                                        std::uint64_t taille) {
  if (decalage > octets.size() || taille > octets.size() - decalage) {
    return std::unexpected(ErreurGpu{TypeErreur::validation, "plage hors du tampon"});
  }
  return std::vector<std::uint8_t>(octets.begin() + static_cast<std::ptrdiff_t>(decalage),
                                   octets.begin() + static_cast<std::ptrdiff_t>(decalage + taille));
}

std::shared_ptr<VueTexture> TextureFactice::creer_vue() {
  return std::make_shared<VueFactice>(shared_from_this());
}

AppareilFactice::AppareilFactice(const DescripteurAppareil& d, std::shared_ptr<Journal> journal)
    : Appareil(d.etiquette),
      descripteur_(d),
      limites_(d.limites),
      fonctionnalites_(d.fonctionnalites),
      journal_(std::move(journal)),
      file_(std::make_shared<FileFactice>(journal_)) {}

std::shared_ptr<FileGpu> AppareilFactice::file() { return file_; }

std::shared_ptr<Tampon> AppareilFactice::creer_tampon(const DescripteurTampon& d) {
  journal_->ecrire(fmt::format("tampon {} {}", d.etiquette, d.taille));
  if (d.taille > limites_.max_buffer_size) {
    suivi_.signaler({TypeErreur::validation, fmt::format("Buffer \"{}\": size {} exceeds the maximum {}",
                                                         d.etiquette, d.taille, limites_.max_buffer_size)});
    return std::make_shared<TamponFactice>(d.etiquette, 0, d.usage);
  }
  return std::make_shared<TamponFactice>(d.etiquette, d.taille, d.usage);
}

std::shared_ptr<Texture> AppareilFactice::creer_texture(const DescripteurTexture& d) {
  journal_->ecrire(fmt::format("texture {} {}x{} {} {}", d.etiquette, d.taille.largeur, d.taille.hauteur,
                               nom_format(d.format), d.echantillons));
  return std::make_shared<TextureFactice>(d);
}

std::shared_ptr<Echantillonneur> AppareilFactice::creer_echantillonneur(const DescripteurEchantillonneur& d) {
  journal_->ecrire("echantillonneur " + d.etiquette);
  return std::make_shared<Simple<Echantillonneur>>(d.etiquette);
}

std::shared_ptr<DispositionGroupe> AppareilFactice::creer_disposition_groupe(
    const DescripteurDispositionGroupe& d) {
  journal_->ecrire("disposition " + d.etiquette);
  return std::make_shared<DispositionGroupeFactice>(d);
}

std::shared_ptr<GroupeLiaisons> AppareilFactice::creer_groupe(const DescripteurGroupe& d) {
  std::string ligne = "groupe_liaisons " + d.etiquette;
  for (const auto& e : d.entrees) {
    if (e.tampon) ligne += fmt::format(" {}:{}[{},{})", e.liaison, e.tampon->etiquette(), e.decalage,
                                       e.decalage + e.taille);
    if (e.vue) ligne += fmt::format(" {}:{}", e.liaison, e.vue->etiquette());
    if (e.echantillonneur) ligne += fmt::format(" {}:{}", e.liaison, e.echantillonneur->etiquette());
  }
  journal_->ecrire(std::move(ligne));
  return std::make_shared<GroupeFactice>(d);
}

std::shared_ptr<DispositionPipeline> AppareilFactice::creer_disposition_pipeline(
    const DescripteurDispositionPipeline& d) {
  journal_->ecrire("disposition_pipeline " + d.etiquette);
  return std::make_shared<Simple<DispositionPipeline>>(d.etiquette);
}

std::shared_ptr<ModuleShader> AppareilFactice::creer_module(const DescripteurModuleShader& d) {
  journal_->ecrire(fmt::format("module {} {}", d.etiquette, d.spirv.size()));
  return std::make_shared<Simple<ModuleShader>>(d.etiquette);
}

std::shared_ptr<PipelineRendu> AppareilFactice::creer_pipeline(const DescripteurPipelineRendu& d) {
  journal_->ecrire(fmt::format("pipeline_rendu {} {} {} {}", d.etiquette, d.entree_sommets, d.entree_fragments,
                               d.echantillons));
  return std::make_shared<Simple<PipelineRendu>>(d.etiquette);
}

std::shared_ptr<EncodeurCommandes> AppareilFactice::creer_encodeur(const std::string& etiquette) {
  return std::make_shared<EncodeurFactice>(etiquette);
}

std::expected<void, ErreurGpu> AppareilFactice::attendre() {
  journal_->ecrire("attente");
  if (echec_attente) return std::unexpected(ErreurGpu{TypeErreur::interne, *echec_attente});
  return {};
}

AdaptateurFactice::AdaptateurFactice(ReglagesAdaptateur r, std::shared_ptr<Journal> journal)
    : Adaptateur(r.description.nom), reglages(std::move(r)), journal_(std::move(journal)) {}

std::uint32_t AdaptateurFactice::usages_format(FormatTexture format) const {
  auto it = reglages.usages.find(format);
  if (it != reglages.usages.end()) return it->second;
  return usage_texture::copie_source | usage_texture::copie_destination | usage_texture::liaison_texture |
         usage_texture::attachement_rendu;
}

std::expected<std::shared_ptr<Appareil>, ErreurGpu> AdaptateurFactice::demander_appareil(
    const DescripteurAppareil& d) {
  journal_->ecrire("appareil " + reglages.description.nom);
  if (reglages.refus_appareil) return std::unexpected(ErreurGpu{TypeErreur::validation, *reglages.refus_appareil});
  auto a = std::make_shared<AppareilFactice>(d, journal_);
  a->erreur_configuration = reglages.erreur_configuration;
  appareils.push_back(a);
  return a;
}

CapacitesSurface SurfaceFactice::capacites(Adaptateur& adaptateur) {
  if (auto* f = dynamic_cast<AdaptateurFactice*>(&adaptateur)) return f->reglages.capacites;
  return {};
}

void SurfaceFactice::configurer(Appareil& appareil, const ConfigurationSurface& c) {
  journal_->ecrire(fmt::format("configuration {}x{} {}", c.largeur, c.hauteur, nom_format(c.format)));
  configurations.push_back(c);
  // The device's adapter decides whether configuring fails.
  if (auto* f = dynamic_cast<AppareilFactice*>(&appareil); f && f->erreur_configuration) {
    f->injecter_erreur({TypeErreur::validation, *f->erreur_configuration});
  }
}

namespace {

class TextureSurfaceFactice final : public TextureSurface {
 public:
  TextureSurfaceFactice(std::shared_ptr<Texture> t, SurfaceFactice* s) : texture_(std::move(t)), surface_(s) {}
  ~TextureSurfaceFactice() override {
    if (!presentee_) ++surface_->rendues;
  }
  std::shared_ptr<Texture> texture() const override { return texture_; }
  void presenter() override {
    presentee_ = true;
    ++surface_->presentations;
  }

 private:
  std::shared_ptr<Texture> texture_;
  SurfaceFactice* surface_;
  bool presentee_ = false;
};

}  // namespace

Acquisition SurfaceFactice::acquerir() {
  Acquisition a;
  a.etat = EtatAcquisition::acquise;
  if (!acquisitions.empty()) {
    a.etat = acquisitions.front();
    acquisitions.pop_front();
  }
  if (configurations.empty() && a.etat == EtatAcquisition::acquise) a.etat = EtatAcquisition::erreur_validation;
  if (a.etat == EtatAcquisition::acquise || a.etat == EtatAcquisition::sous_optimale) {
    const auto& c = configurations.back();
    DescripteurTexture d;
    d.etiquette = "surface_texture";
    d.taille = {c.largeur, c.hauteur, 1};
    d.format = c.format;
    d.usage = c.usage;
    a.texture = std::make_unique<TextureSurfaceFactice>(std::make_shared<TextureFactice>(d), this);
  }
  return a;
}

InstanceFactice::InstanceFactice(std::vector<ReglagesAdaptateur> adaptateurs) : Instance("instance") {
  for (auto& r : adaptateurs) liste.push_back(std::make_shared<AdaptateurFactice>(std::move(r), journal));
}

std::vector<std::shared_ptr<Adaptateur>> InstanceFactice::adaptateurs() {
  return {liste.begin(), liste.end()};
}

std::expected<std::shared_ptr<Surface>, ErreurGpu> InstanceFactice::creer_surface(const PoigneeFenetre& poignee) {
  if (echec_surface) return std::unexpected(ErreurGpu{TypeErreur::interne, *echec_surface});
  poignees_des_surfaces.push_back(poignee);
  auto s = std::make_shared<SurfaceFactice>(journal);
  surfaces.push_back(s);
  return s;
}

}  // namespace orvath::cadriciel::gpu::factice
