// Compiled regular expressions (PCRE2) and the process-wide cache of them.
//
// Every pattern is compiled in UTF mode with Unicode properties (\w, \s, \d
// and case folding know letters beyond ASCII); other options go inline in
// the pattern text ("(?i)", "(?m)", "(?s)"), so the text alone names the
// compiled pattern and is the cache key.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::donnees {

// A compiled pattern. Immutable once built; any number of threads may match
// with it at once.
class Motif {
 public:
  // Compiles `source`; fails with the French text "motif invalide : ..."
  // naming PCRE2's reason and the position.
  static std::expected<std::unique_ptr<Motif>, std::string> compiler(std::string_view source);

  ~Motif();
  Motif(const Motif&) = delete;
  Motif& operator=(const Motif&) = delete;

  const std::string& source() const noexcept { return source_; }

  // Where the whole pattern matched: bytes [debut, fin) of the subject.
  struct Correspondance {
    std::size_t debut = 0;
    std::size_t fin = 0;
  };

  // The first match at or after byte `depart`; nothing when there is none.
  // Fails when the subject is not valid UTF-8 or the match cannot run (for
  // instance when it exceeds PCRE2's limits).
  std::expected<std::optional<Correspondance>, std::string> chercher(std::string_view sujet,
                                                                     std::size_t depart = 0) const;

  // The subject with every match replaced by `remplacement`, taken
  // literally. Fails as `chercher` does.
  std::expected<std::string, std::string> remplacer_tout(std::string_view sujet,
                                                         std::string_view remplacement) const;

 private:
  Motif(std::string source, void* code) : source_(std::move(source)), code_(code) {}

  std::string source_;
  void* code_;  // pcre2_code_8
};

// The compiled pattern for `source`, compiled on first use and kept for the
// life of the process; later calls with the same text share it. Safe to call
// from any thread. A pattern that does not compile is not kept.
std::expected<std::shared_ptr<const Motif>, std::string> motif_en_cache(std::string_view source);

}  // namespace orvath::donnees
