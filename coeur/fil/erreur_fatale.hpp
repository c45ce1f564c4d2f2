#pragma once

#include <string_view>

namespace orvath::coeur {

// Ends the whole process at once: writes "erreur fatale : <texte>" (followed
// by " : <cause>" when a cause is given) and the name of the current thread
// to standard error, then aborts. No exception is thrown, so no `catch` can
// swallow it, no destructor runs, and no thread, task or lock survives it.
[[noreturn]] void erreur_fatale(std::string_view texte, std::string_view cause = {}) noexcept;

}  // namespace orvath::coeur
