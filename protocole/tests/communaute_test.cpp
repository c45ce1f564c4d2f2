// Community records: private messages between members, the person
// attestation for messaging, the agreement and person signatures, and the
// community key list.
#include <gtest/gtest.h>

#include "protocole/aleatoire.hpp"
#include "protocole/communaute.hpp"
#include "protocole/derivations.hpp"

namespace orvath::protocole {
namespace {

Octets au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

class RecordsDeCommunaute : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    communaute_ = new Octets(au_hasard(16));
    alice_ = new ClesDeMembre{*communaute_, paire_depuis_graine(au_hasard(64), libelles_communaute),
                              au_hasard(1600)};
    bruno_ = new ClesDeMembre{*communaute_, paire_depuis_graine(au_hasard(64), libelles_communaute),
                              au_hasard(1600)};
    personne_ = new PaireDeSignature(paire_depuis_graine(au_hasard(64), libelles_communaute));
  }
  static void TearDownTestSuite() {
    delete communaute_;
    delete alice_;
    delete bruno_;
    delete personne_;
  }
  static Octets* communaute_;
  static ClesDeMembre* alice_;
  static ClesDeMembre* bruno_;
  static PaireDeSignature* personne_;
};

Octets* RecordsDeCommunaute::communaute_ = nullptr;
ClesDeMembre* RecordsDeCommunaute::alice_ = nullptr;
ClesDeMembre* RecordsDeCommunaute::bruno_ = nullptr;
PaireDeSignature* RecordsDeCommunaute::personne_ = nullptr;

TEST_F(RecordsDeCommunaute, MessagePriveVerifieContreTouteSubstitution) {
  const Octets contenu = {'s', 'a', 'l', 'u', 't'};
  const Octets valeur = au_hasard(16);
  const VueOctets alice = alice_->empreinte_membre();
  const VueOctets bruno = bruno_->empreinte_membre();
  const Octets record = signer_message_prive(*alice_, contenu, bruno, valeur);
  EXPECT_EQ(verifier_message_prive(record, *communaute_, alice, bruno, valeur), contenu);

  // Bruno's own correctly signed record, presented as coming from Alice.
  const Octets de_bruno = signer_message_prive(*bruno_, contenu, bruno, valeur);
  ASSERT_TRUE(verifier_message_prive(de_bruno, *communaute_, bruno, bruno, valeur).has_value());

  Octets altere = record;
  altere[4] ^= 1;  // first byte of the content
  Octets en_plus = record;
  en_plus.push_back(0);
  const struct {
    const char* nom;
    Octets record;
    Octets communaute;
    Octets expediteur;
    Octets destinataire;
    Octets valeur;
  } refus[] = {
      {"autre membre que l'expéditeur attendu", de_bruno, *communaute_, Octets(alice.begin(), alice.end()),
       Octets(bruno.begin(), bruno.end()), valeur},
      {"autre valeur", record, *communaute_, Octets(alice.begin(), alice.end()),
       Octets(bruno.begin(), bruno.end()), au_hasard(16)},
      {"autre destinataire", record, *communaute_, Octets(alice.begin(), alice.end()),
       Octets(alice.begin(), alice.end()), valeur},
      {"autre communauté", record, au_hasard(16), Octets(alice.begin(), alice.end()),
       Octets(bruno.begin(), bruno.end()), valeur},
      {"contenu altéré", altere, *communaute_, Octets(alice.begin(), alice.end()),
       Octets(bruno.begin(), bruno.end()), valeur},
      {"octet en trop", en_plus, *communaute_, Octets(alice.begin(), alice.end()),
       Octets(bruno.begin(), bruno.end()), valeur},
  };
  for (const auto& r : refus) {
    EXPECT_FALSE(verifier_message_prive(r.record, r.communaute, r.expediteur, r.destinataire,
                                        r.valeur)
                     .has_value())
        << r.nom;
  }
}

