// The screens' request bridge on a real master thread, under the test's
// clock: first reads and their fetch, marks only for a changed answer,
// family invalidation, the 0.4 s spacing, the purge, the identifiers, the
// fire-and-forget and awaited requests with their log lines, and the
// routing of community and coding-agent requests.

#include "bureau/coeur/pont_des_ecrans.hpp"

#include <gtest/gtest.h>

#include <set>

#include "bureau/coeur/routage_des_requetes.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "coeur/app/claude_code/service_du_maitre.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "donnees/magasin.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"

namespace orvath::bureau {
namespace {

using donnees::ValeurRequete;
using essai::attendre_que;
using essai::CoeurDEssai;
using namespace std::chrono_literals;
using Famille = coeur::pont::Famille;

std::set<std::string> marques(SujetsChanges& sujets) {
  auto s = sujets.prendre();
  return {s.begin(), s.end()};
}

class PontReel : public ::testing::Test {
 protected:
  std::string cle(std::string_view nom, const ValeurRequete& args = ValeurRequete::objet()) {
    return CacheDesRequetes::cle_de(nom, args);
  }
  // Reads and waits until the fetch it started (if any) took its answer in.
  ValeurRequete lire(std::string_view nom, const ValeurRequete& args, std::initializer_list<std::string_view> sujets) {
    ValeurRequete v = demander_en_cache(c.contexte, nom, args, sujets);
    attendre_fin(nom, args);
    return v;
  }
  void attendre_fin(std::string_view nom, const ValeurRequete& args = ValeurRequete::objet()) {
    const std::string k = cle(nom, args);
    attendre_que([&] {
      auto e = c.contexte->cache->lire(k);
      return e && !e->en_cours;
    });
  }
  ValeurRequete valeur(std::string_view nom, const ValeurRequete& args = ValeurRequete::objet()) {
    return c.contexte->cache->lire(cle(nom, args))->valeur;
  }

