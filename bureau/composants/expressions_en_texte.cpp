#include "bureau/composants/expressions_en_texte.hpp"

#include <algorithm>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::composants {

namespace {

constexpr std::size_t taille_max_du_jeton = 180;

bool alphanumerique(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool de_nom(char c) noexcept { return alphanumerique(c) || c == '_'; }
bool de_base64_url(char c) noexcept { return alphanumerique(c) || c == '-' || c == '_'; }

bool fait_de(std::string_view texte, bool (*admis)(char) noexcept) {
  return std::all_of(texte.begin(), texte.end(), admis);
}

// URL-safe base64 without padding, trailing "=" removed first, the unused
// final bits required zero.
std::optional<std::vector<std::uint8_t>> decoder_base64_url(std::string_view texte) {
  while (texte.ends_with('=')) texte.remove_suffix(1);
  if (texte.size() % 4 == 1) return std::nullopt;
  std::string standard(texte);
  for (char& c : standard) {
    if (c == '+' || c == '/') return std::nullopt;
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  standard.append((4 - standard.size() % 4) % 4, '=');
  return donnees::decoder_base64(standard, donnees::BitsRestants::DoiventEtreNuls);
}

bool passe_valide(std::string_view jeton) {
  if (jeton.size() < 68 || jeton.size() > 111 || !fait_de(jeton, de_base64_url)) return false;
  const auto octets = decoder_base64_url(jeton);
  if (!octets || (octets->size() != 51 && octets->size() != 83)) return false;
  const auto& o = *octets;
  const bool forme_longue = o.size() == 83;
  return o[0] == 1 && o[50] <= 2 && ((o[49] & 1) != 0) == forme_longue;
}

}  // namespace

std::optional<ExpressionEnTexte> lire_expression_en_texte(std::string_view jeton_texte) {
  if (jeton_texte.size() < 3 || jeton_texte.size() > taille_max_du_jeton) return std::nullopt;
  if (!jeton_texte.starts_with("<:") || !jeton_texte.ends_with('>')) return std::nullopt;
  std::string_view interieur = jeton_texte.substr(2, jeton_texte.size() - 3);
  std::vector<std::string_view> parties;
  for (;;) {
    const std::size_t deux_points = interieur.find(':');
    parties.push_back(interieur.substr(0, deux_points));
    if (deux_points == std::string_view::npos) break;
    interieur.remove_prefix(deux_points + 1);
  }
  if (parties.size() < 2 || parties.size() > 3) return std::nullopt;
  const std::string_view nom = parties[0];
  const std::string_view id = parties[1];
  if (nom.size() < 2 || nom.size() > 32 || !fait_de(nom, de_nom)) return std::nullopt;
  if (id.size() != 22 || !fait_de(id, de_base64_url)) return std::nullopt;
  ExpressionEnTexte expression{.nom = std::string(nom)};
  if (parties.size() == 3) {
    if (!passe_valide(parties[2])) return std::nullopt;
    expression.jeton = std::string(parties[2]);
  }
  const auto octets = decoder_base64_url(id);
  if (!octets || octets->size() != expression.id.size()) return std::nullopt;
  std::copy(octets->begin(), octets->end(), expression.id.begin());
  return expression;
}

std::vector<SegmentDeTexte> decouper_emotes(std::string_view texte) {
  std::vector<SegmentDeTexte> segments;
  std::size_t debut = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t ouverture = texte.find("<:", pos);
    if (ouverture == std::string_view::npos) break;
    const std::size_t fermeture = texte.find('>', ouverture);
    if (fermeture == std::string_view::npos || fermeture - ouverture >= taille_max_du_jeton) {
      pos = ouverture + 2;
      continue;
    }
    auto expression = lire_expression_en_texte(texte.substr(ouverture, fermeture + 1 - ouverture));
    if (!expression) {
      pos = ouverture + 2;
      continue;
    }
    if (debut < ouverture) segments.push_back({debut, ouverture, std::nullopt});
    segments.push_back({ouverture, fermeture + 1, std::move(expression)});
    debut = pos = fermeture + 1;
  }
  if (debut < texte.size()) segments.push_back({debut, texte.size(), std::nullopt});
  return segments;
}

std::string identifiant_en_texte(const std::array<std::uint8_t, 16>& id) { return donnees::encoder_base64(id); }

std::optional<std::string> communaute_de_l_expression(const std::optional<std::string>& jeton,
                                                      const std::optional<std::string>& communaute) {
  if (!jeton) return communaute;
  const auto octets = decoder_base64_url(*jeton);
  if (!octets || octets->size() <= 16) return std::nullopt;
  return donnees::encoder_base64(std::span(*octets).subspan(1, 16));
}

}  // namespace orvath::composants
