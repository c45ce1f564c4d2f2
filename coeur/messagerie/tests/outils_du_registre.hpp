#pragma once
// Helpers of the engine's tests: running a coroutine to its end, and a
// registry in a temporary folder with a fixed key and clock.

#include <utility>

#include <exception>
#include <memory>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/messagerie/registre.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/fil/tests/executer.hpp"

namespace orvath::coeur::messagerie::essais {

using orvath::essais::DossierTemporaire;

using coeur::essais::executer;

inline protocole::Cle32 cle_de_test(std::uint8_t octet = 7) {
  std::array<std::uint8_t, 32> b;
  b.fill(octet);
  return protocole::Cle32(b);
}

inline protocole::Octets boite_de_test(std::uint8_t octet = 1) { return protocole::Octets(32, octet); }

// 2026-12-17 12:00:00 UTC.
inline constexpr std::int64_t midi_ms = 1797508800000;

inline std::shared_ptr<RegistreDeReception> registre_dans(const std::filesystem::path& dossier,
                                                          std::uint8_t boite = 1,
                                                          std::int64_t* horloge = nullptr) {
  HorlogeMs h = [horloge] { return horloge ? *horloge : midi_ms; };
  return *nouveau_registre_de_reception(dossier, boite_de_test(boite), cle_de_test(), nullptr, h);
}

inline std::shared_ptr<RegistreDeReception> registre_dans_boite(const std::filesystem::path& dossier,
                                                                protocole::VueOctets boite) {
  return *nouveau_registre_de_reception(dossier, boite, cle_de_test(), nullptr, [] { return midi_ms; });
}

}  // namespace orvath::coeur::messagerie::essais