  CoeurDEssai c;
};

TEST_F(PontReel, LaPremiereLectureEstNulleEtSonEnvoiPartAussitot) {
  c.repondre("messages.conversations", R"({"n":1})");
  c.retenir();
  const auto t0 = c.horloge->maintenant();
  EXPECT_EQ(demander_en_cache(c.contexte, "messages.conversations", ValeurRequete::objet(), {"messages"}),
            ValeurRequete());
  c.attendre_appels("messages.conversations", 1);
  // Before the answer: null again, and no second request.
  EXPECT_EQ(demander_en_cache(c.contexte, "messages.conversations", ValeurRequete::objet(), {"messages"}),
            ValeurRequete());
  c.relacher();
  attendre_fin("messages.conversations");
  ASSERT_EQ(c.appels().size(), 1u);
  EXPECT_EQ(c.appels()[0].instant, t0) << "no wait before the first fetch";
  EXPECT_EQ(c.appels()[0].arguments, "{}");
  // A fresh entry is served without any fetch.
  c.horloge->avancer(10s);
  EXPECT_EQ(demander_en_cache(c.contexte, "messages.conversations", ValeurRequete::objet(), {"messages"}),
            ValeurRequete::objet({{"n", 1}}));
  EXPECT_EQ(c.appels().size(), 1u);
}

TEST_F(PontReel, SeuleUneReponseDifferenteMarqueLesSujets) {
  struct Cas {
    std::string avant;
    std::string apres;
    std::set<std::string> marques;
  };
  const Cas cas[] = {
      {R"({"a":[1,"x"]})", R"({"a":[1,"x"]})", {}},
      {R"({"a":1})", R"({"a":1.0})", {"messages", "reglages"}},  // an integer is not a real
      {R"({"a":1,"b":2})", R"({"b":2,"a":1})", {"messages", "reglages"}},  // member order counts
      {R"({"erreur":"e"})", R"({"erreur":"f"})", {"messages", "reglages"}},
      {R"(null)", R"(pas du JSON)", {}},  // not JSON reads as null, equal to null
  };
  for (const Cas& k : cas) {
    CoeurDEssai coeur;
    const auto args = ValeurRequete::objet({{"id", "a"}});
    coeur.repondre("messages.fil", k.avant);
    (void)demander_en_cache(coeur.contexte, "messages.fil", args, {"messages", "reglages", "messages"});
    attendre_que([&] { return !coeur.contexte->cache->lire(cle("messages.fil", args))->en_cours; });
    // The refresh marks its subjects after it has stored the answer (and so
    // after the entry stops being fetched): the first answer's marks are
    // awaited, unless that answer is null like the empty entry.
    if (k.avant != "null") {
      std::set<std::string> premieres;
      attendre_que([&] {
        for (const std::string& m : marques(*coeur.contexte->sujets)) premieres.insert(m);
        return premieres == std::set<std::string>{"messages", "reglages"};
      });
    }
    (void)coeur.contexte->sujets->prendre();
    coeur.repondre("messages.fil", k.apres);
    coeur.contexte->cache->invalider_la_famille("messages.x");
    coeur.horloge->avancer(1s);
    (void)demander_en_cache(coeur.contexte, "messages.fil", args, {"messages", "reglages", "messages"});
    attendre_que([&] { return !coeur.contexte->cache->lire(cle("messages.fil", args))->en_cours; });
    EXPECT_EQ(coeur.appels_de("messages.fil"), 2u);
    EXPECT_EQ(marques(*coeur.contexte->sujets), k.marques) << k.avant << " puis " << k.apres;
  }
}

TEST_F(PontReel, UneActionRendPerimeeSaFamilleSeulement) {
  c.repondre("messages.ecrire", "{}");
  c.repondre("messages.conversations", "[1]");
  c.repondre("messages.fil", "[2]");
  const auto fil = ValeurRequete::objet({{"conversation", "x"}});
  struct Entree {
    std::string nom;
    ValeurRequete args;
    bool perimee;
  };
  const Entree entrees[] = {
      {"messages.conversations", ValeurRequete::objet(), true},
      {"messages.fil", fil, true},
      {"messagesX", ValeurRequete::objet(), false},        // only the same first letters
      {"messagerie.etat", ValeurRequete::objet(), false},  // another family
      // Dot-less names are compared up to the first dot of the whole key,
      // here inside the arguments: "messages {"v":1" is no family.
      {"messages", ValeurRequete::objet({{"v", 1.5}}), false},
      {"messages", ValeurRequete::objet(), false},
  };
  for (const auto& e : entrees) (void)lire(e.nom, e.args, {"messages"});
  envoyer_au_coeur(c.contexte, "messages.ecrire", ValeurRequete::objet({{"texte", "salut"}}));
  c.attendre_appels("messages.ecrire", 1);
  attendre_que([&] { return c.contexte->cache->lire(cle("messages.conversations"))->perimee; });
  for (const auto& e : entrees) {
    EXPECT_EQ(c.contexte->cache->lire(cle(e.nom, e.args))->perimee, e.perimee) << cle(e.nom, e.args);
  }
  // Fetched again on the next read, the others not.
  c.horloge->avancer(1s);
  for (const auto& e : entrees) (void)lire(e.nom, e.args, {"messages"});
  EXPECT_EQ(c.appels_de("messages.conversations"), 2u);
  EXPECT_EQ(c.appels_de("messages.fil"), 2u);
  EXPECT_EQ(valeur("messages.fil", fil), ValeurRequete::tableau({2}));
}

TEST_F(PontReel, DeuxEnvoisDUneCleSontAQuatreDixiemesDIntervalle) {
  c.repondre("messages.nonLus", "1");
  c.repondre("messages.ecrire", "{}");
  const auto t = c.horloge->maintenant();
  (void)lire("messages.nonLus", ValeurRequete::objet(), {"messages"});
  std::size_t ecrits = 0;
  const auto invalider = [&] {
    envoyer_au_coeur(c.contexte, "messages.ecrire", ValeurRequete::objet());
    c.attendre_appels("messages.ecrire", ++ecrits);
    attendre_que([&] { return c.contexte->cache->lire(cle("messages.nonLus"))->perimee; });
  };

  c.horloge->avancer(100ms);
  invalider();
  (void)demander_en_cache(c.contexte, "messages.nonLus", ValeurRequete::objet(), {"messages"});
  attendre_que([&] { return c.horloge->dormeurs() == 1; });
  c.horloge->avancer(100ms);
  invalider();  // while the refresh waits
  (void)demander_en_cache(c.contexte, "messages.nonLus", ValeurRequete::objet(), {"messages"});
  c.horloge->avancer(190ms);
  EXPECT_EQ(c.horloge->dormeurs(), 1u);
  EXPECT_EQ(c.appels_de("messages.nonLus"), 1u) << "nothing before t + 0.4 s";
  c.horloge->avancer(10ms);
  c.attendre_appels("messages.nonLus", 2);
  attendre_fin("messages.nonLus");
  EXPECT_EQ(c.appels()[c.appels().size() - 1].instant, t + 400ms);

  // The second invalidation came during that fetch: the next read fetches
  // again, 0.4 s after the one that just ended.
  (void)demander_en_cache(c.contexte, "messages.nonLus", ValeurRequete::objet(), {"messages"});
  attendre_que([&] { return c.horloge->dormeurs() == 1; });
  c.horloge->avancer(399ms);
  EXPECT_EQ(c.appels_de("messages.nonLus"), 2u);
  c.horloge->avancer(1ms);
  c.attendre_appels("messages.nonLus", 3);
  attendre_fin("messages.nonLus");
  EXPECT_EQ(c.appels().back().instant, t + 800ms);
}

TEST_F(PontReel, LaPurgeVientAuDeuxCentCinquanteSeptiemeAppel) {
  c.repondre("messages.conversations", "1");
  c.repondre("messages.nonLus", "2");
  c.repondre("messages.fil", "3");
  (void)lire("messages.conversations", ValeurRequete::objet(), {});  // call 1
  c.horloge->avancer(900s - 1ms);
  (void)lire("messages.fil", ValeurRequete::objet(), {});  // call 2, used recently
  c.horloge->avancer(1ms);
  for (int appel = 3; appel <= 256; ++appel) (void)lire("messages.nonLus", ValeurRequete::objet(), {});
  EXPECT_TRUE(c.contexte->cache->lire(cle("messages.conversations"))) << "no purge before the 257th call";
  (void)lire("messages.nonLus", ValeurRequete::objet(), {});  // call 257
  EXPECT_FALSE(c.contexte->cache->lire(cle("messages.conversations"))) << "unused for 900 s";
  EXPECT_TRUE(c.contexte->cache->lire(cle("messages.fil")));

  // An entry used at least once every 900 s stays; the next purge is the
  // 257th call after this one.
  for (int appel = 1; appel <= 256; ++appel) {
    if (appel == 128) c.horloge->avancer(600s);
    (void)lire(appel == 200 ? "messages.fil" : "messages.nonLus", ValeurRequete::objet(), {});
  }
  c.horloge->avancer(899s);
  EXPECT_EQ(c.contexte->cache->taille(), 2u);
  (void)lire("messages.nonLus", ValeurRequete::objet(), {});  // the 257th: purges nothing in use
  EXPECT_EQ(c.contexte->cache->taille(), 2u);
  c.horloge->avancer(2s);
  for (int appel = 1; appel <= 256; ++appel) (void)lire("messages.nonLus", ValeurRequete::objet(), {});
  EXPECT_EQ(c.contexte->cache->taille(), 2u);
  (void)lire("messages.nonLus", ValeurRequete::objet(), {});
  EXPECT_EQ(c.contexte->cache->taille(), 1u) << "messages.fil unused for 900 s";
}

TEST_F(PontReel, UneEntreeEnCoursNEstPasPurgeeEtLesSujetsDuCoeurLaRendentPerimee) {
  c.repondre("messages.fil", "1");
  c.retenir();
  (void)demander_en_cache(c.contexte, "messages.fil", ValeurRequete::objet(), {"messages.fil"});
  c.attendre_appels("messages.fil", 1);
  c.horloge->avancer(1000s);
  for (int appel = 2; appel <= 257; ++appel) {
    (void)demander_en_cache(c.contexte, "messages.nonLus", ValeurRequete::objet(), {});
  }
  EXPECT_TRUE(c.contexte->cache->lire(cle("messages.fil"))) << "a fetch runs";
  c.relacher();
  attendre_fin("messages.fil");
  c.contexte->cache->perimer_le_sujet("messages.fil");
  EXPECT_TRUE(c.contexte->cache->lire(cle("messages.fil"))->perimee);
  EXPECT_FALSE(c.contexte->cache->lire(cle("messages.nonLus"))->perimee);
}

TEST_F(PontReel, Identifiants) {
  auto pont = pont_du_coeur(c.contexte);
  const auto p = pont->identifiant_de_texte("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
  ASSERT_TRUE(p);
  EXPECT_EQ(pont->identifiant_de_texte("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), p);
  EXPECT_EQ(pont->texte_d_identifiant(*p), "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
  EXPECT_EQ(pont->texte_d_identifiant(0), std::nullopt);
  EXPECT_EQ(pont->texte_d_identifiant(*p + 1), std::nullopt);
  const Poignee longue = c.contexte->identifiants->identifiant_en_poignee(std::string(32, '\x07'));
  EXPECT_EQ(pont->texte_d_identifiant(longue), std::nullopt);
  for (const char* pas_uuid : {"0a1b2c3d4e5f607182930a4b5c6d7e8f9", "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f", "",
                               "0a1b2c3d-4e5f-6071-8293_a4b5c6d7e8f9"}) {
    EXPECT_EQ(pont->identifiant_de_texte(pas_uuid), std::nullopt) << pas_uuid;
  }
}

TEST_F(PontReel, EnvoiEtDemandeEnFondJournalisentLErreur) {
  c.repondre("messages.ecrire", R"({"erreur":"conversation inconnue"})");
  c.repondre("messages.supprimer", R"({"ok":true})");
  c.repondre("messages.conversations", "[]");
  (void)lire("messages.conversations", ValeurRequete::objet(), {});
  auto pont = pont_du_coeur(c.contexte);
  pont->envoyer("messages.ecrire", ValeurRequete::objet({{"texte", "a"}}));
  attendre_que([&] { return c.journal->lignes().size() == 1; });
  EXPECT_EQ(c.journal->lignes()[0], "messages.ecrire : conversation inconnue");
  EXPECT_TRUE(c.contexte->cache->lire(cle("messages.conversations"))->perimee);

  auto reception = pont->demander_en_fond("messages.ecrire", ValeurRequete::objet());
  const auto reponse = coeur::messagerie::essais::executer_borne(reception.recevoir());
  EXPECT_EQ(reponse, ValeurRequete::objet({{"erreur", "conversation inconnue"}}));
  EXPECT_EQ(c.journal->lignes().size(), 2u);

  // A screen that left: the answer is dropped; no error answer, no line.
  {
    auto partie = pont->demander_en_fond("messages.supprimer", ValeurRequete::objet());
  }
  c.attendre_appels("messages.supprimer", 1);
  auto suivante = pont->demander_en_fond("messages.supprimer", ValeurRequete::objet());
  EXPECT_EQ(coeur::messagerie::essais::executer_borne(suivante.recevoir()), ValeurRequete::objet({{"ok", true}}));
  EXPECT_EQ(c.journal->lignes().size(), 2u);
}

TEST(LigneDErreur, LesTextesDuCompteNeSontPasJournalises) {
  const auto mots = ValeurRequete::objet({{"erreur", "mots refusés : abeille bateau cerise"}});
  EXPECT_EQ(ligne_d_erreur("compte.restaurer", mots), "compte.restaurer : échec (texte non journalisé)");
  EXPECT_EQ(ligne_d_erreur("comptes.x", mots), "comptes.x : mots refusés : abeille bateau cerise");
  EXPECT_EQ(ligne_d_erreur("compte.restaurer", ValeurRequete::objet({{"erreur", 3}})), std::nullopt);
  EXPECT_EQ(ligne_d_erreur("compte.restaurer", ValeurRequete("erreur")), std::nullopt);
}

TEST(RoutageDesRequetes, UneDemandeCommunautaireDeclineeVaAuCoeurAvecSesArguments) {
  CoeurDEssai c({Famille::Communautes});
  c.repondre("communautes.apercu", R"({"du":"coeur"})");
  std::vector<std::string> vus;
  std::mutex verrou;
  bool decliner = true;
  c.contexte->communautes = [&](std::string nom,
                                std::string arguments) -> boost::asio::awaitable<std::optional<std::string>> {
    std::lock_guard garde(verrou);
    vus.push_back(nom + " " + arguments);
    if (decliner) co_return std::nullopt;
    co_return std::string(R"({"de":"l'hote"})");
  };
  const auto args = ValeurRequete::objet({{"communaute", "AAAA"}, {"n", -2}});
  auto r = coeur::messagerie::essais::executer_borne(demande_routee(c.contexte, "communautes.apercu", args));
  EXPECT_EQ(r, ValeurRequete::objet({{"du", "coeur"}}));
  ASSERT_EQ(c.appels().size(), 1u);
  EXPECT_EQ(c.appels()[0].arguments, R"({"communaute":"AAAA","n":-2})");
  decliner = false;
  r = coeur::messagerie::essais::executer_borne(demande_routee(c.contexte, "communautes.apercu", args));
  EXPECT_EQ(r, ValeurRequete::objet({{"de", "l'hote"}}));
  EXPECT_EQ(c.appels().size(), 1u);
  // Another category never reaches the community handler.
  r = coeur::messagerie::essais::executer_borne(demande_routee(c.contexte, "messages.fil", args));
  EXPECT_EQ(vus.size(), 2u);
  ASSERT_TRUE(r.est_objet());
  EXPECT_TRUE(r.trouver("erreur"));
}

// A coding-agent request: its answer comes only after the supervisor's
// update step ran on the master thread (here it expires a permission
// request whose time is over).
TEST(RoutageDesRequetes, UneReponseClaudeVientApresLaVeille) {
  double temps = 1'800'000'000.0;
  auto completer = [&](coeur::BranchementsDuMaitre& b) {
    b.construire_claude = [&](const coeur::EntreesDeClaude& entrees, const coeur::ContexteDuMaitre&) {
      coeur::claude_code::ParametresDuService p;
      p.dossier = entrees.dossier;
      p.magasin = std::make_shared<donnees::Magasin>();
      p.horloge = [&] { return temps; };
      return coeur::EtatClaude::creer(std::move(p));
    };
    b.construire_app = [](const coeur::EntreesDeLApp&) { return std::make_shared<coeur::AppPartagee>(); };
  };
  CoeurDEssai c({Famille::Claude}, completer);
  const auto demandes = [&]() -> boost::asio::awaitable<std::size_t> {
    auto n = coeur::sur_fil_maitre(c.maitre(), [](coeur::ContexteDuMaitre contexte) -> boost::asio::awaitable<std::size_t> {
      co_return coeur::etat_claude_du_maitre(contexte)->etat().demandes.size();
    });
    co_return co_await std::move(n);
  };
  c.repondre("claude.etat", [&](const std::string&, const std::string&) {
    temps += 61;  // past the request's time, seen by the next pass only
    return std::string(R"({"vu":true})");
  });
  // A started supervisor with one pending request, set up on the master.
  coeur::messagerie::essais::executer_borne(coeur::sur_fil_maitre(
      c.maitre(), [&](coeur::ContexteDuMaitre contexte) -> boost::asio::awaitable<bool> {
        auto service = coeur::etat_claude_du_maitre(contexte);
        service->etat().demarre = true;
        coeur::claude_code::DemandeDAutorisation d;
        d.echeance = temps + 60;
        service->etat().demandes.push_back(std::move(d));
        co_return true;
      }));
  EXPECT_EQ(coeur::messagerie::essais::executer_borne(demandes()), 1u);
  const auto r = coeur::messagerie::essais::executer_borne(demande_au_coeur(c.contexte, "claude.etat", ValeurRequete::objet()));
  EXPECT_EQ(r, ValeurRequete::objet({{"vu", true}}));
  EXPECT_EQ(coeur::messagerie::essais::executer_borne(demandes()), 0u) << "the pass ran before the answer";
}

}  // namespace
}  // namespace orvath::bureau

namespace orvath::bureau {
namespace {

TEST(AvatarIndex, LeBureauLeRepondSansLeCoeur) {
  essai::CoeurDEssai c;
  auto pont = pont_du_coeur(c.contexte);
  auto reponse = pont->demander_en_fond("avatar.index", ValeurRequete::objet({{"octets", "QQ=="}}));
  EXPECT_EQ(coeur::messagerie::essais::executer_borne(reponse.recevoir()), ValeurRequete::objet({{"index", 5}}));
  auto erreur = pont->demander_en_fond("avatar.index", ValeurRequete::objet());
  const auto e = coeur::messagerie::essais::executer_borne(erreur.recevoir());
  ASSERT_TRUE(e && e->trouver("erreur"));
  EXPECT_TRUE(e->trouver("erreur")->texte().starts_with("avatar.index : "));
}

}  // namespace
}  // namespace orvath::bureau
