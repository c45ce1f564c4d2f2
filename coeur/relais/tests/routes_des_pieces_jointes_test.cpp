// The attachment routes against the local relay: the sender's upload, the
// reader's download with its checks, the receipt, the deletion.

#include <gtest/gtest.h>

#include "coeur/relais/routes.hpp"
#include "coeur/relais/routes_des_pieces_jointes.hpp"
#include "coeur/relais/tests/appareils_contre_relais.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/json.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using enum GenreErreurDuRelais;
using essais::executer;

protocole::Octets octets_au_hasard(std::size_t taille) {
  protocole::Octets octets(taille);
  protocole::tirer_octets(octets);
  return octets;
}

TEST(EntreesAttendues, TrieesSansDoublonQuelQueSoitLOrdre) {
  const protocole::Octets lecture(32, 7);
  const protocole::Octets a(32, 1), b(32, 2), c(32, 3);
  const protocole::Octets dans_l_ordre[] = {a, b, c};
  const protocole::Octets melanges[] = {c, a, b, a, c};
  const auto entrees = entrees_attendues(lecture, dans_l_ordre);
  ASSERT_EQ(entrees.size(), 3u);
  EXPECT_TRUE(std::is_sorted(entrees.begin(), entrees.end()));
  EXPECT_EQ(entrees, entrees_attendues(lecture, melanges));
  // The entry binds the read token: another token gives other entries.
  EXPECT_NE(entrees, entrees_attendues(protocole::Octets(32, 8), dans_l_ordre));
  EXPECT_TRUE(entrees_attendues(lecture, {}).empty());
}

TEST(CorpsDeMorceau, MemeTexteQueLeJsonCanoniqueDeLaValeur) {
  // Every remainder of the Base64 (0, 1 or 2 bytes) and indexes of one and
  // several digits, against the text the generic writer gives.
  for (const std::size_t taille : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                                   std::size_t{1000}, protocole::taille_morceau_piece + protocole::taille_tag}) {
    for (const std::uint64_t index : {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{63}}) {
      const auto morceau = octets_au_hasard(taille);
      const auto numero = octets_au_hasard(32);
      const auto ecriture = octets_au_hasard(31);
      ValeurRequete attendu = ValeurRequete::objet();
      attendu.inserer("numero", donnees::encoder_base64(numero));
      attendu.inserer("ecriture", donnees::encoder_base64(ecriture));
      attendu.inserer("morceau", ValeurRequete(index));
      attendu.inserer("donnees", donnees::encoder_base64(morceau));
      EXPECT_EQ(corps_de_morceau(morceau, numero, ecriture, index), protocole::json_canonique(attendu))
          << "taille " << taille << ", morceau " << index;
    }
  }
}

class PiecesContreRelais : public essais::AppareilsContreRelais {
 protected:
  PiecesContreRelais() : AppareilsContreRelais(2) {}
  void SetUp() override {
    AppareilsContreRelais::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const protocole::Octets jetons[] = {jeton};
    ASSERT_TRUE(executer(regler_jetons_de_boite(*client, jetons, {}, alice->acces)));
    relais->journal();
  }

  // Alice sends `fichier` to Bob.
  std::expected<PieceDeposee, ErreurDuRelais> deposer(protocole::VueOctets fichier) {
    const protocole::Octets lecteurs[] = {bob->acces.boite};
    return executer(deposer_piece(*client, alice->acces.boite, jeton, lecteurs, fichier));
  }

  std::vector<std::string> chemins_du_journal() {
    std::vector<std::string> chemins;
    for (const auto& requete : relais->journal()) chemins.push_back(*requete.trouver("chemin")->comme_texte());
    return chemins;
  }

  const protocole::Octets jeton = protocole::Octets(32, 0x5a);
};

TEST_F(PiecesContreRelais, SoixanteQuatreMioMonteEtDescendIntactsPuisLaPieceDisparait) {
  const auto fichier = octets_au_hasard(protocole::taille_max_piece);
  auto deposee = deposer(fichier);
  ASSERT_TRUE(deposee) << forme_de_journal(deposee.error());
  EXPECT_EQ(deposee->descripteur.morceaux, 64u);
  EXPECT_EQ(deposee->descripteur.taille, fichier.size());

  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_TRUE(lu) << forme_de_journal(lu.error());
  EXPECT_TRUE(*lu == fichier);
  // Bob was the only expected reader: his receipt made the relay drop it.
  auto encore = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_FALSE(encore);
  EXPECT_EQ(encore.error().genre, Introuvable);
}

