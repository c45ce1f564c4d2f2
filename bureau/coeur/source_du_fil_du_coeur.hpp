#pragma once
// The thread source over the opened core: what the thread screens read and
// the thread actions they ask for (source_du_fil.hpp), for the three kinds
// of thread.
//
// - A private messaging conversation is read from the view registry "la
//   vue" (vue_des_conversations.hpp); its actions run as requests on the
//   core's master thread, which the screens' thread waits for. A message
//   the user sends is shown at once as a pending row ("les montrés").
// - A community room and the private conversation with a member are read
//   from the communities service (their rows are the thread documents,
//   documents_de_fil.hpp); their actions start a task of the core
//   environment and return at once; a failure becomes the thread's error
//   note (`prendre_erreur`) and a line of the host log.
//
//   auto fil = source_du_fil_du_coeur(contexte);
//   auto page = fil->lignes(CleDeFil::salon(c, s), std::nullopt, 80);
//
// Every operation runs on the screens' thread; unknown handles are no error.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bureau/coeur/ligne_de_fil.hpp"
#include "bureau/coeur/source_du_fil.hpp"
#include "coeur/portees_de_mention.hpp"

namespace orvath::bureau {

struct ContexteDuCoeur;

std::shared_ptr<SourceDuFil> source_du_fil_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte);

// A mention ready to send: its key text, and its start and length in UTF-16
// units of the trimmed text.
struct PorteeSaisie {
  std::string cle;
  std::uint64_t debut = 0;
  std::uint64_t longueur = 0;
  friend bool operator==(const PorteeSaisie&, const PorteeSaisie&) = default;
};

// The composer's mentions (byte offsets into the text as typed) as spans
// of the text trimmed of Unicode white space. A mention without key, one
// that starts in the trimmed blanks, runs past the text or cuts a
// character, and an empty one are dropped.
std::vector<PorteeSaisie> portees_saisies(const std::vector<MentionSaisie>& mentions, std::string_view texte);

// The targets of chosen mentions: "everyone", "here", "role:" and a
// decimal id from 1 to 10,000 (an optional sign), or a member key in
// standard padded Base64 of exactly 32 bytes; any other key is dropped.
// Spans are kept unchanged, in order.
std::vector<coeur::PorteeDeMention> cibles_de_mention(const std::vector<PorteeSaisie>& choisies);

// The media type of an attachment by the extension of its display name
// (the text after the last ".", the whole name without one, lower-cased):
// "application/pdf", "video/mp4" ... "application/octet-stream".
std::string type_par_extension(std::string_view nom);

// The largest attachment a message takes, in bytes.
inline constexpr std::uint64_t taille_max_d_une_piece = 64ull * 1024 * 1024;

// A page of a thread's rows: the newest `nombre` rows before the anchor
// (before the end without one, or when the anchor is not there), and
// whether older rows remain.
PageDuFil page_de_lignes(const std::vector<LigneDeFil>& lignes, std::optional<Poignee> ancre, std::uint64_t nombre);

}  // namespace orvath::bureau
