#pragma once

// The screens' request cache: the last answer to each request (its name and
// its arguments), served at once to a screen that draws, and the rules that
// say when an answer must be fetched again.
//
// An entry is fetched when it is new and again each time it was made stale,
// never twice within 0.4 s: a screen that redraws continuously sends no
// request per frame. It goes stale when an action of its request family is
// sent (`invalider_la_famille`), or when a core topic maps to one of the
// screen subjects its callers named (`perimer_le_sujet`). Every 257th
// consultation purges the entries that nobody read for 900 s and that are
// not being fetched.
//
//   const auto cle = CacheDesRequetes::cle_de("reglages.etat", {});
//   auto c = cache.consulter(cle, sujets, maintenant);   // the copy to draw
//   if (c.rafraichir_apres) { ... fetch after the wait, then:
//     if (cache.terminer(cle, reponse, plus_tard)) mark the subjects; }
//
// Shared between the GUI thread and the host's tasks behind one mutex, held
// only while an entry is found and changed, never across a fetch. The
// instants are the caller's (the host's monotonic clock), so that tests
// move them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// The family of a request name: the part before its first ".", or the
// whole name without a dot.
std::string_view famille_de_requete(std::string_view nom) noexcept;

class CacheDesRequetes {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duree = std::chrono::steady_clock::duration;

  // Two fetches of one key are at least this far apart.
  static constexpr std::chrono::milliseconds ecart_des_envois{400};
  // An entry unread for this long goes at the next purge.
  static constexpr std::chrono::seconds duree_sans_usage{900};
  // The consultations between two purges, the purging one excluded.
  static constexpr std::uint32_t appels_entre_purges = 256;

  struct Entree {
    std::string cle;
    donnees::ValeurRequete valeur;  // null until the first answer
    Instant dernier_envoi{};        // the last completed fetch
    Instant dernier_usage{};        // the last consultation
    bool perimee = true;            // must be fetched again
    bool en_cours = false;          // a fetch runs
    // The screen subjects its callers named, each once, in order of first
    // naming.
    std::vector<std::string> sujets;
  };

  // What a consultation gives: the copy to draw and, when the entry must
  // be fetched, the wait before the fetch (zero or more). The entry is then
  // marked as being fetched: the caller must fetch and end with `terminer`.
  struct Consultation {
    donnees::ValeurRequete valeur;
    std::optional<Duree> rafraichir_apres;
  };

  // The key: the name, one space, the arguments as compact JSON.
  static std::string cle_de(std::string_view nom, const donnees::ValeurRequete& arguments);

  // One read of a screen: counts the call (purging on every 257th), makes
  // the entry when it is new (null, stale, last fetch 0.4 s before
  // `maintenant`), records its use and the subjects, and starts a fetch
  // when the entry is stale and none runs.
  Consultation consulter(const std::string& cle, std::span<const std::string_view> sujets, Instant maintenant);

  // The end of a fetch: stores the answer and its instant and clears the
  // fetch flag. True when the answer differs from the value it replaces
  // (whole JSON equality); false also when the entry was purged meanwhile
  // (the answer is dropped).
  bool terminer(const std::string& cle, donnees::ValeurRequete reponse, Instant maintenant);

  // Marks stale every entry whose key, up to its first "." (the whole key
  // when it has none), equals the family of `nom`. Running fetches still
  // complete; the next consultation fetches again.
  void invalider_la_famille(std::string_view nom);
  // Marks stale every entry whose subjects hold `sujet` (bytes compared).
  void perimer_le_sujet(std::string_view sujet);

  // A copy of an entry, for tests and diagnostics.
  std::optional<Entree> lire(std::string_view cle) const;
  std::size_t taille() const;
  // The entries being fetched.
  std::size_t nombre_en_cours() const;

 private:
  void purger(Instant maintenant);

  mutable std::mutex verrou_;
  std::unordered_map<std::string, Entree> entrees_;
  std::atomic<std::uint32_t> appels_{0};
};

}  // namespace orvath::bureau
