#include "bureau/exemple/quotidien_exemple.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace orvath::bureau::exemple {

bool QuotidienExemple::espace_de_conversation(std::string_view conversation, std::string_view nom,
                                              ModeEspace mode) {
  std::lock_guard garde(verrou_);
  auto lie = [&](const EspaceLieExemple& e) { return e.conversation == conversation || e.id == conversation; };
  switch (mode) {
    case ModeEspace::retirer:
      std::erase_if(espaces_, lie);
      return false;
    case ModeEspace::demander:
      return std::ranges::any_of(espaces_, lie);
    case ModeEspace::assurer:
      if (std::ranges::any_of(espaces_, lie)) return true;
      espaces_.push_back({fmt::format("00000000-0000-0000-0002-{:012X}", ++compteur_), std::string(nom),
                          std::string(conversation), {"Vous", "Nina Rolland", "Éloi Marchand"}, 0xFF9500});
      return true;
  }
  return false;
}

std::vector<EspaceLieExemple> QuotidienExemple::espaces() const {
  std::lock_guard garde(verrou_);
  return espaces_;
}

}  // namespace orvath::bureau::exemple
