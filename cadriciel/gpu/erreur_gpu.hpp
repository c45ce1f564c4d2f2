#pragma once
// The error value of the GPU layer: a kind (as WebGPU sorts them) and the
// text shown in logs. Failures never cross the layer as exceptions.

#include <cstdint>
#include <string>

namespace orvath::cadriciel::gpu {

enum class TypeErreur : std::uint8_t {
  validation,     // a call broke a rule of the API
  memoire,        // out of memory
  interne,        // the driver failed for a reason of its own
};

struct ErreurGpu {
  TypeErreur type = TypeErreur::interne;
  std::string texte;
};

// Why a device stopped working: lost for an unknown reason (driver reset,
// hang), or destroyed by its owner on purpose.
enum class RaisonPerte : std::uint8_t { inconnue, detruit };

// "Unknown" / "Destroyed": the names logs use.
const char* nom_raison(RaisonPerte raison);

}  // namespace orvath::cadriciel::gpu
