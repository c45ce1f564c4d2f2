// The store of state files: reads, sealing on read and write, atomic writes
// under failure and under a killed writer, set-aside of unreadable files,
// the journal, reload hooks and the list of live stores.
#include "donnees/magasin.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <functional>
#include <random>
#include <thread>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::donnees {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using essais::octets_de;
using orvath::essais::ecrire_fichier;
using essais::texte_de;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A sealer with the store's sealed-file line and a one-byte key: enough to
// tell sealed bytes from plain ones, a missing key and a wrong key apart.
class SceauDeTest : public Sceau {
 public:
  std::atomic<bool> est_actif{true};
  std::atomic<bool> cle_presente{true};
  std::atomic<std::uint8_t> cle{0x5A};
  std::function<bool(const std::filesystem::path&)> couvre = [](const auto&) { return true; };
  // Runs inside `sceller`, to act between the store's read and its write.
  std::function<void()> pendant_le_scellement;

  bool est_scelle(std::span<const std::uint8_t> octets) const override {
    return commence_par_la_ligne_scellee(octets);
  }
  std::expected<std::vector<std::uint8_t>, std::string> sceller(
      std::span<const std::uint8_t> octets) override {
    if (pendant_le_scellement) pendant_le_scellement();
    if (!cle_presente) return std::unexpected(std::string("la clé manque"));
    std::vector<std::uint8_t> sortie(LIGNE_SCELLEE.begin(), LIGNE_SCELLEE.end());
    sortie.push_back(cle);
    for (auto o : octets) sortie.push_back(o ^ cle);
    return sortie;
  }
  std::expected<std::vector<std::uint8_t>, std::string> ouvrir(
      std::span<const std::uint8_t> octets) override {
    if (octets.size() < 17 || !commence_par_la_ligne_scellee(octets) || octets[16] != cle) {
      return std::unexpected(std::string("ne s'ouvre pas"));
    }
    std::vector<std::uint8_t> sortie;
    for (auto o : octets.subspan(17)) sortie.push_back(o ^ cle);
    return sortie;
  }
  bool actif() const override { return est_actif; }
  bool concerne(const std::filesystem::path& chemin) const override { return couvre(chemin); }
};

std::string erreur_systeme(int code) { return std::system_category().message(code); }

std::vector<std::uint8_t> octets_vus_par(const std::string& texte, std::uint8_t cle) {
  std::vector<std::uint8_t> sortie(LIGNE_SCELLEE.begin(), LIGNE_SCELLEE.end());
  sortie.push_back(cle);
  for (char c : texte) sortie.push_back(static_cast<std::uint8_t>(c) ^ cle);
  return sortie;
}

bool est_scelle_sur_disque(const std::filesystem::path& chemin) {
  return lire_fichier(chemin).starts_with(LIGNE_SCELLEE);
}

// ---------------------------------------------------------------- names

