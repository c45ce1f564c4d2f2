#include "bureau/medias/lecteur_partage.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "bureau/medias/audio_pulse.hpp"

namespace orvath::bureau::medias {

void remplir_lecture(EtatDeLecture& etat, std::span<float> sortie, std::uint16_t canaux, std::uint32_t frequence) {
  const std::size_t c = canaux == 0 ? 1 : canaux;
  const double rapport = etat.son ? static_cast<double>(etat.son->frequence) / (frequence == 0 ? 1 : frequence) : 0.0;
  const std::size_t trames = etat.son ? etat.son->trames() : 0;
  const std::size_t canaux_source = etat.son && etat.son->canaux != 0 ? etat.son->canaux : 1;
  for (std::size_t i = 0; i + c <= sortie.size(); i += c) {
    if (etat.en_pause || !etat.son || etat.position >= static_cast<double>(trames)) {
      std::fill_n(sortie.begin() + static_cast<std::ptrdiff_t>(i), c, 0.0f);
      continue;
    }
    const auto premiere = static_cast<std::size_t>(etat.position);
    const std::size_t suivante = std::min(premiere + 1, trames - 1);
    const auto t = static_cast<float>(etat.position - static_cast<double>(premiere));
    for (std::size_t k = 0; k < c; ++k) {
      const std::size_t source = k % canaux_source;
      const float a = etat.son->echantillons[premiere * canaux_source + source];
      const float b = etat.son->echantillons[suivante * canaux_source + source];
      sortie[i + k] = a + (b - a) * t;
    }
    etat.position += rapport;
  }
}

std::expected<void, std::string> LecteurPartage::jouer_son(const std::string& identifiant,
                                                           std::shared_ptr<const Son> son) {
  arreter_lecture();
  auto progression = std::make_shared<ProgressionDeLecture>();
  progression->etat.son = std::move(son);
  auto commande = demarrer_(progression);
  if (!commande) return std::unexpected(commande.error());
  std::optional<Place> ancienne;
  {
    std::lock_guard garde(verrou_);
    ancienne = std::exchange(place_, Place{std::move(*commande), identifiant, std::move(progression)});
  }
  // The replaced output stops outside the slot's lock.
  return {};
}

std::optional<EtatDuLecteur> LecteurPartage::est_en_lecture(std::string_view identifiant) {
  std::optional<Place> finie;
  std::lock_guard garde(verrou_);
  if (!place_ || place_->identifiant != identifiant) return std::nullopt;
  std::unique_lock progression(place_->progression->verrou);
  const EtatDeLecture& etat = place_->progression->etat;
  const double trames = etat.son ? static_cast<double>(etat.son->trames()) : 0.0;
  if (etat.position >= trames) {
    progression.unlock();
    // The output stops once the slot's lock is released.
    finie = std::exchange(place_, std::nullopt);
    return std::nullopt;
  }
  return EtatDuLecteur{!etat.en_pause, std::min(etat.position / trames, 1.0)};
}

void LecteurPartage::arreter_lecture() {
  std::optional<Place> ancienne;
  std::lock_guard garde(verrou_);
  ancienne = std::exchange(place_, std::nullopt);
}

std::expected<void, std::string> LecteurPartage::basculer_lecture(const std::string& identifiant,
                                                                  const std::filesystem::path& chemin) {
  {
    std::lock_guard garde(verrou_);
    if (place_ && place_->identifiant == identifiant) {
      std::lock_guard progression(place_->progression->verrou);
      EtatDeLecture& etat = place_->progression->etat;
      const double trames = etat.son ? static_cast<double>(etat.son->trames()) : 0.0;
      if (etat.position >= trames) {
        etat.position = 0.0;
        etat.en_pause = false;
      } else {
        etat.en_pause = !etat.en_pause;
      }
      return {};
    }
  }
  auto son = decoder_fichier_audio(chemin);
  if (!son) return std::unexpected(son.error());
  return jouer_son(identifiant, std::make_shared<const Son>(std::move(*son)));
}

std::optional<std::string> LecteurPartage::identifiant_en_lecture() {
  std::lock_guard garde(verrou_);
  if (!place_) return std::nullopt;
  return place_->identifiant;
}

std::expected<std::shared_ptr<void>, std::string> sortie_de_lecture(std::shared_ptr<ProgressionDeLecture> progression) {
  auto flux = FluxAudio::ouvrir_sortie([progression](std::span<float> sortie, std::uint16_t canaux, std::uint32_t f) {
    std::lock_guard garde(progression->verrou);
    remplir_lecture(progression->etat, sortie, canaux, f);
  });
  if (!flux) return std::unexpected(flux.error());
  return std::shared_ptr<void>(std::move(*flux));
}

LecteurPartage& lecteur_partage() {
  static LecteurPartage lecteur(&sortie_de_lecture);
  return lecteur;
}

}  // namespace orvath::bureau::medias
