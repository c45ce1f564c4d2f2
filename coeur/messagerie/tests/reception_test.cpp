// The road of a received message against the local relay, with two devices
// in one test (two data folders, two engines): collection in pages and
// batches, opening, the journal, application, acknowledgement; a crash
// between opening and acknowledging; envelopes set aside until their sender
// is known; lost-session notices; envelopes pushed over the direct
// connection, and the connection coming back after the relay dropped it.

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines of this
// file and of the headers it reads; it reports them in those headers, so
// the warning is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>

#include "coeur/fil/tous.hpp"
#include "coeur/messagerie/accuses.hpp"
#include "coeur/messagerie/enveloppes_de_cote.hpp"
#include "coeur/messagerie/rejeu.hpp"
#include "coeur/messagerie/reception_en_direct.hpp"
#include "coeur/messagerie/releve_de_boite.hpp"
#include "coeur/messagerie/tests/appareils_de_reception.hpp"
#include "coeur/relais/tests/suite_avec_relais.hpp"


namespace orvath::coeur::messagerie {
namespace {

using donnees::ValeurRequete;
using essais::AppareilDeMessagerie;
using essais::ApplicationDeTest;
using essais::executer;
using protocole::Octets;
using relais::essais::RelaisLocal;
using namespace std::chrono_literals;

namespace fs = std::filesystem;

std::string texte_de(const protocole::MessageDeCompte& m) { return std::string(m.corps.begin(), m.corps.end()); }

std::size_t fichiers_dans(const fs::path& dossier) {
  std::error_code e;
  std::size_t n = 0;
  for (fs::directory_iterator it(dossier, e), fin; !e && it != fin; it.increment(e)) ++n;
  return n;
}

class ReceptionContreRelais : public relais::essais::SuiteAvecRelais {
 protected:
  void SetUp() override {
    SuiteAvecRelais::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    relais_->controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 5000}}));
    a = std::make_unique<AppareilDeMessagerie>(essais::nouvel_appareil(*relais_, dossier_a.chemin(), 0xA0));
    b = std::make_unique<AppareilDeMessagerie>(essais::nouvel_appareil(*relais_, dossier_b.chemin(), 0xB0));
    app_a.connaitre(*b);
    app_b.connaitre(*a);
  }

  // A text from `de` to `vers`, deposited through the engine's send.
  Envoi envoyer(AppareilDeMessagerie& de, const AppareilDeMessagerie& vers, std::string_view texte) {
    Envoi e = nouvel_envoi("texte", vers.identite, protocole::octets_du_texte(texte));
    auto bilan = executer(envoyer_par_moteur(de.moteur, e, {vers.destinataire()}, false, false));
    EXPECT_EQ(bilan.deposes.size(), 1u) << texte;
    return e;
  }

  void deposer_en_nombre(std::size_t n) {
    envoyer(*a, *b, "m0");
    ASSERT_TRUE(essais::deposer_en_nombre(*a, *b, 1, n, "m"));
  }

  std::size_t requetes(std::string_view chemin) {
    const auto chemins = relais_->chemins_du_journal();
    return static_cast<std::size_t>(std::count(chemins.begin(), chemins.end(), chemin));
  }

  orvath::essais::DossierTemporaire dossier_a, dossier_b;
  std::unique_ptr<AppareilDeMessagerie> a, b;
  ApplicationDeTest app_a, app_b;
};


