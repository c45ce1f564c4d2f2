// The sync registry: the first registration of a name wins, a registry
// file that does not read sets the domain aside with the problem text, the
// batches held for a domain are replayed when it registers, and the
// registry files read back as written.

#include "coeur/pont/registre_de_synchro.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::pont {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DomaineDEssai : public DomaineDeSynchro {
 public:
  explicit DomaineDEssai(std::string nom) : nom_(std::move(nom)) {}
  std::string nom() const override { return nom_; }
  EntreesDeDomaine exporter() override { return {}; }
  void appliquer(const ChangementsRecus&) override {}

 private:
  std::string nom_;
};

OctetsUuid espace(std::uint8_t n) {
  OctetsUuid u{};
  u[15] = n;
  return u;
}

ElementLot element(std::string kind, std::string id) {
  return ElementLot{std::move(kind), std::move(id), std::vector<std::uint8_t>{1}, 10, false};
}

class RegistreDeSynchroDuPont : public ::testing::Test {
 protected:
  RegistreDeSynchro registre(std::shared_ptr<donnees::Magasin> magasin) {
    return RegistreDeSynchro(
        std::move(magasin), dossier_.chemin(),
        [this](RegistreDeSynchro&, const Lot& lot, bool de_moi) {
          std::string trace = de_moi ? "moi" : "autre";
          for (const auto& e : lot.items) trace += " " + e.kind + ":" + e.id;
          appliques_.push_back(trace + " @" + std::to_string(lot.space[15]));
        },
        [this](RegistreDeSynchro& r) { ecritures_.push_back(r.lots_en_attente().size()); },
        [this] { ++reveils_; });
  }
  void poser(std::string_view nom, std::string_view texte) {
    orvath::essais::ecrire_fichier(dossier_ / (std::string(nom) + ".json"), texte);
  }

  orvath::essais::DossierTemporaire dossier_;
  std::shared_ptr<donnees::Magasin> magasin_ = std::make_shared<donnees::Magasin>();
  std::vector<std::string> appliques_;
  std::vector<std::size_t> ecritures_;
  int reveils_ = 0;
};

TEST_F(RegistreDeSynchroDuPont, LaPremiereInscriptionDUnNomGagne) {
  auto r = registre(magasin_);
  auto premier = std::make_shared<DomaineDEssai>("note");
  auto second = std::make_shared<DomaineDEssai>("note");
  r.consulter_registre_synchro(premier);
  r.consulter_registre_synchro(second);
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("event"));
  ASSERT_EQ(r.domaines().size(), 2u);
  EXPECT_EQ(r.domaines()[0], premier);
  EXPECT_EQ(r.domaines()[1]->nom(), "event");
  EXPECT_EQ(second.use_count(), 1) << "le second est lâché";
  EXPECT_EQ(r.probleme(), std::nullopt);
}

TEST_F(RegistreDeSynchroDuPont, SansMagasinRienNeSInscrit) {
  auto r = registre(nullptr);
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("note"));
  EXPECT_THAT(r.domaines(), IsEmpty());
  EXPECT_FALSE(r.synchro_prete());
}

TEST_F(RegistreDeSynchroDuPont, LeRegistreDuDomaineEstLuDeSonFichier) {
  poser("note", R"({"entries":{"b":{"hash":"h2","updatedAt":18446744073709551615,"space":"00000000-0000-0000-0000-000000000007","deleted":true,"dirty":false},"a":{"dirty":true,"deleted":false,"space":"00000000-0000-0000-0000-000000000001","updatedAt":5,"hash":"h1","autre":0}}})");
  auto r = registre(magasin_);
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("note"));
  ASSERT_EQ(r.domaines().size(), 1u);
  const auto& lu = r.registres().at("note");
  ASSERT_EQ(lu.size(), 2u);
  EXPECT_EQ(lu.at("a"), (EntreeSynchro{"h1", 5, espace(1), false, true}));
  EXPECT_EQ(lu.at("b"), (EntreeSynchro{"h2", -1, espace(7), true, false}));
  EXPECT_EQ(r.derniere_ecriture().at("note"), lu);
  // A domain without a file joins with no registry.
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("event"));
  EXPECT_EQ(r.domaines().size(), 2u);
  EXPECT_FALSE(r.registres().contains("event"));
}

