// The device key: keyring lookups and their outcomes, the waits while the
// keyring does not answer, storing, the clear key file of a custom folder,
// and the move of a clear key file into the keyring.

#include <gtest/gtest.h>

#include <algorithm>

#include "bureau/cle_appareil.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "bureau/tests/trousseau_d_essai.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::bureau {
namespace {

using Genre = ReponseDuTrousseau::Genre;
using essai::DossierTemporaire;
using essai::TrousseauDEssai;

// Every draw gives the same byte.
class SourceFixe final : public protocole::SourceAleatoire {
 public:
  explicit SourceFixe(std::uint8_t octet) : octet_(octet) {}
  void remplir(std::span<std::uint8_t> sortie) override { std::ranges::fill(sortie, octet_); }

 private:
  std::uint8_t octet_;
};

CleDeLAppareil cle_de(std::uint8_t octet) {
  std::array<std::uint8_t, 32> octets;
  octets.fill(octet);
  return CleDeLAppareil(octets);
}

std::string base64_de(const CleDeLAppareil& cle) { return donnees::encoder_base64(cle.vue()); }

std::string octets_de(const CleDeLAppareil& cle) { return std::string(reinterpret_cast<const char*>(cle.data()), 32); }

constexpr std::string_view recherche = "lookup service Orvath compte cle-de-l-appareil\n";
constexpr std::string_view rangement = "store --label=Orvath service Orvath compte cle-de-l-appareil\n";

class CleAppareil : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(secrets()); }

  std::filesystem::path secrets() const { return dossier / "secrets"; }
  std::filesystem::path enveloppe() const { return secrets() / ".enveloppe"; }

  // Waits are recorded, never slept.
  Trousseau trousseau() {
    Trousseau t;
    t.outil = essai_.outil();
    t.attendre = [this](std::chrono::seconds s) {
      attentes.push_back(static_cast<int>(s.count()));
      if (apres_attente) apres_attente(attentes.size());
    };
    return t;
  }

  std::string nombre_d_appels(std::string_view appel) const {
    const std::string appels = essai_.appels();
    std::size_t n = 0;
    for (std::size_t p = appels.find(appel); p != std::string::npos; p = appels.find(appel, p + 1)) ++n;
    return std::to_string(n);
  }

  DossierTemporaire dossier;
  TrousseauDEssai essai_{dossier.chemin()};
  std::vector<int> attentes;
  std::function<void(std::size_t)> apres_attente;
  SourceFixe source{0x5A};
  protocole::SourceAleatoireRemplacee remplacee{source};
};

TEST_F(CleAppareil, IssuesDUneRecherche) {
  struct Cas {
    std::string mode;
    std::optional<std::string> secret;
    Genre genre;
    std::string texte;
  };
  const std::string juste = base64_de(cle_de(7));
  const Cas cas[] = {
      {"", std::nullopt, Genre::absente, ""},
      {"", juste, Genre::trouvee, ""},
      {"", "  " + juste + "\n", Genre::trouvee, ""},
      {"", donnees::encoder_base64(std::vector<std::uint8_t>(31, 7)), Genre::abimee,
       std::string(texte_cle_abimee_au_trousseau)},
      {"", "pas du base64 !", Genre::abimee, std::string(texte_cle_abimee_au_trousseau)},
      // Base64 whose last character carries bits beyond the 32 bytes.
      {"", juste.substr(0, 42) + "B=", Genre::abimee, std::string(texte_cle_abimee_au_trousseau)},
      // Exit 0 with nothing written is no answer.
      {"", "", Genre::sans_reponse, "pas de réponse"},
      {"verrouille", juste, Genre::sans_reponse, "Cannot get secret of a locked object"},
      {"erreur_en_lignes", std::nullopt, Genre::sans_reponse, "a b"},
      {"sans_service", std::nullopt, Genre::sans_trousseau, ""},
      {"bus_inconnu", std::nullopt, Genre::sans_trousseau, ""},
  };
  for (const Cas& c : cas) {
    essai_.regler_mode(c.mode);
    std::filesystem::remove(dossier / "trousseau/secret");
    if (c.secret) essai_.ranger(*c.secret);
    const ReponseDuTrousseau reponse = chercher_au_trousseau(trousseau());
    SCOPED_TRACE(c.mode + " / " + c.secret.value_or("(rien)"));
    EXPECT_EQ(reponse.genre, c.genre);
    EXPECT_EQ(reponse.texte, c.texte);
    EXPECT_EQ(reponse.cle.has_value(), c.genre == Genre::trouvee);
    if (reponse.cle) {
      EXPECT_TRUE(*reponse.cle == cle_de(7));
    }
  }
  EXPECT_EQ(nombre_d_appels(recherche), std::to_string(std::size(cas)));

  Trousseau absent = trousseau();
  absent.outil = (dossier / "nulle-part/secret-tool").string();
  EXPECT_EQ(chercher_au_trousseau(absent).genre, Genre::sans_trousseau);
}