TEST_F(PiecesContreRelais, FichierVideEtFichierDUnMorceauEtDemi) {
  for (const std::size_t taille : {std::size_t{0}, std::size_t{1}, std::size_t{3} << 19}) {
    const auto fichier = octets_au_hasard(taille);
    auto deposee = deposer(fichier);
    ASSERT_TRUE(deposee) << forme_de_journal(deposee.error());
    auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
    ASSERT_TRUE(lu) << taille << " : " << forme_de_journal(lu.error());
    EXPECT_TRUE(*lu == fichier);
  }
}

TEST_F(PiecesContreRelais, MorceauAltereIllisibleSansAccuse) {
  const auto fichier = octets_au_hasard((1 << 20) + 100);
  auto deposee = deposer(fichier);
  ASSERT_TRUE(deposee);
  // The relay now serves a second chunk with one bit flipped.
  auto second = executer(lire_piece(*client, deposee->annoncee.numero, deposee->descripteur.secret_lecture, 1));
  ASSERT_TRUE(second);
  (*second)[3] ^= 0x01;
  ASSERT_TRUE(executer(deposer_morceau_de_piece(*client, *second, deposee->annoncee, 1)));
  relais->journal();

  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Illisible);
  EXPECT_EQ(chemins_du_journal(), (std::vector<std::string>{"/v1/pieces/lire", "/v1/pieces/lire"}));
}

TEST_F(PiecesContreRelais, LePremierEchecDansLOrdreDesMorceauxDecide) {
  // A chunk is opened while the next one is read; the outcome is still the
  // first failure in chunk order, and no later chunk is asked for.
  const auto faux = R"({"donnees":")" + donnees::encoder_base64(protocole::Octets(40, 0)) + R"("})";
  struct Cas {
    bool premier_faux;
    std::optional<std::uint16_t> statut_du_second;
    GenreErreurDuRelais attendu;
  };
  for (const auto& c : {Cas{true, 404, Illisible}, Cas{false, 404, Introuvable}, Cas{true, std::nullopt, Illisible}}) {
    auto deposee = deposer(octets_au_hasard(3 << 20));
    ASSERT_TRUE(deposee);
    relais->journal();
    // The relay answers chunk 0 (forged, or as stored after a short delay
    // that only takes the first turn), then chunk 1 (refused or as stored).
    if (c.premier_faux) {
      injecter("/v1/pieces/lire", 200, *donnees::lire_json_general(faux));
    } else {
      relais->controler(ValeurRequete::objet(
          {{"commande", "injecter"}, {"genre", "retard"}, {"chemin", "/v1/pieces/lire"}, {"delai_ms", 1}}));
    }
    if (c.statut_du_second) injecter("/v1/pieces/lire", *c.statut_du_second);
    auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
    ASSERT_FALSE(lu);
    EXPECT_EQ(lu.error().genre, c.attendu) << c.premier_faux;
    EXPECT_EQ(chemins_du_journal(), (std::vector<std::string>{"/v1/pieces/lire", "/v1/pieces/lire"})) << c.premier_faux;
  }
}

