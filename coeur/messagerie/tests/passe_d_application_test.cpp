// The application pass over the journal, without a relay: records kept
// aside until their group list changes, dropped when stale or their group
// was left, the caps per sender and in all, a record that does not read
// kept pending then set aside at its third failed pass, the state saved
// before the ranks are recorded, and a pass before the application is ready.
#include <gtest/gtest.h>

#include <map>

#include "coeur/messagerie/application_de_reception.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::executer;
using protocole::Octets;

// An application whose answers the test sets per message id byte.
class ApplicationScriptee final : public ApplicationDeReception {
 public:
  ResultatDApplication appliquer(std::optional<std::int64_t> rang, const EnveloppeOuverte& e) override {
    appliques.push_back(*rang);
    if (differes.contains(e.contenu.id[0])) return {false, false, true};
    return {true, true, false};
  }
  void noter_messages_annonces(std::vector<protocole::Identifiant16> ids) override {
    annonces.insert(annonces.end(), ids.begin(), ids.end());
  }
  bool enregistrer() override {
    ++enregistrements;
    return enregistre;
  }
  VerificateurDEnvoyeur verifier_envoyeur() override { return {}; }
  std::optional<DestinataireAppareil> identite_de_l_envoyeur(protocole::VueOctets, protocole::VueOctets) override {
    return std::nullopt;
  }
  bool sans_demande(protocole::VueOctets) override { return false; }
  bool est_pret() override { return pret; }
  std::optional<std::set<Octets>> groupes() override { return liste_de_groupes; }
  std::uint64_t empreinte_groupes() override { return empreinte; }

  std::set<std::uint8_t> differes;
  std::vector<std::int64_t> appliques;
  std::vector<protocole::Identifiant16> annonces;
  int enregistrements = 0;
  bool enregistre = true;
  bool pret = true;
  std::set<Octets> liste_de_groupes;
  std::uint64_t empreinte = 0;
};

class PasseDApplication : public ::testing::Test {
 protected:
  PasseDApplication() {
    registre = essais::registre_dans(dossier.chemin(), 1, &horloge);
    auto client = relais::nouveau_client_relais("http://127.0.0.1:9", Octets(1600, 1));
    auto moteur = std::make_shared<Moteur>(IdentiteDuMoteur{}, client, registre, nullptr);
    contexte = std::make_unique<ContexteDeReception>(moteur, "essai");
    contexte->journal = [this](std::string l) { journal.push_back(std::move(l)); };
  }

  // A journal record of `rang` from `expediteur`, for a group or a person.
  static constexpr double aujourd_hui = essais::midi_ms / 1000.0 - 978307200.0;
  void recevoir(std::int64_t rang, std::uint8_t id, Octets destination, Octets expediteur = Octets(32, 5),
                double date = aujourd_hui) {
    EnveloppeOuverte e{std::move(expediteur), Octets(16, 6), Octets(16, 7), {}};
    e.contenu.genre = "texte";
    e.contenu.id = Octets(16, id);
    e.contenu.destination = std::move(destination);
    ASSERT_TRUE(ecrire_enveloppe_recue(*registre, rang, e, date));
    ASSERT_TRUE(executer(avec_registre_de_reception<int>(registre, [&](EtatDeReception& r) {
      EntreeTraitee t;
      t.date = date;
      t.journal = true;
      t.annonce = EtatDAnnonce::EnAttente;
      t.message.emplace().fill(id);
      r.traitees.emplace_back(rang, t);
      return 0;
    })));
  }
  std::set<std::int64_t> passe() { return executer(appliquer_enregistrements_recus(*contexte, app)); }
  EntreeTraitee entree(std::int64_t rang) {
    auto copie = executer(copie_du_registre_de_reception(registre));
    for (const auto& [r, e] : copie->traitees) {
      if (r == rang) return e;
    }
    return {};
  }

  std::int64_t horloge = essais::midi_ms;
  essais::DossierTemporaire dossier;
  std::shared_ptr<RegistreDeReception> registre;
  std::unique_ptr<ContexteDeReception> contexte;
  ApplicationScriptee app;
  std::vector<std::string> journal;
};

const Octets groupe(16, 0x47);

