#include "bureau/voix/client_ssip.hpp"

#include <cstdlib>

#include "donnees/utf8.hpp"

namespace orvath::bureau::voix {

ClientSsip client_ssip_de(std::optional<std::string_view> speechd_address,
                          std::optional<std::string_view> xdg_runtime_dir) {
  ClientSsip client;
  constexpr std::string_view prefixe = "unix_socket:";
  if (speechd_address && donnees::est_utf8_valide(*speechd_address) && speechd_address->starts_with(prefixe)) {
    client.socket = std::filesystem::path(speechd_address->substr(prefixe.size()));
  } else if (xdg_runtime_dir) {
    client.socket = std::filesystem::path(*xdg_runtime_dir) / "speech-dispatcher/speechd.sock";
  }
  return client;
}

ClientSsip client_ssip() {
  const auto variable = [](const char* nom) -> std::optional<std::string_view> {
    const char* v = std::getenv(nom);
    return v ? std::optional<std::string_view>(v) : std::nullopt;
  };
  return client_ssip_de(variable("SPEECHD_ADDRESS"), variable("XDG_RUNTIME_DIR"));
}

}  // namespace orvath::bureau::voix
