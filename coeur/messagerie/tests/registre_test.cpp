// The reception registry: its file, the load's repairs and migration, the
// cache, the transactions (across processes too) and the announcements.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/reception.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::executer;
namespace fs = std::filesystem;

std::string base64_boite(std::uint8_t o = 1) { return donnees::encoder_base64(essais::boite_de_test(o)); }

// A record text with the given members in place of the defaults.
std::string texte_de_registre(std::string_view acks = "[]", std::string_view handled = "[]",
                              std::string_view autres = "", std::uint8_t boite = 1) {
  return std::string("{\"mailbox\":\"") + base64_boite(boite) + "\",\"engine\":{},\"acks\":" + std::string(acks) +
         ",\"handled\":" + std::string(handled) + std::string(autres) +
         ",\"reservedByExtension\":[],\"shownByExtension\":[],\"announcedBefore\":[]}";
}

class RegistreTest : public ::testing::Test {
 protected:
  orvath::essais::DossierTemporaire dossier;
  std::shared_ptr<RegistreDeReception> registre = essais::registre_dans(dossier.chemin());

  void planter(std::string_view nom, std::string_view texte) {
    ASSERT_TRUE(protocole::ecrire_enregistrement_scelle(dossier.chemin(), nom, essais::cle_de_test(),
                                                        protocole::octets_du_texte(texte)));
  }
  EtatDeReception copie() {
    auto c = executer(copie_du_registre_de_reception(registre));
    EXPECT_TRUE(c) << (c ? "" : c.error().affichage());
    return c ? *c : EtatDeReception{};
  }
  bool mis_de_cote() {
    return fs::exists(dossier / ("reception.illisible-" + std::to_string(essais::midi_ms / 1000)));
  }
};

TEST_F(RegistreTest, DossierVideDonneUnRegistreNeufEcritUneFois) {
  ASSERT_TRUE(fs::is_directory(dossier / "recus"));
  auto charge = charger_registre_de_reception(*registre);
  ASSERT_TRUE(charge);
  EXPECT_TRUE(charge->a_ecrire);
  EXPECT_TRUE(charge->anciens_fichiers);
  EXPECT_EQ(charge->etat.boite, essais::boite_de_test());
  EXPECT_EQ(charge->etat.moteur.pre_cles.prochain_id, 1u);

  copie();
  ASSERT_TRUE(fs::exists(dossier / "reception"));
  const auto avant = donnees::lire_horodatage(dossier / "reception");
  const auto lectures = registre->lectures_depuis_le_cache();
  copie();
  EXPECT_EQ(registre->lectures_depuis_le_cache(), lectures + 1) << "le fichier inchangé se lit dans le cache";
  EXPECT_EQ(donnees::lire_horodatage(dossier / "reception"), avant) << "une lecture n'écrit rien";
}

TEST_F(RegistreTest, AllerRetourCompletAvecRangsNegatifs) {
  EtatDeReception e;
  e.boite = essais::boite_de_test();
  e.accuses = {-3, 12};
  EntreeTraitee t;
  t.date = 12.5;
  t.message = protocole::Identifiant16{1, 2, 3};
  t.alerte = true;
  t.annonce = EtatDAnnonce::EnAttente;
  t.journal = true;
  t.deposee = 11.25;
  t.lecture_propre = LecturePropre{{9, 9}, -5};
  e.traitees = {{-3, t}, {12, EntreeTraitee{}}};
  e.bail = Bail{"orvath 1", 99.0, -7};
  e.reservees_par_extension = {{4, 1.0}};
  e.montrees_par_extension = {{5, 2.0}};
  e.annoncees_avant = {{protocole::Identifiant16{7}, 3.0}};
  e.moteur.pre_cles.signees.push_back({5, protocole::OctetsSecrets(96, 4), 100.0});
  e.moteur.pre_cles.uniques.emplace_back(~std::uint64_t{0}, protocole::OctetsSecrets(96, 5));
  e.moteur.pre_cles.signee_publiee = 5;
  e.moteur.pre_cles.prochain_id = 7;
  e.moteur.pre_cles_verifiees = 42.0;
  e.moteur.ouvertures = {{{1, 2}, 3.0}};
  ASSERT_TRUE(ecrire_registre_de_reception(*registre, e));

  // A second handle has no cache: it decodes the file.
  auto autre = essais::registre_dans(dossier.chemin());
  auto charge = charger_registre_de_reception(*autre);
  ASSERT_TRUE(charge);
  EXPECT_FALSE(charge->a_ecrire);
  EXPECT_EQ(charge->etat, e);
  EXPECT_EQ(autre->lectures_depuis_le_cache(), 0u);
}

