// Small records of the messaging requests: the GIF lists the screens get,
// the pseudonym setting a profile request carries, and the announcement
// tables ("profil-annonce.json", "personne-annoncee.json") that remember
// what was last announced to each contact.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {

struct ResultatGif {
  std::string id;
  std::string titre;
  std::string apercu;
  std::int64_t largeur = 0;
  std::int64_t hauteur = 0;
  std::string gif;
  bool favori = false;
};

// [{"id", "titre", "apercu", "largeur", "hauteur", "gif", "favori"}, ...]
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_liste_gif(std::span<const ResultatGif> gifs);

struct ReglagePseudo {
  std::optional<std::string> pseudo;
  std::optional<bool> messages_prives;
  std::optional<bool> communautes;
  std::optional<bool> pseudo_messagerie;
  friend bool operator==(const ReglagePseudo&, const ReglagePseudo&) = default;
};

// "pseudo", "messagesPrives", "communautes", "pseudoMessagerie", each
// optional (null is none); other keys skipped; a key given twice fails
// with "duplicate field `{}`".
std::expected<ReglagePseudo, donnees::ErreurJson> lire_reglage_pseudo(std::span<const std::uint8_t> octets);

// The table as one object of texts, keys in byte order, written through the
// store; an encoding failure is journaled ("{fichier} n'a pas pu être
// encodé : {erreur}") and nothing is written.
void enregistrer_annonces(donnees::Magasin& magasin, const std::filesystem::path& chemin,
                          const std::map<std::string, std::string>& table);

}  // namespace orvath::coeur::messagerie
