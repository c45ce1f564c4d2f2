#include "bureau/hote/route_de_lien.hpp"

#include "bureau/ligne_de_commande.hpp"

namespace orvath::bureau {

std::string mot_de_route(std::string_view lien) {
  const auto debut = lien.find("://");
  if (debut == std::string_view::npos) return {};
  auto reste = lien.substr(debut + 3);
  reste = reste.substr(0, reste.find_first_of("#/?"));
  std::string mot(reste);
  for (char& c : mot) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return mot;
}

std::optional<RouteDeLien> decoder_lien(std::string_view lien) {
  if (!est_lien_profond(lien) || lien.find("://") == std::string_view::npos) return std::nullopt;
  const std::string mot = mot_de_route(lien);
  if (mot.empty()) return SansRoute{};
  if (mot == "c") return LienCommunautes{std::string(lien)};
  if (mot == "i") return LienMessages{std::string(lien)};
  if (mot == "veyla" || mot == "zerval") return OuvrirAssistant{};
  if (mot == "reglages") return OuvrirReglages{};
  if (mot == "aujourdhui") return AllerALaPage{0};
  if (mot == "nouveau-message") return NouveauMessage{};
  if (auto page = page_de_depart(mot)) return AllerALaPage{static_cast<std::uint8_t>(*page)};
  return SansRoute{};
}

}  // namespace orvath::bureau