TEST_F(RegistreTest, DateNonFinieRefuseeEtFichierPrecedentGarde) {
  copie();
  const auto avant = donnees::lire_octets_fichier(dossier / "reception").value();
  auto r = executer(avec_registre_de_reception<int>(registre, [](EtatDeReception& e) {
    EntreeTraitee t;
    t.date = std::nan("");
    e.traitees.emplace_back(1, t);
    return 0;
  }));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (ErreurDeRegistre{ErreurDeRegistre::Genre::Echec, "NombreInvalide"}));
  EXPECT_EQ(donnees::lire_octets_fichier(dossier / "reception").value(), avant);
}

TEST_F(RegistreTest, LectureDuFichier) {
  const std::string id = "0102030405060708090A0B0C0D0E0F10";
  const std::string uuid = "01020304-0506-0708-090A-0B0C0D0E0F10";
  const std::string entree = "{\"date\":1,\"alerts\":false,\"announcement\":\"none\",\"journal\":false,\"applied\":false}";
  const std::string entree2 = "{\"date\":2,\"alerts\":true,\"announcement\":{\"done\":null},\"journal\":false,\"applied\":true}";
  struct Cas {
    const char* nom;
    std::string texte;
    bool de_cote;
    std::function<void(const EtatDeReception&)> verifier;
  };
  const Cas cas[] = {
      {"acks répétés", texte_de_registre("[5,3,5]"), false,
       [](const auto& e) { EXPECT_EQ(e.accuses, (std::vector<std::int64_t>{5, 3})); }},
      {"acks négatif et réel entier", texte_de_registre("[-2,12.0]"), false,
       [](const auto& e) { EXPECT_EQ(e.accuses, (std::vector<std::int64_t>{-2, 12})); }},
      {"rang au-delà de 2^63-1", texte_de_registre("[9223372036854775808]"), true, {}},
      {"liste plate impaire", texte_de_registre("[]", "[7]"), true, {}},
      {"rang 7 deux fois", texte_de_registre("[]", "[7," + entree + ",8," + entree + ",7," + entree2 + "]"), false,
       [](const auto& e) {
         ASSERT_EQ(e.traitees.size(), 2u);
         EXPECT_EQ(e.traitees[0].first, 7);
         EXPECT_EQ(e.traitees[0].second.date, 2.0);
         EXPECT_EQ(e.traitees[0].second.annonce, EtatDAnnonce::Faite);
       }},
      {"annonce inconnue", texte_de_registre("[]", "[1,{\"date\":1,\"alerts\":false,\"announcement\":\"x\",\"journal\":false,\"applied\":false}]"), true, {}},
      {"entrée sans applied", texte_de_registre("[]", "[1,{\"date\":1,\"alerts\":false,\"announcement\":\"none\",\"journal\":false}]"), true, {}},
      {"bail nul", texte_de_registre("[]", "[]", ",\"lease\":null"), false,
       [](const auto& e) { EXPECT_FALSE(e.bail); }},
      {"processus hors 32 bits", texte_de_registre("[]", "[]", ",\"lease\":{\"owner\":\"a\",\"until\":1,\"process\":3000000000}"), true, {}},
      {"clé manquante", "{\"mailbox\":\"" + base64_boite() + "\",\"engine\":{},\"acks\":[],\"handled\":[]}", true, {}},
      {"pas un objet", "[1]", true, {}},
      {"pas du texte du dialecte", "{{{", true, {}},
      {"annonce antérieure répétée", std::string("{\"mailbox\":\"") + base64_boite() +
           "\",\"engine\":{},\"acks\":[],\"handled\":[],\"reservedByExtension\":[],\"shownByExtension\":[],"
           "\"announcedBefore\":[\"" + uuid + "\",1,\"" + [&] { std::string s = uuid; for (char& c : s) c = static_cast<char>(std::tolower(c)); return s; }() + "\",2]}",
       false,
       [](const auto& e) {
         ASSERT_EQ(e.annoncees_avant.size(), 1u);
         EXPECT_EQ(e.annoncees_avant[0].second, 2.0);
       }},
  };
  (void)id;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    fs::remove_all(dossier.chemin());
    fs::create_directories(dossier.chemin());
    registre = essais::registre_dans(dossier.chemin());
    planter("reception", c.texte);
    auto charge = charger_registre_de_reception(*registre);
    ASSERT_TRUE(charge);
    EXPECT_EQ(mis_de_cote(), c.de_cote);
    EXPECT_EQ(charge->a_ecrire, c.de_cote);
    if (c.de_cote) {
      EXPECT_FALSE(fs::exists(dossier / "reception"));
      EtatDeReception vierge;
      vierge.boite = essais::boite_de_test();
      EXPECT_EQ(charge->etat, vierge);
    }
    if (c.verifier) c.verifier(charge->etat);
  }
}