TEST_F(ReceptionContreRelais, DeuxAppareilsEchangentUnTexteEtLaBoiteFinitVide) {
  const Envoi e = envoyer(*a, *b, "bonjour");
  ASSERT_EQ(b->dans_la_boite(*relais_), 1u);
  executer(relever_et_appliquer(*b->contexte, app_b));
  ASSERT_EQ(app_b.contenus().size(), 1u);
  EXPECT_EQ(texte_de(app_b.contenus()[0]), "bonjour");
  EXPECT_EQ(app_b.contenus()[0].genre, "texte");
  EXPECT_EQ(app_b.contenus()[0].id, e.id);
  EXPECT_EQ(b->dans_la_boite(*relais_), 0u);
  // The message was announced; its journal file is released once applied.
  ASSERT_EQ(app_b.annonces().size(), 1u);
  EXPECT_TRUE(std::equal(e.id.begin(), e.id.end(), app_b.annonces()[0].begin()));
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 0u);
  auto registre = *executer(copie_du_registre_de_reception(b->moteur->registre()));
  EXPECT_TRUE(registre.accuses.empty());
  ASSERT_EQ(registre.traitees.size(), 1u);
  EXPECT_TRUE(registre.traitees[0].second.appliquee);
  EXPECT_FALSE(registre.traitees[0].second.journal);

  // The answer goes back over the session B now holds.
  envoyer(*b, *a, "salut");
  executer(relever_et_appliquer(*a->contexte, app_a));
  ASSERT_EQ(app_a.contenus().size(), 1u);
  EXPECT_EQ(texte_de(app_a.contenus()[0]), "salut");
  EXPECT_EQ(a->dans_la_boite(*relais_), 0u);
}

TEST_F(ReceptionContreRelais, UnArretEntreOuvertureEtAccuseNePerdRienEtNAppliqueRienDeuxFois) {
  for (int i = 0; i < 3; ++i) envoyer(*a, *b, "m" + std::to_string(i));
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"},
                                           {"genre", "statut"},
                                           {"statut", 500},
                                           {"chemin", "/v1/boite/accuse"},
                                           {"fois", 100}}));
  // Opened and journaled, then the process ends before any acknowledgement
  // reached the relay and before anything was applied.
  auto bilan = executer(releve_de_boite(std::nullopt, *b->contexte, app_b.verifier_envoyeur()));
  ASSERT_TRUE(bilan);
  EXPECT_EQ(bilan->recus.size(), 3u);
  EXPECT_FALSE(bilan->accuses);
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 3u);
  EXPECT_EQ(b->dans_la_boite(*relais_), 3u);
  b->redemarrer();
  relais_->controler(ValeurRequete::objet({{"commande", "oublier"}}));

  executer(relever_et_appliquer(*b->contexte, app_b));
  EXPECT_EQ(app_b.appels(), 3u);
  ASSERT_EQ(app_b.contenus().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(texte_de(app_b.contenus()[i]), "m" + std::to_string(i));
  EXPECT_EQ(b->dans_la_boite(*relais_), 0u);
  executer(relever_et_appliquer(*b->contexte, app_b));
  EXPECT_EQ(app_b.appels(), 3u);
}

TEST_F(ReceptionContreRelais, UnArretAuMilieuDUnLotNePerdRienEtNAppliqueRienDeuxFois) {
  for (int i = 0; i < 5; ++i) envoyer(*a, *b, "m" + std::to_string(i));
  // The process dies while the batch's third envelope is being opened: the
  // first two journal files are written, the registry is not.
  struct Arret {};
  int vus = 0;
  auto connu = app_b.verifier_envoyeur();
  VerificateurDEnvoyeur fatal = [&](protocole::VueOctets i, protocole::VueOctets d) {
    if (++vus == 3) throw Arret{};
    return connu(i, d);
  };
  EXPECT_THROW(executer(releve_de_boite(std::nullopt, *b->contexte, fatal)), Arret);
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 2u);
  b->redemarrer();

  executer(relever_et_appliquer(*b->contexte, app_b));
  EXPECT_EQ(app_b.appels(), 5u);
  ASSERT_EQ(app_b.contenus().size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(texte_de(app_b.contenus()[i]), "m" + std::to_string(i));
  EXPECT_EQ(b->dans_la_boite(*relais_), 0u);
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 0u);
}

