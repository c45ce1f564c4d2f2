// Labelled derivations: the account backup, safety codes, voice-room keys
// and sound packets bound to what they are for, call identities, tags, and
// the spaces screens' first known identifier.
#include <gtest/gtest.h>

#include "protocole/aleatoire.hpp"
#include "protocole/derivations.hpp"

namespace orvath::protocole {
namespace {

using donnees::ValeurRequete;

Octets au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

TEST(Sauvegarde, LieeAuCompte) {
  const Octets secret = au_hasard(32);
  const Octets publique = au_hasard(2657);
  const auto vide = sceller_sauvegarde({}, secret, publique);
  ASSERT_TRUE(vide.has_value());
  EXPECT_EQ(vide->size(), surcout_sauvegarde);
  const auto ouverte = ouvrir_sauvegarde(*vide, secret, publique);
  ASSERT_TRUE(ouverte.has_value());
  EXPECT_TRUE(ouverte->empty());

  const Octets clair = au_hasard(500);
  const auto blob = sceller_sauvegarde(clair, secret, publique);
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(ouvrir_sauvegarde(*blob, secret, publique), clair);

  Octets prefixe = *blob;
  prefixe[0] = 'Z';
  Octets altere = *blob;
  altere[40] ^= 1;
  const struct {
    const char* nom;
    Octets blob;
    Octets secret;
    Octets publique;
  } refus[] = {
      {"même secret, autre compte", *blob, secret, au_hasard(2657)},
      {"autre secret", *blob, au_hasard(32), publique},
      {"autre préfixe", prefixe, secret, publique},
      {"octet altéré", altere, secret, publique},
      {"blob de 45 octets", Octets(vide->begin(), vide->end() - 1), secret, publique},
      {"préfixe seul", Octets(blob->begin(), blob->begin() + 18), secret, publique},
      {"moins que le préfixe", Octets(blob->begin(), blob->begin() + 17), secret, publique},
  };
  for (const auto& r : refus) {
    EXPECT_FALSE(ouvrir_sauvegarde(r.blob, r.secret, r.publique).has_value()) << r.nom;
  }
}

bool cinq_chiffres(const CodeDeSecurite& code) {
  for (const std::string& g : code) {
    if (g.size() != 5 || g.find_first_not_of("0123456789") != std::string::npos) return false;
  }
  return true;
}

TEST(CodeDeSecurite, SymetriqueEtEnGroupesDeCinqChiffres) {
  std::size_t zero_en_tete = 0;
  for (int i = 0; i < 50; ++i) {
    const Octets a = au_hasard(2657);
    const Octets b = au_hasard(2657);
    const CodeDeSecurite code = code_de_securite(a, b);
    EXPECT_EQ(code_de_securite(b, a), code);
    EXPECT_TRUE(cinq_chiffres(code));
    for (const std::string& g : code) zero_en_tete += g[0] == '0';
  }
  EXPECT_GT(zero_en_tete, 0u);
  // Shorter keys sort before the longer key they begin.
  const Octets longue = au_hasard(40);
  const Octets courte(longue.begin(), longue.end() - 1);
  EXPECT_EQ(code_de_securite(courte, longue), code_de_securite(longue, courte));
}

TEST(CodeDeSecurite, ParCommunaute) {
  const Octets a = au_hasard(32);
  const Octets b = au_hasard(32);
  const Octets c1 = au_hasard(16);
  const Octets c2 = au_hasard(16);
  const CodeDeSecurite code = code_de_securite_communaute(c1, a, b);
  EXPECT_TRUE(cinq_chiffres(code));
  EXPECT_EQ(code_de_securite_communaute(c1, b, a), code);
  EXPECT_NE(code_de_securite_communaute(c2, a, b), code);
}

class Vocal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    communaute_ = new Octets(au_hasard(16));
    membre_ = new ClesDeMembre{*communaute_, paire_depuis_graine(au_hasard(64), libelles_communaute),
                               au_hasard(1600)};
    autre_membre_ = new ClesDeMembre{
        *communaute_, paire_depuis_graine(au_hasard(64), libelles_communaute), au_hasard(1600)};
    destinataire_ = new PaireKemHybride(*paire_kem_depuis_graine(generer_cles_kem_hybride()));
  }
  static void TearDownTestSuite() {
    delete communaute_;
    delete membre_;
    delete autre_membre_;
    delete destinataire_;
  }
  static Octets* communaute_;
  static ClesDeMembre* membre_;
  static ClesDeMembre* autre_membre_;
  static PaireKemHybride* destinataire_;
};

Octets* Vocal::communaute_ = nullptr;
ClesDeMembre* Vocal::membre_ = nullptr;
ClesDeMembre* Vocal::autre_membre_ = nullptr;
PaireKemHybride* Vocal::destinataire_ = nullptr;

