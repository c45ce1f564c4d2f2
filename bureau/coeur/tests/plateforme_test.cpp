// The platform object of the core: secret files (names, texts of the
// damaged ones, no torn secret when the writer is killed), the device key
// files as OpenSSL reads them and the texts of their damages, the machine's
// name and identifier, the owner check through a stand-in authentication
// program, and the log line.

#include "bureau/coeur/plateforme.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <random>
#include <regex>
#include <thread>

#include "bureau/coeur/secret_scelle.hpp"
#include "bureau/processus.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::bureau {
namespace {

using coeur::messagerie::essais::executer_borne;
using Octets = std::vector<std::uint8_t>;

std::span<const std::uint8_t> vue(std::string_view t) {
  return {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()};
}

class PlateformeTest : public ::testing::Test {
 protected:
  std::shared_ptr<const DossiersDuCompte> dossiers(const protocole::Cle32& cle) const {
    auto d = std::make_shared<DossiersDuCompte>();
    d->donnees = dossier.chemin();
    d->secrets = secrets();
    d->cle = cle;
    return d;
  }
  std::filesystem::path secrets() const { return dossier.chemin() / "secrets"; }
  std::unique_ptr<Plateforme> plateforme(const protocole::Cle32& cle, OptionsDeLaPlateforme options = {}) const {
    return std::make_unique<Plateforme>(dossiers(cle), dossier.chemin(), std::nullopt, std::move(options));
  }
  std::vector<std::string> noms() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(secrets())) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }

  essai::DossierTemporaire dossier;
  protocole::Cle32 cle = protocole::tirer_cle();
  std::unique_ptr<Plateforme> p = plateforme(cle);
};

TEST_F(PlateformeTest, SecretsScellesSousLeurNomDeFichier) {
  EXPECT_EQ(p->lire_secret_en_octets("jamais").value(), std::nullopt);
  const std::string secret("identité \0 et octets", 21);
  ASSERT_TRUE(p->ecrire_secret("mail-compte-7", secret));
  EXPECT_EQ(p->lire_secret("mail-compte-7").value(), std::optional<std::string>(secret));
  EXPECT_EQ(essai::mode_de(secrets() / "mail-compte-7"), 0600u);
  EXPECT_EQ(essai::lire_fichier(secrets() / "mail-compte-7").size(), secret.size() + 28);
  EXPECT_EQ(essai::lire_fichier(secrets() / "mail-compte-7").find("identité"), std::string::npos);

  struct Cas {
    std::string nom;
    std::string fichier;
  };
  const Cas cas[] = {
      {"a/b", "a_b"},
      {"deux mots", "deux_mots"},
      {"clé.é", "cl_._"},
      {"x\xff" "y", "x_y"},
      {"ok-1.2_3", "ok-1.2_3"},
      {"🙂", "_"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(nom_de_fichier_du_secret(c.nom), c.fichier) << c.nom;
    ASSERT_TRUE(p->ecrire_secret(c.nom, "v")) << c.nom;
    EXPECT_TRUE(std::filesystem::exists(secrets() / c.fichier)) << c.nom;
  }
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "b")) << "no path escapes the folder";

  // Damaged files: the texts name the secret as the caller gave it.
  essai::ecrire_fichier(secrets() / "cl_._", std::string(27, 'x'));
  EXPECT_EQ(p->lire_secret("clé.é").error(), "le secret clé.é ne s'ouvre pas");
  auto autre = plateforme(protocole::tirer_cle());
  EXPECT_EQ(autre->lire_secret("mail-compte-7").error(), "le secret mail-compte-7 ne s'ouvre pas");
  std::filesystem::create_symlink(secrets() / "mail-compte-7", secrets() / "lien");
  const auto lien = p->lire_secret("lien");
  ASSERT_FALSE(lien);
  EXPECT_TRUE(lien.error().starts_with("le secret lien : ")) << lien.error();
  std::filesystem::create_directory(secrets() / "dossier");
  EXPECT_TRUE(p->lire_secret("dossier").error().starts_with("le secret dossier : "));

  EXPECT_TRUE(p->effacer_secret("a/b"));
  EXPECT_FALSE(std::filesystem::exists(secrets() / "a_b"));
  EXPECT_TRUE(p->effacer_secret("jamais")) << "a missing secret is no error";
}