TEST_F(CleAppareil, ReprisesTantQueLeTrousseauNeRepondPas) {
  essai_.regler_mode("verrouille");
  const ReponseDuTrousseau toujours = chercher_au_trousseau_avec_reprises(trousseau());
  EXPECT_EQ(toujours.genre, Genre::sans_reponse);
  EXPECT_EQ(attentes, (std::vector<int>{1, 2, 3, 5, 8, 10, 10}));
  EXPECT_EQ(nombre_d_appels(recherche), "8");

  // Unlocked during the third wait: the fourth lookup answers.
  attentes.clear();
  essai_.ranger(base64_de(cle_de(3)));
  apres_attente = [this](std::size_t n) {
    if (n == 3) essai_.regler_mode("");
  };
  const ReponseDuTrousseau ouverte = chercher_au_trousseau_avec_reprises(trousseau());
  EXPECT_EQ(ouverte.genre, Genre::trouvee);
  EXPECT_EQ(attentes, (std::vector<int>{1, 2, 3}));

  // Other outcomes come back at once.
  attentes.clear();
  essai_.regler_mode("sans_service");
  EXPECT_EQ(chercher_au_trousseau_avec_reprises(trousseau()).genre, Genre::sans_trousseau);
  EXPECT_TRUE(attentes.empty());
}

TEST_F(CleAppareil, Rangement) {
  ASSERT_TRUE(ranger_au_trousseau(trousseau(), cle_de(9)));
  EXPECT_EQ(essai_.secret(), base64_de(cle_de(9)));  // 44 characters, no line feed
  EXPECT_EQ(essai_.secret().size(), 44u);
  EXPECT_EQ(essai_.appels(), std::string(rangement) + std::string(recherche));

  essai_.regler_mode("refus_rangement");
  EXPECT_FALSE(ranger_au_trousseau(trousseau(), cle_de(1)));
  // Stored without error, but not there when read back.
  essai_.regler_mode("rangement_perdu");
  EXPECT_FALSE(ranger_au_trousseau(trousseau(), cle_de(1)));
  Trousseau absent = trousseau();
  absent.outil = (dossier / "nulle-part").string();
  EXPECT_FALSE(ranger_au_trousseau(absent, cle_de(1)));
}

TEST_F(CleAppareil, NouvelleCleSeulementSansSecretsDependants) {
  auto vide = nouvelle_cle_de_l_appareil(secrets());
  ASSERT_TRUE(vide);
  EXPECT_TRUE(*vide == cle_de(0x5A));
  essai::ecrire_fichier(secrets() / ".enveloppe.tmp", "reste d'une écriture");
  essai::ecrire_fichier(secrets() / ".enveloppe-autre", "");
  EXPECT_TRUE(nouvelle_cle_de_l_appareil(secrets()));
  EXPECT_TRUE(nouvelle_cle_de_l_appareil(dossier / "absent")) << "a folder that cannot be listed counts as empty";
  for (const char* nom : {"entropy", ".env", "a"}) {
    essai::ecrire_fichier(secrets() / nom, "");
    auto refusee = nouvelle_cle_de_l_appareil(secrets());
    ASSERT_FALSE(refusee) << nom;
    EXPECT_EQ(refusee.error(), texte_cle_disparue);
    std::filesystem::remove(secrets() / nom);
  }
}