TEST_F(ReceptionContreRelais, MilleDeuxCentsEnveloppesEnPagesDe500EtLotsDe50) {
  constexpr std::size_t n = 1200;
  deposer_en_nombre(n);
  ASSERT_EQ(b->dans_la_boite(*relais_), n);
  relais_->journal();
  // At the opening of the i-th envelope, the registry on disk holds the
  // envelopes of the batches before its own: one transaction per 50.
  std::vector<std::size_t> sur_disque;
  auto registre = b->moteur->registre();
  auto connu = app_b.verifier_envoyeur();
  VerificateurDEnvoyeur espion = [&](protocole::VueOctets i, protocole::VueOctets d) {
    sur_disque.push_back(charger_registre_de_reception(*registre)->etat.traitees.size());
    return connu(i, d);
  };
  auto bilan = executer(releve_de_boite(std::nullopt, *b->contexte, espion));
  ASSERT_TRUE(bilan);
  EXPECT_EQ(bilan->recus.size(), n);
  EXPECT_TRUE(bilan->accuses);
  ASSERT_EQ(sur_disque.size(), n);
  for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(sur_disque[i], i / 50 * 50) << i;
  // The probe, then pages of 500, 500 and 200.
  EXPECT_EQ(requetes("/v1/boite/releve"), 4u);
  EXPECT_EQ(b->dans_la_boite(*relais_), 0u);
  executer(appliquer_donnees_recues(*b->contexte, app_b));
  // Deposited concurrently, so in any order: each text once, in rank order.
  const auto contenus = app_b.contenus();
  ASSERT_EQ(contenus.size(), n);
  std::set<std::string> textes;
  for (const auto& c : contenus) textes.insert(texte_de(c));
  EXPECT_EQ(textes.size(), n);
  EXPECT_TRUE(textes.contains("m0") && textes.contains("m1199"));
  const auto rangs = app_b.rangs();
  EXPECT_TRUE(std::is_sorted(rangs.begin(), rangs.end()));
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 0u);
}

TEST_F(ReceptionContreRelais, UneEnveloppeMiseDeCoteEstAppliqueeQuandSonExpediteurEstConnu) {
  ApplicationDeTest ignorante;
  envoyer(*a, *b, "un");
  envoyer(*a, *b, "deux");
  executer(relever_et_appliquer(*b->contexte, ignorante));
  EXPECT_TRUE(ignorante.contenus().empty());
  // Set aside, so the relay may drop them: nothing is fetched twice.
  EXPECT_EQ(b->dans_la_boite(*relais_), 0u);
  ASSERT_EQ(lister_enveloppes_de_cote(*b->moteur->registre()).size(), 2u);
  executer(reprendre_enveloppes_de_cote(*b->contexte, ignorante));
  EXPECT_EQ(lister_enveloppes_de_cote(*b->moteur->registre()).size(), 2u);

  ignorante.connaitre(*a);
  executer(reprendre_enveloppes_de_cote(*b->contexte, ignorante));
  ASSERT_EQ(ignorante.contenus().size(), 2u);
  EXPECT_EQ(texte_de(ignorante.contenus()[0]), "un");
  EXPECT_EQ(texte_de(ignorante.contenus()[1]), "deux");
  for (std::int64_t r : ignorante.rangs()) EXPECT_LT(r, 0);
  EXPECT_TRUE(lister_enveloppes_de_cote(*b->moteur->registre()).empty());
  EXPECT_EQ(fichiers_dans(dossier_b.chemin() / "recus"), 0u);
  executer(reprendre_enveloppes_de_cote(*b->contexte, ignorante));
  EXPECT_EQ(ignorante.appels(), 2u);
  // Replayed ranks never reach the relay; they leave the list all the same.
  EXPECT_TRUE(executer(accuser_rangs(*b->contexte)));
  EXPECT_TRUE(executer(copie_du_registre_de_reception(b->moteur->registre()))->accuses.empty());
}