// A writer killed at random moments while it rewrites one secret: the file
// always opens, and holds the last confirmed value or the next one.
TEST_F(PlateformeTest, UnEcrivainTueNeLaissePasDeSecretDechire) {
  ASSERT_TRUE(p->ecrire_secret("jeton", "0"));
  std::mt19937 hasard(20261210);
  std::uint32_t derniere = 0;
  int confirmees = 0;
  for (int tour = 1; tour <= 30; ++tour) {
    int tube[2];
    ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
    const pid_t enfant = ::fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      ::close(tube[0]);
      for (std::uint32_t i = derniere + 1;; ++i) {
        if (!p->ecrire_secret("jeton", std::to_string(i) + std::string(i % 997, 'z'))) ::_exit(3);
        if (::write(tube[1], &i, sizeof i) != sizeof i) ::_exit(4);
      }
    }
    ::close(tube[1]);
    std::uint32_t lue = 0;
    // Every other round the writer gets going first (a slow start must not
    // leave every round without a write).
    if (tour % 2 == 0 && ::read(tube[0], &lue, sizeof lue) == sizeof lue) {
      derniere = lue;
      ++confirmees;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 8000)(hasard)));
    ::kill(enfant, SIGKILL);
    int statut = 0;
    ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
    ASSERT_TRUE(WIFSIGNALED(statut));
    while (::read(tube[0], &lue, sizeof lue) == sizeof lue) {
      derniere = lue;
      ++confirmees;
    }
    ::close(tube[0]);
    const auto lu = p->lire_secret("jeton");
    ASSERT_TRUE(lu && *lu) << "tour " << tour << " : " << (lu ? "absent" : lu.error());
    std::uint32_t valeur = 0;
    std::from_chars((*lu)->data(), (*lu)->data() + (*lu)->size(), valeur);
    ASSERT_TRUE(valeur == derniere || valeur == derniere + 1) << "tour " << tour << " : " << valeur << " / " << derniere;
    ASSERT_EQ(**lu, std::to_string(valeur) + std::string(valeur % 997, 'z'));
    derniere = valeur;
  }
  EXPECT_GT(confirmees, 0);
}

std::string alias_de(const std::pair<std::string, Octets>& cree) { return cree.first; }

