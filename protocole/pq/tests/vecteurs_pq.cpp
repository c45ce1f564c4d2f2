#include "protocole/pq/tests/vecteurs_pq.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/soutien/chemins.hpp"

namespace orvath::protocole::pq::tests {

std::optional<donnees::ValeurRequete> lire_vecteurs(std::string_view nom) {
  const std::filesystem::path chemin =
      std::filesystem::path(orvath::essais::vecteurs()) / "wycheproof" / std::string(nom);
  if (!std::filesystem::exists(chemin)) {
    return std::nullopt;
  }
  std::ifstream fichier(chemin, std::ios::binary);
  std::stringstream contenu;
  contenu << fichier.rdbuf();
  auto valeur = donnees::lire_json_general(contenu.str());
  EXPECT_TRUE(valeur.has_value()) << nom << " : " << (valeur ? "" : valeur.error());
  if (!valeur) {
    return donnees::ValeurRequete{};
  }
  return std::move(*valeur);
}

std::vector<std::uint8_t> depuis_hex(std::string_view hex) {
  auto chiffre = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::vector<std::uint8_t> octets;
  EXPECT_EQ(hex.size() % 2, 0u);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int h = chiffre(hex[i]);
    const int l = chiffre(hex[i + 1]);
    EXPECT_TRUE(h >= 0 && l >= 0) << "hexadécimal invalide";
    octets.push_back(static_cast<std::uint8_t>((h << 4) | (l & 0x0F)));
  }
  return octets;
}

std::string vers_hex(const std::uint8_t* octets, std::size_t n) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(chiffres[octets[i] >> 4]);
    s.push_back(chiffres[octets[i] & 0x0F]);
  }
  return s;
}

std::string texte_de(const donnees::ValeurRequete& cas, std::string_view cle) {
  const auto* v = cas.trouver(cle);
  if (v == nullptr || !v->est_texte()) {
    return {};
  }
  return v->texte();
}

std::vector<std::uint8_t> octets_de(const donnees::ValeurRequete& cas, std::string_view cle) {
  return depuis_hex(texte_de(cas, cle));
}

bool a_drapeau(const donnees::ValeurRequete& cas, std::string_view drapeau) {
  const auto* d = cas.trouver("flags");
  if (d == nullptr || !d->est_tableau()) {
    return false;
  }
  for (const auto& f : d->elements()) {
    if (f.est_texte() && f.texte() == drapeau) {
      return true;
    }
  }
  return false;
}

}  // namespace orvath::protocole::pq::tests
