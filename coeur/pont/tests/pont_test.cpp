// Named requests through the bridge, sent from a host thread to a started
// core: the method-table check, the chain of family handlers, the topics of
// an answer, the bridge's own family rules and the post-request hooks.

#include "coeur/pont/pont.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "coeur/pont/reponses_du_pont.hpp"
#include "coeur/pont/tests/outils_pont.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {
namespace {

using essais::CoeurAvecPont;
using Sujets = std::vector<std::string>;

// A handler that answers `texte` with `sujets`, and counts its calls.
TraitantDeFamille repondre(std::string texte, Sujets sujets = {}, std::shared_ptr<int> appels = nullptr) {
  return [=](ContexteDuMaitre, const RequeteDePont&) -> boost::asio::awaitable<ReponseDePont> {
    if (appels) ++*appels;
    co_return ReponseDePont::reponse(texte, sujets);
  };
}

TraitantDeFamille passer() {
  return [](ContexteDuMaitre, const RequeteDePont&) -> boost::asio::awaitable<ReponseDePont> {
    co_return ReponseDePont::suivant();
  };
}

// The "erreur" text of an answer, read back as JSON (so the answer must be
// valid JSON).
std::string erreur_de(const std::string& reponse) {
  auto valeur = donnees::lire_json_general(reponse);
  if (!valeur || !valeur->est_objet() || valeur->taille() != 1) return "<pas un objet d'erreur : " + reponse + ">";
  const auto* erreur = valeur->trouver("erreur");
  return erreur && erreur->est_texte() ? erreur->texte() : "<pas de texte>";
}

TEST(PontRequetes, UnNomHorsDeLaTableEstUneFonctionInconnue) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Mail, repondre("{}"));
  CoeurAvecPont coeur(pont);
  EXPECT_EQ(coeur.requete("x"), R"({"erreur":"fonction inconnue : x"})");
  // Case and blanks count: these are not the table's names.
  EXPECT_EQ(erreur_de(coeur.requete("Mail.comptes")), "fonction inconnue : Mail.comptes");
  EXPECT_EQ(erreur_de(coeur.requete("mail.comptes ")), "fonction inconnue : mail.comptes ");
  EXPECT_EQ(erreur_de(coeur.requete("")), "fonction inconnue : ");
}

TEST(PontRequetes, UnNomDeLaTableSansTraitantNEstPasEncoreServi) {
  auto pont = Pont::creer();
  CoeurAvecPont coeur(pont);
  for (const char* nom : {"notes.liste", "claude.decider", "communautes.etat", "veyla.aDire", "messages.envoyer"}) {
    EXPECT_EQ(erreur_de(coeur.requete(nom)), texte_fonction_pas_encore_servie(nom));
  }
  EXPECT_EQ(erreur_de(coeur.requete("avatar.index")), texte_fonction_du_bureau("avatar.index"));
  EXPECT_NE(texte_fonction_pas_encore_servie("a"), texte_fonction_inconnue("a"));
}

TEST(PontRequetes, UnNomQuiNEstPasDeLUtf8DonneUneReponseLisible) {
  auto pont = Pont::creer();
  CoeurAvecPont coeur(pont);
  EXPECT_EQ(erreur_de(coeur.requete("x\xff\xfey")), "fonction inconnue : x\xEF\xBF\xBD\xEF\xBF\xBDy");
}

TEST(PontRequetes, LesArgumentsVidesArriventEnObjetVideEtLeDecalageAvecEux) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Domaines,
                         [](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           co_return ReponseDePont::reponse(
                               donnees::ecrire_json_compact(donnees::ValeurRequete::objet(
                                   {{"a", r.arguments}, {"d", r.decalage_horaire}, {"f", r.drapeau}})));
                         });
  CoeurAvecPont coeur(pont, -7200);
  EXPECT_EQ(coeur.requete("notes.liste", ""), R"({"a":"{}","d":-7200,"f":true})");
  EXPECT_EQ(coeur.requete("notes.liste", " \n\t"), R"({"a":"{}","d":-7200,"f":true})");
  EXPECT_EQ(coeur.requete("notes.liste", R"({"x":1})"), R"({"a":"{\"x\":1}","d":-7200,"f":true})");
}