TEST_F(ReceptionContreRelais, SessionPerdueUnAvisAuPlusToutesLes600Secondes) {
  envoyer(*a, *b, "ouverture");
  executer(relever_et_appliquer(*b->contexte, app_b));
  ASSERT_EQ(app_b.contenus().size(), 1u);
  // B loses its sessions (say, restored from an older copy).
  ASSERT_TRUE(executer(avec_registre_de_reception<int>(b->moteur->registre(), [](EtatDeReception& r) {
    r.moteur.sessions.clear();
    return 0;
  })));
  const auto perdre_un = [&](std::string_view texte) {
    envoyer(*a, *b, texte);
    executer(relever_et_appliquer(*b->contexte, app_b));
    EXPECT_EQ(b->dans_la_boite(*relais_), 0u) << texte;
    EXPECT_TRUE(lister_enveloppes_de_cote(*b->moteur->registre()).empty()) << texte;
  };
  perdre_un("perdu 1");
  EXPECT_EQ(a->dans_la_boite(*relais_), 1u);
  b->horloge->maintenant += 599s;
  perdre_un("perdu 2");
  EXPECT_EQ(a->dans_la_boite(*relais_), 1u);
  b->horloge->maintenant += 1s;
  perdre_un("perdu 3");
  EXPECT_EQ(a->dans_la_boite(*relais_), 2u);
  // An excluded peer is never told.
  app_b.exclure(a->identite);
  b->horloge->maintenant += 600s;
  perdre_un("perdu 4");
  EXPECT_EQ(a->dans_la_boite(*relais_), 2u);

  executer(relever_et_appliquer(*a->contexte, app_a));
  const auto avis = app_a.contenus();
  ASSERT_EQ(avis.size(), 2u);
  for (const auto& m : avis) {
    EXPECT_EQ(m.genre, "session-perdue");
    EXPECT_EQ(m.destination, a->identite);
    EXPECT_EQ(m.corps.size(), 16u);  // the lost session's identifier
  }
  EXPECT_EQ(app_b.contenus().size(), 1u);
}

template <class F>
bool attendre_que(F condition, std::chrono::milliseconds delai = 10s) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (std::chrono::steady_clock::now() < fin) {
    if (condition()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

TEST_F(ReceptionContreRelais, EnveloppePousseeOuverteEtAccuseeEtLaLiaisonRevientApresUneCoupure) {
  const auto connexions = [&] {
    auto etat = relais_->controler(ValeurRequete::objet(
        {{"commande", "boite"}, {"boite", donnees::encoder_base64(b->inscrit.acces.boite)}}));
    return etat.trouver("connexions")->comme_u64().value_or(0);
  };
  essais::ReceptionEnDirect direct(*b, app_b);
  ASSERT_TRUE(attendre_que([&] { return connexions() == 1; }));
  relais_->journal();
  envoyer(*a, *b, "poussé");
  ASSERT_TRUE(app_b.attendre(1, 10s));
  EXPECT_EQ(texte_de(app_b.contenus()[0]), "poussé");
  EXPECT_TRUE(attendre_que([&] { return b->dans_la_boite(*relais_) == 0; }));
  // Delivered whole by the push: acknowledged without any fetch.
  EXPECT_EQ(requetes("/v1/boite/releve"), 0u);

  relais_->controler(ValeurRequete::objet({{"commande", "direct"},
                                           {"boite", donnees::encoder_base64(b->inscrit.acces.boite)},
                                           {"fermer", true}}));
  ASSERT_TRUE(attendre_que([&] {
    for (const auto& l : direct.lignes()) {
      if (l.find("nouvel essai dans 1 s") != std::string::npos) return true;
    }
    return false;
  }));
  ASSERT_TRUE(attendre_que([&] { return connexions() == 1; }));
  envoyer(*a, *b, "après la coupure");
  ASSERT_TRUE(app_b.attendre(2, 10s));
  EXPECT_EQ(texte_de(app_b.contenus()[1]), "après la coupure");
  EXPECT_TRUE(attendre_que([&] { return b->dans_la_boite(*relais_) == 0; }));
}

}  // namespace
}  // namespace orvath::coeur::messagerie

