#define PCRE2_CODE_UNIT_WIDTH 8
#include "donnees/texte/motif.hpp"

#include <pcre2.h>

#include <fmt/format.h>

#include <mutex>
#include <unordered_map>

namespace orvath::donnees {
namespace {

std::string message_pcre2(int code) {
  PCRE2_UCHAR tampon[256];
  const int n = pcre2_get_error_message(code, tampon, sizeof tampon);
  if (n < 0) return fmt::format("erreur PCRE2 {}", code);
  return std::string(reinterpret_cast<const char*>(tampon), static_cast<std::size_t>(n));
}

struct LibererDonnees {
  void operator()(pcre2_match_data* d) const noexcept { pcre2_match_data_free(d); }
};

// Hashing by text, looked up with a string_view without building a string.
struct HachageTexte {
  using is_transparent = void;
  std::size_t operator()(std::string_view t) const noexcept { return std::hash<std::string_view>{}(t); }
};

}  // namespace

std::expected<std::unique_ptr<Motif>, std::string> Motif::compiler(std::string_view source) {
  int erreur = 0;
  PCRE2_SIZE position = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   PCRE2_UTF | PCRE2_UCP, &erreur, &position, nullptr);
  if (code == nullptr) {
    return std::unexpected(
        fmt::format("motif invalide : {} (position {})", message_pcre2(erreur), position));
  }
  // The JIT only speeds matching up; without it the interpreter is used.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return std::unique_ptr<Motif>(new Motif(std::string(source), code));
}

Motif::~Motif() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

std::expected<std::optional<Motif::Correspondance>, std::string> Motif::chercher(
    std::string_view sujet, std::size_t depart) const {
  auto* code = static_cast<pcre2_code*>(code_);
  std::unique_ptr<pcre2_match_data, LibererDonnees> donnees(
      pcre2_match_data_create_from_pattern(code, nullptr));
  if (!donnees) return std::unexpected(std::string("mémoire épuisée"));
  const int resultat = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(sujet.data()), sujet.size(),
                                   depart, 0, donnees.get(), nullptr);
  if (resultat == PCRE2_ERROR_NOMATCH) return std::optional<Correspondance>();
  if (resultat < 0) return std::unexpected(message_pcre2(resultat));
  const PCRE2_SIZE* bornes = pcre2_get_ovector_pointer(donnees.get());
  return std::optional<Correspondance>(Correspondance{bornes[0], bornes[1]});
}

std::expected<std::string, std::string> Motif::remplacer_tout(std::string_view sujet,
                                                               std::string_view remplacement) const {
  auto* code = static_cast<pcre2_code*>(code_);
  const std::uint32_t options =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  std::string sortie(sujet.size() + 16, '\0');
  for (int essai = 0; essai < 2; ++essai) {
    PCRE2_SIZE longueur = sortie.size();
    const int resultat = pcre2_substitute(
        code, reinterpret_cast<PCRE2_SPTR>(sujet.data()), sujet.size(), 0, options, nullptr,
        nullptr, reinterpret_cast<PCRE2_SPTR>(remplacement.data()), remplacement.size(),
        reinterpret_cast<PCRE2_UCHAR*>(sortie.data()), &longueur);
    if (resultat >= 0) {
      sortie.resize(longueur);
      return sortie;
    }
    if (resultat != PCRE2_ERROR_NOMEMORY) return std::unexpected(message_pcre2(resultat));
    // The needed length (with room for the terminating zero) is known now.
    sortie.assign(longueur, '\0');
  }
  return std::unexpected(std::string("remplacement : tampon insuffisant"));
}

std::expected<std::shared_ptr<const Motif>, std::string> motif_en_cache(std::string_view source) {
  static std::mutex verrou;
  static std::unordered_map<std::string, std::shared_ptr<const Motif>, HachageTexte, std::equal_to<>>
      cache;
  std::lock_guard garde(verrou);
  if (auto trouve = cache.find(source); trouve != cache.end()) return trouve->second;
  // Compiled under the lock: each text is compiled exactly once.
  auto motif = Motif::compiler(source);
  if (!motif) return std::unexpected(std::move(motif.error()));
  std::shared_ptr<const Motif> partage = std::move(*motif);
  cache.emplace(std::string(source), partage);
  return partage;
}

}  // namespace orvath::donnees
