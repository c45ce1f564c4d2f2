#include "bureau/exemple/expressions_exemple.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "bureau/plantage.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau::exemple {

namespace {

struct Expression {
  std::string_view nom;
  std::uint8_t id;
};

constexpr std::array<Expression, 7> emotes = {{
    {"sommet", 0xE1},
    {"boussole", 0xE2},
    {"sapin", 0xE3},
    {"soleil_levant", 0xE4},
    {"chaussure", 0xE5},
    {"feu", 0xE6},
    {"objectif", 0xC1},
}};

constexpr std::array<Expression, 3> autocollants = {{
    {"Au sommet !", 0xA1},
    {"Bravo", 0xA2},
    {"Pique-nique", 0xA3},
}};

// The five codes that the sample texts carry.
constexpr std::array<std::string_view, 5> codes_remplaces = {"sommet", "boussole", "sapin", "soleil_levant",
                                                              "feu"};

// 16 bytes of `id` in URL-safe Base64 without padding.
std::string cle_de_jeton(std::uint8_t id) {
  const std::vector<std::uint8_t> octets(16, id);
  std::string texte = donnees::encoder_base64(octets);
  while (!texte.empty() && texte.back() == '=') texte.pop_back();
  std::ranges::replace(texte, '+', '-');
  std::ranges::replace(texte, '/', '_');
  return texte;
}

}  // namespace

std::string jeton_emote_exemple(std::string_view nom) {
  auto trouve = std::ranges::find(emotes, nom, &Expression::nom);
  if (trouve == emotes.end()) paniquer("une émote de l'exemple");
  return "<:" + std::string(nom) + ":" + cle_de_jeton(trouve->id) + ">";
}

std::string autocollant_exemple(std::string_view nom) {
  auto trouve = std::ranges::find(autocollants, nom, &Expression::nom);
  if (trouve == autocollants.end()) paniquer("un autocollant de l'exemple");
  return "<autocollant:" + cle_de_jeton(trouve->id) + ">";
}

std::string remplacer_emotes_exemple(std::string_view texte) {
  std::string resultat;
  std::size_t i = 0;
  while (i < texte.size()) {
    bool remplace = false;
    if (texte[i] == ':') {
      for (std::string_view code : codes_remplaces) {
        const std::string_view reste = texte.substr(i + 1);
        if (reste.starts_with(code) && reste.size() > code.size() && reste[code.size()] == ':') {
          resultat += jeton_emote_exemple(code);
          i += code.size() + 2;
          remplace = true;
          break;
        }
      }
    }
    if (!remplace) resultat += texte[i++];
  }
  return resultat;
}

std::optional<std::string_view> theme_exemple(std::string_view prenom) {
  static constexpr std::pair<std::string_view, std::string_view> themes[] = {
      {"Aurel", "aurore"},   {"Aurélien", "aurore"}, {"Vous", "aurore"},    {"Odile", "cerisier"},
      {"Salomé", "papillons"}, {"Yann", "orage"},    {"Noé", "celeste"},
  };
  for (const auto& [nom, theme] : themes) {
    if (nom == prenom) return theme;
  }
  return std::nullopt;
}

}  // namespace orvath::bureau::exemple