namespace orvath::coeur::messagerie {
namespace {

TEST_F(ReceptionContreRelais, AccusesParMilleLesPlusPetitsDAbordEtRangsNegatifsJamaisEnvoyes) {
  std::vector<std::int64_t> rangs;
  for (std::int64_t r = 2499; r >= 0; --r) rangs.push_back(r);
  rangs.push_back(-3);
  rangs.push_back(-5);
  ASSERT_TRUE(executer(avec_registre_de_reception<int>(b->moteur->registre(), [&](EtatDeReception& r) {
    r.accuses = rangs;
    return 0;
  })));
  const auto injecter = [&](int statut, int fois) {
    relais_->controler(ValeurRequete::objet({{"commande", "injecter"},
                                             {"genre", "statut"},
                                             {"statut", statut},
                                             {"chemin", "/v1/boite/accuse"},
                                             {"fois", fois}}));
  };
  injecter(200, 2);
  injecter(500, 1);
  relais_->journal();
  EXPECT_FALSE(executer(accuser_rangs(*b->contexte)));
  EXPECT_EQ(requetes("/v1/boite/accuse"), 3u);
  auto reste = executer(copie_du_registre_de_reception(b->moteur->registre()))->accuses;
  std::sort(reste.begin(), reste.end());
  ASSERT_EQ(reste.size(), 502u);  // the smallest 2000, the two negative ones among them, are gone
  EXPECT_EQ(reste.front(), 1998);
  EXPECT_EQ(reste.back(), 2499);

  injecter(200, 1);
  EXPECT_TRUE(executer(accuser_rangs(*b->contexte)));
  EXPECT_EQ(requetes("/v1/boite/accuse"), 1u);
  EXPECT_TRUE(executer(copie_du_registre_de_reception(b->moteur->registre()))->accuses.empty());

  // Only replayed ranks: no request at all.
  ASSERT_TRUE(executer(avec_registre_de_reception<int>(b->moteur->registre(), [&](EtatDeReception& r) {
    r.accuses = {-1, -2};
    return 0;
  })));
  EXPECT_TRUE(executer(accuser_rangs(*b->contexte)));
  EXPECT_EQ(requetes("/v1/boite/accuse"), 0u);
  EXPECT_TRUE(executer(copie_du_registre_de_reception(b->moteur->registre()))->accuses.empty());
}

TEST_F(ReceptionContreRelais, BoiteVideEtBailDUnAutreProcessus) {
  // A lease of another owner whose process lives: nothing is done.
  const auto poser_bail = [&](pid_t processus) {
    ASSERT_TRUE(executer(avec_registre_de_reception<int>(b->moteur->registre(), [&](EtatDeReception& r) {
      r.bail = Bail{"autre", b->contexte->date_actuelle() + 10, static_cast<std::int32_t>(processus)};
      return 0;
    })));
  };
  poser_bail(::getppid());
  EXPECT_FALSE(executer(releve_de_boite(std::nullopt, *b->contexte, app_b.verifier_envoyeur())));
  envoyer(*a, *b, "attend");
  EXPECT_FALSE(executer(releve_de_boite(std::nullopt, *b->contexte, app_b.verifier_envoyeur())));
  EXPECT_EQ(b->dans_la_boite(*relais_), 1u);

  // The same lease of a process that is gone is taken over at once, and
  // released at the end.
  const pid_t fils = ::fork();
  if (fils == 0) ::_exit(0);
  ::waitpid(fils, nullptr, 0);
  poser_bail(fils);
  auto bilan = executer(releve_de_boite(std::nullopt, *b->contexte, app_b.verifier_envoyeur()));
  ASSERT_TRUE(bilan);
  EXPECT_EQ(bilan->recus.size(), 1u);
  EXPECT_FALSE(executer(copie_du_registre_de_reception(b->moteur->registre()))->bail);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