TEST_F(PasseDApplication, RienAvantQueLApplicationSoitPrete) {
  recevoir(1, 1, Octets(32, 9));
  app.pret = false;
  EXPECT_TRUE(passe().empty());
  EXPECT_TRUE(app.appliques.empty());
  app.pret = true;
  EXPECT_EQ(passe(), std::set<std::int64_t>{1});
}

TEST_F(PasseDApplication, GroupeInconnuMisDeCoteJusquAUnChangement) {
  recevoir(1, 1, groupe);
  app.differes = {1};
  EXPECT_TRUE(passe().empty());
  EXPECT_EQ(app.appliques.size(), 1u);
  EXPECT_TRUE(passe().empty());
  EXPECT_EQ(app.appliques.size(), 1u) << "same groups: not read again";
  // The group arrives: a new list, the record is read and applied.
  app.differes.clear();
  const std::uint64_t version = contexte->suivi.version;
  app.liste_de_groupes = {groupe};
  app.empreinte = 42;
  EXPECT_EQ(passe(), std::set<std::int64_t>{1});
  EXPECT_EQ(app.appliques.size(), 2u);
  EXPECT_EQ(contexte->suivi.version, version + 2) << "the list and the fingerprint both changed";
}

TEST_F(PasseDApplication, GroupeQuitteOuTropVieux) {
  app.liste_de_groupes = {groupe};
  EXPECT_TRUE(passe().empty());
  // The group is left: its waiting text is dropped at once.
  app.liste_de_groupes = {};
  recevoir(2, 2, groupe);
  app.differes = {2, 3};
  EXPECT_EQ(passe(), std::set<std::int64_t>{2});
  EXPECT_EQ(entree(2).annonce, EtatDAnnonce::Faite) << "nothing will be announced for it";
  // Another unknown group, older than 30 days by its registry date.
  recevoir(3, 3, Octets(16, 0x48), Octets(32, 5), essais::midi_ms / 1000.0 - 978307200.0 - 2592001.0);
  EXPECT_EQ(passe(), std::set<std::int64_t>{3});
}

TEST_F(PasseDApplication, PlafondsDeLaMiseDeCote) {
  app.liste_de_groupes = {};
  for (std::uint8_t i = 0; i < 201; ++i) app.differes.insert(i);
  for (std::int64_t r = 1; r <= 201; ++r) recevoir(r, static_cast<std::uint8_t>(r - 1), groupe, Octets(32, 5));
  EXPECT_EQ(passe(), std::set<std::int64_t>{1}) << "201 from one sender: the lowest rank goes";
  EXPECT_EQ(contexte->suivi.en_attente.size(), 200u);
}

TEST_F(PasseDApplication, IllisibleResteEnAttentePuisMisDeCote) {
  recevoir(1, 1, Octets(32, 9));
  std::filesystem::resize_file(dossier.chemin() / "recus/1", 10);
  EXPECT_TRUE(passe().empty());
  EXPECT_TRUE(passe().empty());
  EXPECT_FALSE(entree(1).appliquee);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(passe(), std::set<std::int64_t>{1});
  EXPECT_TRUE(std::filesystem::exists(dossier.chemin() / "recus-illisibles/1"));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0], "réception : le reçu 1 ne se lit pas après 3 passes : mis de côté dans recus-illisibles");
}

TEST_F(PasseDApplication, EnregistreAvantDeNoterLesRangs) {
  recevoir(1, 1, Octets(32, 9));
  recevoir(2, 2, Octets(32, 9));
  bool appele = false;
  contexte->apres_enregistrement = [&] {
    appele = true;
    EXPECT_FALSE(entree(1).appliquee) << "the ranks are recorded after the state's save";
  };
  app.enregistre = false;
  executer(appliquer_donnees_recues(*contexte, app));
  EXPECT_FALSE(appele);
  EXPECT_FALSE(entree(1).appliquee);
  EXPECT_EQ(app.annonces.size(), 2u);
  app.enregistre = true;
  executer(appliquer_donnees_recues(*contexte, app));
  EXPECT_TRUE(appele);
  EXPECT_TRUE(entree(1).appliquee && entree(2).appliquee);
  EXPECT_EQ(app.appliques.size(), 2u) << "each applied once";
}

}  // namespace
}  // namespace orvath::coeur::messagerie
