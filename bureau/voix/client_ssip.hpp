#pragma once

// The client of speech-dispatcher, the desktop's speech service, as it is
// set up before its first use: where its Unix socket is, and the language
// it speaks. Connecting and talking to the service (SSIP) is the speech
// output's work; this only reads the session's environment.
//
//   ClientSsip client = client_ssip();
//   if (!client.socket) ... "speech-dispatcher : pas de dossier XDG_RUNTIME_DIR"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::bureau::voix {

// Shared with the tasks that talk to the service; the speech output fills
// its two tables.
struct EtatDuClientSsip {
  std::mutex verrou;  // "client ssip"
  std::map<std::uint64_t, std::string> messages;
  std::map<std::uint64_t, std::uint64_t> correspondances;
};

struct ClientSsip {
  std::optional<std::filesystem::path> socket;
  std::string langue = "fr";
  int connexion = -1;  // none yet
  std::shared_ptr<EtatDuClientSsip> etat = std::make_shared<EtatDuClientSsip>();
};

// SPEECHD_ADDRESS when it is valid UTF-8 and begins with "unix_socket:"
// (the rest is the path, possibly empty); else
// XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock; else no path.
ClientSsip client_ssip();
ClientSsip client_ssip_de(std::optional<std::string_view> speechd_address,
                          std::optional<std::string_view> xdg_runtime_dir);

}  // namespace orvath::bureau::voix