TEST(PontRequetes, LesSujetsDUneReponseSontMarquesDansLeurOrdre) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Ensemble, repondre(R"({"ok":true})", {"messages", "jour", "espaces"}));
  CoeurAvecPont coeur(pont);
  EXPECT_EQ(coeur.requete("moderation.etat"), R"({"ok":true})");
  EXPECT_EQ(coeur.sujets.attendre(3), (Sujets{"messages", "jour", "espaces"}));
}

struct CasDeChaine {
  const char* nom;
  std::string attendu;
};

// Handlers in registration order; each sees only its family's names; a
// pass-on (explicit, or an error with an empty text) goes to the next; an
// error is answered as the error object and marks nothing.
TEST(PontRequetes, LaChaineDesFamillesSuitLOrdreDInscription) {
  auto pont = Pont::creer();
  auto appels_mail = std::make_shared<int>(0);
  pont->inscrire_famille(Famille::Mail, repondre(R"({"qui":"mail"})", {}, appels_mail));
  pont->inscrire_famille(Famille::Ensemble, passer());
  pont->inscrire_famille(Famille::Ensemble,
                         [](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           if (r.nom == "position.etat") co_return ReponseDePont::erreur("");
                           if (r.nom == "moderation.etat") co_return ReponseDePont::erreur("Pas de modération ici.");
                           co_return ReponseDePont::reponse(R"({"qui":"ensemble"})", {"messages"});
                         });
  pont->inscrire_famille(Famille::Domaines, repondre(R"({"qui":"domaines"})"));
  CoeurAvecPont coeur(pont);
  const CasDeChaine cas[] = {
      {"mail.comptes", R"({"qui":"mail"})"},
      {"compte.ping", R"({"qui":"ensemble"})"},
      // In two families: the first registered handler that takes it.
      {"reglages.etat", R"({"qui":"ensemble"})"},
      {"notes.liste", R"({"qui":"domaines"})"},
      {"moderation.etat", R"({"erreur":"Pas de modération ici."})"},
      {"position.etat", reponse_erreur(texte_fonction_pas_encore_servie("position.etat"))},
  };
  for (const auto& c : cas) EXPECT_EQ(coeur.requete(c.nom), c.attendu) << c.nom;
  EXPECT_EQ(*appels_mail, 1);
  // "messages" came twice (compte.ping, reglages.etat); the error marked nothing.
  EXPECT_EQ(coeur.sujets.attendre(1), (Sujets{"messages"}));
}

TEST(PontRequetes, RegleDuPontPourLAgentDeCode) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Claude,
                         [](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           if (r.nom == "claude.son") co_return ReponseDePont::suivant();
                           if (r.nom == "claude.decider") co_return ReponseDePont::erreur("Plus de demande.");
                           if (r.nom == "claude.relier") co_return reponse_vide({"claude.sessions"});
                           co_return reponse_vide();
                         });
  CoeurAvecPont coeur(pont);
  struct Cas {
    const char* nom;
    Sujets sujets;
  };
  const Cas cas[] = {
      {"claude.etat", {}},
      {"claude.projets", {}},
      {"claude.jeton.etat", {}},
      {"claude.relier", {"claude", "claude.sessions"}},
      {"claude.decider", {"claude"}},  // whatever the outcome
      {"claude.son", {"claude"}},      // a pass-on too
  };
  for (const auto& c : cas) {
    coeur.sujets.vider();
    (void)coeur.requete(c.nom);
    EXPECT_EQ(c.sujets.empty() ? coeur.sujets.apres_un_moment() : coeur.sujets.attendre(c.sujets.size()), c.sujets)
        << c.nom;
  }
}

