#include "bureau/coeur/etat_des_sources.hpp"

#include <algorithm>


namespace orvath::bureau {

bool memes_octets(const ImagePartagee& a, const ImagePartagee& b) noexcept {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

// --- FilsOuverts ----------------------------------------------------------------------

FilOuvert FilsOuverts::fil_ouvert() const {
  std::lock_guard garde(verrou_);
  return fil_;
}

void FilsOuverts::ouvrir(FilOuvert fil) {
  std::lock_guard garde(verrou_);
  fil_ = std::move(fil);
}

std::optional<Poignee> FilsOuverts::dernier_salon(Poignee communaute) const {
  std::lock_guard garde(verrou_);
  const auto it = dernier_salon_.find(communaute);
  if (it == dernier_salon_.end()) return std::nullopt;
  return it->second;
}

void FilsOuverts::ouvrir_salon(Poignee communaute, Poignee salon, SalonOuvert fil) {
  std::lock_guard garde(verrou_);
  dernier_salon_.insert_or_assign(communaute, salon);
  fil_ = fil;
}

// --- Frappes ---------------------------------------------------------------------------

bool Frappes::prendre(Poignee conversation, InstantDuHote maintenant) {
  std::lock_guard garde(verrou_);
  const auto it = dernieres_.find(conversation);
  if (it != dernieres_.end()) {
    if (maintenant < it->second) return false;
    if (std::chrono::duration_cast<std::chrono::seconds>(maintenant - it->second).count() < 3) return false;
  }
  dernieres_.insert_or_assign(conversation, maintenant);
  return true;
}

// --- MediasAffiches ----------------------------------------------------------------------

ImagePartagee MediasAffiches::image(Poignee poignee) const {
  std::lock_guard garde(verrou_);
  const auto it = images_.find(poignee);
  return it == images_.end() ? nullptr : it->second;
}

std::optional<std::filesystem::path> MediasAffiches::chemin(Poignee poignee) const {
  std::lock_guard garde(verrou_);
  const auto it = chemins_.find(poignee);
  if (it == chemins_.end()) return std::nullopt;
  return it->second;
}

void MediasAffiches::ajouter_image(Poignee poignee, const std::vector<std::uint8_t>& octets) {
  std::lock_guard garde(verrou_);
  if (!images_.contains(poignee)) images_.emplace(poignee, image_partagee(octets));
}

void MediasAffiches::fixer_chemin(Poignee poignee, std::filesystem::path chemin) {
  std::lock_guard garde(verrou_);
  chemins_.insert_or_assign(poignee, std::move(chemin));
}

void MediasAffiches::retirer_chemin(Poignee poignee) {
  std::lock_guard garde(verrou_);
  chemins_.erase(poignee);
}

bool MediasAffiches::tenter_la_recuperation(std::span<const std::uint8_t> message, InstantDuHote maintenant) {
  std::lock_guard garde(verrou_);
  Octets cle(message.begin(), message.end());
  const auto it = tentatives_.find(cle);
  if (it != tentatives_.end() && maintenant >= it->second && maintenant - it->second < std::chrono::seconds(60)) {
    return false;
  }
  tentatives_.insert_or_assign(std::move(cle), maintenant);
  return true;
}

// --- ErreursDesFils -----------------------------------------------------------------------

void ErreursDesFils::noter(const CleDeFil& cle, std::string texte) {
  std::lock_guard garde(verrou_);
  notes_.insert_or_assign(cle, std::move(texte));
}

std::optional<std::string> ErreursDesFils::prendre(const CleDeFil& cle) {
  std::lock_guard garde(verrou_);
  const auto it = notes_.find(cle);
  if (it == notes_.end()) return std::nullopt;
  std::string texte = std::move(it->second);
  notes_.erase(it);
  return texte;
}

// --- AvatarsDesMembres ---------------------------------------------------------------------

PhotosDesMembres AvatarsDesMembres::lire(ServiceDesCommunautes& service) {
  const std::string empreinte = service.empreinte_ensemble();
  std::lock_guard garde(verrou_);
  if (empreinte_ && *empreinte_ == empreinte) return photos_;
  PhotosDesMembres photos;
  for (auto& liste : service.charger_tous_les_membres()) {
    for (auto& membre : liste) {
      if (membre.cle.size() != 32) continue;
      CleMembre cle;
      std::copy(membre.cle.begin(), membre.cle.end(), cle.begin());
      // A later community's entry replaces an earlier one.
      photos.insert_or_assign(cle, membre.photo ? image_partagee(std::move(*membre.photo)) : ImagePartagee());
    }
  }
  empreinte_ = empreinte;
  photos_ = std::move(photos);
  return photos_;
}

// --- ProfilsDemandes -------------------------------------------------------------------------

std::vector<Octets> ProfilsDemandes::a_demander(const Identifiant& communaute, const std::vector<Octets>& manquants) {
  std::vector<Octets> gardes;
  std::lock_guard garde(verrou_);
  for (const Octets& membre : manquants) {
    Octets cle(communaute.begin(), communaute.end());
    cle.insert(cle.end(), membre.begin(), membre.end());
    if (std::find(demandes_.begin(), demandes_.end(), cle) != demandes_.end()) continue;
    demandes_.push_back(std::move(cle));
    gardes.push_back(membre);
  }
  return gardes;
}

}  // namespace orvath::bureau