TEST_F(PiecesContreRelais, MorceauxDeplacesOuDUnAutreNombreNeSOuvrentPas) {
  const auto fichier = octets_au_hasard(3 << 20);
  auto deposee = deposer(fichier);
  ASSERT_TRUE(deposee);
  const auto& d = deposee->descripteur;
  auto zero = executer(lire_piece(*client, d.identifiant, d.secret_lecture, 0));
  auto un = executer(lire_piece(*client, d.identifiant, d.secret_lecture, 1));
  ASSERT_TRUE(zero && un);
  // Chunks 0 and 1 swapped: each is opened under the other's nonce.
  ASSERT_TRUE(executer(deposer_morceau_de_piece(*client, *un, deposee->annoncee, 0)));
  ASSERT_TRUE(executer(deposer_morceau_de_piece(*client, *zero, deposee->annoncee, 1)));
  auto lu = executer(telecharger_piece(*client, d, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Illisible);

  // A chunk sealed for a file of another chunk count, at its right place.
  const auto autre_ad = protocole::entete_morceau_piece(4);
  const auto clair = std::span<const std::uint8_t>(fichier).subspan(0, 1 << 20);
  auto faux = protocole::sceller_aes_gcm_sans_nonce(d.cle.vue(), protocole::nonce_de_compteur(0), clair, autre_ad);
  ASSERT_TRUE(faux);
  ASSERT_TRUE(executer(deposer_morceau_de_piece(*client, *zero, deposee->annoncee, 1)));
  ASSERT_TRUE(executer(deposer_morceau_de_piece(*client, *faux, deposee->annoncee, 0)));
  lu = executer(telecharger_piece(*client, d, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Illisible);
}

TEST_F(PiecesContreRelais, DescripteurHostileRefuseAvantToutePersonne) {
  auto deposee = deposer(octets_au_hasard(1000));
  ASSERT_TRUE(deposee);
  relais->journal();
  struct Cas {
    const char* nom;
    std::uint64_t morceaux;
    std::uint64_t taille;
  };
  for (const auto& cas : {Cas{"aucun morceau", 0, 1000}, Cas{"65 morceaux", 65, 65ull << 20},
                          Cas{"nombre démesuré", ~0ull, 1000}, Cas{"taille au-delà de 64 Mio", 64, (64ull << 20) + 1},
                          Cas{"nombre qui ne suit pas la taille", 2, 1000}}) {
    auto descripteur = deposee->descripteur;
    descripteur.morceaux = cas.morceaux;
    descripteur.taille = cas.taille;
    auto lu = executer(telecharger_piece(*client, descripteur, bob->acces));
    ASSERT_FALSE(lu) << cas.nom;
    EXPECT_EQ(lu.error().genre, Illisible) << cas.nom;
  }
  EXPECT_TRUE(chemins_du_journal().empty());
}

TEST_F(PiecesContreRelais, MorceauPlusLongQueLaTailleAnnonceeArreteLaLecture) {
  auto deposee = deposer(octets_au_hasard(10));
  ASSERT_TRUE(deposee);
  // The stored chunk grows to the largest length a chunk may have; the
  // descriptor still announces 10 bytes.
  ASSERT_TRUE(executer(
      deposer_morceau_de_piece(*client, octets_au_hasard((1 << 20) + 16), deposee->annoncee, 0)));
  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Illisible);
}

TEST_F(PiecesContreRelais, TailleOuEmpreinteQuiNeCorrespondentPasSansAccuse) {
  auto deposee = deposer(octets_au_hasard(5000));
  ASSERT_TRUE(deposee);
  auto plus_long = deposee->descripteur;
  plus_long.taille += 1;
  auto autre_empreinte = deposee->descripteur;
  autre_empreinte.empreinte[0] ^= 1;
  relais->journal();
  for (const auto& descripteur : {plus_long, autre_empreinte}) {
    auto lu = executer(telecharger_piece(*client, descripteur, bob->acces));
    ASSERT_FALSE(lu);
    EXPECT_EQ(lu.error().genre, Illisible);
  }
  EXPECT_EQ(chemins_du_journal(), (std::vector<std::string>{"/v1/pieces/lire", "/v1/pieces/lire"}));
}

TEST_F(PiecesContreRelais, AccuseRefuseNEmpechePasLaLecture) {
  const auto fichier = octets_au_hasard(300);
  auto deposee = deposer(fichier);
  ASSERT_TRUE(deposee);
  injecter("/v1/pieces/recue", 404);
  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_TRUE(lu) << forme_de_journal(lu.error());
  EXPECT_TRUE(*lu == fichier);
  // Alice is no expected reader: the relay refuses her receipt, the
  // download still succeeds.
  auto par_alice = executer(telecharger_piece(*client, deposee->descripteur, alice->acces));
  ASSERT_TRUE(par_alice);
  auto direct = executer(accuser_piece(*client, deposee->descripteur.identifiant,
                                       deposee->descripteur.secret_lecture, alice->acces));
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().genre, Refuse);
}

