// Settings by key on the real bridge and a real settings store: defaults
// and store keys, the documents' reading rule, what each write sends, the
// profile and backgrounds writes, the background image, start at login and
// cache clearing; then the account's devices, rights and requests, and the
// summary texts.

#include "bureau/coeur/lecteur_de_documents.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bureau/coeur/cache_des_requetes.hpp"
#include "bureau/coeur/image_reduite.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/reglages.hpp"
#include "coeur/pont/table_des_methodes.hpp"
#include "donnees/magasin.hpp"

namespace orvath::bureau {
namespace {

namespace fs = std::filesystem;
using donnees::ValeurPlist;
using donnees::ValeurRequete;
using V = ValeurDeReglage;

std::vector<coeur::pont::Famille> toutes() {
  auto t = coeur::pont::toutes_les_familles();
  return {t.begin(), t.end()};
}

// A lecteur over a real bridge, a settings store in a temporary folder and
// an autostart folder of its own.
struct Documents {
  Documents() {
    fs::create_directories(dossier / "Zerval");
    auto app = std::make_shared<coeur::AppPartagee>();
    app->contexte.reglages = std::make_shared<coeur::Reglages>(dossier / "reglages.plist", std::make_shared<donnees::Magasin>());
    c.contexte->app = app;
    c.contexte->dossiers.donnees = dossier.chemin();
    c.contexte->dossiers.zerval = dossier / "Zerval";
    EnvironnementDOuverture env;
    env.maison = [this] { return std::optional<fs::path>(dossier.chemin()); };
    env.variable_home = [this] { return std::optional<std::string>(dossier.chemin().string()); };
    env.programme = []() -> std::expected<fs::path, std::string> { return fs::path("/usr/bin/orvath"); };
    env.donnees_imposees = [] { return std::optional<fs::path>(); };
    lecteur = lecteur_de_documents(c.contexte, env);
  }
  // The documents answered by the core from now on, read until the cache
  // holds them.
  void documents(const std::vector<std::pair<std::string, std::string>>& docs) {
    const auto lire = [&](const std::string& nom) {
      (void)demander_en_cache(c.contexte, nom, ValeurRequete::objet(), std::initializer_list<std::string_view>{});
    };
    for (const auto& [nom, texte] : docs) {
      c.repondre(nom, texte);
      c.contexte->cache->invalider_la_famille(nom);
      lire(nom);
    }
    // A refresh may register its wait after a first move of the clock: the
    // clock moves on until none runs. A fetch that was under way before the
    // new answers (a read made while the core was held) ends with the old
    // one and leaves its entry stale: such an entry is read again.
    essai::attendre_que([&] {
      c.horloge->avancer(std::chrono::seconds(1));
      if (c.contexte->cache->nombre_en_cours() != 0) return false;
      bool a_jour = true;
      for (const auto& [nom, texte] : docs) {
        const auto e = c.contexte->cache->lire(CacheDesRequetes::cle_de(nom, ValeurRequete::objet()));
        if (!e || e->perimee) {
          a_jour = false;
          lire(nom);
        }
      }
      return a_jour;
    });
  }
  std::optional<ValeurPlist> au_magasin(std::string_view cle) {
    return coeur::lire_reglage(*c.contexte->app->contexte.reglages, cle);
  }
  // The requests sent from `depuis` on, as lines, once `n` arrived; the
  // reads of documents that a write asks are left out.
  std::vector<std::string> envoyes(std::size_t depuis, std::size_t n) {
    const auto ecrits = [&] {
      std::vector<std::string> lignes;
      const auto e = c.envois();
      for (std::size_t i = depuis; i < e.size(); ++i) {
        const std::string nom = e[i].substr(0, e[i].find(' '));
        const bool lecture = nom == "reglages.etat" || nom == "compte.etat" || nom == "apparence.app" ||
                             nom == "communautes.moi.reglages" || nom == "moderation.etat";
        if (!lecture) lignes.push_back(e[i]);
      }
      return lignes;
    };
    essai::attendre_que([&] { return ecrits().size() >= n; });
    return ecrits();
  }

