// The cached file fetcher: one request per key, the answer stored and the
// subject "images" marked, failures held for 20 s, vanished files fetched
// again.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "bureau/composants/fichiers_en_cache.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::composants {
namespace {

using donnees::ValeurRequete;

// A bridge whose background requests wait for the test to answer them.
class PontEnAttente final : public bureau::PontDesEcrans {
 public:
  ValeurRequete demander(std::string_view, ValeurRequete, std::span<const std::string_view>) override { return {}; }
  void envoyer(std::string_view, ValeurRequete) override {}
  bureau::RecepteurDeReponse demander_en_fond(std::string_view nom, ValeurRequete) override {
    auto [envoyeur, recepteur] = coeur::fil::UnCoup<ValeurRequete>::creer();
    std::lock_guard g(verrou);
    noms.emplace_back(nom);
    envoyeurs.push_back(std::move(envoyeur));
    return std::move(recepteur);
  }
  std::optional<std::string> texte_d_identifiant(bureau::Poignee) override { return std::nullopt; }
  std::optional<bureau::Poignee> identifiant_de_texte(std::string_view) override { return std::nullopt; }

  std::size_t nombre() {
    std::lock_guard g(verrou);
    return noms.size();
  }
  // Answers the request number `n` (the last when absent); a null answer
  // drops the sender unanswered.
  void repondre(std::optional<ValeurRequete> reponse, std::optional<std::size_t> n = std::nullopt) {
    std::lock_guard g(verrou);
    auto& e = envoyeurs.at(n.value_or(envoyeurs.size() - 1));
    if (reponse) e.envoyer(std::move(*reponse));
    else e = {};
  }

  std::mutex verrou;
  std::vector<std::string> noms;
  std::vector<coeur::fil::UnCoup<ValeurRequete>::Envoyeur> envoyeurs;
};

class HorlogeFixe final : public bureau::HorlogeDuHote {
 public:
  Instant maintenant() const override { return Instant{} + decalage.load(); }
  boost::asio::awaitable<void> dormir(Duree) const override { co_return; }
  std::atomic<Duree> decalage{std::chrono::hours(1)};
};

struct Banc {
  std::shared_ptr<PontEnAttente> pont = std::make_shared<PontEnAttente>();
  std::shared_ptr<bureau::SujetsChanges> sujets = std::make_shared<bureau::SujetsChanges>();
  std::shared_ptr<HorlogeFixe> horloge = std::make_shared<HorlogeFixe>();
  FichiersEnCache cache{pont, sujets, horloge};

  EtatDeFichier lire(std::string_view cle = "expression|c|e") {
    return cache.fichier(cle, "communautes.expression.fichier", ValeurRequete::objet({{"communaute", "c"}}));
  }
  // Waits (bounded) for the worker to store an answer and mark "images".
  void attendre_images() {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sujets->prendre().contains("images")) {
      ASSERT_LT(std::chrono::steady_clock::now(), limite) << "aucune réponse rangée";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
};

TEST(FichiersEnCache, UneDemandeParCleEtCheminRange) {
  const bureau::essai::DossierTemporaire dossier;
  const auto chemin = (dossier.chemin() / "ok.png").string();
  std::ofstream(chemin) << "png";
  Banc b;
  EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnChargement{}));
  EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnChargement{}));
  EXPECT_EQ(b.pont->nombre(), 1u);
  EXPECT_EQ(b.lire("expression|c|autre"), EtatDeFichier(FichierEnChargement{}));
  EXPECT_EQ(b.pont->nombre(), 2u);

  b.pont->repondre(ValeurRequete::objet({{"chemin", chemin}}), 0);
  b.attendre_images();
  EXPECT_EQ(b.lire(), EtatDeFichier(FichierPret{chemin}));
  EXPECT_EQ(b.pont->nombre(), 2u);

  // A vanished file is fetched again.
  std::filesystem::remove(chemin);
  EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnChargement{}));
  EXPECT_EQ(b.pont->nombre(), 3u);
}

TEST(FichiersEnCache, EchecTenuVingtSecondesPuisRedemande) {
  struct Cas {
    std::optional<ValeurRequete> reponse;
    std::string raison;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"erreur", "expression introuvable"}}), "expression introuvable"},
      {ValeurRequete::objet({{"chemin", ""}}), "pas de fichier"},
      {ValeurRequete(std::string("chemin")), "pas de fichier"},
      {std::nullopt, "pas de fichier"},  // the request ended without an answer
  };
  for (const auto& c : cas) {
    std::string raison;
    EXPECT_EQ(etat_de_la_reponse(c.reponse, raison), EtatDeFichier(FichierEnEchec{}));
    EXPECT_EQ(raison, c.raison);

    Banc b;
    b.lire();
    b.pont->repondre(c.reponse);
    b.attendre_images();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnEchec{}));
    b.horloge->decalage = b.horloge->decalage.load() + std::chrono::seconds(19);
    EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnEchec{}));
    // A clock that went back also waits.
    b.horloge->decalage = std::chrono::minutes(1);
    EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnEchec{}));
    EXPECT_EQ(b.pont->nombre(), 1u);
    b.horloge->decalage = std::chrono::hours(1) + std::chrono::seconds(20);
    EXPECT_EQ(b.lire(), EtatDeFichier(FichierEnChargement{}));
    EXPECT_EQ(b.pont->nombre(), 2u);
  }
}

TEST(FichiersEnCache, ArretAvecDesDemandesEnAttente) {
  // The cache goes away while requests wait: nothing is stored, nothing
  // hangs.
  Banc b;
  for (int i = 0; i < 50; ++i) b.lire("cle-" + std::to_string(i));
  EXPECT_EQ(b.pont->nombre(), 50u);
}

}  // namespace
}  // namespace orvath::composants
