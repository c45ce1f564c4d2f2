// What the reception sets aside: failed envelopes kept for replay, and a
// registry record that did not open.

#include <gtest/gtest.h>

#include <fstream>

#include "coeur/messagerie/enveloppes_de_cote.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::executer;
namespace fs = std::filesystem;

void ecrire(const fs::path& chemin, std::string_view texte) {
  std::ofstream(chemin, std::ios::binary) << texte;
}

std::string lire(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(RegistreIllisible, DeuxMisesDeCoteDansLaMemeSecondeSontGardeesToutesDeux) {
  orvath::essais::DossierTemporaire dossier;
  auto registre = essais::registre_dans(dossier.chemin());
  const auto secondes = std::to_string(essais::midi_ms / 1000);
  for (std::string_view contenu : {"abîmé une fois", "abîmé deux fois", "abîmé trois fois"}) {
    ecrire(dossier.chemin() / "reception", contenu);
    ASSERT_TRUE(executer(copie_du_registre_de_reception(registre)));
  }
  EXPECT_EQ(lire(dossier.chemin() / ("reception.illisible-" + secondes)), "abîmé une fois");
  EXPECT_EQ(lire(dossier.chemin() / ("reception.illisible-" + secondes + "-2")), "abîmé deux fois");
  EXPECT_EQ(lire(dossier.chemin() / ("reception.illisible-" + secondes + "-3")), "abîmé trois fois");
}

class EnveloppesDeCote : public ::testing::Test {
 protected:
  EnveloppesDeCote() {
    registre = essais::registre_dans(dossier.chemin());
    auto client = relais::nouveau_client_relais("http://127.0.0.1:9", protocole::Octets(1600, 1));
    auto moteur = std::make_shared<Moteur>(IdentiteDuMoteur{}, client, registre, nullptr);
    contexte = std::make_unique<ContexteDeReception>(moteur, "essai");
  }
  bool mettre_de_cote(std::uint8_t octet, std::int64_t depose_le_ms) {
    EnveloppeEnEchec echec{{protocole::Octets(3, octet), 7, depose_le_ms, false}, {ErreurDeSession::ExpediteurInconnu{}}};
    return executer(contexte->crochet_d_echec(*contexte, std::move(echec)));
  }
  orvath::essais::DossierTemporaire dossier;
  std::shared_ptr<RegistreDeReception> registre;
  std::unique_ptr<ContexteDeReception> contexte;
};

TEST_F(EnveloppesDeCote, GardeesScelleesEtListeesDesPlusAnciennesAuxPlusRecentes) {
  ASSERT_TRUE(mettre_de_cote(2, essais::midi_ms));
  ASSERT_TRUE(mettre_de_cote(1, essais::midi_ms - 5000));
  ASSERT_TRUE(mettre_de_cote(3, essais::midi_ms + 1000));
  // A file that does not open is skipped and left where it is.
  ecrire(dossier.chemin() / "de-cote" / "intrus", "pas scellé");
  auto liste = lister_enveloppes_de_cote(*registre);
  ASSERT_EQ(liste.size(), 3u);
  for (std::uint8_t i = 0; i < 3; ++i) EXPECT_EQ(liste[i].enveloppe, protocole::Octets(3, i + 1));
  EXPECT_DOUBLE_EQ(liste[1].date, essais::midi_ms / 1000.0 - 978307200.0);
  // Sealed: the envelope bytes are not in the file.
  EXPECT_EQ(lire(dossier.chemin() / liste[0].chemin).find("\x01\x01\x01"), std::string::npos);
  EXPECT_TRUE(fs::exists(dossier.chemin() / "de-cote" / "intrus"));

  ASSERT_TRUE(supprimer_enveloppe_de_cote(*registre, liste[0].chemin));
  EXPECT_EQ(lister_enveloppes_de_cote(*registre).size(), 2u);
}

TEST_F(EnveloppesDeCote, SuppressionLimiteeAuDossierDeCote) {
  ecrire(dossier.chemin() / "recus" / "5", "journal");
  ecrire(dossier.chemin() / "temoin", "témoin");
  for (std::string_view chemin : {"recus/5", "de-cote/", "de-cote/..", "de-cote/../temoin", "de-cote/a\\b",
                                  "de-cote//temoin", "temoin", "../temoin"}) {
    EXPECT_TRUE(supprimer_enveloppe_de_cote(*registre, chemin)) << chemin;
  }
  EXPECT_TRUE(fs::exists(dossier.chemin() / "recus" / "5"));
  EXPECT_TRUE(fs::exists(dossier.chemin() / "temoin"));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
