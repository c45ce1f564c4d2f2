#pragma once
// The sample state: everything the sample mode shows, built once at the
// start (construire_etat_exemple.hpp) and then changed in place by the
// sample services and the sample bridge for the rest of the run; nothing
// of it is ever saved.
//
// Identifiers come from the one counter `compteur`, increased before each
// use, so they are 1, 2, 3 ... in build order and the same on every start;
// dates are signed seconds since 1970 UTC, a fixed age before the build.
//
// The state lives behind one mutex, "l'état d'exemple" (`EtatPartage`).
// Every sample service holds the shared state; the sample thread holds it
// weakly. A lock of the sample bridge's own state may be held while this
// one is taken, never the reverse; topics are marked after it is released.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bureau/coeur/lecteur_de_documents.hpp"
#include "bureau/composants/apparence_profil.hpp"
#include "bureau/composants/contenu_de_message.hpp"
#include "bureau/composants/image_partagee.hpp"
#include "bureau/exemple/personnes.hpp"

namespace orvath::bureau::exemple {

// Who a mention names: the user, or a member by name; its byte range in the
// message text.
struct MentionExemple {
  std::optional<std::string> cible;
  std::uint64_t debut = 0;
  std::uint64_t fin = 0;
  bool moi = false;
  friend bool operator==(const MentionExemple&, const MentionExemple&) = default;
};

struct ReactionExemple {
  std::string emoji;
  std::vector<std::string> par;  // display names, "Vous" for the user
  std::uint64_t nombre = 0;
  bool de_moi = false;
  friend bool operator==(const ReactionExemple&, const ReactionExemple&) = default;
};

// The quoted message of a reply.
struct CitationExemple {
  std::string auteur;  // "Vous" when the quoted message is the user's
  std::string apercu;
  std::uint64_t id = 0;
  friend bool operator==(const CitationExemple&, const CitationExemple&) = default;
};

// Delivery states of the user's messages; other people's carry `aucune`.
namespace remise {
inline constexpr std::uint8_t envoye = 1;
inline constexpr std::uint8_t lu = 3;
inline constexpr std::uint8_t pas_envoye = 4;
inline constexpr std::uint8_t aucune = 255;
}  // namespace remise

struct MessageExemple {
  std::optional<std::int64_t> expiration;  // ephemeral: hidden from then on
  std::string auteur;                      // "Vous", "Aurel" or a name
  std::optional<std::uint32_t> couleur_auteur;
  ImagePartagee portrait;
  bool de_moi = false;
  std::vector<MentionExemple> mentions;
  std::vector<ReactionExemple> reactions;
  std::optional<CitationExemple> reponse;
  std::optional<std::string> etiquette;  // "INTÉGRATION", "SALON SUIVI"
  std::vector<std::string> actions;      // "saluer" under a join notice
  ContenuDeMessage contenu;
  std::uint64_t id = 0;
  std::int64_t date = 0;
  bool modifie = false;
  bool me_mentionne = false;
  std::uint8_t remise = remise::aucune;

