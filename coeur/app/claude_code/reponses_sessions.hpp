#pragma once

// The pieces that the two request dispatchers of the supervision share for
// the conversation and project requests: the arguments of
// "claude.projets", the thread that reads a conversation, and the writing of
// conversation entries and of a session's size in the answers. Dates in
// answers are written as milliseconds since 1970-01-01 (the bridge answers'
// date strategy).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/claude_code/transcription.hpp"
#include "coeur/fil/un_coup.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The prefix of every error of reading a request's arguments.
inline constexpr std::string_view prefixe_donnees_illisibles = "Les données reçues ne se lisent pas : ";

struct ArgumentsProjets {
  std::optional<std::vector<std::string>> extra;  // folders to consider besides the ones found
  std::optional<std::uint64_t> limite;            // the most projects to give
  friend bool operator==(const ArgumentsProjets&, const ArgumentsProjets&) = default;
};

// The arguments of "claude.projets" (an empty text reads as "{}"): "extra"
// null or a list of texts, "limite" null or a whole number of at least 0;
// other members ignored; of a repeated member the first counts.
std::expected<ArgumentsProjets, std::string> lire_arguments_projets(std::string_view arguments);

// Reads the conversation of the transcript on a thread of its own; the
// caller checks the path first.
fil::UnCoup<ConversationLue>::Recepteur lancer_lecture_conversation(std::string chemin, std::uint64_t limite);

// One conversation entry as the answers write it.
struct EntreeEnReponse {
  std::string genre;  // "utilisateur", "claude", "outil", "resultat"
  std::string id;
  std::optional<std::string> texte;
  std::optional<double> date;  // seconds since 2001-01-01T00:00:00 UTC
  std::optional<std::string> nom;
  std::optional<std::string> detail;
  std::optional<bool> erreur;
  friend bool operator==(const EntreeEnReponse&, const EntreeEnReponse&) = default;
};

EntreeEnReponse entree_en_reponse(const EntreeConversation& entree);

// A list with one object for each record: "genre", "id", "texte", "date",
// "nom", "detail", "erreur", absent ones left out.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_entrees(std::span<const EntreeEnReponse> entrees);

// Appends the member "taille" with the count.
void ecrire_taille(donnees::ObjetEnConstruction& objet, std::uint64_t taille);

}  // namespace orvath::coeur::claude_code