  essai::DossierTemporaire dossier;
  essai::CoeurDEssai c{toutes()};
  std::shared_ptr<LecteurDeDocuments> lecteur;
};

TEST(LecteurDeDocuments, MagasinDefautsEtCles) {
  Documents d;
  struct Cas {
    std::string cle;
    V valeur;
  };
  const Cas defauts[] = {
      {"veyla.vitesse", 1.0},           {"ordinateur.coin", std::int64_t{1}},
      {"communautes.statut_efface", std::int64_t{4}}, {"claude.son", true},
      {"ordinateur.exclusif", false},   {"messagerie.vues_stories", true},
      {"ordinateur.double_copie", true}, {"inconnu.reglage", false},
  };
  for (const Cas& c : defauts) EXPECT_EQ(d.lecteur->lire_document(c.cle), c.valeur) << c.cle;

  ASSERT_TRUE(d.lecteur->ecrire_document("veyla.vitesse", 1.5));
  EXPECT_EQ(d.lecteur->lire_document("veyla.vitesse"), V(1.5));
  EXPECT_EQ(d.au_magasin("bureau.veyla.vitesse")->reel(), 1.5);
  EXPECT_EQ(d.c.contexte->sujets->prendre().count("reglages"), 1u);
  EXPECT_TRUE(fs::exists(d.dossier / "reglages.plist")) << "saved at once";

  const Cas cles[] = {{"barre.reseau", true}, {"ordinateur.double_copie", false}, {"veyla.voix", std::string("Léa")}};
  const char* stockage[] = {"zerval-barre-network", "zerval-translate-double-copy", "bureau.veyla.voix"};
  for (std::size_t i = 0; i < std::size(cles); ++i) {
    ASSERT_TRUE(d.lecteur->ecrire_document(cles[i].cle, cles[i].valeur));
    EXPECT_TRUE(d.au_magasin(stockage[i])) << stockage[i];
    EXPECT_EQ(d.lecteur->lire_document(cles[i].cle), cles[i].valeur);
    EXPECT_EQ(cle_de_stockage(cles[i].cle), stockage[i]);
  }
  {
    std::lock_guard garde(d.c.contexte->app->verrou);
    d.c.contexte->app->contexte.reglages->ecrire("bureau.ordinateur.coin", ValeurPlist(std::int64_t{-5}));
    d.c.contexte->app->contexte.reglages->ecrire("bureau.ordinateur.ville", ValeurPlist(ValeurPlist::Liste{}));
  }
  EXPECT_EQ(d.lecteur->lire_document("ordinateur.coin"), V(std::int64_t{0}));
  EXPECT_EQ(d.lecteur->lire_document("ordinateur.ville"), V(false));

  ASSERT_TRUE(d.lecteur->ecrire_document("veyla.mains_libres", true));
  EXPECT_EQ(d.lecteur->lire_document("veyla.mains_libres"), V(true));
  EXPECT_FALSE(d.au_magasin("bureau.veyla.mains_libres")) << "never saved";
  ASSERT_TRUE(d.lecteur->ecrire_document("veyla.mains_libres", false));
}

TEST(LecteurDeDocuments, LectureDesDocuments) {
  struct Cas {
    std::string document;  // "apparence.app" answer
    std::vector<std::pair<std::string, V>> lectures;
  };
  const Cas cas[] = {
      {R"({"mode":"systeme","schema":"noir"})", {{"apparence.systeme", true}, {"apparence.theme", std::int64_t{2}}}},
      {R"({"schema":"sombre"})", {{"apparence.systeme", true}, {"apparence.theme", std::int64_t{0}}}},
      {R"({"mode":"sombre","animer":"fiche","synchroniser":false})",
       {{"apparence.systeme", false}, {"apparence.theme", std::int64_t{1}}, {"apparence.animer_autres", std::int64_t{1}},
        {"apparence.synchroniser", false}, {"apparence.themes_autres", true}}},
      {R"({"mode":4,"fonds":{"messages":"image","couleur":-3,"communautes":"neutre"}})",
       {{"apparence.systeme", true}, {"apparence.fond_messages", std::int64_t{2}},
        {"apparence.couleur_messages", std::int64_t{0}}, {"apparence.fond_communautes", std::int64_t{1}}}},
      {R"({"fonds":{"messages":"Image","couleur":2.5}})",
       {{"apparence.fond_messages", std::int64_t{0}}, {"apparence.couleur_messages", std::int64_t{0}}}},
      {R"({"fonds":{"couleur":16711680}})", {{"apparence.couleur_messages", std::int64_t{16711680}}}},
  };
  for (const Cas& k : cas) {
    Documents d;
    d.documents({{"apparence.app", k.document}});
    for (const auto& [cle, valeur] : k.lectures) EXPECT_EQ(d.lecteur->lire_document(cle), valeur) << k.document << " " << cle;
  }

  // Before "reglages.etat" is fetched: the defaults.
  Documents d;
  d.c.retenir();
  EXPECT_EQ(d.lecteur->lire_document("profil.prenom"), V(std::string()));
  EXPECT_EQ(d.lecteur->lire_document("veyla.saisons"), V(true));
  EXPECT_EQ(d.lecteur->lire_document("communautes.prives"), V(true));
  d.c.relacher();
  d.documents({{"reglages.etat", R"({"profil":{"prenom":"Léa","nomFamille":"Roux","pseudo":"lea","communautes":true,)"
                                 R"("pseudoMessagerie":true,"messagesPrives":false},"forme":"renard","saisons":"oui","web":true})"},
               {"communautes.moi.reglages", R"({"fiche":{"nom":"Léa R.","bio":7},"partage":true})"},
               {"compte.etat", R"({"sauvegardeSysteme":true})"}});
  const std::pair<std::string, V> lectures[] = {
      {"profil.prenom", std::string("Léa")},      {"profil.nom", std::string("Roux")},
      {"profil.entreprise", std::string()},       {"veyla.forme", std::string("renard")},
      {"veyla.saisons", true},                    {"veyla.internet", true},
      {"communautes.actives", true},              {"communautes.pseudo", std::string("lea")},
      {"communautes.pseudo_partout", std::int64_t{1}}, {"communautes.prives", false},
      {"communautes.photo", std::int64_t{0}},     {"communautes.nom_affiche", std::string("Léa R.")},
      {"communautes.bio", std::string()},         {"communautes.activite", true},
      {"communautes.jeux", false},                {"messagerie.sauvegarde_systeme", true},
  };
  for (const auto& [cle, valeur] : lectures) EXPECT_EQ(d.lecteur->lire_document(cle), valeur) << cle;
}

TEST(LecteurDeDocuments, EcrituresVersLeCoeur) {
  struct Cas {
    std::vector<std::pair<std::string, std::string>> documents;
    std::string cle;
    V valeur;
    std::vector<std::string> envoyes;
    std::optional<std::string> erreur = std::nullopt;
  };
  const Cas cas[] = {
      {{}, "apparence.theme", std::int64_t{7}, {R"(apparence.app.mode {"mode":"noir"})"}},
      {{}, "apparence.theme", std::string("x"), {R"(apparence.app.mode {"mode":"clair"})"}},
      {{}, "apparence.theme", std::int64_t{-1}, {R"(apparence.app.mode {"mode":"clair"})"}},
      {{{"apparence.app", R"({"mode":"clair","schema":"sombre"})"}}, "apparence.systeme", false,
       {R"(apparence.app.mode {"mode":"sombre"})"}},
      {{}, "apparence.systeme", true, {R"(apparence.app.mode {"mode":"systeme"})"}},
      {{}, "apparence.fond_messages", std::int64_t{2},
       {R"(apparence.app.fonds {"messages":"image","couleur":0,"voile":0.0,"communautes":"photo"})"}},
      {{{"apparence.app", R"({"fonds":{"messages":"couleur","voile":0.5}})"}}, "apparence.couleur_messages",
       std::int64_t{7}, {R"(apparence.app.fonds {"messages":"couleur","voile":0.5,"couleur":7})"}},
      {{{"apparence.app", R"({"fonds":{"communautes":"photo"}})"}}, "apparence.fond_communautes", std::int64_t{3},
       {R"(apparence.app.fonds {"communautes":"neutre"})"}},
      {{}, "apparence.animer_autres", std::int64_t{1}, {R"(apparence.animer {"animer":"fiche"})"}},
      {{}, "veyla.internet", true, {R"(reglages.web {"oui":true})"}},
      {{}, "veyla.saisons", std::int64_t{1}, {R"(reglages.saisons {"oui":false})"}},
      {{}, "messagerie.sauvegarde_systeme", true, {R"(compte.sauvegardeSysteme {"active":true})"}},
      {{}, "communautes.actives", false, {R"(reglages.communautes {"oui":false})"}},
      {{{"reglages.etat", R"({"profil":{"communautes":true}})"}}, "communautes.pseudo", std::string("lea"),
       {R"(reglages.pseudo {"pseudo":"lea","communautes":true})"}},
      {{}, "communautes.pseudo", std::string("lea"), {R"(reglages.pseudo {"pseudo":"lea","communautes":null})"}},
      {{}, "communautes.pseudo_partout", std::int64_t{1}, {R"(reglages.pseudo {"pseudoMessagerie":true})"}},
      {{}, "communautes.photo", true, {R"(reglages.photoCommunautes {"propre":false})"}},
      {{}, "communautes.jeux", true, {R"(communautes.moi.detecter {"oui":true})"}},
      {{{"reglages.etat", R"({"profil":{"prenom":"A","nomFamille":"B","entreprise":"C"}})"}}, "profil.prenom",
       std::string(" Léa "), {R"(reglages.profil {"prenom":" Léa ","nom":"B","entreprise":"C"})"}},
      {{{"reglages.etat", R"({"profil":{"nomFamille":"B"}})"}}, "profil.nom", std::string("Durand"), {},
       "Votre prénom est demandé."},
      {{{"reglages.etat", R"({"profil":{"prenom":"A"}})"}}, "profil.prenom", std::string("  "), {},
       "Votre prénom est demandé."},
      {{}, "communautes.bio", std::string("tout"), {}},
  };
  for (const Cas& k : cas) {
    Documents d;
    d.documents(k.documents);
    const std::size_t avant = d.c.appels().size();
    const auto r = d.lecteur->ecrire_document(k.cle, k.valeur);
    if (k.erreur) {
      ASSERT_FALSE(r) << k.cle;
      EXPECT_EQ(r.error(), *k.erreur);
    } else {
      EXPECT_TRUE(r) << k.cle;
    }
    EXPECT_EQ(d.envoyes(avant, k.envoyes.size()), k.envoyes) << k.cle;
  }

  // A request write, then the store.
  Documents d;
  ASSERT_TRUE(d.lecteur->ecrire_document("messagerie.en_ligne", std::int64_t{1}));
  EXPECT_EQ(d.envoyes(0, 1), std::vector<std::string>{R"(presence.reglage {"oui":false})"});
  EXPECT_EQ(d.lecteur->lire_document("messagerie.en_ligne"), V(std::int64_t{1}));
  ASSERT_TRUE(d.lecteur->ecrire_document("claude.son", false));
  EXPECT_EQ(d.lecteur->lire_document("claude.son"), V(false));
}

TEST(LecteurDeDocuments, ImageDuFondSessionEtCaches) {
  Documents d;
  const fs::path fond = d.dossier / "Zerval/fond-messages.jpg";
  ASSERT_TRUE(d.lecteur->ecrire_document("apparence.image", std::string()));
  EXPECT_EQ(d.c.contexte->sujets->prendre().count("reglages"), 1u) << "marked even with no file";
  EXPECT_EQ(d.lecteur->resume_du_reglage("apparence.image"), "");

  images::Image rouge{8, 4, 3, std::vector<std::uint8_t>(8 * 4 * 3, 200)};
  const auto png = images::encoder_png(rouge);
  essai::ecrire_fichier(d.dossier / "photo.png", std::string(png->begin(), png->end()));
  ASSERT_TRUE(d.lecteur->ecrire_document("apparence.image", (d.dossier / "photo.png").string()));
  const std::string jpeg = essai::lire_fichier(fond);
  ASSERT_GE(jpeg.size(), 3u);
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(d.lecteur->resume_du_reglage("apparence.image"), fond.string());
  essai::ecrire_fichier(d.dossier / "texte.png", "pas une image");
  const auto refus = d.lecteur->ecrire_document("apparence.image", (d.dossier / "texte.png").string());
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error(), "Le fichier " + (d.dossier / "texte.png").string() + " n'est pas une image lisible.");
  EXPECT_TRUE(fs::exists(fond)) << "the former background stays";
  ASSERT_TRUE(d.lecteur->ecrire_document("apparence.image", false));
  EXPECT_FALSE(fs::exists(fond));