  // Visible at `maintenant` (seconds): no expiration, or one still ahead.
  bool visible(std::int64_t maintenant) const { return !expiration || *expiration > maintenant; }
  bool est_avis() const { return std::holds_alternative<ContenuAvis>(contenu); }
};

struct ConversationExemple {
  std::string nom;
  std::vector<std::string> membres;  // groups only
  std::vector<MessageExemple> messages;  // oldest first
  std::vector<std::string> ecrivent;  // typing now
  std::optional<std::uint32_t> ephemere;  // disappearing messages, seconds
  std::uint64_t id = 0;
  std::uint64_t lus = 0;  // messages read, counted from the oldest
  bool groupe = false;
  bool epinglee = false;
  bool sourdine = false;
  bool en_ligne = false;
};

struct StoryExemple {
  std::string auteur;
  std::string legende;
  std::uint64_t id = 0;
  std::uint32_t couleur = 0;
  bool de_moi = false;
  bool vue = false;
};

// A private conversation with a member of the communities.
struct PriveExemple {
  std::string nom;
  std::vector<MessageExemple> messages;
  std::optional<std::string> activite;
  std::uint64_t id = 0;
  std::uint64_t lus = 0;
};

// A member's ring: kind 2 is no badge; kind 0 a ring drawn from the count.
struct BadgeExemple {
  std::uint8_t genre = 2;
  std::uint32_t nombre = 0;
  bool montre = false;
  friend bool operator==(const BadgeExemple&, const BadgeExemple&) = default;
};

// Presences: 0 en ligne, 1 absent, 2 occupé, 4 hors ligne.
struct MembreExemple {
  std::string nom;
  std::optional<std::string> statut;
  std::optional<std::string> vu;  // "Vu il y a 5 min", offline members only
  std::optional<std::uint32_t> couleur_nom;
  BadgeExemple badge;
  std::uint64_t id = 0;
  ImagePartagee portrait;
  std::shared_ptr<const composants::ApparenceDeProfil> apparence;
  bool est_moi = false;
  bool est_odile = false;
  std::uint8_t presence = 4;
};

struct SalonExemple {
  std::string nom;
  std::vector<MessageExemple> messages;
  std::vector<OccupantVocal> presents;  // voice rooms
  std::optional<std::string> categorie;
  std::optional<std::string> sujet;
  std::optional<std::uint32_t> mode_lent;  // seconds between two messages of the user
  std::uint64_t id = 0;
  std::uint64_t lus = 0;
  bool adulte = false;
  bool sourdine = false;
  std::uint8_t genre = 0;  // 0 text, 1 announcements, 2 voice
  bool ferme = false;      // nobody may write
};

struct GroupeDeMembresExemple {
  std::string titre;
  std::vector<MembreExemple> membres;
};

struct ActiviteExemple {
  std::string nom;
  std::string texte;
  std::optional<std::uint32_t> couleur;
};

// A name that the composer offers after "@": a person, a role or everyone.
struct MentionnableExemple {
  std::string libelle;
  std::optional<std::string> texte;
  std::optional<std::uint32_t> couleur;
  ImagePartagee portrait;
  bool est_role = false;
};

struct CommunauteExemple {
  std::optional<std::uint64_t> salon_courant;
  ImagePartagee image;
  std::string nom;
  std::string description;
  std::string resume;  // "12 membres · privée, chiffrée"
  std::vector<std::optional<std::string>> categories;
  std::vector<SalonExemple> salons;
  std::vector<GroupeDeMembresExemple> groupes;
  std::vector<ActiviteExemple> activites;
  std::vector<MentionnableExemple> mentionnables;
  std::uint64_t id = 0;
  std::uint32_t couleur = 0;
  bool drapeau = false;
};

// Platforms: 0 the office computer, 1 the Mac, 3 the phone.
struct AppareilExemple {
  std::string nom;
  std::string etat;
  std::uint64_t id = 0;
  bool maitre = false;
  std::uint8_t plateforme = 0;
};

struct EchangeAssistant {
  std::string texte;
  bool de_l_utilisateur = false;
  bool action = false;
};

struct NoteExemple {
  std::string texte;
  std::optional<std::string> espace;
  std::uint64_t id = 0;
  std::int64_t date = 0;
};

struct DocumentExemple {
  std::string titre;
  std::string sous_titre;
  std::optional<std::string> montant;
  std::uint64_t id = 0;
  std::int64_t date = 0;
};

struct EspaceExemple {
  std::string nom;
  std::vector<std::string> membres;
  std::uint64_t id = 0;
};

struct ProjetExemple {
  std::string nom;
  std::string chemin;
  std::string branche;
  std::string changements;
  std::string session;
  std::uint64_t id = 0;
  std::int64_t date = 0;
};

struct DemandeExemple {
  std::string projet;
  std::string outil;
  std::string commande;
  std::uint64_t id = 0;
};

// A task (kind 0) or a shopping item (kind 1) of the day planner.
struct TacheExemple {
  std::uint8_t genre = 0;
  std::uint64_t numero = 1;
  std::uint64_t id = 0;
  std::string titre;
  std::string detail;
  bool fait = false;
  friend bool operator==(const TacheExemple&, const TacheExemple&) = default;
};

using ReglagesExemple = std::unordered_map<std::string, ValeurDeReglage>;
using StatutsExemple = std::unordered_map<std::string, std::string>;

struct EtatExemple {
  std::vector<ConversationExemple> conversations;
  std::vector<StoryExemple> stories;
  std::vector<CommunauteExemple> communautes;
  std::vector<PriveExemple> prives;
  std::string prenom;
  std::string nom;
  std::string pseudo;
  std::string empreinte;
  ImagePartagee portrait;
  ImagePartagee portrait_pseudo;
  std::vector<AppareilExemple> appareils;
  std::vector<EchangeAssistant> echange_assistant;
  std::vector<NoteExemple> notes;
  std::vector<TacheExemple> taches;
  std::vector<DocumentExemple> documents;
  std::vector<EspaceExemple> espaces;
  std::vector<ProjetExemple> projets;
  std::vector<DemandeExemple> demandes;
  ReglagesExemple reglages;
  StatutsExemple statuts;
  std::uint64_t compteur = 0;

  // The next identifier: the counter increased, then its value.
  std::uint64_t prochain_identifiant() { return ++compteur; }
};

// The state behind its lock.
struct EtatPartage {
  std::mutex verrou;  // "l'état d'exemple"
  EtatExemple etat;
};

// The user's short name in the communities, and the word under which the
// screens show the user's own messages.
inline constexpr std::string_view pseudo_exemple = "Aurel";
inline constexpr std::string_view vous = "Vous";

// The fictional football-management game of the sample user.
inline constexpr std::string_view jeu_exemple = "Manager de Foot 27";

}  // namespace orvath::bureau::exemple
