// The agent's access token: the checks on a pasted text, the vault over
// the real local seal (nothing of the token in the clear on disk), the
// saving date and its answers, the refusal flag, and the failures that
// change nothing.

#include "coeur/app/claude_code/jeton_agent.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "coeur/app/claude_code/coffre_scelle.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/messagerie/sceau_local.hpp"
#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;

// The storage key as the system's secret store would give it.
class SourceDeCle final : public SourceDesClesDuStockage {
 public:
  std::expected<protocole::Octets, ErreurDuSceau> cle_courante() override {
    return protocole::Octets(32, 0x5A);
  }
  std::expected<std::optional<protocole::Octets>, ErreurDuSceau> cle_suivante() override { return std::nullopt; }
};

// The account's settings in memory.
class ReglagesEnMemoire final : public ReglagesDuCompte {
 public:
  std::map<std::string, donnees::ValeurPlist, std::less<>> valeurs;
  std::optional<donnees::ValeurPlist> lire_reglage(std::string_view cle) override {
    auto it = valeurs.find(cle);
    if (it == valeurs.end()) return std::nullopt;
    return it->second;
  }
  void ecrire_reglage(std::string_view cle, std::optional<donnees::ValeurPlist> valeur) override {
    if (valeur) {
      valeurs.insert_or_assign(std::string(cle), std::move(*valeur));
    } else {
      valeurs.erase(std::string(cle));
    }
  }
};

// A vault that refuses every write.
class CoffreEnPanne final : public Coffre {
 public:
  std::expected<std::optional<std::vector<std::uint8_t>>, std::string> lire(std::string_view) override {
    return std::unexpected(std::string("trousseau verrouillé"));
  }
  std::expected<void, std::string> ecrire(std::string_view, std::span<const std::uint8_t>) override {
    return std::unexpected(std::string("trousseau verrouillé"));
  }
  std::expected<void, std::string> supprimer(std::string_view) override { return {}; }
};

const std::string jeton_valide = "sk-ant-oat01-" + std::string(27, 'A');  // 40 characters

std::string lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class JetonDeLAgentEssai : public testing::Test {
 protected:
  void SetUp() override {
    donnees_ = racine_.dossier("donnees");
    sceau_ = std::make_shared<SceauLocal>(std::vector<fs::path>{donnees_}, std::make_shared<SourceDeCle>());
    coffre_ = std::make_shared<CoffreScelle>(donnees_ + "/secrets", sceau_);
    jeton_ = std::make_unique<JetonDeLAgent>(coffre_, reglages_, [this] { return maintenant_; });
  }
  std::string etat() {
    auto v = ecrire_etat_du_jeton(jeton_->date_d_enregistrement(), jeton_->refuse());
    EXPECT_TRUE(v.has_value());
    return donnees::ecrire_valeur_texte(*v).value();
  }

  orvath::essais::DossierTemporaire racine_;
  std::string donnees_;
  std::shared_ptr<SceauLocal> sceau_;
  std::shared_ptr<CoffreScelle> coffre_;
  std::shared_ptr<ReglagesEnMemoire> reglages_ = std::make_shared<ReglagesEnMemoire>();
  double maintenant_ = 1'735'787'045.0;
  std::unique_ptr<JetonDeLAgent> jeton_;
};

TEST_F(JetonDeLAgentEssai, ControleDuTexteColle) {
  const struct {
    std::string texte;
    bool accepte;
  } cas[] = {
      {"  " + jeton_valide + "\n", true},
      {jeton_valide.substr(0, 39), false},
      {jeton_valide + "\xC3\xA9", true},  // 41 characters, 42 bytes
      {"sk-ant-oat01-AAAA AAAAAAAAAAAAAAAAAAAAAAAAAA", false},
      {"sk-ant-oat01-AAAA\xC2\xA0" "AAAAAAAAAAAAAAAAAAAAAAAAA", false},
      {"sk-ant-oat01-AAAA\xE2\x80\x83" "AAAAAAAAAAAAAAAAAAAAAAAAA", false},
      {"sk-xyz-oat01-" + std::string(27, 'A'), false},
      {"\xE3\x80\x80" + jeton_valide + "\xE2\x80\xA8", true},
  };
  for (const auto& c : cas) {
    const auto r = jeton_->enregistrer(c.texte);
    EXPECT_EQ(r.has_value(), c.accepte) << c.texte;
    if (!c.accepte) {
      EXPECT_EQ(r, std::unexpected(std::string(texte_jeton_refuse)));
    }
  }
}