TEST_F(PiecesContreRelais, SuppressionPuisLectureIntrouvable) {
  auto deposee = deposer(octets_au_hasard(64));
  ASSERT_TRUE(deposee);
  relais->journal();
  ASSERT_TRUE(executer(supprimer_piece(*client, deposee->annoncee)));
  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Introuvable);
  EXPECT_EQ(chemins_du_journal(), (std::vector<std::string>{"/v1/pieces/supprimer", "/v1/pieces/lire"}));
  // A write token that is not the attachment's is refused.
  auto autre = deposer(octets_au_hasard(64));
  ASSERT_TRUE(autre);
  PieceAnnoncee fausse = autre->annoncee;
  fausse.ecriture.assign(32, 0);
  auto refus = executer(supprimer_piece(*client, fausse));
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error().genre, Refuse);
}

TEST_F(PiecesContreRelais, AnnonceDontLaReponseNeSeLitPas) {
  const protocole::Octets lecture(32, 1);
  for (const char* corps : {R"({"numero":"pas du base64","ecriture":"AAAA"})", R"({"ecriture":"AAAA"})",
                            R"({"numero":"AAAA","ecriture":7})", R"([])"}) {
    injecter("/v1/pieces", 200, *donnees::lire_json_general(corps));
    auto annoncee = executer(annoncer_piece(*client, alice->acces.boite, jeton, {}, lecture, 1));
    ASSERT_FALSE(annoncee) << corps;
    EXPECT_EQ(annoncee.error().genre, Illisible) << corps;
  }
  // A token the mailbox does not hold: the relay's refusal, unchanged.
  auto refus = executer(annoncer_piece(*client, alice->acces.boite, protocole::Octets(32, 9), {}, lecture, 1));
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error().genre, Refuse);
}

TEST_F(PiecesContreRelais, LectureDontLaReponseNaPasDeDonnees) {
  auto deposee = deposer(octets_au_hasard(64));
  ASSERT_TRUE(deposee);
  injecter("/v1/pieces/lire", 200, *donnees::lire_json_general(R"({"donnees":12})"));
  auto lu = executer(telecharger_piece(*client, deposee->descripteur, bob->acces));
  ASSERT_FALSE(lu);
  EXPECT_EQ(lu.error().genre, Illisible);
}

// A chunk is read straight from an answer of the relay's usual shape, and
// through the general reading from any other; both give what the answer's
// "donnees" member holds, and neither takes a text that is not Base64.
TEST_F(PiecesContreRelais, LectureDeMorceauQuelleQueSoitLaFormeDeLaReponse) {
  auto deposee = deposer(octets_au_hasard(64));
  ASSERT_TRUE(deposee);
  const auto& d = deposee->descripteur;
  struct Cas {
    const char* reponse;
    std::optional<std::string_view> attendu;
  };
  const Cas cas[] = {
      {R"({"donnees":"QUJD"})", "ABC"},
      {R"({"donnees":""})", ""},
      {R"({"a":1,"donnees":"QUI="})", "AB"},
      {R"({"donnees":"QQ==","z":null})", "A"},
      {R"({"donnees":"QUJD\n"})", std::nullopt},
      {R"({"donnees":"QUJ="})", std::nullopt},
      {R"({"donnees":"QU=D"})", std::nullopt},
      {R"({"donnees":["QUJD"]})", std::nullopt},
  };
  for (const auto& c : cas) {
    injecter("/v1/pieces/lire", 200, *donnees::lire_json_general(c.reponse));
    auto lu = executer(lire_piece(*client, d.identifiant, d.secret_lecture, 0));
    if (c.attendu) {
      ASSERT_TRUE(lu) << c.reponse;
      EXPECT_EQ(std::string(lu->begin(), lu->end()), *c.attendu) << c.reponse;
    } else {
      ASSERT_FALSE(lu) << c.reponse;
      EXPECT_EQ(lu.error().genre, Illisible) << c.reponse;
    }
  }
}

}  // namespace
}  // namespace orvath::coeur::relais