TEST_F(CleAppareil, PremierDemarrageAvecTrousseau) {
  auto cle = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_TRUE(cle) << cle.error();
  EXPECT_TRUE(*cle == cle_de(0x5A));
  EXPECT_EQ(essai_.secret(), base64_de(cle_de(0x5A)));
  EXPECT_TRUE(std::filesystem::is_empty(secrets())) << "no file is written";

  // The next start finds it there, without storing again.
  auto encore = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_TRUE(encore);
  EXPECT_TRUE(*encore == cle_de(0x5A));
  EXPECT_EQ(nombre_d_appels(rangement), "1");
}

TEST_F(CleAppareil, EchecsDuTrousseau) {
  struct Cas {
    std::string mode;
    std::optional<std::string> secret;
    std::string erreur;
    std::vector<int> attentes;
  };
  const Cas cas[] = {
      {"verrouille", std::nullopt, texte_trousseau_sans_reponse("Cannot get secret of a locked object"),
       {1, 2, 3, 5, 8, 10, 10}},
      {"sans_service", std::nullopt, std::string(texte_sans_trousseau), {}},
      {"refus_rangement", std::nullopt, std::string(texte_sans_trousseau), {}},
      {"", "abîmée", std::string(texte_cle_abimee_au_trousseau), {}},
  };
  for (const Cas& c : cas) {
    attentes.clear();
    essai_.regler_mode(c.mode);
    std::filesystem::remove(dossier / "trousseau/secret");
    if (c.secret) essai_.ranger(*c.secret);
    auto cle = charger_cle_de_l_appareil(secrets(), false, trousseau());
    ASSERT_FALSE(cle) << c.mode;
    EXPECT_EQ(cle.error(), c.erreur);
    EXPECT_EQ(attentes, c.attentes) << c.mode;
  }
  Trousseau absent = trousseau();
  absent.outil = (dossier / "nulle-part").string();
  attentes.clear();
  auto sans_outil = charger_cle_de_l_appareil(secrets(), false, absent);
  ASSERT_FALSE(sans_outil);
  EXPECT_EQ(sans_outil.error(), texte_sans_trousseau);
  EXPECT_TRUE(attentes.empty());

  // A missing key while sealed secrets exist is never replaced.
  essai_.regler_mode("");
  std::filesystem::remove(dossier / "trousseau/secret");
  essai::ecrire_fichier(secrets() / "entropy", "scellé");
  auto disparue = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_FALSE(disparue);
  EXPECT_EQ(disparue.error(), texte_cle_disparue);
  EXPECT_FALSE(essai_.a_un_secret());
}

