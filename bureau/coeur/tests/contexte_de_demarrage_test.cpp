// The start context: one core for concurrent welcome-screen actions, a
// failed start tried again, the texts of an opening without an account,
// and the slot that the account opening empties for good.

#include "bureau/coeur/contexte_de_demarrage.hpp"

#include <gtest/gtest.h>

#include <atomic>

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/tests/coeur_ouvrable.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {
namespace {

using coeur::compte::SuiviDuCompte;
using coeur::messagerie::essais::executer_borne;
using donnees::ValeurRequete;
using essai::CoeurOuvrable;

template <class T>
using Issue = std::expected<T, std::string>;

// Runs `operation` as a task of the core environment; its result comes
// through the returned channel.
template <class T>
typename coeur::fil::UnCoup<T>::Recepteur lancer(boost::asio::awaitable<T> operation) {
  auto [envoi, reception] = coeur::fil::UnCoup<T>::creer();
  lancer_dans_l_environnement([](boost::asio::awaitable<T> op,
                                 typename coeur::fil::UnCoup<T>::Envoyeur e) -> boost::asio::awaitable<void> {
    T resultat = co_await std::move(op);
    e.envoyer(std::move(resultat));
  }(std::move(operation), std::move(envoi)));
  return std::move(reception);
}

TEST(ContexteDeDemarrage, DeuxActionsALaFoisNeDemarrentQuUnCoeur) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.sans_compte(); });
  std::atomic<int> lancements{0};
  auto [feu, attente] = coeur::fil::Signal::creer();
  auto recu = std::make_shared<coeur::fil::Signal::Recepteur>(std::move(attente));
  auto acces = std::make_shared<ContexteDeDemarrage>(
      [&, recu, c = coeur.pieces()]() -> boost::asio::awaitable<Issue<CoeurDemarre>> {
        ++lancements;
        auto ouverture = recu->recevoir();  // held until the test lets it go
        co_await std::move(ouverture);
        auto pret = attendre_le_coeur_pret(c.maitre, c.arret);
        co_await std::move(pret);
        co_return c;
      });
  auto presence = lancer(acces->compte_present());
  auto etat = lancer(acces->demander_au_coeur_demarre("compte.etat", ValeurRequete::objet()));
  feu.envoyer({});
  const auto p = executer_borne(presence.recevoir());
  const auto e = executer_borne(etat.recevoir());
  ASSERT_TRUE(p && *p);
  EXPECT_EQ(**p, false);
  ASSERT_TRUE(e && *e) << (e && !*e ? e->error() : "");
  EXPECT_EQ(**e, ValeurRequete::objet({{"phase", "absent"}}));
  EXPECT_EQ(lancements.load(), 1);
}

TEST(ContexteDeDemarrage, UnDemarrageEchoueEstRetente) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  int lancements = 0;
  auto acces = std::make_shared<ContexteDeDemarrage>(
      [&, c = coeur.pieces()]() -> boost::asio::awaitable<Issue<CoeurDemarre>> {
        if (++lancements == 1) co_return std::unexpected(std::string("Le dossier de l'app : Permission non accordée"));
        auto pret = attendre_le_coeur_pret(c.maitre, c.arret);
        co_await std::move(pret);
        co_return c;
      });
  const auto premier = executer_borne(acces->compte_present());
  ASSERT_FALSE(premier);
  EXPECT_EQ(premier.error(), "Le dossier de l'app : Permission non accordée");
  const auto second = executer_borne(acces->compte_present());
  ASSERT_TRUE(second);
  EXPECT_TRUE(*second);
  EXPECT_EQ(lancements, 2);
  // Started once: later actions use the same core.
  (void)executer_borne(acces->demander_au_coeur_demarre("compte.etat", ValeurRequete::objet()));
  EXPECT_EQ(lancements, 2);
}