TEST_F(RegistreTest, FichierScelleSousUnAutreNomEstMisDeCote) {
  planter("etat", texte_de_registre());
  fs::copy_file(dossier / "etat", dossier / "reception");
  fs::remove(dossier / "etat");
  auto charge = charger_registre_de_reception(*registre);
  ASSERT_TRUE(charge);
  EXPECT_TRUE(mis_de_cote());
  EXPECT_TRUE(charge->a_ecrire);

  // Copied away and back under its own name, a record still opens.
  copie();
  fs::copy_file(dossier / "reception", dossier / "copie");
  fs::remove(dossier / "reception");
  fs::rename(dossier / "copie", dossier / "reception");
  auto relu = charger_registre_de_reception(*essais::registre_dans(dossier.chemin()));
  ASSERT_TRUE(relu);
  EXPECT_FALSE(relu->a_ecrire);
}

TEST_F(RegistreTest, FichierInlisibleFaitEchouerSansRienChanger) {
  planter("reception", texte_de_registre());
  fs::permissions(dossier / "reception", fs::perms::none);
  if (::access((dossier / "reception").c_str(), R_OK) == 0) GTEST_SKIP() << "les droits ne s'appliquent pas (root)";
  auto charge = charger_registre_de_reception(*registre);
  ASSERT_FALSE(charge);
  EXPECT_EQ(charge.error().genre, ErreurDeRegistre::Genre::FichierIllisible);
  EXPECT_TRUE(fs::exists(dossier / "reception"));
}

TEST_F(RegistreTest, AutreBoiteRemiseAZero) {
  const std::string entrees =
      "[1,{\"date\":1,\"alerts\":false,\"announcement\":\"none\",\"journal\":false,\"applied\":true},"
      "2,{\"date\":2,\"alerts\":false,\"announcement\":\"pending\",\"journal\":true,\"applied\":false}]";
  planter("reception", std::string("{\"mailbox\":\"") + base64_boite(9) +
                           "\",\"engine\":{\"preKeys\":{\"nextID\":40}},\"acks\":[1],\"handled\":" + entrees +
                           ",\"lease\":{\"owner\":\"a\",\"until\":1,\"process\":3},\"reservedByExtension\":[4,1],"
                           "\"shownByExtension\":[5,1],\"announcedBefore\":[\"01020304-0506-0708-090A-0B0C0D0E0F10\",1]}");
  auto charge = charger_registre_de_reception(*registre);
  ASSERT_TRUE(charge);
  EXPECT_TRUE(charge->a_ecrire);
  const auto& e = charge->etat;
  EXPECT_EQ(e.boite, essais::boite_de_test());
  EXPECT_TRUE(e.accuses.empty());
  EXPECT_FALSE(e.bail);
  EXPECT_TRUE(e.reservees_par_extension.empty());
  EXPECT_TRUE(e.montrees_par_extension.empty());
  ASSERT_EQ(e.traitees.size(), 1u);
  EXPECT_EQ(e.traitees[0].first, 2);
  EXPECT_EQ(e.moteur.pre_cles.prochain_id, 40u);
  EXPECT_EQ(e.annoncees_avant.size(), 1u);
}

