#pragma once

// Announcements for the desktop notifier: new private messages and
// mentions, and the community events the communities service collected.
// One background cycle every 500 ms turns both sources into `Annonce`s and
// appends them to the process-wide queue, which keeps the 50 newest.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bureau/coeur/table_des_identifiants.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// genre 0: nothing to open; 1: a private conversation (poignee); 2: a
// community room (poignee: the community, poignee_salon: the room); 3: a
// community member (poignee: the member's address); 4 and 5 are the
// coding-agent alerts and mail of the other producers.
struct Annonce {
  std::uint32_t genre = 0;
  Poignee poignee = 0;
  Poignee poignee_salon = 0;
  std::string titre;
  std::string texte;
  bool marque = false;
  friend bool operator==(const Annonce&, const Annonce&) = default;
};

inline constexpr std::size_t annonces_gardees = 50;

// The queue shared by every producer and drained by the notifier.
class FileDesAnnonces {
 public:
  // Appends, then drops the oldest beyond the 50 newest.
  void ajouter_annonces(std::vector<Annonce> annonces);
  // Takes every waiting announcement, oldest first.
  std::vector<Annonce> prendre();

 private:
  std::mutex verrou_;
  std::deque<Annonce> file_;
};

// A pending community event, as the communities state collects them.
struct EvenementDeCommunaute {
  std::string titre;
  std::string corps;
  std::string auteur;
  std::string nom_de_communaute;
  std::optional<std::string> nom_de_salon;
  std::array<std::uint8_t, 16> communaute{};
  bool de_salon = false;
  std::array<std::uint8_t, 16> salon{};
  std::optional<std::vector<std::uint8_t>> cle_de_membre;
  bool mention = false;
};

// The member's 48-byte address from the community and the member key.
using AdresseDuMembre = std::function<std::vector<std::uint8_t>(
    const std::array<std::uint8_t, 16>& communaute, const std::vector<std::uint8_t>& cle)>;

// A room event: genre 2; else a 32-byte member key: genre 3 with the
// member's address; else genre 0. A mention in a named room is titled
// "{auteur} vous a mentionné·e dans {communauté} • #{salon}" ("#{salon}"
// alone when the community has no name); otherwise the event's title.
Annonce annonce_d_evenement(const EvenementDeCommunaute& evenement, TableDesIdentifiants& table,
                            const AdresseDuMembre& adresse);

// The message announcements of an answer to "messages.aAnnoncer": each
// object of its list "annonces" with a UUID text "conversation" (others
// skipped); with "mention" true and a "sousTitre", titled by it and
// reading "{nom} : {corps}"; otherwise titled "titre" and reading "corps".
std::vector<Annonce> annonces_des_messages(const donnees::ValeurRequete& reponse,
                                           TableDesIdentifiants& table);

// What one cycle needs of the host.
class SourceDesAnnonces {
 public:
  virtual ~SourceDesAnnonces() = default;
  // Takes the whole list of pending community events, leaving it empty;
  // nothing when the communities state's lock is poisoned.
  virtual std::optional<std::vector<EvenementDeCommunaute>> prendre_evenements() = 0;
  virtual donnees::ValeurRequete executer_requete(const std::string& nom,
                                                  const donnees::ValeurRequete& arguments) = 0;
  virtual TableDesIdentifiants& identifiants() = 0;
  virtual std::vector<std::uint8_t> adresse_du_membre(const std::array<std::uint8_t, 16>& communaute,
                                                      const std::vector<std::uint8_t>& cle) = 0;
};

// One cycle: community events first, then messages; appended to the queue
// and the notifier woken when there is at least one. False when the task
// must stop (the communities state's lock was poisoned).
bool cycle_d_annonces(SourceDesAnnonces& source, FileDesAnnonces& file,
                      const std::function<void()>& reveiller_le_notificateur);

// The task: waits (500 ms by `attendre`) before every cycle and ends once
// the host is gone.
void annoncer(std::weak_ptr<SourceDesAnnonces> hote, FileDesAnnonces& file,
              const std::function<void()>& reveiller_le_notificateur,
              const std::function<void()>& attendre);

}  // namespace orvath::bureau