TEST(ContexteDeDemarrage, TexteDUneOuvertureSansCompte) {
  struct Cas {
    ValeurRequete reponse;
    std::string texte;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"probleme", "Mots inconnus."}, {"erreur", "x"}}), "Mots inconnus."},
      {ValeurRequete::objet({{"probleme", 3}, {"erreur", "x"}}), "défaut"},
      {ValeurRequete::objet({{"probleme", nullptr}}), "défaut"},
      {ValeurRequete::objet({{"erreur", "Lien expiré."}}), "Lien expiré."},
      {ValeurRequete::objet({{"erreur", true}}), "défaut"},
      {ValeurRequete::objet(), "défaut"},
      {ValeurRequete("probleme"), "défaut"},
      {ValeurRequete(), "défaut"},
  };
  for (const Cas& k : cas) {
    EXPECT_EQ(ContexteDeDemarrage::texte_sans_compte("défaut", k.reponse), k.texte)
        << donnees::ecrire_json_compact(k.reponse);
  }
  // Through the opening itself: no account, the answer's text.
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.sans_compte(); });
  auto acces = coeur.acces();
  const auto r = executer_borne(
      acces->ouvrir_le_compte("défaut", ValeurRequete::objet({{"probleme", "Ce lien a déjà servi."}})));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Ce lien a déjà servi.");
  // The core stays for the next try.
  EXPECT_TRUE(executer_borne(acces->demander_au_coeur_demarre("compte.etat", ValeurRequete::objet())));
}

TEST(ContexteDeDemarrage, ApresLOuvertureLeCompteEstDejaOuvert) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  auto acces = coeur.acces();
  const auto contexte = executer_borne(acces->ouvrir_le_compte("défaut", ValeurRequete()));
  ASSERT_TRUE(contexte) << contexte.error();
  EXPECT_EQ((*contexte)->maitre, coeur.maitre);
  EXPECT_EQ((*contexte)->cache, coeur.recepteur->cache()) << "the subscriber's tables";
  EXPECT_EQ((*contexte)->sujets, coeur.recepteur->sujets());

  const auto requete = executer_borne(acces->demander_au_coeur_demarre("compte.etat", ValeurRequete::objet()));
  ASSERT_FALSE(requete);
  EXPECT_EQ(requete.error(), "Le compte est déjà ouvert.");
  const auto present = executer_borne(acces->compte_present());
  ASSERT_TRUE(present);
  EXPECT_TRUE(*present);
  const auto encore = executer_borne(acces->ouvrir_le_compte("défaut", ValeurRequete()));
  ASSERT_FALSE(encore);
  EXPECT_EQ(encore.error(), "Le compte est déjà ouvert.");
}

TEST(ContexteDeDemarrage, UneOuvertureEchoueeNeRendPasLeCoeur) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  int ouvertures = 0;
  auto acces = std::make_shared<ContexteDeDemarrage>(
      [c = coeur.pieces()]() -> boost::asio::awaitable<Issue<CoeurDemarre>> {
        auto pret = attendre_le_coeur_pret(c.maitre, c.arret);
        co_await std::move(pret);
        co_return c;
      },
      [&](CoeurDemarre) -> boost::asio::awaitable<Issue<std::shared_ptr<ContexteDuCoeur>>> {
        ++ouvertures;
        co_return std::unexpected(std::string("Les communautés de ce compte ne s'ouvrent pas (voir le journal)."));
      });
  const auto r = executer_borne(acces->ouvrir_le_compte("défaut", ValeurRequete()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Les communautés de ce compte ne s'ouvrent pas (voir le journal).");
  const auto encore = executer_borne(acces->ouvrir_le_compte("défaut", ValeurRequete()));
  ASSERT_FALSE(encore);
  EXPECT_EQ(encore.error(), "Le compte est déjà ouvert.");
  EXPECT_EQ(ouvertures, 1);
}

TEST(ContexteDeDemarrage, UneRequeteVaAuFilMaitreEnJSONCompact) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.sans_compte(); });
  auto acces = coeur.acces();
  // A name outside the method table: the core's own error answer, which
  // is an ordinary answer here.
  const auto r = executer_borne(acces->demander_au_coeur_demarre("inconnu.x", ValeurRequete::objet({{"a", 1}})));
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->est_objet());
  EXPECT_EQ(*r->trouver("erreur"), ValeurRequete("fonction inconnue : inconnu.x"));
}

}  // namespace
}  // namespace orvath::bureau
