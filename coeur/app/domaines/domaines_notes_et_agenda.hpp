#pragma once

// The five synced domains of the notes store, the agenda and the documents:
// "note", "event", "reminder", "document" and "note-piece". They are five
// objects of one kind, each holding its own name beside the shared
// reference to the notes state, and each operation passes that name on as
// the record kind.
//
// The export and the import wait for the notes lock; the space lookup and
// the ready answer only try it: while another thread holds the lock (or
// the lock is poisoned) there is no space and the domain is not ready.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/commun/etat_verrouille.hpp"
#include "coeur/pont/registre_de_synchro.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::domaines {

inline constexpr std::array<std::string_view, 5> noms_des_domaines_de_notes = {
    "note", "event", "reminder", "document", "note-piece"};

// What the domains use of the notes state: the records' export and import
// by kind, the lookups of spaces, and the loading of each part.
class NotesEtAgenda {
 public:
  virtual ~NotesEtAgenda() = default;
  virtual pont::EntreesDeDomaine exporter(std::string_view genre) = 0;
  virtual void importer(std::string_view genre, const pont::ChangementsRecus& changements) = 0;
  // The space of a note (the synced dictionary of note spaces first, then
  // the notes store).
  virtual std::optional<donnees::OctetsUuid> espace_de_la_note(std::string_view note) = 0;
  // The space of the agenda item (event or reminder) with this identifier.
  virtual std::optional<donnees::OctetsUuid> espace_de_l_agenda(const donnees::OctetsUuid& id) = 0;
  // The space recorded in the document with this identifier.
  virtual std::optional<donnees::OctetsUuid> espace_du_document(const donnees::OctetsUuid& id) = 0;
  // The note that owns the note piece with this key.
  virtual std::optional<std::string> note_de_la_piece(std::string_view cle) = 0;
  // Loads the notes store, the agenda or the documents when they are not
  // loaded; answers whether they are.
  virtual bool charger_les_notes() = 0;
  virtual bool charger_l_agenda() = 0;
  virtual bool charger_les_documents() = 0;
};

using EtatDesNotes = commun::EtatVerrouille<std::unique_ptr<NotesEtAgenda>>;

class DomaineNotesEtAgenda final : public pont::DomaineDeSynchro {
 public:
  DomaineNotesEtAgenda(std::string nom, std::shared_ptr<EtatDesNotes> notes)
      : nom_(std::move(nom)), notes_(std::move(notes)) {}

  std::string nom() const override { return nom_; }
  pont::EntreesDeDomaine exporter() override;
  void appliquer(const pont::ChangementsRecus& changements) override;
  std::optional<donnees::OctetsUuid> espace_de(std::string_view id) const override;
  // Notes are merged by their own rules, whatever the times.
  bool fusionne_les_contenus() const override { return nom_ == "note"; }
  bool pret() const override;

 private:
  std::string nom_;
  std::shared_ptr<EtatDesNotes> notes_;
};

// The five domains over one notes state, in the order of the names above.
std::array<std::shared_ptr<DomaineNotesEtAgenda>, 5> domaines_notes_et_agenda(
    const std::shared_ptr<EtatDesNotes>& notes);

}  // namespace orvath::coeur::domaines
