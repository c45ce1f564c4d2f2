#include "bureau/coeur/table_des_identifiants.hpp"

#include <algorithm>

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::bureau {

Poignee TableDesIdentifiants::identifiant_en_poignee(std::string_view octets) {
  std::lock_guard garde(verrou_);
  auto [it, nouveau] = par_octets_.try_emplace(std::string(octets), par_poignee_.size() + 1);
  if (nouveau) par_poignee_.emplace_back(octets);
  return it->second;
}

Poignee TableDesIdentifiants::identifiant_en_poignee(std::span<const std::uint8_t> octets) {
  return identifiant_en_poignee(
      std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
}

std::optional<std::vector<std::uint8_t>> TableDesIdentifiants::identifiant_en_texte(
    Poignee poignee) const {
  std::lock_guard garde(verrou_);
  if (poignee == 0 || poignee > par_poignee_.size()) return std::nullopt;
  const auto& s = par_poignee_[poignee - 1];
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

std::optional<std::string> TableDesIdentifiants::texte_d_identifiant(Poignee poignee) const {
  auto octets = identifiant_en_texte(poignee);
  if (!octets || octets->size() != 16) return std::nullopt;
  donnees::OctetsUuid uuid;
  std::copy(octets->begin(), octets->end(), uuid.begin());
  return donnees::uuid_en_texte(uuid);
}

std::optional<Poignee> TableDesIdentifiants::identifiant_de_texte(std::string_view texte) {
  const auto uuid = donnees::lire_uuid(texte);
  if (!uuid) return std::nullopt;
  return identifiant_en_poignee(std::span<const std::uint8_t>(uuid->data(), uuid->size()));
}

}  // namespace orvath::bureau