TEST_F(CleAppareil, FichierEnClairPasseAuTrousseau) {
  struct Cas {
    std::optional<CleDeLAppareil> au_trousseau;
    std::string mode;
    bool range;  // a store is expected
  };
  const Cas cas[] = {
      {cle_de(4), "", false},  // the same key: erased without a store
      {std::nullopt, "", true},
      {cle_de(8), "", true},  // the file's key replaces the keyring's
  };
  for (const Cas& c : cas) {
    std::filesystem::remove(dossier / "trousseau/appels");
    std::filesystem::remove(dossier / "trousseau/secret");
    if (c.au_trousseau) essai_.ranger(base64_de(*c.au_trousseau));
    essai::ecrire_fichier(enveloppe(), octets_de(cle_de(4)));
    essai::ecrire_fichier(secrets() / ".enveloppe.tmp", "x");
    auto cle = charger_cle_de_l_appareil(secrets(), false, trousseau());
    ASSERT_TRUE(cle) << cle.error();
    EXPECT_TRUE(*cle == cle_de(4));
    EXPECT_EQ(essai_.secret(), base64_de(cle_de(4)));
    EXPECT_EQ(nombre_d_appels(rangement), c.range ? "1" : "0");
    EXPECT_FALSE(std::filesystem::exists(enveloppe()));
    EXPECT_FALSE(std::filesystem::exists(secrets() / ".enveloppe.tmp"));
  }

  // The keyring refuses: the file stays as it was.
  essai_.regler_mode("refus_rangement");
  std::filesystem::remove(dossier / "trousseau/secret");
  essai::ecrire_fichier(enveloppe(), octets_de(cle_de(4)));
  auto refusee = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_FALSE(refusee);
  EXPECT_EQ(refusee.error(), texte_cle_pas_passee_au_trousseau);
  EXPECT_EQ(essai::lire_fichier(enveloppe()), octets_de(cle_de(4)));

  essai_.regler_mode("verrouille");
  auto verrouille = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_FALSE(verrouille);
  EXPECT_EQ(verrouille.error(), texte_trousseau_sans_reponse("Cannot get secret of a locked object"));
  EXPECT_TRUE(std::filesystem::exists(enveloppe()));

  essai_.regler_mode("");
  essai::ecrire_fichier(enveloppe(), std::string(31, 'x'));
  auto abime = charger_cle_de_l_appareil(secrets(), false, trousseau());
  ASSERT_FALSE(abime);
  EXPECT_EQ(abime.error(), texte_fichier_de_cle_abime);
}

TEST_F(CleAppareil, DossierPersonnaliseSansTrousseau) {
  essai_.ranger(base64_de(cle_de(1)));  // never consulted
  auto cree = charger_cle_de_l_appareil(secrets(), true, trousseau());
  ASSERT_TRUE(cree) << cree.error();
  EXPECT_TRUE(*cree == cle_de(0x5A));
  EXPECT_EQ(essai::lire_fichier(enveloppe()), octets_de(cle_de(0x5A)));
  EXPECT_EQ(essai::mode_de(enveloppe()), 0600u);
  EXPECT_FALSE(std::filesystem::exists(secrets() / ".enveloppe.tmp"));

  essai::ecrire_fichier(enveloppe(), octets_de(cle_de(2)));
  auto lue = charger_cle_de_l_appareil(secrets(), true, trousseau());
  ASSERT_TRUE(lue);
  EXPECT_TRUE(*lue == cle_de(2));
  EXPECT_EQ(essai_.appels(), "");

  for (const std::string& abime : {std::string(31, 'x'), std::string(33, 'x'), std::string()}) {
    essai::ecrire_fichier(enveloppe(), abime);
    auto refuse = charger_cle_de_l_appareil(secrets(), true, trousseau());
    ASSERT_FALSE(refuse);
    EXPECT_EQ(refuse.error(), texte_fichier_de_cle_abime);
  }

  // A leftover temporary file of a looser mode does not loosen the key's.
  std::filesystem::remove(enveloppe());
  essai::ecrire_fichier(secrets() / ".enveloppe.tmp", "reste");
  std::filesystem::permissions(secrets() / ".enveloppe.tmp", std::filesystem::perms(0644));
  ASSERT_TRUE(charger_cle_de_l_appareil(secrets(), true, trousseau()));
  EXPECT_EQ(essai::mode_de(enveloppe()), 0600u);

  std::filesystem::remove(enveloppe());
  essai::ecrire_fichier(secrets() / "entropy", "scellé");
  auto disparue = charger_cle_de_l_appareil(secrets(), true, trousseau());
  ASSERT_FALSE(disparue);
  EXPECT_EQ(disparue.error(), texte_cle_disparue);

  std::filesystem::create_directory(enveloppe());
  auto illisible = charger_cle_de_l_appareil(secrets(), true, trousseau());
  ASSERT_FALSE(illisible);
  EXPECT_EQ(illisible.error(), texte_erreur_cle(EISDIR));
  EXPECT_EQ(essai_.appels(), "");
}

}  // namespace
}  // namespace orvath::bureau
