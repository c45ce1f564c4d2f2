#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/erreur_texte.hpp"

namespace orvath::kit::rendu_gpu {

// A block of font-file bytes shared without copying: static data (no
// owner), owned bytes, or a read-only mapping of an installed file. Copies of
// the value share the same bytes; the bytes live as long as any copy.
class FichierDePolice {
 public:
  FichierDePolice() = default;

  // Bytes that outlive the program's text system (embedded data).
  static FichierDePolice statique(std::span<const std::uint8_t> octets);
  // Bytes handed over to the text system.
  static FichierDePolice possede(std::vector<std::uint8_t> octets);
  // The file mapped read-only; an unreadable file is an error.
  static std::expected<FichierDePolice, ErreurTexte> projeter(const std::string& chemin);

  std::span<const std::uint8_t> octets() const { return octets_; }
  bool vide() const { return octets_.empty(); }

 private:
  std::shared_ptr<const void> proprietaire_;
  std::span<const std::uint8_t> octets_;
};

}  // namespace orvath::kit::rendu_gpu
