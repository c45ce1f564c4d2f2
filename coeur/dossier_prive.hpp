#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace orvath::coeur {

// Creates `dossier` and every missing parent with the permission bits 0700
// (before the process mask): the data folder holds the door token and files
// not yet sealed, and the core's folders in the shared temporary folder
// hold content of the account, so none of them is readable by other users.
// A component that exists already is left as it is. Fails with the system
// error of the first component that cannot be created (or exists and is
// not a folder).
std::expected<void, std::error_code> creer_dossier_prive(const std::filesystem::path& dossier);

}  // namespace orvath::coeur
