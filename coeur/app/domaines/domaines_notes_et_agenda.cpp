#include "coeur/app/domaines/domaines_notes_et_agenda.hpp"

namespace orvath::coeur::domaines {

pont::EntreesDeDomaine DomaineNotesEtAgenda::exporter() {
  auto entrees = notes_->avec([&](std::unique_ptr<NotesEtAgenda>& n) { return n->exporter(nom_); });
  return entrees ? std::move(*entrees) : pont::EntreesDeDomaine{};
}

void DomaineNotesEtAgenda::appliquer(const pont::ChangementsRecus& changements) {
  notes_->avec([&](std::unique_ptr<NotesEtAgenda>& n) { n->importer(nom_, changements); });
}

std::optional<donnees::OctetsUuid> DomaineNotesEtAgenda::espace_de(std::string_view id) const {
  auto espace = notes_->essayer(
      [&](std::unique_ptr<NotesEtAgenda>& n) -> std::optional<donnees::OctetsUuid> {
        if (nom_ == "note") return n->espace_de_la_note(id);
        if (nom_ == "event" || nom_ == "reminder") {
          auto uuid = donnees::lire_uuid(id);
          return uuid ? n->espace_de_l_agenda(*uuid) : std::nullopt;
        }
        if (nom_ == "document") {
          auto uuid = donnees::lire_uuid(id);
          return uuid ? n->espace_du_document(*uuid) : std::nullopt;
        }
        if (nom_ == "note-piece") {
          auto note = n->note_de_la_piece(id);
          return note ? n->espace_de_la_note(*note) : std::nullopt;
        }
        return std::nullopt;
      });
  return espace ? *espace : std::nullopt;
}

bool DomaineNotesEtAgenda::pret() const {
  return notes_
      ->essayer([&](std::unique_ptr<NotesEtAgenda>& n) {
        if (nom_ == "note") return n->charger_les_notes();
        if (nom_ == "event" || nom_ == "reminder") return n->charger_l_agenda();
        if (nom_ == "document") return n->charger_les_documents();
        return true;
      })
      .value_or(false);
}

std::array<std::shared_ptr<DomaineNotesEtAgenda>, 5> domaines_notes_et_agenda(
    const std::shared_ptr<EtatDesNotes>& notes) {
  std::array<std::shared_ptr<DomaineNotesEtAgenda>, 5> domaines;
  for (std::size_t i = 0; i < domaines.size(); ++i) {
    domaines[i] = std::make_shared<DomaineNotesEtAgenda>(std::string(noms_des_domaines_de_notes[i]), notes);
  }
  return domaines;
}

}  // namespace orvath::coeur::domaines
