#define PCRE2_CODE_UNIT_WIDTH 8
#include "coeur/app/commun/motifs.hpp"

#include <pcre2.h>

#include <charconv>
#include <map>
#include <mutex>
#include <string>

namespace orvath::coeur::commun {

namespace {

struct LibererCode {
  void operator()(pcre2_code* c) const noexcept { pcre2_code_free(c); }
};
struct LibererDonnees {
  void operator()(pcre2_match_data* d) const noexcept { pcre2_match_data_free(d); }
};

using CodePartage = std::shared_ptr<pcre2_code>;

// Patterns compiled for their groups, by full text (prefix included).
CodePartage code_en_cache(const std::string& source) {
  static std::mutex verrou;
  static std::map<std::string, CodePartage, std::less<>> codes;
  {
    std::lock_guard garde(verrou);
    if (auto it = codes.find(source); it != codes.end()) return it->second;
  }
  int erreur = 0;
  PCRE2_SIZE position = 0;
  pcre2_code* brut = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   PCRE2_UTF | PCRE2_UCP, &erreur, &position, nullptr);
  if (brut == nullptr) return nullptr;
  (void)pcre2_jit_compile(brut, PCRE2_JIT_COMPLETE);
  CodePartage code(brut, LibererCode{});
  std::lock_guard garde(verrou);
  // Another thread may have compiled the same text meanwhile: keep one.
  auto [it, nouveau] = codes.emplace(source, std::move(code));
  return it->second;
}

std::string avec_prefixe(std::string_view source, bool insensible) {
  std::string texte;
  texte.reserve(source.size() + 4);
  if (insensible) texte = "(?i)";
  texte.append(source);
  return texte;
}

}  // namespace

std::shared_ptr<const donnees::Motif> motif(std::string_view source, bool insensible) {
  auto m = donnees::motif_en_cache(avec_prefixe(source, insensible));
  if (!m) return nullptr;
  return *m;
}

std::optional<Capture> capturer(std::string_view source, std::string_view sujet, bool insensible) {
  CodePartage code = code_en_cache(avec_prefixe(source, insensible));
  if (!code) return std::nullopt;
  std::unique_ptr<pcre2_match_data, LibererDonnees> donnees(
      pcre2_match_data_create_from_pattern(code.get(), nullptr));
  if (!donnees) return std::nullopt;
  const int n = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(sujet.data()), sujet.size(),
                            0, 0, donnees.get(), nullptr);
  if (n < 0) return std::nullopt;
  std::uint32_t nombre_de_groupes = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &nombre_de_groupes);
  const PCRE2_SIZE* bornes = pcre2_get_ovector_pointer(donnees.get());
  Capture c;
  c.debut = bornes[0];
  c.fin = bornes[1];
  c.groupes.resize(nombre_de_groupes + 1);
  // Groups beyond the return count did not take part; PCRE2 marks the
  // others that did not with PCRE2_UNSET.
  for (std::uint32_t g = 0; g <= nombre_de_groupes && g < static_cast<std::uint32_t>(n); ++g) {
    const PCRE2_SIZE debut = bornes[2 * g];
    const PCRE2_SIZE fin = bornes[2 * g + 1];
    if (debut == PCRE2_UNSET) continue;
    c.groupes[g] = std::string(sujet.substr(debut, fin - debut));
  }
  return c;
}

std::optional<std::int64_t> lire_nombre(std::string_view texte) {
  std::string_view chiffres = texte;
  bool negatif = false;
  if (!chiffres.empty() && (chiffres.front() == '+' || chiffres.front() == '-')) {
    negatif = chiffres.front() == '-';
    chiffres.remove_prefix(1);
  }
  if (chiffres.empty()) return std::nullopt;
  for (char c : chiffres) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Read with the sign so that the most negative value fits.
  std::string avec_signe;
  if (negatif) avec_signe = "-";
  avec_signe.append(chiffres);
  std::int64_t valeur = 0;
  const auto [fin, erreur] =
      std::from_chars(avec_signe.data(), avec_signe.data() + avec_signe.size(), valeur);
  if (erreur != std::errc() || fin != avec_signe.data() + avec_signe.size()) return std::nullopt;
  return valeur;
}

std::optional<std::int64_t> entier_de_capture(const Captures& groupes, std::size_t groupe) {
  if (groupe >= groupes.size() || !groupes[groupe]) return std::nullopt;
  return lire_nombre(*groupes[groupe]);
}

}  // namespace orvath::coeur::commun