TEST_F(JetonDeLAgentEssai, EnregistrerLireRetirer) {
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  EXPECT_EQ(etat(), "{\"refuse\":false}");

  ASSERT_TRUE(jeton_->enregistrer(" \t" + jeton_valide + "\r\n").has_value());
  EXPECT_EQ(jeton_->jeton(), jeton_valide);
  // 2025-01-02T03:04:05Z, and exactly 365 days later.
  EXPECT_EQ(etat(), "{\"enregistre\":1735787045000,\"expire\":1767323045000,\"refuse\":false}");
  EXPECT_EQ(reglages_->valeurs.at(std::string(reglage_date_du_jeton)),
            donnees::ValeurPlist(donnees::DatePlist{1'735'787'045.0 - 978'307'200.0}));

  // On disk the token is sealed: the sealed-file line, and not a byte of
  // the token in the clear.
  const std::string fichier = lire(donnees_ + "/secrets/claude-jeton");
  EXPECT_TRUE(fichier.starts_with("ORVATH-SCELLE-1\n"));
  EXPECT_EQ(fichier.find("sk-ant"), std::string::npos);
  struct stat e {};
  ASSERT_EQ(::stat((donnees_ + "/secrets/claude-jeton").c_str(), &e), 0);
  EXPECT_EQ(e.st_mode & 077, 0u);

  jeton_->signaler_refus();
  EXPECT_EQ(jeton_->jeton(), jeton_valide);
  EXPECT_EQ(etat(), "{\"enregistre\":1735787045000,\"expire\":1767323045000,\"refuse\":true}");
  maintenant_ += 10;
  ASSERT_TRUE(jeton_->enregistrer(jeton_valide + "B").has_value());
  EXPECT_EQ(jeton_->jeton(), jeton_valide + "B");
  EXPECT_EQ(etat(), "{\"enregistre\":1735787055000,\"expire\":1767323055000,\"refuse\":false}");

  jeton_->signaler_refus();
  jeton_->retirer();
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  EXPECT_EQ(etat(), "{\"refuse\":false}");
  EXPECT_FALSE(fs::exists(donnees_ + "/secrets/claude-jeton"));
}

TEST_F(JetonDeLAgentEssai, CasOuLeJetonNeSeDonnePas) {
  ASSERT_TRUE(jeton_->enregistrer(jeton_valide).has_value());
  // The vault lost its entry: the date still says saved, the token is null.
  fs::remove(donnees_ + "/secrets/claude-jeton");
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  EXPECT_EQ(etat(), "{\"enregistre\":1735787045000,\"expire\":1767323045000,\"refuse\":false}");
  // A vault entry that is not UTF-8.
  const std::vector<std::uint8_t> invalide{'s', 'k', 0xFF};
  ASSERT_TRUE(coffre_->ecrire(entree_du_jeton, invalide).has_value());
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  // A plain file where the sealed secret should be is not taken.
  racine_.ecrire("donnees/secrets/claude-jeton", jeton_valide);
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  // Without the saving date the vault is not consulted.
  ASSERT_TRUE(jeton_->enregistrer(jeton_valide).has_value());
  reglages_->valeurs[std::string(reglage_date_du_jeton)] = donnees::ValeurPlist(std::int64_t{5});
  EXPECT_EQ(jeton_->jeton(), std::nullopt);
  EXPECT_EQ(etat(), "{\"refuse\":false}");
}

TEST_F(JetonDeLAgentEssai, EchecDuCoffreNeChangeRien) {
  jeton_->signaler_refus();
  JetonDeLAgent en_panne(std::make_shared<CoffreEnPanne>(), reglages_, [] { return 1.0; });
  en_panne.signaler_refus();
  EXPECT_EQ(en_panne.enregistrer(jeton_valide), std::unexpected(std::string("trousseau verrouillé")));
  EXPECT_TRUE(reglages_->valeurs.empty());
  EXPECT_TRUE(en_panne.refuse());
  EXPECT_EQ(en_panne.jeton(), std::nullopt);

  // A suspended seal: the vault writes nothing in the clear.
  sceau_->suspendre();
  const auto r = jeton_->enregistrer(jeton_valide);
  ASSERT_FALSE(r.has_value());
  EXPECT_FALSE(fs::exists(donnees_ + "/secrets/claude-jeton"));
  EXPECT_TRUE(reglages_->valeurs.empty());
  EXPECT_TRUE(jeton_->refuse());
}

TEST(CoffreScelleEssai, NomsDEntree) {
  orvath::essais::DossierTemporaire d;
  auto sceau = std::make_shared<SceauLocal>(std::vector<fs::path>{d.chemin()}, std::make_shared<SourceDeCle>());
  CoffreScelle coffre(d / "secrets", sceau);
  const std::vector<std::uint8_t> octets{1, 2, 3};
  for (std::string_view nom : {std::string_view(""), std::string_view("../x"), std::string_view("a/b"),
                               std::string_view(".cache"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(coffre.ecrire(nom, octets).has_value()) << nom;
    EXPECT_FALSE(coffre.lire(nom).has_value()) << nom;
  }
  EXPECT_FALSE(fs::exists(d / "x"));
  ASSERT_TRUE(coffre.ecrire("claude-jeton", octets).has_value());
  EXPECT_EQ(coffre.lire("claude-jeton").value(), octets);
  EXPECT_EQ(coffre.lire("autre").value(), std::nullopt);
  EXPECT_TRUE(coffre.supprimer("autre").has_value());
}

TEST(RequeteDuJeton, Arguments) {
  EXPECT_EQ(lire_requete_jeton(R"({"texte":"abc","autre":1,"texte":"deux"})"), "abc");
  const struct {
    std::string arguments;
    std::string erreur;
  } cas[] = {
      {"", "Les données reçues ne se lisent pas : missing field `texte`"},
      {"{\"texte\":null}", "Les données reçues ne se lisent pas : un texte attendu, null trouvé"},
      {"[\"texte\"]", "Les données reçues ne se lisent pas : un objet attendu, une liste trouvé"},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_requete_jeton(c.arguments), std::unexpected(c.erreur)) << c.arguments;
  EXPECT_TRUE(lire_requete_jeton("{").error().starts_with("Les données reçues ne se lisent pas : "));
}

TEST(RequeteDuJeton, Reponse) {
  EXPECT_EQ(donnees::ecrire_valeur_texte(reponse_du_jeton(std::nullopt)).value(), "{\"jeton\":null}");
  EXPECT_EQ(donnees::ecrire_valeur_texte(reponse_du_jeton("sk-ant-x")).value(), "{\"jeton\":\"sk-ant-x\"}");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