TEST_F(RegistreDeSynchroDuPont, UnRegistreIllisibleMetLeDomaineDeCote) {
  poser("note", R"({"entries":{"a":{"hash":"h","updatedAt":1,"space":"pas un uuid","deleted":false,"dirty":false}}})");
  auto r = registre(magasin_);
  auto note = std::make_shared<DomaineDEssai>("note");
  r.consulter_registre_synchro(note);
  EXPECT_THAT(r.domaines(), IsEmpty());
  ASSERT_TRUE(r.domaines_arretes().contains("note"));
  EXPECT_EQ(r.probleme(), std::string(texte_synchro_arretee));
  EXPECT_THAT(magasin_->journal(), ElementsAre("note.json n'a pas pu être décodé : UUID invalide : pas un uuid"));
  // Set aside counts as known: another "note" is dropped.
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("note"));
  EXPECT_EQ(r.domaines_arretes().at("note"), note);

  // Still unreadable: it stays aside.
  r.relire_registres_arretes();
  EXPECT_EQ(r.probleme(), std::string(texte_synchro_arretee));
  // Readable again: it joins the registered domains and the problem goes.
  poser("note", R"({"entries":{}})");
  r.relire_registres_arretes();
  EXPECT_TRUE(r.domaines_arretes().empty());
  ASSERT_EQ(r.domaines().size(), 1u);
  EXPECT_EQ(r.domaines()[0], note);
  EXPECT_EQ(r.probleme(), std::nullopt);
}

TEST_F(RegistreDeSynchroDuPont, LesLotsRetenusSontRejouesALInscription) {
  auto r = registre(magasin_);
  r.lots_en_attente() = {
      LotEnAttente{espace(1), {element("note", "n1"), element("event", "e1"), element("note", "n2")}, true},
      LotEnAttente{espace(2), {element("reminder", "r1")}, false},
      LotEnAttente{espace(3), {element("note", "n3")}, false},
  };
  // A domain with nothing held changes nothing.
  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("document"));
  EXPECT_THAT(ecritures_, IsEmpty());
  EXPECT_EQ(r.lots_en_attente().size(), 3u);

  r.consulter_registre_synchro(std::make_shared<DomaineDEssai>("note"));
  // The file is rewritten before the replay, with what stays held.
  EXPECT_THAT(ecritures_, ElementsAre(2u));
  EXPECT_THAT(appliques_, ElementsAre("moi note:n1 note:n2 @1", "autre note:n3 @3"));
  ASSERT_EQ(r.lots_en_attente().size(), 2u);
  EXPECT_EQ(r.lots_en_attente()[0], (LotEnAttente{espace(1), {element("event", "e1")}, true}));
  EXPECT_EQ(r.lots_en_attente()[1], (LotEnAttente{espace(2), {element("reminder", "r1")}, false}));
}

TEST_F(RegistreDeSynchroDuPont, UnDomaineChangeEstNoteUneFoisEtReveilleLaSynchro) {
  auto r = registre(magasin_);
  r.marquer_domaine_change("note");
  r.marquer_domaine_change("habit");
  r.marquer_domaine_change("note");
  EXPECT_EQ(r.domaines_changes(), (std::set<std::string, std::less<>>{"habit", "note"}));
  EXPECT_TRUE(r.dernier_changement().has_value());
  EXPECT_EQ(reveils_, 3);
  EXPECT_EQ(r.prendre_domaines_changes().size(), 2u);
  EXPECT_TRUE(r.domaines_changes().empty());
}

struct CasDeRegistre {
  const char* texte;
  bool lit;
  const char* erreur;  // the exact error when given
};

TEST(LectureDuRegistreDeDomaine, FormesAccepteesEtRefusees) {
  constexpr const char* espace_nul = R"("space":"00000000-0000-0000-0000-000000000000")";
  auto entree = [&](const char* debut, const char* fin) {
    return std::string(R"({"entries":{"a":{)") + debut + espace_nul + fin + "}}}";
  };
  const std::string avec_date_minimale = entree(R"("hash":"","updatedAt":-9223372036854775808,)", R"(,"deleted":false,"dirty":false)");
  const std::string sans_hash = entree(R"("updatedAt":1,)", R"(,"deleted":false,"dirty":false)");
  const std::string date_reelle = entree(R"("hash":"h","updatedAt":1.5,)", R"(,"deleted":false,"dirty":false)");
  const std::string drapeau_texte = entree(R"("hash":"h","updatedAt":1,)", R"(,"deleted":"non","dirty":false)");
  const std::string sans_dirty = entree(R"("hash":"h","updatedAt":1,)", R"(,"deleted":false)");
  const CasDeRegistre cas[] = {
      {R"({"entries":{}})", true, nullptr},
      {avec_date_minimale.c_str(), true, nullptr},
      {R"({})", false, "missing field `entries`"},
      {R"([])", false, nullptr},
      {R"({"entries":[]})", false, nullptr},
      {sans_hash.c_str(), false, "missing field `hash`"},
      {date_reelle.c_str(), false, nullptr},
      {drapeau_texte.c_str(), false, nullptr},
      {sans_dirty.c_str(), false, "missing field `dirty`"},
      {"{", false, nullptr},
  };
  for (const auto& c : cas) {
    auto lu = lire_registre_de_domaine(c.texte);
    EXPECT_EQ(lu.has_value(), c.lit) << c.texte;
    if (c.erreur != nullptr && !lu) {
      EXPECT_EQ(lu.error(), c.erreur) << c.texte;
    }
  }
  EXPECT_EQ(lire_registre_de_domaine(avec_date_minimale)->at("a").updated_at, std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace orvath::coeur::pont
