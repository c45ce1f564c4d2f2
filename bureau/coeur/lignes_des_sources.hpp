#pragma once

// The row decoders of the host's data sources: one object of a request
// answer in, one compact row out, identifiers turned into handles. A
// missing key, or a value of another kind, gives the field's default
// (empty text, false, 0, nothing); an integer field takes a non-negative
// whole number, anything else giving 0. Identifiers are Base64 texts of
// the standard alphabet with canonical padding.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bureau/coeur/table_des_identifiants.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct LigneRappel {
  Poignee poignee = 0;
  std::string titre;
  std::string sous_titre;
  bool fait = false;
  friend bool operator==(const LigneRappel&, const LigneRappel&) = default;
};

// "id" as text (its bytes; the empty text when missing), "titre", the
// non-empty ones of "echeance" and "espace" joined with " · ", "fait".
LigneRappel ligne_de_rappel(const donnees::ValeurRequete& objet, TableDesIdentifiants& table);

// A member present in a voice room, as the communities state gives it.
struct PresentDuSalon {
  std::optional<std::vector<std::uint8_t>> photo;
  bool parle = false;
  bool moi = false;
  friend bool operator==(const PresentDuSalon&, const PresentDuSalon&) = default;
};
// The members present in a voice room, from the room's identifier bytes.
using PresentsDuSalonVocal =
    std::function<std::vector<PresentDuSalon>(std::span<const std::uint8_t> salon)>;

struct LigneSalon {
  Poignee poignee = 0;
  std::string nom;
  std::vector<PresentDuSalon> presents;
  std::optional<std::string> dernier;
  bool lent_actif = false;
  std::int32_t lent = 0;
  bool non_lu = false;
  std::uint64_t mentions = 0;
  bool mention = false;
  bool adulte = false;
  bool sourdine = false;
  // 2 for a voice room; otherwise 0 when "ecrire" is true, else 1.
  std::uint8_t ecriture = 1;
  friend bool operator==(const LigneSalon&, const LigneSalon&) = default;
};

// The first decodable room of `objets`, which advances past it (and past
// the rooms skipped for an "id" that does not decode); nothing at the end.
std::optional<LigneSalon> ligne_de_salon(std::span<const donnees::ValeurRequete>& objets,
                                         TableDesIdentifiants& table,
                                         const PresentsDuSalonVocal& presents);

struct CategorieSalons {
  std::optional<Poignee> poignee;
  std::string nom;
  std::vector<LigneSalon> salons;
  friend bool operator==(const CategorieSalons&, const CategorieSalons&) = default;
};

std::optional<CategorieSalons> categorie_de_salons(std::span<const donnees::ValeurRequete>& objets,
                                                   TableDesIdentifiants& table,
                                                   const PresentsDuSalonVocal& presents);

using CleDeMembre = std::array<std::uint8_t, 32>;

struct LignePrive {
  Poignee poignee = 0;
  std::string pseudo;
  std::string ligne;
  std::shared_ptr<const std::vector<std::uint8_t>> photo;
  std::int64_t dernier_message = 0;  // seconds since 1970
  std::uint64_t non_lus = 0;
};

// "membre" decoded (a room skipped when it does not decode); the photo is
// looked up only for a 32-byte key; the last-message time (milliseconds)
// divided by 1,000.
std::optional<LignePrive> ligne_de_prive(
    std::span<const donnees::ValeurRequete>& objets, TableDesIdentifiants& table,
    const std::map<CleDeMembre, std::shared_ptr<const std::vector<std::uint8_t>>>& photos,
    const std::map<CleDeMembre, std::int64_t>& derniers_messages);

// The display rank of a reaction, 0 to 6, by its exact bytes: heart (with
// its variation selector) 0, thumbs up 1, thumbs down 2, tears of joy 3,
// double exclamation (with selector) 4, question mark 5, anything else 6.
std::uint8_t rang_de_reaction(std::string_view emoji) noexcept;

// Sorts reactions by rank, keeping the order of equal ranks.
void trier_reactions(std::vector<std::string>& reactions);

}  // namespace orvath::bureau