  EXPECT_EQ(d.lecteur->lire_document("ordinateur.session"), V(false));
  ASSERT_TRUE(d.lecteur->ecrire_document("ordinateur.session", true));
  EXPECT_EQ(d.lecteur->lire_document("ordinateur.session"), V(true));
  EXPECT_TRUE(fs::exists(d.dossier / ".config/autostart/Orvath.desktop"));
}

TEST(LecteurDeDocuments, AppareilsDroitsEtAttention) {
  Documents d;
  d.documents({{"compte.etat",
                R"({"appareils":[{"numero":"1","nom":"Portable de Léa","moi":true,"sorte":"portable","activite":"x"},)"
                R"({"numero":"2","nom":"Téléphone","activite":"il y a 2 h","sorte":"iphone","maitre":true},)"
                R"({"numero":"3","sorte":"iPhone","maitre":"true"},{"sorte":"ipad"},7],)"
                R"("maitre":true,"peutCreer":false,"peutRetrouver":true,"peutSupprimer":"true","peutSeDeconnecter":true})"},
               {"reglages.etat", R"({"synchro":{"probleme":""}})"},
               {"moderation.etat", R"({"moderateur":true,"signalements":[{}]})"}});
  const auto appareils = d.lecteur->appareils_du_compte();
  ASSERT_EQ(appareils.size(), 5u);
  EXPECT_EQ(appareils[0].detail, "cet appareil");
  EXPECT_EQ(appareils[0].sorte, SorteDAppareil::Portable);
  EXPECT_FALSE(appareils[0].maitre);
  EXPECT_EQ(appareils[1].detail, "il y a 2 h");
  EXPECT_EQ(appareils[1].sorte, SorteDAppareil::Telephone);
  EXPECT_TRUE(appareils[1].maitre);
  EXPECT_EQ(appareils[2].sorte, SorteDAppareil::Ordinateur) << "case counts";
  EXPECT_FALSE(appareils[2].maitre) << "the text \"true\" is no boolean";
  EXPECT_EQ(appareils[3].sorte, SorteDAppareil::Tablette);
  EXPECT_EQ(appareils[4], (AppareilDuCompte{appareils[3].identifiant, "", "", false, SorteDAppareil::Ordinateur}))
      << "an element that is no object reads with every default";
  EXPECT_EQ(d.lecteur->droits_du_compte(), (DroitsDuCompte{true, false, true, false, true, false}));
  EXPECT_TRUE(d.lecteur->demande_attention("synchronisation")) << "an empty problem text counts";
  EXPECT_TRUE(d.lecteur->demande_attention("moderation"));
  EXPECT_FALSE(d.lecteur->demande_attention("reglages"));
  EXPECT_TRUE(d.lecteur->est_moderateur());

  // Removing a listed device, then the same after the list changed.
  const std::size_t avant = d.c.appels().size();
  ASSERT_TRUE(d.lecteur->retirer_appareil(appareils[1].identifiant));
  EXPECT_EQ(d.envoyes(avant, 1), std::vector<std::string>{R"(compte.retirerAppareil {"numero":"2"})"});
  d.documents({{"compte.etat", R"({"appareils":[{"numero":"1"}]})"},
               {"reglages.etat", R"({"synchro":{"probleme":null}})"}});
  const auto parti = d.lecteur->retirer_appareil(appareils[1].identifiant);
  ASSERT_FALSE(parti);
  EXPECT_EQ(parti.error(), "Cet appareil n'est plus dans votre messagerie.");
  EXPECT_FALSE(d.lecteur->demande_attention("synchronisation"));
}

TEST(LecteurDeDocuments, SuppressionEtDeconnexion) {
  struct Cas {
    std::string reponse;
    std::optional<std::string> texte;
  };
  const Cas cas[] = {
      {R"({"probleme":"coffre","phase":"vide"})", std::nullopt},
      {R"({"probleme":"coffre","phase":"pret"})", "coffre"},
      {R"({"erreur":"e","probleme":"p"})", "e"},
      {R"({"erreur":3,"probleme":"p"})", "p"},
      {R"({})", std::nullopt},
      {R"(5)", std::nullopt},
  };
  for (const Cas& k : cas) {
    Documents d;
    d.documents({{"compte.etat", R"({"phase":"pret"})"}});
    d.c.repondre("compte.supprimer", k.reponse);
    d.c.repondre("compte.seDeconnecter", k.reponse);
    (void)d.c.contexte->sujets->prendre();
    auto suppression = d.lecteur->supprimer_le_compte();
    using Case = std::optional<std::optional<std::string>>;
    EXPECT_EQ(coeur::messagerie::essais::executer_borne(suppression.recevoir()), Case(k.texte)) << k.reponse;
    EXPECT_TRUE(d.c.contexte->cache->lire(CacheDesRequetes::cle_de("compte.etat", ValeurRequete::objet()))->perimee);
    EXPECT_EQ(d.c.contexte->sujets->prendre().count("reglages"), 1u);
    auto deconnexion = d.lecteur->se_deconnecter();
    EXPECT_EQ(coeur::messagerie::essais::executer_borne(deconnexion.recevoir()), Case(k.texte));
  }
}

TEST(LecteurDeDocuments, ProfilDuFormulaire) {
  Documents d;
  for (const char* nom : {"reglages.profil"}) d.c.repondre(nom, "{}");
  EXPECT_EQ(d.lecteur->ecrire_profil({" \t", "Roux", "", {}}).error(), "Votre prénom est demandé.");
  ASSERT_TRUE(d.lecteur->ecrire_profil({" Léa ", " Roux", "Atelier ", FormulaireDeProfil::Retiree{}}));
  ASSERT_TRUE(d.lecteur->ecrire_profil({"Léa", "", "", std::vector<std::uint8_t>{1, 2, 3}}));
  ASSERT_TRUE(d.lecteur->ecrire_profil({"Léa", "", "", FormulaireDeProfil::Inchangee{}}));
  auto envois = d.envoyes(0, 3);
  std::sort(envois.begin(), envois.end());
  std::vector<std::string> attendus = {
      R"(reglages.profil {"prenom":"Léa","nom":"Roux","entreprise":"Atelier","retirerPhoto":true})",
      R"(reglages.profil {"prenom":"Léa","nom":"","entreprise":"","photo":"AQID"})",
      R"(reglages.profil {"prenom":"Léa","nom":"","entreprise":""})"};
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(envois, attendus);
}

TEST(LecteurDeDocuments, Resumes) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  struct Cas {
    std::vector<std::pair<std::string, std::string>> documents;
    std::string cle;
    std::string texte;
  };
  const Cas cas[] = {
      {{{"claude.jeton.etat", R"({"refuse":true,"enregistre":0,"expire":86400})"}}, "claude.jeton",
       "Jeton refusé par Claude Code : à remplacer"},
      {{{"claude.jeton.etat", R"({"enregistre":0})"}}, "claude.jeton", "Jeton enregistré le 1 janv. 2001"},
      {{{"claude.jeton.etat", R"({"enregistre":0,"expire":1.7e12})"}}, "claude.jeton",
       "Jeton enregistré le 1 janv. 2001, expire vers le 14 nov. 2023"},
      {{{"claude.jeton.etat", R"({"enregistre":"hier"})"}}, "claude.jeton", "Aucun jeton"},
      {{{"claude.lien", R"({"etat":"autreCopie"})"}}, "claude.etat", "Relié à une autre copie de Orvath"},
      {{{"claude.lien", R"({"etat":"Relie"})"}}, "claude.etat", "Pas relié"},
      {{{"compte.etat", R"({"relais":"https://relais.example//"})"}}, "apropos.relais", "https://relais.example"},
      {{{"compte.etat", R"({"relais":"https://relais.example//"})"}}, "synchronisation.relais", "Joignable"},
      {{{"compte.etat", R"({"relais":3})"}}, "apropos.relais", ""},
      {{{"compte.etat", R"({})"}}, "synchronisation.relais", "Pas configuré"},
      {{{"veyla.etat", R"({"nom":"","modele":"m"})"}}, "veyla.modele", ""},
      {{{"veyla.etat", R"({"modele":"mistral"})"}}, "veyla.modele", "mistral"},
      {{{"veyla.etat", R"({})"}}, "veyla.modele", "Pas encore installé"},
      {{{"veyla.etat", R"({})"}}, "veyla.place", "—"},
      {{{"veyla.etat", R"({"octets":1.5e9,"taille":4500000000})"}}, "stockage.veyla", "4,5 Go"},
      {{{"reglages.etat", R"({"synchro":{}})"}}, "synchronisation.dernier", "jamais"},
      {{{"reglages.etat", R"({"synchro":{"appareils":3,"probleme":"relais injoignable"}})"}}, "synchronisation.appareils", "3"},
      {{{"reglages.etat", R"({"synchro":{"probleme":"relais injoignable"}})"}}, "synchronisation.probleme",
       "relais injoignable"},
      {{{"reglages.etat", R"({"apropos":{"photos":12,"octetsPhotos":2500000,"messages":-4}})"}}, "stockage.photos",
       "12 · 2,5 Mo"},
      {{{"reglages.etat", R"({"apropos":{"messages":42}})"}}, "stockage.messages", "42 messages"},
      {{{"communautes.moi.reglages", R"({"jeuEnCours":{"nom":""}})"}}, "communautes.jeu", ""},
      {{{"communautes.moi.reglages", R"({"statut":{}})"}}, "communautes.statut", "Aucun"},
      {{}, "apropos.version", "1.0.0 (20261210.1)"},
      {{}, "inconnu", ""},
  };
  for (const Cas& k : cas) {
    Documents d;
    d.documents(k.documents);
    EXPECT_EQ(d.lecteur->resume_du_reglage(k.cle), k.texte) << k.cle;
  }
  Documents d;
  essai::ecrire_fichier(d.dossier / "Zerval/a", std::string(1500, 'x'));
  fs::create_directories(d.dossier / "Zerval/b");
  essai::ecrire_fichier(d.dossier / "Zerval/b/c", std::string(500, 'x'));
  EXPECT_EQ(d.lecteur->resume_du_reglage("stockage.total"), "2,0 Ko");
  ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace orvath::bureau
