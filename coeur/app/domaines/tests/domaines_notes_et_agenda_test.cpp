// The five notes and agenda domains: the record kind each passes on, the
// space lookup by kind, and the answers while another thread holds the
// notes lock.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "coeur/app/domaines/domaines_notes_et_agenda.hpp"

namespace orvath::coeur::domaines {
namespace {

using donnees::OctetsUuid;

OctetsUuid id(std::uint8_t n) {
  OctetsUuid u;
  u.fill(n);
  return u;
}

class NotesDEssai final : public NotesEtAgenda {
 public:
  pont::EntreesDeDomaine exporter(std::string_view genre) override {
    pont::EntreesDeDomaine e;
    e.emplace(std::string(genre), std::vector<std::uint8_t>{});
    return e;
  }
  void importer(std::string_view genre, const pont::ChangementsRecus&) override {
    importes.emplace_back(genre);
  }
  std::optional<OctetsUuid> espace_de_la_note(std::string_view note) override {
    if (note == "n1") return id(1);
    return std::nullopt;
  }
  std::optional<OctetsUuid> espace_de_l_agenda(const OctetsUuid& i) override {
    if (i == id(2)) return id(20);
    return std::nullopt;
  }
  std::optional<OctetsUuid> espace_du_document(const OctetsUuid& i) override {
    if (i == id(3)) return id(30);
    return std::nullopt;
  }
  std::optional<std::string> note_de_la_piece(std::string_view cle) override {
    if (cle == "piece") return "n1";
    return std::nullopt;
  }
  bool charger_les_notes() override { return notes; }
  bool charger_l_agenda() override { return agenda; }
  bool charger_les_documents() override { return documents; }

  std::vector<std::string> importes;
  bool notes = true, agenda = false, documents = true;
};

struct Fixture {
  NotesDEssai* notes = new NotesDEssai;
  std::shared_ptr<EtatDesNotes> etat =
      std::make_shared<EtatDesNotes>(std::unique_ptr<NotesEtAgenda>(notes));
  std::array<std::shared_ptr<DomaineNotesEtAgenda>, 5> d = domaines_notes_et_agenda(etat);
};

TEST(DomainesNotesEtAgenda, ChaqueObjetPasseSonNom) {
  Fixture f;
  for (std::size_t i = 0; i < f.d.size(); ++i) {
    EXPECT_EQ(f.d[i]->nom(), noms_des_domaines_de_notes[i]);
    auto e = f.d[i]->exporter();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e.begin()->first, noms_des_domaines_de_notes[i]);
    f.d[i]->appliquer({});
    EXPECT_EQ(f.d[i]->fusionne_les_contenus(), i == 0);
  }
  EXPECT_EQ(f.notes->importes,
            (std::vector<std::string>{"note", "event", "reminder", "document", "note-piece"}));
}

TEST(DomainesNotesEtAgenda, EspaceSelonLeGenre) {
  Fixture f;
  const std::string deux = donnees::uuid_en_texte(id(2));
  const std::string trois = "03030303-0303-0303-0303-030303030303";
  struct Cas {
    std::size_t domaine;
    std::string id;
    std::optional<OctetsUuid> espace;
  };
  const Cas cas[] = {
      {0, "n1", id(1)},       {0, "n2", std::nullopt},    {1, deux, id(20)},
      {2, deux, id(20)},      {1, "n1", std::nullopt},    {3, trois, id(30)},
      {3, deux, std::nullopt}, {4, "piece", id(1)},        {4, "autre", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(f.d[c.domaine]->espace_de(c.id), c.espace) << c.domaine << c.id;
}

TEST(DomainesNotesEtAgenda, PretParGenre) {
  Fixture f;
  EXPECT_TRUE(f.d[0]->pret());
  EXPECT_FALSE(f.d[1]->pret());
  EXPECT_FALSE(f.d[2]->pret());
  EXPECT_TRUE(f.d[3]->pret());
  EXPECT_TRUE(f.d[4]->pret());
}

TEST(DomainesNotesEtAgenda, VerrouTenuAilleursPasPretEtSansEspace) {
  Fixture f;
  std::promise<void> tenu, relache;
  auto attente = relache.get_future().share();
  std::thread autre([&] {
    f.etat->avec([&](std::unique_ptr<NotesEtAgenda>&) {
      tenu.set_value();
      attente.wait();
    });
  });
  tenu.get_future().wait();
  EXPECT_FALSE(f.d[0]->pret());
  EXPECT_FALSE(f.d[4]->pret());
  EXPECT_EQ(f.d[0]->espace_de("n1"), std::nullopt);
  relache.set_value();
  autre.join();
  EXPECT_TRUE(f.d[0]->pret());
  EXPECT_EQ(f.d[0]->espace_de("n1"), id(1));
}

TEST(DomainesNotesEtAgenda, VerrouTenuParLeMemeFilPasPret) {
  Fixture f;
  const bool fait = f.etat->avec([&](std::unique_ptr<NotesEtAgenda>&) {
    EXPECT_FALSE(f.d[0]->pret());
    EXPECT_EQ(f.d[0]->espace_de("n1"), std::nullopt);
  });
  EXPECT_TRUE(fait);
  EXPECT_TRUE(f.d[0]->pret());
}

}  // namespace
}  // namespace orvath::coeur::domaines