TEST_F(RegistreTest, MigrationDesAnciensFichiers) {
  planter("etat", "{\"preKeys\":{\"nextID\":12}}");
  planter("accuses", "{\"mailbox\":\"" + base64_boite() + "\",\"ranks\":[4,2,4]}");
  fs::create_directories(dossier / "apercus");
  std::ofstream(dossier / "apercus" / "0a0b0c0d-0000-0000-0000-000000000001").put('x');
  std::ofstream(dossier / "apercus" / "pas-un-identifiant").put('x');
  registre->fixer_annonces_anterieures({protocole::Identifiant16{0xAA}});

  EtatDeReception e = copie();
  EXPECT_EQ(e.moteur.pre_cles.prochain_id, 12u);
  EXPECT_EQ(e.accuses, (std::vector<std::int64_t>{4, 2}));
  ASSERT_EQ(e.traitees.size(), 2u);
  EXPECT_TRUE(e.traitees[0].second.appliquee);
  EXPECT_EQ(e.traitees[0].second.annonce, EtatDAnnonce::Aucune);
  ASSERT_EQ(e.annoncees_avant.size(), 2u);
  EXPECT_EQ(e.annoncees_avant[0].first[0], 0x0a);
  EXPECT_DOUBLE_EQ(e.annoncees_avant[0].second, essais::midi_ms / 1000.0 - 978307200.0);
  EXPECT_FALSE(fs::exists(dossier / "etat"));
  EXPECT_FALSE(fs::exists(dossier / "accuses"));
  EXPECT_FALSE(fs::exists(dossier / "apercus"));
  EXPECT_TRUE(fs::exists(dossier / "reception"));
  // The announced-earlier list was emptied with the old files.
  fs::remove(dossier / "reception");
  EXPECT_TRUE(copie().annoncees_avant.empty());
}

TEST_F(RegistreTest, MigrationIgnoreLesAccusesDUneAutreBoite) {
  planter("accuses", "{\"mailbox\":\"" + base64_boite(3) + "\",\"ranks\":[4]}");
  auto charge = charger_registre_de_reception(*registre);
  ASSERT_TRUE(charge);
  EXPECT_TRUE(charge->etat.accuses.empty());
  EXPECT_TRUE(charge->etat.traitees.empty());
}

TEST_F(RegistreTest, EcritureEchoueeGardeLesAnciensFichiers) {
  planter("accuses", "{\"mailbox\":\"" + base64_boite() + "\",\"ranks\":[4]}");
  fs::permissions(dossier.chemin(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool protege = ::access(dossier.chemin().c_str(), W_OK) != 0;
  auto r = executer(copie_du_registre_de_reception(registre));
  fs::permissions(dossier.chemin(), fs::perms::owner_all);
  if (!protege) GTEST_SKIP() << "les droits ne s'appliquent pas (root)";
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().genre, ErreurDeRegistre::Genre::Echec);
  EXPECT_TRUE(fs::exists(dossier / "accuses")) << "les anciens fichiers restent tant que rien n'est écrit";
}

TEST_F(RegistreTest, NoterRangTraite) {
  EtatDeReception e;
  EntreeTraitee t;
  t.appliquee = false;
  t.annonce = EtatDAnnonce::EnAttente;
  e.traitees = {{3, t}};
  e.reservees_par_extension = {{3, 1.0}, {4, 1.0}};
  noter_rang_traite(e, 3, 9.0);
  EXPECT_EQ(e.traitees.size(), 1u);
  EXPECT_EQ(e.traitees[0].second, t) << "une entrée existante reste telle quelle";
  EXPECT_EQ(e.reservees_par_extension, (std::vector<std::pair<std::int64_t, double>>{{4, 1.0}}));
  EXPECT_EQ(e.accuses, (std::vector<std::int64_t>{3}));
  noter_rang_traite(e, 3, 9.0);
  EXPECT_EQ(e.accuses.size(), 1u);
}

TEST_F(RegistreTest, FichierRemplaceParUnAutreProcessusEstRelu) {
  copie();
  auto autre = essais::registre_dans(dossier.chemin());
  ASSERT_TRUE(executer(avec_registre_de_reception<int>(autre, [](EtatDeReception& e) {
    e.accuses.push_back(77);
    return 0;
  })));
  EXPECT_EQ(copie().accuses, (std::vector<std::int64_t>{77}));
}

// Two processes on one folder, each adding its own ranks through
// transactions: none of the additions is lost.
TEST_F(RegistreTest, DeuxProcessusNePerdentAucuneMiseAJour) {
  copie();
  constexpr int par_processus = 40;
  std::vector<pid_t> enfants;
  for (int p = 0; p < 2; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto propre = essais::registre_dans(dossier.chemin());
      int echecs = 0;
      for (int i = 0; i < par_processus; ++i) {
        auto r = executer(avec_registre_de_reception<int>(propre, [&](EtatDeReception& e) {
          e.accuses.push_back(p * 1000 + i);
          return 0;
        }));
        if (!r) ++echecs;
      }
      ::_exit(echecs == 0 ? 0 : 1);
    }
    enfants.push_back(pid);
  }
  for (pid_t pid : enfants) {
    int etat = 0;
    ::waitpid(pid, &etat, 0);
    EXPECT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0);
  }
  auto acks = copie().accuses;
  EXPECT_EQ(acks.size(), 2u * par_processus);
  std::sort(acks.begin(), acks.end());
  EXPECT_EQ(std::adjacent_find(acks.begin(), acks.end()), acks.end());
}