TEST(NomDeFichier, DernierNomEnTexteAvecRemplacementDesOctetsInvalides) {
  struct Cas {
    std::string chemin;
    std::string nom;
  };
  const Cas cas[] = {
      {"/d/messages.json", "messages.json"},
      {"a/b/", "b"},
      {"a/b/.", "b"},
      {"a/..", ""},
      {".", ""},
      {"/", ""},
      {"", ""},
      {"d/r\xC3\xA9glages", "r\xC3\xA9glages"},
      {"d/a\xFF\xFE" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      // A truncated sequence is one replacement; a surrogate's encoding three.
      {"d/x\xE2\x82", "x\xEF\xBF\xBD"},
      {"d/\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    EXPECT_EQ(nom_de_fichier(c.chemin), c.nom);
  }
}

// ---------------------------------------------------------------- reads

TEST(LectureDuMagasin, AbsentSeulementQuandRienNeSeTrouveAuChemin) {
  DossierTemporaire dossier;
  ecrire_fichier(dossier / "fichier", "x");
  std::filesystem::create_directory(dossier / "dossier.json");
  Magasin magasin(std::make_shared<SceauDeTest>());

  EXPECT_TRUE(magasin.lire_fichier(dossier / "manquant.json").est_absent());
  EXPECT_TRUE(magasin.lire_fichier(dossier / "manque/aussi.json").est_absent());
  EXPECT_TRUE(magasin.lire_fichier(dossier / "fichier/dessous.json").est_absent());
  EXPECT_THAT(magasin.journal(), IsEmpty());

  // Something lies there but cannot be read: a failure, never "absent",
  // so that its owner does not start empty and overwrite it.
  EXPECT_TRUE(magasin.lire_fichier(dossier / "dossier.json").est_echec());
  EXPECT_THAT(magasin.journal(),
              ElementsAre("dossier.json n'a pas pu être lu : " + erreur_systeme(EISDIR)));
}

TEST(LectureDuMagasin, SansSceauLeContenuEstRenduTelQuel) {
  DossierTemporaire dossier;
  const std::string contenu = std::string(LIGNE_SCELLEE) + "ressemble à un scellé";
  ecrire_fichier(dossier / "f", contenu);
  Magasin magasin;
  auto lu = magasin.lire_fichier(dossier / "f");
  ASSERT_TRUE(lu.est_lu());
  EXPECT_EQ(texte_de(lu.contenu), contenu);
}

TEST(LectureDuMagasin, OuvreUnFichierScelleEtSignaleCeluiQuiNeSOuvrePas) {
  DossierTemporaire dossier;
  auto sceau = std::make_shared<SceauDeTest>();
  Magasin magasin(sceau);
  const auto scelle = octets_vus_par("{\"a\":1}", 0x5A);
  ecrire_fichier(dossier / "etat.json", texte_de(scelle));

  auto lu = magasin.lire_fichier(dossier / "etat.json");
  ASSERT_TRUE(lu.est_lu());
  EXPECT_EQ(texte_de(lu.contenu), "{\"a\":1}");

  sceau->cle = 0x33;  // the key that sealed it is gone
  EXPECT_TRUE(magasin.lire_fichier(dossier / "etat.json").est_echec());
  EXPECT_THAT(magasin.journal(), ElementsAre("etat.json n'a pas pu être déchiffré"));
  EXPECT_EQ(lire_fichier(dossier / "etat.json"), texte_de(scelle));
}

TEST(LectureDuMagasin, UnFichierEnClairCouvertPasseEnFormeScellee) {
  struct Cas {
    const char* nom;
    bool actif;
    bool couvert;
    std::string contenu;
    bool scelle_apres;
  };
  const Cas cas[] = {
      {"actif et couvert", true, true, "{\"b\":2}", true},
      {"fichier vide", true, true, "", true},
      {"sceau suspendu", false, true, "{\"b\":2}", false},
      {"fichier non couvert", true, false, "{\"b\":2}", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    auto sceau = std::make_shared<SceauDeTest>();
    sceau->est_actif = c.actif;
    sceau->couvre = [&](const auto&) { return c.couvert; };
    Magasin magasin(sceau);
    ecrire_fichier(dossier / "f.json", c.contenu);

    auto lu = magasin.lire_fichier(dossier / "f.json");
    ASSERT_TRUE(lu.est_lu());
    EXPECT_EQ(texte_de(lu.contenu), c.contenu);
    if (c.scelle_apres) {
      EXPECT_EQ(lire_fichier(dossier / "f.json"), texte_de(octets_vus_par(c.contenu, 0x5A)));
      auto relu = magasin.lire_fichier(dossier / "f.json");
      EXPECT_EQ(texte_de(relu.contenu), c.contenu);
    } else {
      EXPECT_EQ(lire_fichier(dossier / "f.json"), c.contenu);
    }
    EXPECT_THAT(dossier.noms(), ElementsAre("f.json"));
    EXPECT_THAT(magasin.journal(), IsEmpty());
  }
}

TEST(LectureDuMagasin, UnFichierRecritPendantLaLectureGardeSonNouveauContenu) {
  DossierTemporaire dossier;
  auto sceau = std::make_shared<SceauDeTest>();
  Magasin magasin(sceau);
  const auto chemin = dossier / "f.json";
  ecrire_fichier(chemin, "ancien");
  sceau->pendant_le_scellement = [&] { ecrire_fichier(chemin, "nouveau, plus long"); };

  auto lu = magasin.lire_fichier(chemin);
  ASSERT_TRUE(lu.est_lu());
  EXPECT_EQ(texte_de(lu.contenu), "ancien");
  EXPECT_EQ(lire_fichier(chemin), "nouveau, plus long");
  EXPECT_THAT(magasin.journal(), IsEmpty());
}

TEST(LectureDuMagasin, LeScellementQuiNePeutEtreEcritEstJournaliseEtLaLectureReussit) {
  DossierTemporaire dossier;
  auto sceau = std::make_shared<SceauDeTest>();
  Magasin magasin(sceau, [] { return std::uint64_t{7}; });
  ecrire_fichier(dossier / "f.json", "clair");
  // The temporary name that the store will draw is taken.
  ecrire_fichier(dossier / fmt::format(".f.json.{}-0000000000000007.tmp", ::getpid()), "");

  auto lu = magasin.lire_fichier(dossier / "f.json");
  ASSERT_TRUE(lu.est_lu());
  EXPECT_EQ(texte_de(lu.contenu), "clair");
  EXPECT_EQ(lire_fichier(dossier / "f.json"), "clair");
  EXPECT_THAT(magasin.journal(),
              ElementsAre("f.json n'a pas pu être scellé : " + erreur_systeme(EEXIST)));

  // Without a key the migration is skipped silently.
  sceau->cle_presente = false;
  EXPECT_TRUE(magasin.lire_fichier(dossier / "f.json").est_lu());
  EXPECT_EQ(magasin.journal().size(), 1u);
}

// ---------------------------------------------------------------- writes

TEST(EcritureDuMagasin, ScelleSaufEnClairOuSceauSuspendu) {
  struct Cas {
    const char* nom;
    bool actif;
    bool en_clair;
    bool scelle;
  };
  const Cas cas[] = {
      {"scellée", true, false, true},
      {"en clair demandé", true, true, false},
      {"sceau suspendu", false, false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire dossier;
    auto sceau = std::make_shared<SceauDeTest>();
    // Writes seal whatever `concerne` says.
    sceau->couvre = [](const auto&) { return false; };
    sceau->est_actif = c.actif;
    Magasin magasin(sceau);
    ASSERT_TRUE(magasin.ecrire_fichier(octets_de("contenu"), dossier / "f.json", c.en_clair));
    EXPECT_EQ(est_scelle_sur_disque(dossier / "f.json"), c.scelle);
    EXPECT_EQ(texte_de(magasin.lire_fichier(dossier / "f.json").contenu), "contenu");
    EXPECT_THAT(dossier.noms(), ElementsAre("f.json"));
  }
}

TEST(EcritureDuMagasin, SansCleRienNEstEcrit) {
  DossierTemporaire dossier;
  auto sceau = std::make_shared<SceauDeTest>();
  Magasin magasin(sceau);
  ecrire_fichier(dossier / "f.json", "ancien");
  sceau->cle_presente = false;

  auto ecrit = magasin.ecrire_fichier(octets_de("neuf"), dossier / "f.json", false);
  ASSERT_FALSE(ecrit);
  const std::string ligne = "f.json n'a pas pu être chiffré : la clé manque";
  EXPECT_EQ(ecrit.error(), ligne);
  EXPECT_THAT(magasin.journal(), ElementsAre(ligne));
  EXPECT_EQ(lire_fichier(dossier / "f.json"), "ancien");
}

TEST(EcritureDuMagasin, LesErreursDuSystemeSontJournaliseesEtLAncienFichierReste) {
  DossierTemporaire dossier;
  ecrire_fichier(dossier / "fichier", "pas un dossier");
  std::filesystem::create_directories(dossier / "occupe.json/dedans");
  struct Cas {
    const char* nom;
    std::filesystem::path chemin;
    std::string ligne;
  };
  const Cas cas[] = {
      // The folder cannot receive files (here it is a file).
      {"dossier inutilisable", dossier / "fichier/f.json",
       "f.json n'a pas pu être écrit : " + erreur_systeme(ENOTDIR)},
      // The rename is refused (a folder lies at the target).
      {"renommage refusé", dossier / "occupe.json",
       "occupe.json n'a pas pu être écrit : " + erreur_systeme(EISDIR)},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Magasin magasin(std::make_shared<SceauDeTest>());
    auto ecrit = magasin.ecrire_fichier(octets_de("neuf"), c.chemin, false);
    ASSERT_FALSE(ecrit);
    EXPECT_EQ(ecrit.error(), c.ligne);
    EXPECT_THAT(magasin.journal(), ElementsAre(c.ligne));
  }
  EXPECT_THAT(dossier.noms(), ElementsAre("fichier", "occupe.json"));
  EXPECT_EQ(lire_fichier(dossier / "fichier"), "pas un dossier");
  EXPECT_TRUE(std::filesystem::is_directory(dossier / "occupe.json/dedans"));

  // A path ending in ".." has an empty name: the line begins with the blank.
  Magasin magasin;
  ASSERT_FALSE(magasin.ecrire_fichier(octets_de("x"), dossier / "occupe.json/..", true));
  ASSERT_EQ(magasin.journal().size(), 1u);
  EXPECT_TRUE(magasin.journal()[0].starts_with(" n'a pas pu être écrit : "));
}

TEST(EcritureDuMagasin, CreeLesDossiersManquants) {
  DossierTemporaire dossier;
  Magasin magasin;
  ASSERT_TRUE(magasin.ecrire_fichier(octets_de("x"), dossier / "a/b/f.json", true));
  EXPECT_EQ(lire_fichier(dossier / "a/b/f.json"), "x");
}

// A writer killed at any moment leaves the file whole (old or new state)
// and at most a temporary file of its own, which the clean-up removes.
TEST(EcritureDuMagasin, UnEcrivainTueNeLaissePasDeFichierDechire) {
  DossierTemporaire dossier;
  const auto chemin = dossier / "etat.json";

  // "tour i taille\n", filler derived from both numbers, then a checksum.
  auto contenu = [](std::uint32_t tour, std::uint32_t i) {
    const std::size_t taille = 500 + (i * 7919u + tour * 104729u) % 60000;
    std::string texte = fmt::format("{} {} {}\n", tour, i, taille);
    for (std::size_t k = 0; k < taille; ++k) {
      texte += static_cast<char>('a' + (k * 31 + i + tour) % 26);
    }
    std::uint64_t somme = 1469598103934665603ull;
    for (char c : texte) somme = (somme ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    texte += fmt::format("\n{:016x}", somme);
    return texte;
  };
  struct Etat {
    std::uint32_t tour = 0, i = 0;
    bool operator==(const Etat&) const = default;
  };
  auto lire_etat = [&](const std::string& texte) -> std::optional<Etat> {
    Etat etat;
    const char* p = texte.data();
    const char* fin = p + texte.size();
    auto [a, e1] = std::from_chars(p, fin, etat.tour);
    if (e1 != std::errc{} || a == fin) return std::nullopt;
    auto [b, e2] = std::from_chars(a + 1, fin, etat.i);
    if (e2 != std::errc{}) return std::nullopt;
    (void)b;
    if (texte != contenu(etat.tour, etat.i)) return std::nullopt;
    return etat;
  };

  std::mt19937 hasard(20240611);
  std::optional<Etat> sur_disque;
  int confirmees = 0, tours_avec_temporaire = 0;
  for (std::uint32_t tour = 1; tour <= 60; ++tour) {
    int tube[2];
    ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
    pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      ::close(tube[0]);
      Magasin magasin;
      for (std::uint32_t i = 1;; ++i) {
        auto texte = contenu(tour, i);
        if (magasin.ecrire_fichier(octets_de(texte), chemin, true)) {
          if (::write(tube[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
      }
    }
    ::close(tube[1]);
    std::uint32_t derniere = 0, lue = 0;
    // Every other round, let the writer get going first (a slow start, as
    // under the sanitizers, must not leave every round without a write).
    if (tour % 2 == 0 && ::read(tube[0], &lue, sizeof lue) == sizeof lue) {
      derniere = lue;
      ++confirmees;
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(hasard)));
    ::kill(enfant, SIGKILL);
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFSIGNALED(statut)) << "l'écrivain s'est arrêté seul";
    while (::read(tube[0], &lue, sizeof lue) == sizeof lue) {
      derniere = lue;
      ++confirmees;
    }
    ::close(tube[0]);

    SCOPED_TRACE(fmt::format("tour {}, dernière écriture confirmée {}", tour, derniere));
    if (!std::filesystem::exists(chemin)) {
      ASSERT_FALSE(sur_disque.has_value());
      ASSERT_EQ(derniere, 0u);
    } else {
      auto etat = lire_etat(lire_fichier(chemin));
      ASSERT_TRUE(etat.has_value()) << "fichier déchiré";
      if (derniere > 0) {
        ASSERT_EQ(etat->tour, tour);
        ASSERT_TRUE(etat->i == derniere || etat->i == derniere + 1);
      } else {
        ASSERT_TRUE((etat->tour == tour && etat->i == 1) || etat == sur_disque);
      }
      sur_disque = etat;
    }

    bool temporaire = false;
    for (const auto& nom : dossier.noms()) {
      if (nom == "etat.json") continue;
      ASSERT_EQ(processus_du_temporaire(nom), std::optional<std::int64_t>(enfant)) << nom;
      temporaire = true;
    }
    tours_avec_temporaire += temporaire;
    retirer_temporaires_abandonnes(dossier.chemin());
    if (std::filesystem::exists(chemin)) {
      ASSERT_THAT(dossier.noms(), ElementsAre("etat.json"));
    } else {
      ASSERT_THAT(dossier.noms(), IsEmpty());
    }
  }
  EXPECT_GT(confirmees, 0);
  fmt::print("écritures confirmées : {}, tours laissant un temporaire : {}\n", confirmees,
             tours_avec_temporaire);
}

TEST(EcritureDuMagasin, LecteursConcurrentsNeVoientQueDesFichiersEntiers) {
  DossierTemporaire dossier;
  auto magasin = std::make_shared<Magasin>(std::make_shared<SceauDeTest>());
  const auto chemin = dossier / "partage.json";
  ASSERT_TRUE(magasin->ecrire_fichier(octets_de(std::string(10, 'a')), chemin, false));
  std::atomic<bool> fini{false};
  std::atomic<int> mauvais{0};
  std::vector<std::thread> ecrivains;
  for (char lettre : {'b', 'c', 'd'}) {
    ecrivains.emplace_back([&, lettre] {
      for (int i = 0; i < 15; ++i) {
        std::string texte(100 + 1000 * i, lettre);
        if (!magasin->ecrire_fichier(octets_de(texte), chemin, false)) ++mauvais;
      }
    });
  }
  std::thread lecteur([&] {
    while (!fini) {
      auto lu = magasin->lire_fichier(chemin);
      if (!lu.est_lu() || lu.contenu.empty() ||
          std::any_of(lu.contenu.begin(), lu.contenu.end(),
                      [&](std::uint8_t o) { return o != lu.contenu[0]; })) {
        ++mauvais;
      }
    }
  });
  for (auto& t : ecrivains) t.join();
  fini = true;
  lecteur.join();
  EXPECT_EQ(mauvais, 0);
  EXPECT_THAT(magasin->journal(), IsEmpty());
  EXPECT_THAT(dossier.noms(), ElementsAre("partage.json"));
}

// ---------------------------------------------------------------- set-aside

TEST(MiseALEcart, NeRemplaceJamaisUneCopieDejaGardee) {
  DossierTemporaire dossier;
  Magasin magasin;
  const auto chemin = dossier / "messages.json";
  for (const char* contenu : {"premier", "deuxième", "troisième"}) {
    ecrire_fichier(chemin, contenu);
    EXPECT_TRUE(magasin.mettre_a_l_ecart(chemin));
  }
  EXPECT_THAT(dossier.noms(), ElementsAre("messages.json.illisible", "messages.json.illisible.2",
                                          "messages.json.illisible.3"));
  EXPECT_EQ(lire_fichier(dossier / "messages.json.illisible"), "premier");
  EXPECT_EQ(lire_fichier(dossier / "messages.json.illisible.2"), "deuxième");
  EXPECT_EQ(lire_fichier(dossier / "messages.json.illisible.3"), "troisième");
  EXPECT_THAT(magasin.journal(), IsEmpty());
}

TEST(MiseALEcart, UnRenommageImpossibleEstJournalise) {
  DossierTemporaire dossier;
  Magasin magasin;
  EXPECT_TRUE(magasin.mettre_a_l_ecart(dossier / "parti.json"));
  EXPECT_THAT(magasin.journal(),
              ElementsAre("parti.json illisible n'a pas pu être gardé : " + erreur_systeme(ENOENT)));

  // Every name taken: the file stays, the store says so and answers false.
  const auto chemin = dossier / "r.json";
  ecrire_fichier(chemin, "illisible");
  ecrire_fichier(dossier / "r.json.illisible", "");
  for (int n = 2; n <= 1000; ++n) ecrire_fichier(dossier / fmt::format("r.json.illisible.{}", n), "");
  EXPECT_FALSE(magasin.mettre_a_l_ecart(chemin));
  EXPECT_EQ(lire_fichier(chemin), "illisible");
  EXPECT_EQ(magasin.journal().back(),
            "r.json illisible n'a pas pu être gardé : trop de copies illisibles");
}

// ---------------------------------------------------------------- typed files

TEST(DocumentsTypes, UnDocumentIndechiffrableEstJournaliseSansSonContenuEtMisALEcart) {
  DossierTemporaire dossier;
  Magasin magasin;
  const auto chemin = dossier / "comptes.json";
  ecrire_fichier(chemin, "{\"genre\":\"mot-de-passe-123\"}");
  std::string recu;
  auto genre = lire_document(magasin, chemin, [&](std::span<const std::uint8_t> octets) {
    recu.assign(octets.begin(), octets.end());
    return std::expected<void, std::string>(
        std::unexpect, "lecture JSON : unknown variant `mot-de-passe-123`, expected `a` or `b`");
  });
  EXPECT_EQ(genre, LectureDeFichier::Genre::Echec);
  EXPECT_EQ(recu, "{\"genre\":\"mot-de-passe-123\"}");
  ASSERT_EQ(magasin.journal().size(), 1u);
  EXPECT_EQ(magasin.journal()[0],
            "comptes.json n'a pas pu être décodé : lecture JSON : unknown variant `…`, expected "
            "`a` or `b`");
  EXPECT_THAT(magasin.journal()[0], Not(HasSubstr("mot-de-passe")));
  EXPECT_THAT(dossier.noms(), ElementsAre("comptes.json.illisible"));

  // A missing file is passed on as it is; a good one decodes.
  EXPECT_EQ(lire_document(magasin, chemin, [](auto) { return std::expected<void, std::string>(); }),
            LectureDeFichier::Genre::Absent);
  ecrire_fichier(chemin, "{}");
  EXPECT_EQ(lire_document(magasin, chemin, [](auto) { return std::expected<void, std::string>(); }),
            LectureDeFichier::Genre::Contenu);
  EXPECT_EQ(magasin.journal().size(), 1u);
}

TEST(DocumentsTypes, UnDocumentQuiNePeutEtreEncodeNEstPasEcrit) {
  DossierTemporaire dossier;
  Magasin magasin;
  const auto chemin = dossier / "notes.json";
  ecrire_fichier(chemin, "ancien");
  auto ecrit = ecrire_document(magasin, chemin,
                               std::expected<std::string, std::string>(
                                   std::unexpect, "écriture JSON : nombre invalide (NaN ou infini)"),
                               false);
  ASSERT_FALSE(ecrit);
  EXPECT_THAT(magasin.journal(), ElementsAre("notes.json n'a pas pu être encodé : écriture JSON : "
                                             "nombre invalide (NaN ou infini)"));
  EXPECT_EQ(lire_fichier(chemin), "ancien");
  ASSERT_TRUE(ecrire_document(magasin, chemin, std::string("{}"), true));
  EXPECT_EQ(lire_fichier(chemin), "{}");
}

// ---------------------------------------------------------------- reload hooks

TEST(Relectures, RemplacementMaintienEtPrioriteDesCrochetsRecents) {
  Magasin magasin;
  EXPECT_TRUE(magasin.lancer_relectures());

  std::vector<std::string> appels;
  magasin.enregistrer_relecture("d/a.json", [&](Magasin&) {
    appels.push_back("a premier");
    return true;
  });
  // Same path, written differently: replaces the first hook.
  magasin.enregistrer_relecture("d//a.json", [&](Magasin&) {
    appels.push_back("a second");
    return true;
  });
  int essais_b = 0;
  magasin.enregistrer_relecture("d/b.json", [&](Magasin& m) {
    ++essais_b;
    appels.push_back("b");
    m.ajouter_au_journal("b pas encore relu");  // hooks may use the store
    return essais_b >= 2;
  });
  EXPECT_FALSE(magasin.lancer_relectures());
  EXPECT_THAT(appels, ::testing::UnorderedElementsAre("a second", "b"));
  EXPECT_THAT(magasin.journal(), ElementsAre("b pas encore relu"));

  appels.clear();
  EXPECT_TRUE(magasin.lancer_relectures());
  EXPECT_THAT(appels, ElementsAre("b"));
  EXPECT_TRUE(magasin.lancer_relectures());
}

TEST(Relectures, UnCrochetEnregistrePendantLesRelecturesPasseAvantLAncien) {
  Magasin magasin;
  std::vector<std::string> appels;
  magasin.enregistrer_relecture("d/c.json", [&](Magasin& m) {
    appels.push_back("ancien");
    m.enregistrer_relecture("d/./c.json", [&](Magasin&) {
      appels.push_back("nouveau");
      return true;
    });
    return false;  // would stay, but a newer hook for the path exists
  });
  EXPECT_FALSE(magasin.lancer_relectures());
  EXPECT_TRUE(magasin.lancer_relectures());
  EXPECT_THAT(appels, ElementsAre("ancien", "nouveau"));
}

// ---------------------------------------------------------------- live stores

TEST(MagasinsVivants, OuvreAvecLeSceauDeNImporteQuelMagasinVivant) {
  auto sceau_a = std::make_shared<SceauDeTest>();
  auto sceau_b = std::make_shared<SceauDeTest>();
  sceau_b->cle = 0x11;
  auto a = std::make_shared<Magasin>(sceau_a);
  auto sans_sceau = std::make_shared<Magasin>();
  enregistrer_magasin(sans_sceau);
  enregistrer_magasin(a);
  enregistrer_magasin(a);  // entered once
  {
    auto b = std::make_shared<Magasin>(sceau_b);
    enregistrer_magasin(b);
    auto ouvert = ouvrir_avec_les_magasins(octets_vus_par("média", 0x11));
    ASSERT_TRUE(ouvert);
    EXPECT_EQ(texte_de(*ouvert), "média");
  }
  // b is gone: its key no longer opens anything.
  EXPECT_FALSE(ouvrir_avec_les_magasins(octets_vus_par("média", 0x11)));
  auto ouvert = ouvrir_avec_les_magasins(octets_vus_par("image", 0x5A));
  ASSERT_TRUE(ouvert);
  EXPECT_EQ(texte_de(*ouvert), "image");
  // Plain bytes come back as they are.
  auto clair = ouvrir_avec_les_magasins(octets_de("en clair"));
  ASSERT_TRUE(clair);
  EXPECT_EQ(texte_de(*clair), "en clair");
}

}  // namespace
}  // namespace orvath::donnees
