#pragma once
// A stand-in for the session's secret service, reached by the same two
// commands as the real tool ("lookup" and "store" with the same attributes)
// and answering the same way: the secret on standard output, exit status 1
// with nothing written when there is no entry, the tool's error line
// otherwise. The secret lives in a file of a test folder; a mode file makes
// it locked, absent from the session bus, or refusing to store. Each call
// appends its arguments to "appels" and the list of its open descriptors
// to "descripteurs".

#include <filesystem>
#include <string>
#include <string_view>

#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::essai {

class TrousseauDEssai {
 public:
  explicit TrousseauDEssai(const std::filesystem::path& dossier) : dossier_(dossier / "trousseau") {
    std::filesystem::create_directories(dossier_ / "bin");
    ecrire_fichier(outil(), script());
    std::filesystem::permissions(outil(), std::filesystem::perms(0755));
  }

  // The tool's path, named as the real one.
  std::filesystem::path outil() const { return dossier_ / "bin/secret-tool"; }
  std::filesystem::path dossier_des_outils() const { return dossier_ / "bin"; }

  // "" (normal), "verrouille", "sans_service", "bus_inconnu",
  // "refus_rangement", "rangement_perdu" or "erreur_en_lignes".
  void regler_mode(std::string_view mode) const { ecrire_fichier(dossier_ / "mode", mode); }
  void ranger(std::string_view secret) const { ecrire_fichier(dossier_ / "secret", secret); }
  std::string secret() const { return lire_fichier(dossier_ / "secret"); }
  bool a_un_secret() const { return std::filesystem::exists(dossier_ / "secret"); }
  std::string appels() const { return lire_fichier(dossier_ / "appels"); }
  std::string descripteurs() const { return lire_fichier(dossier_ / "descripteurs"); }

 private:
  std::string script() const {
    return "#!/bin/sh\n"
           "etat='" + dossier_.string() + "'\n"
           R"(printf '%s\n' "$*" >>"$etat/appels"
ls -l /proc/$$/fd >>"$etat/descripteurs" 2>/dev/null
mode=$(cat "$etat/mode" 2>/dev/null)
case "$mode" in
  verrouille) echo "secret-tool: Cannot get secret of a locked object" >&2; exit 1;;
  sans_service) echo "secret-tool: The name org.freedesktop.secrets was not provided by any .service files" >&2; exit 1;;
  bus_inconnu) echo "Error: org.freedesktop.DBus.Error.ServiceUnknown" >&2; exit 1;;
  erreur_en_lignes) printf 'secret-tool: a secret-tool: b\r\nsecond\n' >&2; exit 2;;
  refus_rangement) if [ "$1" = store ]; then echo "secret-tool: refused" >&2; exit 1; fi;;
  rangement_perdu) if [ "$1" = store ]; then cat >/dev/null; exit 0; fi;;
esac
case "$1" in
  lookup) if [ -f "$etat/secret" ]; then cat "$etat/secret"; exit 0; fi; exit 1;;
  store) cat >"$etat/secret"; exit 0;;
esac
exit 3
)";
  }

  std::filesystem::path dossier_;
};

}  // namespace orvath::bureau::essai
