#include "coeur/app/veyla/parole.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <string>

#include "donnees/texte/motif.hpp"
#include "donnees/utf8.hpp"

namespace orvath::coeur::veyla {
namespace {

// The six replacements of `texte_pour_la_parole`, in their order.
struct Remplacement {
  std::string_view motif;
  std::string_view par;
};
constexpr std::array<Remplacement, 6> remplacements_de_parole = {{
    // (1) A quoted line, whole (its line break stays).
    {R"((?m)^› [^\n]*)", " "},
    // (2) A fenced code block, to the next fence or the end of the text.
    {R"((?s)```.*?(?:```|\z))", " "},
    // (3) A web link up to the next white space.
    {R"(https?://\S*)", " "},
    // (4) Heading, quotation and list marks at the start of a line.
    {R"((?m)^\s*(?:#{1,6}|>|[-*•])\s+)", ""},
    // (5) Emphasis marks; a lone "*" only where it opens or closes a word.
    {R"(\*\*|__|`|(?<![\w*])\*(?=\S)|(?<=\S)\*(?![\w*]))", ""},
    // (6) Runs of white space.
    {R"(\s+)", " "},
}};

constexpr std::string_view motif_des_bords = R"(\A[\t\p{Zs}]+|[\t\p{Zs}]+\z)";

// The assistant's name as people write it and as speech recognition hears
// it; longer forms first.
constexpr std::string_view formes_du_nom =
    "veyla|veïla|veila|vayla|vaila|weyla|waila|beyla|vey-la|vey la|vé-la|vé la|véla|vèla|vela";

const std::string& motif_du_mot_d_appel() {
  static const std::string motif =
      std::string(R"((?i)\A[\s,.!?…'«»"-]*)"
                  R"((?:(?:dis|hé|he|hey|eh|okay|ok|allô|allo|bonjour|salut|coucou)[\s,!.]+)?)"
                  "(?:") +
      std::string(formes_du_nom) + R"()(?![\p{L}\p{N}])[\s,.!?:;…-]*)";
  return motif;
}

std::optional<std::string> appliquer(std::string_view motif, std::string_view texte,
                                     std::string_view par) {
  auto compile = donnees::motif_en_cache(motif);
  if (!compile) return std::nullopt;
  auto remplace = (*compile)->remplacer_tout(texte, par);
  if (!remplace) return std::nullopt;
  return std::move(*remplace);
}

}  // namespace

std::string texte_pour_la_parole(std::string_view texte) {
  std::string courant = donnees::utf8_avec_remplacement(texte);
  for (const auto& r : remplacements_de_parole) {
    // The patterns are fixed and the text valid: a replacement that cannot
    // run (PCRE2's own limits) leaves the text as it is for that step.
    if (auto suivant = appliquer(r.motif, courant, r.par)) courant = std::move(*suivant);
  }
  if (auto borde = appliquer(motif_des_bords, courant, "")) courant = std::move(*borde);
  return courant;
}

std::optional<std::string> demande_apres_mot_d_appel(std::string_view texte) {
  auto motif = donnees::motif_en_cache(motif_du_mot_d_appel());
  if (!motif) return std::nullopt;
  auto trouve = (*motif)->chercher(texte);
  if (!trouve || !*trouve) return std::nullopt;
  const std::string_view reste = texte.substr((*trouve)->fin);

  // Leading white space off, then the first character in upper case.
  const auto* octets = reinterpret_cast<const std::uint8_t*>(reste.data());
  const std::int32_t longueur = static_cast<std::int32_t>(reste.size());
  std::int32_t i = 0;
  while (i < longueur) {
    const std::int32_t avant = i;
    UChar32 c;
    U8_NEXT(octets, i, longueur, c);
    if (c < 0 || !u_isUWhiteSpace(c)) {
      i = avant;
      break;
    }
  }
  if (i == longueur) return std::string();
  std::int32_t apres = i;
  UChar32 premier;
  U8_NEXT(octets, apres, longueur, premier);
  std::string demande;
  demande.reserve(reste.size() - static_cast<std::size_t>(i) + 4);
  if (premier >= 0) {
    std::uint8_t tampon[U8_MAX_LENGTH];
    std::int32_t n = 0;
    // A code point always fits in U8_MAX_LENGTH bytes.
    U8_APPEND_UNSAFE(tampon, n, u_toupper(premier));
    demande.append(reinterpret_cast<const char*>(tampon), static_cast<std::size_t>(n));
  } else {
    demande.append(reste.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(apres - i)));
  }
  demande.append(reste.substr(static_cast<std::size_t>(apres)));
  return demande;
}

}  // namespace orvath::coeur::veyla