// --- Announcements -------------------------------------------------------------

class AnnoncesTest : public RegistreTest {
 protected:
  static protocole::Identifiant16 id(std::uint8_t n) { return protocole::Identifiant16{n}; }
  void preparer(std::vector<std::tuple<std::int64_t, EtatDAnnonce, bool, std::uint8_t>> entrees) {
    ASSERT_TRUE(executer(avec_registre_de_reception<int>(registre, [&](EtatDeReception& e) {
      for (auto [rang, annonce, appliquee, message] : entrees) {
        EntreeTraitee t;
        t.annonce = annonce;
        t.appliquee = appliquee;
        if (message) t.message = id(message);
        e.traitees.emplace_back(rang, t);
      }
      return 0;
    })));
  }
  std::vector<std::vector<protocole::Identifiant16>> recus;
  PuitsDAnnonces puits() {
    return [this](std::vector<protocole::Identifiant16> ids) { recus.push_back(std::move(ids)); };
  }
  EtatDAnnonce annonce_de(std::int64_t rang) {
    for (const auto& [r, e] : copie().traitees) {
      if (r == rang) return e.annonce;
    }
    return EtatDAnnonce::Aucune;
  }
};

TEST_F(AnnoncesTest, EntreesAppliqueesAnnonceesDansLOrdreDesRangs) {
  using enum EtatDAnnonce;
  preparer({{9, EnAttente, true, 9}, {4, EnAttente, true, 4}, {5, EnAttente, false, 5}, {6, Reservee, true, 6},
            {7, EnAttente, false, 7}});
  std::set<std::int64_t> appliques{7};
  std::set<protocole::Identifiant16> en_suspens{id(4), id(9)};
  executer(mettre_a_jour_registre(registre, appliques, en_suspens, puits()));
  ASSERT_EQ(recus.size(), 1u);
  EXPECT_EQ(recus[0], (std::vector<protocole::Identifiant16>{id(4), id(9)}))
      << "le rang 7, appliqué seulement par l'ensemble et absent des messages en suspens, n'est pas annoncé";
  EXPECT_TRUE(en_suspens.empty());
  EXPECT_EQ(annonce_de(7), Faite);
  EXPECT_EQ(annonce_de(5), EnAttente);
  EXPECT_EQ(annonce_de(6), Reservee);
}

TEST_F(AnnoncesTest, RangsDInteretVidesNeTouchentRien) {
  preparer({{1, EtatDAnnonce::EnAttente, true, 1}});
  std::set<protocole::Identifiant16> en_suspens;
  const auto avant = donnees::lire_horodatage(dossier / "reception");
  executer(mettre_a_jour_registre(registre, {}, en_suspens, puits(), std::set<std::int64_t>{}));
  EXPECT_TRUE(recus.empty());
  EXPECT_EQ(donnees::lire_horodatage(dossier / "reception"), avant);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
