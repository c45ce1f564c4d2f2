#include "bureau/exemple/etat_pont_exemple.hpp"

#include <array>

#include <fmt/format.h>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau::exemple {

using donnees::ValeurRequete;

namespace {

std::string octets_en_base64(std::uint8_t valeur, std::size_t nombre) {
  const std::vector<std::uint8_t> octets(nombre, valeur);
  return donnees::encoder_base64(octets);
}

}  // namespace

ValeurRequete identifiants_exemple(std::uint8_t index, std::string_view nom, bool verifie, bool bloque) {
  ValeurRequete code = nullptr;
  ValeurRequete code_ajout = nullptr;
  if (!verifie) {
    ValeurRequete groupes = ValeurRequete::tableau();
    for (std::string_view g : code_de_securite_exemple) groupes.ajouter(g);
    code = std::move(groupes);
    code_ajout = code_de_securite_exemple[0];
  }
  return ValeurRequete::objet({
      {"numero", octets_en_base64(index, 32)},
      {"nom", nom},
      {"verifie", verifie},
      {"bloque", bloque},
      {"code", std::move(code)},
      {"codeAjout", std::move(code_ajout)},
      {"codeEnAttente", false},
      {"confirmeAjout", verifie},
      {"confirmeSecurite", verifie},
      {"conversation", fmt::format("00000000-0000-0000-0000-0000000000{:02X}", index)},
      {"personne", fmt::format("00000000-0000-0000-0001-0000000000{:02X}", index)},
      {"espace", nullptr},
      {"ajoute", std::uint64_t{1760000000000}},
      {"appareils", std::uint64_t{2}},
  });
}

ValeurRequete::Tableau catalogue_exemple() {
  return {
      ValeurRequete::objet({{"id", "vuriduvur-3b"},
                            {"nom", "Vuriduvur 3B"},
                            {"description", "Rapide, pour la plupart des ordinateurs."},
                            {"taille", std::uint64_t{2150000000}},
                            {"tailleTexte", "2,15 Go"}}),
      ValeurRequete::objet({{"id", "vuriduvur-8b"},
                            {"nom", "Vuriduvur 8B"},
                            {"description", "Plus fine, pour les ordinateurs de 16 Go de mémoire."},
                            {"taille", std::uint64_t{4910000000}},
                            {"tailleTexte", "4,91 Go"}}),
  };
}

EtatPontExemple reponses_exemple_messagerie() {
  EtatPontExemple e;
  const std::tuple<std::uint8_t, std::string_view, bool, bool> contacts[] = {
      {1, "Maëlle Perrin", false, false}, {2, "Éloi Chevalier", true, false}, {3, "Nina Rolland", true, false},
      {4, "Odile Vasseur", true, false},  {5, "Yann Guérin", true, false},    {6, "Quentin Marchand", false, true},
  };
  for (const auto& [index, nom, verifie, bloque] : contacts) {
    e.contacts.push_back(identifiants_exemple(index, nom, verifie, bloque));
  }
  e.mes_stories.push_back(ValeurRequete::objet({
      {"id", "S0"},
      {"auteur", "moi"},
      {"nature", "texte"},
      {"texte", "En route pour Lyon 🚄"},
      {"couleur", ValeurRequete::tableau({88, 86, 214})},
      {"quand", "il y a 2 h"},
      {"vue", true},
      {"vuePar", ValeurRequete::tableau({
                     ValeurRequete::objet({{"id", "x"}, {"nom", "Odile Vasseur"}, {"quand", "il y a 1 h"}}),
                     ValeurRequete::objet({{"id", "y"}, {"nom", "Éloi Chevalier"}, {"quand", "il y a 40 min"}}),
                 })},
  }));
  e.etat_maj = ValeurRequete::objet({{"etat", "inactif"}, {"fraction", 0.0}, {"essai", false}});
  e.invitations_de_groupe.push_back(ValeurRequete::objet({
      {"id", octets_en_base64(9, 16)},
      {"nom", "Club de lecture"},
      {"membres", 4},
      {"inconnus", 1},
      {"invitant", "Nina Rolland"},
  }));
  return e;
}

std::string texte_d_identifiant_exemple(std::uint64_t poignee) {
  return fmt::format("00000000-0000-0000-0000-{:012X}", poignee);
}

std::optional<std::uint64_t> identifiant_de_texte_exemple(std::string_view texte) {
  const std::size_t tiret = texte.rfind('-');
  std::string_view groupe = tiret == std::string_view::npos ? texte : texte.substr(tiret + 1);
  if (groupe.starts_with('+')) groupe.remove_prefix(1);
  if (groupe.empty()) return std::nullopt;
  std::uint64_t valeur = 0;
  for (char c : groupe) {
    std::uint64_t chiffre = 0;
    if (c >= '0' && c <= '9') {
      chiffre = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      chiffre = static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      chiffre = static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (valeur > (UINT64_MAX >> 4)) return std::nullopt;
    valeur = (valeur << 4) | chiffre;
  }
  return valeur;
}

}  // namespace orvath::bureau::exemple