TEST_F(PlateformeTest, LaCleDeLAppareilSeLitAvecOpenSSL) {
  auto cree = p->creer_cle_d_appareil();
  ASSERT_TRUE(cree) << cree.error();
  const std::string alias = alias_de(*cree);
  EXPECT_TRUE(std::regex_match(alias, std::regex("zerval-signature-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << alias;
  EXPECT_EQ(cree->second.size(), 60u);
  EXPECT_EQ(noms(), (std::vector<std::string>{"cle-" + alias, "publique-" + alias}));
  EXPECT_EQ(essai::mode_de(secrets() / ("cle-" + alias)), 0600u);
  EXPECT_EQ(essai::mode_de(secrets() / ("publique-" + alias)), 0600u);
  EXPECT_EQ(essai::lire_fichier(secrets() / ("publique-" + alias)).size(), 91u);

  // The opened private file is the PKCS#8 document; OpenSSL derives from it
  // the public key that the plain file holds.
  auto document = lire_secret_scelle(secrets(), cle, "cle-" + alias);
  ASSERT_TRUE(document && *document);
  EXPECT_EQ((*document)->size(), 138u);
  essai::ecrire_fichier(dossier / "prive.der", std::string((*document)->begin(), (*document)->end()));
  LancementDeProcessus derive{"openssl",
                              {"pkey", "-inform", "DER", "-in", (dossier / "prive.der").string(), "-pubout", "-outform",
                               "DER", "-out", (dossier / "publique.der").string()},
                              std::nullopt};
  auto sortie = executer_processus(derive);
  if (!sortie) ORVATH_ABSENT() << "openssl est absent";
  ASSERT_TRUE(sortie && sortie->termine && sortie->statut == 0) << (sortie ? sortie->erreurs : "openssl absent");
  EXPECT_EQ(essai::lire_fichier(dossier / "publique.der"), essai::lire_fichier(secrets() / ("publique-" + alias)));
  LancementDeProcessus lecture{"openssl",
                               {"pkey", "-pubin", "-inform", "DER", "-in", (secrets() / ("publique-" + alias)).string(),
                                "-noout", "-text"},
                               std::nullopt};
  sortie = executer_processus(lecture);
  ASSERT_TRUE(sortie && sortie->termine && sortie->statut == 0) << sortie->erreurs;
  EXPECT_NE(sortie->sortie.find("NIST CURVE: P-256"), std::string::npos) << sortie->sortie;

  // Loaded, it signs with both halves.
  auto chargee = p->ouvrir_cles_appareil(vue(alias), cree->second);
  ASSERT_TRUE(chargee) << chargee.error();
  const auto m = vue("zerval1-inscription");
  auto s1 = chargee->signer_p256(m);
  auto s2 = chargee->signer_mldsa(m);
  ASSERT_TRUE(s1 && s2);
  Octets blob = chargee->cle_p256;
  blob.insert(blob.end(), chargee->cle_mldsa.begin(), chargee->cle_mldsa.end());
  EXPECT_TRUE(protocole::verifier_signature_en_deux(blob, m, *s1, *s2));
  EXPECT_TRUE(std::equal(chargee->cle_p256.begin(), chargee->cle_p256.end(),
                         essai::lire_fichier(secrets() / ("publique-" + alias)).end() - 65,
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

TEST_F(PlateformeTest, TextesDesClesAbimees) {
  auto cree = p->creer_cle_d_appareil();
  auto autre = p->creer_cle_d_appareil();
  ASSERT_TRUE(cree && autre);
  const std::string alias = cree->first;
  const auto publique = secrets() / ("publique-" + alias);
  const auto privee = secrets() / ("cle-" + alias);
  const std::string publique_lue = essai::lire_fichier(publique);
  const std::string privee_lue = essai::lire_fichier(privee);
  const auto remettre = [&] {
    essai::ecrire_fichier(publique, publique_lue);
    essai::ecrire_fichier(privee, privee_lue);
  };
  const auto sceller = [&](const Octets& clair) {
    protocole::Nonce n{};
    auto s = protocole::sceller_aes_gcm(cle, n, clair, {});
    return std::string(s->begin(), s->end());
  };
  auto document = *lire_secret_scelle(secrets(), cle, "cle-" + alias).value();

  struct Cas {
    std::string quoi;
    std::function<void()> abimer;
    std::string texte;
    std::string alias_donne;
    Octets graine;
  };
  Octets zero_scalaire = document;
  std::fill(zero_scalaire.begin() + 36, zero_scalaire.begin() + 68, 0);
  Octets sans_marqueur = document;
  sans_marqueur[33] = 0x02;  // 02 01 01 04 20 no longer anywhere
  const Cas cas[] = {
      {"alias non UTF-8", [] {}, "alias illisible", "zerval-signature-\xff", cree->second},
      {"publique absente", [&] { std::filesystem::remove(publique); },
       fmt::format("publique-{} : {}", alias, std::system_category().message(ENOENT)), alias, cree->second},
      {"publique de 90 octets", [&] { essai::ecrire_fichier(publique, publique_lue.substr(0, 90)); },
       "clé publique illisible", alias, cree->second},
      {"publique de 92 octets", [&] { essai::ecrire_fichier(publique, publique_lue + "x"); }, "clé publique illisible",
       alias, cree->second},
      {"en-tête changé", [&] { essai::ecrire_fichier(publique, "\x31" + publique_lue.substr(1)); },
       "clé publique illisible", alias, cree->second},
      {"privée absente", [&] { std::filesystem::remove(privee); },
       fmt::format("cle-{} : {}", alias, std::system_category().message(ENOENT)), alias, cree->second},
      {"privée de 27 octets", [&] { essai::ecrire_fichier(privee, privee_lue.substr(0, 27)); },
       "la clé de l'appareil ne s'ouvre pas", alias, cree->second},
      {"privée sans scalaire", [&] { essai::ecrire_fichier(privee, sceller(sans_marqueur)); }, "clé privée illisible",
       alias, cree->second},
      {"graine d'une autre clé locale", [] {}, "la clé quantique ne s'ouvre pas", alias, Octets(60, 1)},
      {"scalaire nul", [&] { essai::ecrire_fichier(privee, sceller(zero_scalaire)); }, "clés de signature illisibles",
       alias, cree->second},
      {"publique d'une autre clé",
       [&] { essai::ecrire_fichier(publique, essai::lire_fichier(secrets() / ("publique-" + autre->first))); },
       "la clé de l'appareil ne correspond pas à sa clé publique", alias, cree->second},
  };
  for (const Cas& c : cas) {
    remettre();
    c.abimer();
    auto r = p->charger_cle_d_appareil(vue(c.alias_donne), c.graine);
    ASSERT_FALSE(r) << c.quoi;
    EXPECT_EQ(r.error(), c.texte) << c.quoi;
  }
  remettre();
  EXPECT_TRUE(p->charger_cle_d_appareil(vue(alias), cree->second));

  // Deleting: only an alias of ours removes both files.
  essai::ecrire_fichier(secrets() / "cle-autre", "x");
  essai::ecrire_fichier(secrets() / "publique-autre", "x");
  p->effacer_cle_d_appareil(vue("autre"));
  EXPECT_TRUE(std::filesystem::exists(secrets() / "cle-autre"));
  p->effacer_cle_d_appareil(vue(alias));
  EXPECT_FALSE(std::filesystem::exists(publique));
  EXPECT_FALSE(std::filesystem::exists(privee));
  EXPECT_TRUE(std::filesystem::exists(secrets() / ("cle-" + autre->first)));
}

TEST_F(PlateformeTest, NomEtIdentifiantDeLaMachine) {
  struct Cas {
    std::optional<std::string> contenu;  // none: no file
    std::string nom;
    std::optional<std::string> identifiant;
  };
  const Cas cas[] = {
      {"atelier\n", "atelier (Linux)", "atelier"},
      {"\xc2\xa0 poste 2 \t\n", "poste 2 (Linux)", "poste 2"},
      {"", "Linux", std::nullopt},
      {" \n", "Linux", std::nullopt},
      {std::nullopt, "Linux", std::nullopt},
  };
  for (const Cas& c : cas) {
    OptionsDeLaPlateforme o;
    o.nom_d_hote = dossier / "hostname";
    o.identifiant_machine = dossier / "machine-id";
    std::filesystem::remove(o.nom_d_hote);
    std::filesystem::remove(o.identifiant_machine);
    if (c.contenu) {
      essai::ecrire_fichier(o.nom_d_hote, *c.contenu);
      essai::ecrire_fichier(o.identifiant_machine, *c.contenu);
    }
    auto m = plateforme(cle, o);
    EXPECT_EQ(m->nom_de_l_appareil(), c.nom);
    EXPECT_EQ(m->identifiant_de_la_machine(), c.identifiant);
  }
}

TEST_F(PlateformeTest, VerificationDuProprietaireParLeProgrammeDAuthentification) {
  const auto programme = dossier / "pkexec";
  const auto appel = dossier / "appel";
  const auto ecrire_programme = [&](std::string_view corps) {
    essai::ecrire_fichier(programme, fmt::format("#!/bin/sh\necho \"$@\" > '{}'\n{}\n", appel.string(), corps));
    std::filesystem::permissions(programme, std::filesystem::perms(0755));
  };
  struct Cas {
    std::string corps;
    std::optional<std::string> erreur;
  };
  const Cas cas[] = {
      {"exit 0", std::nullopt},
      {"exit 126", std::string(texte_verification_annulee)},
      {"exit 1", std::string(texte_verification_echouee)},
      {"kill -9 $$", std::string(texte_verification_echouee)},
  };
  for (const Cas& c : cas) {
    ecrire_programme(c.corps);
    OptionsDeLaPlateforme o;
    o.programmes_d_authentification = {dossier / "absent", programme};
    o.commandes_autorisees = {dossier / "absente", "/bin/true"};
    auto verification = plateforme(cle, o)->verifier_le_proprietaire("ouvrir les réglages du compte");
    const auto r = executer_borne(verification.attendre());
    if (c.erreur) {
      ASSERT_FALSE(r) << c.corps;
      EXPECT_EQ(r.error(), *c.erreur) << c.corps;
    } else {
      EXPECT_TRUE(r) << c.corps;
    }
    EXPECT_EQ(essai::lire_fichier(appel), "--disable-internal-agent /bin/true\n") << c.corps;
  }
  // No authentication program at all; one that cannot be started.
  OptionsDeLaPlateforme sans;
  sans.programmes_d_authentification = {dossier / "absent"};
  auto r = executer_borne(plateforme(cle, sans)->verifier_le_proprietaire("x").attendre());
  EXPECT_EQ(r.error(), texte_sans_pkexec);
  essai::ecrire_fichier(dossier / "non-executable", "#!/bin/sh\nexit 0\n");
  sans.programmes_d_authentification = {dossier / "non-executable"};
  r = executer_borne(plateforme(cle, sans)->verifier_le_proprietaire("x").attendre());
  EXPECT_EQ(r.error(), texte_verification_echouee);
}

TEST_F(PlateformeTest, LigneDuJournal) {
  auto d = std::make_shared<DossiersDuCompte>();
  d->secrets = secrets();
  d->cle = cle;
  Descripteur fichier(::open((dossier / "orvath.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  d->journal_ouvert.emplace(std::move(fichier));
  Plateforme avec(d, dossier.chemin(), std::nullopt);
  avec.journaliser("cœur : compte ouvert");
  avec.journaliser("deux");
  const std::string lu = essai::lire_fichier(dossier / "orvath.log");
  EXPECT_TRUE(std::regex_match(
      lu, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} cœur : compte ouvert\n"
                     "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} deux\n")))
      << lu;
  p->journaliser("sans fichier");  // nothing to write, no failure
}

}  // namespace
}  // namespace orvath::bureau
