#pragma once
// The thread documents: the rows of a community room, or of the private
// conversation with a member, built from the messages that the communities
// service lists for the thread. Each message becomes one `LigneDeFil` with
// everything decided: the author's name (looked up once per author and
// build), colour and photo, the content in display form, the quote, the
// reactions grouped and ordered, the mention spans, the actions offered and
// the delivery state.
//
//   auto lignes = construire_lignes_de_fil(contexte, communaute, salon, std::nullopt);
//
// Built on the screens' thread, reading the service's synchronous
// accessors. Pictures do not travel in the rows: inline previews and video
// thumbnails go to the shown media by message handle, with the path of the
// media file on disk; a missing file is fetched in the background (at most
// once a minute per message), and its arrival marks "communautes.fil".

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bureau/coeur/ligne_de_fil.hpp"
#include "bureau/coeur/service_des_communautes.hpp"
#include "bureau/coeur/table_des_identifiants.hpp"

namespace orvath::bureau {

struct ContexteDuCoeur;

// The community and room identifiers of a room's handles; nothing unless
// both resolve to exactly 16 bytes.
std::optional<std::pair<Identifiant, Identifiant>> poignees_du_salon(const TableDesIdentifiants& table,
                                                                     Poignee communaute, Poignee salon);
// The identifier of a handle when it is exactly 16 bytes.
std::optional<Identifiant> identifiant_de_poignee(const TableDesIdentifiants& table, Poignee poignee);
// The member key of a handle when it is exactly 32 bytes.
std::optional<CleMembre> cle_de_poignee(const TableDesIdentifiants& table, Poignee poignee);

// The rows of a thread with the messages they were built from (the same
// listing, in the same order). A room passes its community and room; a
// member thread the all-zero community and the member key.
struct FilConstruit {
  std::vector<LigneDeFil> lignes;
  std::vector<MessageDuFil> messages;
};
FilConstruit construire_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte, const Identifiant& communaute,
                            std::optional<Identifiant> salon, std::optional<CleMembre> membre);
std::vector<LigneDeFil> construire_lignes_de_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                                 const Identifiant& communaute, std::optional<Identifiant> salon,
                                                 std::optional<CleMembre> membre);

// A page of the thread's rows (the newest `nombre` before the message of
// the anchor handle, before the end without it), built only for the
// messages it shows.
PageDuFil construire_page_de_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte, const Identifiant& communaute,
                                 std::optional<Identifiant> salon, std::optional<CleMembre> membre,
                                 std::optional<Poignee> ancre, std::uint64_t nombre);

// The first message of the thread ordered after the read marker that is
// neither the user's nor a system event.
std::optional<Poignee> premier_non_lu_du_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                             const Identifiant& communaute, std::optional<Identifiant> salon,
                                             std::optional<CleMembre> membre, std::int64_t marqueur);

// The sentence of a system event ("arrivee", the friendship kinds; any
// other kind reads as a departure), for the user ("Vous " and the first
// form) or for another (the name, a space and the second form).
std::string phrase_d_evenement(std::string_view genre, bool de_moi, std::string_view nom);

// The byte offsets into `texte` of a mention given in UTF-16 units: the
// first character at which the count reached the start, and the one at
// which it reached start + length (the text's length when it ends first).
std::pair<std::uint64_t, std::uint64_t> portee_en_octets(std::string_view texte, std::uint64_t debut,
                                                         std::uint64_t longueur);

// The thread's row rules, given the facts a build gathered: used by the
// build and by the tables of the tests.
struct DroitsDuFil {
  std::optional<CleMembre> moi;     // the user's member key, when known
  std::vector<std::uint64_t> roles; // the user's roles
  bool peut_ecrire = false;
  bool peut_moderer = false;
  bool est_prive = false;
};

// The file name's extension in upper case (ASCII letters only), or
// "Fichier" when the name has none.
std::string etiquette_de_fichier(std::string_view nom);

// The ordered object {"id", "gif", "apercu", "largeur", "hauteur"}.
donnees::ValeurRequete descripteur_de_gif(std::string_view id, std::string_view gif, std::string_view apercu,
                                          std::int64_t largeur, std::int64_t hauteur);

// "× " and the value with exactly one decimal, a decimal comma: "× 1,5".
std::string etiquette_de_multiplicateur(double valeur);

// Clears the failure of the pending community send `id`, sets its attempts
// to 0 and its creation and next try to now (seconds since 2001 from
// `maintenant_ms`), writes the whole list back and marks
// "communautes.fil" (also when the list is empty).
void reessayer_envoi_communaute(ServiceDesCommunautes& service, std::span<const std::uint8_t> id,
                                std::int64_t maintenant_ms);

}  // namespace orvath::bureau
