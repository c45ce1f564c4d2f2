#pragma once

// The fixed catalogues shared by the communities screen and its sheets:
// the rubrics of the community settings sheet, the icons of the member
// menu's actions, and the summary of a community as its card shows it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct RubriqueDeGestion {
  std::string_view titre;
  std::string_view icone;
  std::string_view description;
};

// The rubric of a key (bytes compared); any other key gives "Réglages"
// with the icon "gear-six" and no description.
RubriqueDeGestion rubrique_de_gestion(std::string_view cle) noexcept;

// The icon of a member-menu action; any other key gives "dots-three".
std::string_view icone_d_action_de_membre(std::string_view cle) noexcept;

// What the summary card of a community shows, read from a community object
// of a request answer (a value that is not an object reads as an empty one).
struct ResumeDeCommunaute {
  std::string nom;
  std::int64_t membres = 0;
  bool publique = false;
  std::optional<std::vector<std::uint8_t>> icone;
  std::optional<std::string> description;
  // Tint index from the decoded "id", else from the name.
  std::uint8_t indice_de_teinte = 0;
  // "{membres} membres · {publique | privée, chiffrée}".
  std::string ligne_des_membres() const;
};

ResumeDeCommunaute resume_de_communaute(const donnees::ValeurRequete& communaute);

}  // namespace orvath::bureau