TEST(PontRequetes, ReglesDuPontPourLesCommunautesEtLesPropositions) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Communautes,
                         [](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           if (r.nom == "communautes.quitter") co_return ReponseDePont::reponse(reponse_erreur("Non."));
                           co_return ReponseDePont::reponse("{}", {"communautes.fil"});
                         });
  pont->inscrire_famille(Famille::Propositions, repondre("{}", {"veyla.propositions"}));
  CoeurAvecPont coeur(pont);
  struct Cas {
    const char* nom;
    Sujets sujets;
  };
  const Cas cas[] = {
      {"communautes.creer", {"communautes.fil", "communautes"}},
      {"communautes.etat", {"communautes.fil"}},   // a reading name
      {"tags.choix", {"communautes.fil"}},         // a reading name
      {"communautes.quitter", {}},                 // an error answer
      {"veyla.accepter", {"veyla.propositions", "jour", "espaces"}},
      {"veyla.proposer", {"veyla.propositions"}},
  };
  for (const auto& c : cas) {
    coeur.sujets.vider();
    (void)coeur.requete(c.nom);
    EXPECT_EQ(c.sujets.empty() ? coeur.sujets.apres_un_moment() : coeur.sujets.attendre(c.sujets.size()), c.sujets)
        << c.nom;
  }
}

TEST(PontRequetes, LesCrochetsSuiventLaReponseDansLOrdre) {
  auto pont = Pont::creer();
  pont->inscrire_famille(Famille::Messagerie, repondre(R"({"bulles":[]})"));
  std::vector<std::string> vus;
  pont->ajouter_crochet_apres_requete(
      [&vus](ContexteDuMaitre, const RequeteDePont& r, std::string reponse) -> boost::asio::awaitable<std::string> {
        vus.push_back("1 " + r.nom + " " + reponse);
        if (r.nom == "messages.fil") reponse = R"({"bulles":[{"id":"x"}]})";
        co_return reponse;
      });
  pont->ajouter_crochet_apres_requete(
      [&vus](ContexteDuMaitre, const RequeteDePont& r, std::string reponse) -> boost::asio::awaitable<std::string> {
        vus.push_back("2 " + r.nom + " " + reponse);
        co_return reponse;
      });
  CoeurAvecPont coeur(pont);
  EXPECT_EQ(coeur.requete("messages.fil"), R"({"bulles":[{"id":"x"}]})");
  EXPECT_EQ(coeur.requete("y"), R"({"erreur":"fonction inconnue : y"})");
  EXPECT_EQ(vus, (std::vector<std::string>{
                     R"(1 messages.fil {"bulles":[]})",
                     R"(2 messages.fil {"bulles":[{"id":"x"}]})",
                     R"(1 y {"erreur":"fonction inconnue : y"})",
                     R"(2 y {"erreur":"fonction inconnue : y"})",
                 }));
}

TEST(PontRequetes, UnTraitantQuiAttendNeBloquePasLesAutres) {
  auto pont = Pont::creer();
  auto feu = std::make_shared<std::atomic<bool>>(false);
  pont->inscrire_famille(Famille::Mail,
                         [feu](ContexteDuMaitre, const RequeteDePont& r) -> boost::asio::awaitable<ReponseDePont> {
                           if (r.nom == "mail.attendre") {
                             while (!*feu) co_await essais::dormir(std::chrono::milliseconds(1));
                           }
                           co_return ReponseDePont::reponse("\"" + r.nom + "\"");
                         });
  CoeurAvecPont coeur(pont);
  std::string lente;
  std::thread hote([&] { lente = coeur.requete("mail.attendre"); });
  EXPECT_EQ(coeur.requete("mail.comptes"), R"("mail.comptes")");
  *feu = true;
  hote.join();
  EXPECT_EQ(lente, R"("mail.attendre")");
}

TEST(PontRequetesMort, InscrireApresLeBranchementEstFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        auto pont = Pont::creer();
        BranchementsDuMaitre branchements;
        pont->brancher(branchements);
        pont->inscrire_famille(Famille::Mail, passer());
      },
      "le pont est déjà branché : inscrire_famille");
}

}  // namespace
}  // namespace orvath::coeur::pont