TEST_F(RecordsDeCommunaute, AttestationDePersonnePourLaMessagerie) {
  const Octets identite = au_hasard(32);
  const Octets record = attester_personne_messagerie(*personne_, identite);
  const auto trouvee = verifier_personne_messagerie(record, identite);
  ASSERT_TRUE(trouvee.has_value());
  EXPECT_EQ(*trouvee, personne_->empreinte_publique());

  EXPECT_FALSE(verifier_personne_messagerie(record, au_hasard(32)).has_value());
  EXPECT_FALSE(verifier_personne_messagerie(record, VueOctets(identite).first(31)).has_value());
  Octets altere = record;
  altere.back() ^= 1;
  EXPECT_FALSE(verifier_personne_messagerie(altere, identite).has_value());
  // The signature covers the messaging key statement, not the bare
  // fingerprint.
  const SignatureHybride nue = signer_hybride(*personne_, identite);
  const Octets sur_empreinte_nue = encoder_canonique(
      {ChampCanonique::octets(personne_->publique()), ChampCanonique::octets(nue)});
  EXPECT_FALSE(verifier_personne_messagerie(sur_empreinte_nue, identite).has_value());
}

TEST_F(RecordsDeCommunaute, AccordEtPersonneSignes) {
  const SignatureHybride accord = signer_accord(*alice_);
  EXPECT_EQ(signer_accord(*alice_), accord);
  EXPECT_TRUE(verifier_signature(
      alice_->paire.publique(),
      message_accord(*communaute_, alice_->empreinte_membre(), alice_->cle_accord), accord));
  EXPECT_FALSE(verifier_signature(
      alice_->paire.publique(),
      message_accord(*communaute_, alice_->empreinte_membre(), bruno_->cle_accord), accord));

  const SignatureHybride personne = signer_personne(*personne_, *alice_);
  const Octets lie = empreinte_personne_communaute(*communaute_, alice_->empreinte_membre());
  EXPECT_TRUE(verifier_signature(personne_->publique(), lie, personne));
  // The binding is the canonical record itself, not its digest.
  const auto champs = decoder_canonique(lie, 3);
  ASSERT_TRUE(champs.has_value());
  const std::string_view libelle = "zerval1-communaute-personne";
  EXPECT_TRUE(std::equal((*champs)[0].begin(), (*champs)[0].end(), libelle.begin(), libelle.end()));
  EXPECT_FALSE(verifier_signature(
      personne_->publique(), empreinte_personne_communaute(*communaute_, bruno_->empreinte_membre()),
      personne));
}

TEST(ListeDesClesDeCommunaute, LectureStricte) {
  std::vector<CleEpoque> cles;
  for (std::uint64_t e : {1ULL, 2ULL, 0x8000000000000000ULL}) cles.push_back({e, tirer_cle()});
  const Octets champ = encoder_liste_cles_communaute(cles);
  const auto lues = lire_liste_cles_communaute(champ);
  ASSERT_TRUE(lues.has_value());
  ASSERT_EQ(lues->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*lues)[i].epoque, cles[i].epoque);
    EXPECT_TRUE((*lues)[i].cle == cles[i].cle);
  }
  EXPECT_EQ(lire_liste_cles_communaute(encoder_liste_cles_communaute({}))->size(), 0u);

  const auto liste_de = [](std::vector<std::pair<Octets, Octets>> entrees) {
    ChampCanonique::Entrees e;
    for (const auto& [epoque, cle] : entrees) {
      e.push_back({ChampCanonique::octets(epoque), ChampCanonique::octets(cle)});
    }
    return encoder_canonique({ChampCanonique::liste(std::move(e))});
  };
  EXPECT_TRUE(lire_liste_cles_communaute(liste_de({{Octets(8, 0), Octets(32, 1)}})).has_value());
  EXPECT_FALSE(lire_liste_cles_communaute(
                   liste_de({{Octets(8, 0), Octets(32, 1)}, {Octets(8, 1), Octets(31, 1)}}))
                   .has_value())
      << "une clé de 31 octets rend toute la liste illisible";
  EXPECT_FALSE(lire_liste_cles_communaute(liste_de({{Octets(7, 0), Octets(32, 1)}})).has_value());
  Octets en_plus = champ;
  en_plus.push_back(0);
  EXPECT_FALSE(lire_liste_cles_communaute(en_plus).has_value());
}

}  // namespace
}  // namespace orvath::protocole