TEST_F(Vocal, CleVocaleLieeASonSalonEtASaGeneration) {
  const Cle32 cle = tirer_cle();
  const Octets salon = au_hasard(16);
  const Octets pour = au_hasard(32);
  const auto message = sceller_cle_vocale(cle, 4, salon, *membre_, pour,
                                          destinataire_->publique(), 1767225600000);
  ASSERT_TRUE(message.has_value());
  const VueOctets blob = membre_->paire.publique();
  EXPECT_TRUE(verifier_cle_vocale(*message, *communaute_, salon, blob));
  auto lu = lire_cle_vocale(*message);
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(lu->generation, 4u);
  EXPECT_EQ(lu->heure, 1767225600000u);
  EXPECT_EQ(ouvrir_cle_vocale(*lu, *communaute_, salon, *destinataire_), cle);

  // The box is bound to the room and the generation by its associated data.
  EXPECT_FALSE(ouvrir_cle_vocale(*lu, *communaute_, au_hasard(16), *destinataire_).has_value());
  MessageCleVocale autre_generation = *lu;
  autre_generation.generation = 5;
  EXPECT_FALSE(ouvrir_cle_vocale(autre_generation, *communaute_, salon, *destinataire_).has_value());

  // The signature is bound to the community, the room, and the sender that
  // the message names.
  EXPECT_FALSE(verifier_cle_vocale(*message, *communaute_, au_hasard(16), blob));
  EXPECT_FALSE(verifier_cle_vocale(*message, au_hasard(16), salon, blob));
  Octets altere = *message;
  altere.back() ^= 1;
  EXPECT_FALSE(verifier_cle_vocale(altere, *communaute_, salon, blob));
  // Another member re-signs the same record naming the first member as the
  // sender: its signature verifies under its own blob, but that blob is not
  // the sender's.
  const Octets enregistrement = encoder_canonique(
      {ChampCanonique::texte("zerval1-communaute-vocal-cle"), ChampCanonique::octets(*communaute_),
       ChampCanonique::octets(salon), ChampCanonique::octets(lu->expediteur),
       ChampCanonique::octets(lu->destinataire), ChampCanonique::entier(lu->generation),
       ChampCanonique::entier(lu->heure), ChampCanonique::octets(empreinte(lu->boite))});
  const SignatureHybride usurpee = signer_hybride(autre_membre_->paire, enregistrement);
  ASSERT_TRUE(verifier_signature(autre_membre_->paire.publique(), enregistrement, usurpee));
  const Octets falsifie = encoder_canonique(
      {ChampCanonique::texte("zerval1-vocal-cle"), ChampCanonique::octets(lu->expediteur),
       ChampCanonique::octets(lu->destinataire), ChampCanonique::entier(lu->generation),
       ChampCanonique::entier(lu->heure), ChampCanonique::octets(lu->boite),
       ChampCanonique::octets(usurpee)});
  EXPECT_FALSE(verifier_cle_vocale(falsifie, *communaute_, salon, autre_membre_->paire.publique()));

  EXPECT_FALSE(lire_cle_vocale(VueOctets(*message).first(message->size() - 1)).has_value());
}

TEST_F(Vocal, PaquetDeSon) {
  const Cle32 cle = tirer_cle();
  const Octets salon = au_hasard(16);
  const Octets son = au_hasard(960);
  const VueOctets expediteur = membre_->empreinte_membre();
  const VueOctets blob = membre_->paire.publique();
  const auto paquet =
      sceller_son_vocal(son, *communaute_, salon, expediteur, membre_->paire, cle, 2, 99);
  ASSERT_TRUE(paquet.has_value());
  EXPECT_EQ(ouvrir_son_vocal(*paquet, *communaute_, salon, blob, cle), son);

  EXPECT_FALSE(ouvrir_son_vocal(*paquet, *communaute_, au_hasard(16), blob, cle).has_value());
  EXPECT_FALSE(ouvrir_son_vocal(*paquet, *communaute_, salon, blob, tirer_cle()).has_value());
  EXPECT_FALSE(ouvrir_son_vocal(*paquet, *communaute_, salon, autre_membre_->paire.publique(), cle)
                   .has_value());
  Octets altere = *paquet;
  altere[altere.size() / 2] ^= 1;
  EXPECT_FALSE(ouvrir_son_vocal(altere, *communaute_, salon, blob, cle).has_value());
}

TEST(IdentiteDAppel, CommenceParZrv) {
  for (int i = 0; i < 4; ++i) {
    const Identifiant16 id = identite_d_appel(au_hasard(32));
    EXPECT_EQ(id[0], 'Z');
    EXPECT_EQ(id[1], 'R');
    EXPECT_EQ(id[2], 'V');
  }
  const Octets engagement = au_hasard(32);
  EXPECT_EQ(identite_d_appel(engagement), identite_d_appel(engagement));
  EXPECT_NE(identite_d_appel(engagement), identite_d_appel(au_hasard(32)));
}

TEST(Tags, LiesALeurCommunaute) {
  const Octets definition = au_hasard(40);
  EXPECT_NE(tag_communaute(au_hasard(16), definition), tag_communaute(au_hasard(16), definition));
  // Canonical fields: moving a byte from one field to the next changes the
  // digest.
  EXPECT_NE(empreinte_tag("ab", Octets{'c'}, "d", Octets{}),
            empreinte_tag("a", Octets{'b', 'c'}, "d", Octets{}));
}

TEST(PremierIdConnu, ParcourtDansLOrdre) {
  const auto objet = [](ValeurRequete id) { return ValeurRequete::objet({{"id", std::move(id)}}); };
  const std::vector<ValeurRequete> valeurs = {
      ValeurRequete(3),                 // not an object: counts as ""
      objet(ValeurRequete(7)),          // "id" not a text: counts as ""
      ValeurRequete::objet({{"nom", "x"}}),
      objet("b"),
      objet("a"),
  };
  using Ensemble = std::set<std::string, std::less<>>;
  const struct {
    const char* nom;
    Ensemble connus;
    std::optional<std::string> attendu;
  } cas[] = {
      {"le premier de la liste l'emporte sur l'ordre de l'ensemble", {"a", "b"}, "b"},
      {"un seul connu", {"a"}, "a"},
      {"aucun connu", {"z"}, std::nullopt},
      {"ensemble vide", {}, std::nullopt},
      {"le texte vide compte pour les valeurs sans id texte", {"", "a"}, ""},
  };
  for (const auto& c : cas) EXPECT_EQ(premier_id_connu(valeurs, c.connus), c.attendu) << c.nom;
  EXPECT_EQ(premier_id_connu({}, Ensemble{"a"}), std::nullopt);
}

}  // namespace
}  // namespace orvath::protocole
