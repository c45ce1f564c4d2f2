#pragma once

// A vault over the local seal: each entry is a file of the vault's folder,
// named after the entry, holding the secret sealed with the local storage
// key (the sealed local file format). The vault never writes a secret in
// the clear: without a sealer, or while sealing is suspended, a write is
// refused; a file found in the clear is not taken for a secret.

#include <filesystem>
#include <memory>

#include "coeur/app/claude_code/coffre.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::claude_code {

class CoffreScelle final : public Coffre {
 public:
  CoffreScelle(std::filesystem::path dossier, std::shared_ptr<donnees::Sceau> sceau);

  std::expected<std::optional<std::vector<std::uint8_t>>, std::string> lire(std::string_view nom) override;
  std::expected<void, std::string> ecrire(std::string_view nom, std::span<const std::uint8_t> octets) override;
  std::expected<void, std::string> supprimer(std::string_view nom) override;

 private:
  std::filesystem::path dossier_;
  std::shared_ptr<donnees::Sceau> sceau_;
};

// Entry names are plain: ASCII letters, digits, "-" and "_", 1 to 64 bytes.
bool nom_d_entree_valide(std::string_view nom);

}  // namespace orvath::coeur::claude_code
