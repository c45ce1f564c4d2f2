// Sealing and opening envelopes through the double ratchet: openings,
// steady chains, turns, kept keys, limits and failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "protocole/aead.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/tests/appareil_d_essai.hpp"

namespace orvath::protocole {
namespace {

using essais::AppareilDEssai;
using Genre = EchecDOuverture::Genre;

constexpr std::int64_t t0 = 1'700'000'000'000;

Octets message_texte(std::uint8_t n, std::size_t taille = 100) {
  MessageDeCompte m;
  m.genre = "texte";
  m.id.assign(16, n);
  m.destination.assign(32, 0xAB);
  m.creation = static_cast<std::uint64_t>(t0);
  m.corps.assign(taille, n);
  return ecrire_message_de_compte(m);
}

// The header inside an envelope addressed to `destinataire`.
EnteteSession entete_de(VueOctets enveloppe, const AppareilDEssai& destinataire) {
  auto c = decoder_canonique(enveloppe, 4);
  EXPECT_TRUE(c.has_value());
  auto secret = ouvrir_pour_accord(*destinataire.accord, (*c)[1], (*c)[2], "zerval1-scelle");
  auto interieur = ouvrir_valeur_scellee(VueOctets(*secret).first(32), (*c)[3], destinataire.boite);
  auto champs = decoder_canonique(*interieur, 5);
  return *decoder_entete((*champs)[3]);
}

class Cliquet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    a_ = new AppareilDEssai("alice");
    b_ = new AppareilDEssai("bruno");
  }
  static void TearDownTestSuite() {
    delete a_;
    delete b_;
  }
  void SetUp() override {
    a_->table.clear();
    b_->table.clear();
    b_->reserve.ouvertures.clear();
  }

  // Seals from `de` to `vers` with the table's preferred session.
  static Octets sceller(AppareilDEssai& de, const AppareilDEssai& vers, std::uint8_t n,
                        std::int64_t ms = t0) {
    auto e = sceller_envoi(de.local(), message_texte(n), vers.destinataire(), nullptr, de.table, ms);
    EXPECT_TRUE(e.has_value());
    return *e;
  }
  // Opens at `vers` and stores the advanced session like the engine does.
  static std::expected<EnveloppeOuverte, EchecDOuverture> ouvrir(
      AppareilDEssai& vers, const AppareilDEssai& de, VueOctets enveloppe, std::int64_t ms = t0,
      bool limite = false) {
    auto o = pas_de_cliquet(enveloppe, vers.entrees({&de}, ms, limite));
    if (o) {
      if (o->depuis_ouverture) vers.reserve.ouvertures.push_back({o->session, 0});
      ranger_session(o->etat, true, vers.table);
    }
    return o;
  }
  static void etablir(bool avec_unique = true) {
    EtatCliquet etat = a_->ouvrir_vers(*b_, avec_unique, t0);
    ranger_session(std::move(etat), true, a_->table);
  }
  static const EtatCliquet& session_de(const AppareilDEssai& chez, const AppareilDEssai& avec) {
    Octets cle = avec.identite;
    cle.insert(cle.end(), avec.appareil.begin(), avec.appareil.end());
    return sessions_de(chez.table, cle)->front();
  }

  static AppareilDEssai* a_;
  static AppareilDEssai* b_;
};
AppareilDEssai* Cliquet::a_ = nullptr;
AppareilDEssai* Cliquet::b_ = nullptr;

TEST_F(Cliquet, PremierMessageOuvreLaSessionChezLeDestinataire) {
  for (bool avec_unique : {false, true}) {
    SetUp();
    etablir(avec_unique);
    const Octets e = sceller(*a_, *b_, 1);
    auto o = ouvrir(*b_, *a_, e);
    ASSERT_TRUE(o.has_value()) << avec_unique;
    EXPECT_TRUE(o->depuis_ouverture);
    EXPECT_EQ(o->pre_cle_unique, avec_unique ? 100u : 0u);
    EXPECT_EQ(o->identite, a_->identite);
    EXPECT_EQ(o->appareil, a_->appareil);
    EXPECT_EQ(o->contenu, *lire_message_de_compte(message_texte(1)));
    EXPECT_TRUE(o->etat.needTurn);
    EXPECT_FALSE(o->etat.pendingInit);
    EXPECT_EQ(o->etat.id, session_de(*a_, *b_).id);
    // The answer turns the ratchet and clears the opener's prologue.
    const Octets r = sceller(*b_, *a_, 2);
    const EnteteSession h = entete_de(r, *a_);
    EXPECT_EQ(h.chiffre_kem.size(), 1568u);
    EXPECT_FALSE(h.ouverture);
    auto o2 = ouvrir(*a_, *b_, r);
    ASSERT_TRUE(o2.has_value());
    EXPECT_FALSE(o2->depuis_ouverture);
    EXPECT_FALSE(session_de(*a_, *b_).pendingInit);
    EXPECT_FALSE(entete_de(sceller(*a_, *b_, 3), *b_).ouverture);
  }
}

TEST_F(Cliquet, TaillesDesEnveloppesSelonLesDispositions) {
  // Outer fixed part: 4+17, 4+32, 4+1568, 4 + nonce 12 + tag 16.
  const auto taille = [](std::size_t entete, std::size_t clair) {
    const std::size_t interieur = 4 + 14 + 4 + 32 + 4 + 16 + 4 + entete + 4 + clair + 16;
    return 4 + 17 + 4 + 32 + 4 + 1568 + 4 + 12 + interieur + 16;
  };
  const std::size_t clair = message_texte(1).size();
  const auto prologue = [](bool unique) {
    // 8 fields: E, ct1, ct2, ct3, two ids, P-256 part, ML-DSA part.
    return 4 * 8 + 32 + 1568 + 1568 + (unique ? 1568 : 0) + 8 + 8 + 64 + 4627;
  };
  for (bool unique : {false, true}) {
    SetUp();
    etablir(unique);
    const Octets premier = sceller(*a_, *b_, 1);
    EXPECT_EQ(premier.size(), taille(taille_entete_simple + prologue(unique), clair)) << unique;
    ASSERT_TRUE(ouvrir(*b_, *a_, premier));
  }
  const Octets tour = sceller(*b_, *a_, 2);
  EXPECT_EQ(tour.size(), taille(taille_entete_simple + 1568, clair));
  EXPECT_EQ(taille_entete_simple + 1568, 3246u);
  ASSERT_TRUE(ouvrir(*a_, *b_, tour));
  const Octets stable1 = sceller(*a_, *b_, 3);
  ASSERT_TRUE(ouvrir(*b_, *a_, stable1));
  // B's steady chain repeats its turn's ciphertext in every header.
  const Octets stable2 = sceller(*b_, *a_, 4);
  EXPECT_EQ(stable2.size(), taille(3246, clair));
  // A turned on receiving B's turn, so A's next chain carries one too.
  EXPECT_EQ(stable1.size(), taille(3246, clair));
}

TEST_F(Cliquet, ChaineStableRepeteLesClesEtNumerote) {
  etablir();
  std::vector<EnteteSession> h;
  for (std::uint8_t i = 0; i < 3; ++i) h.push_back(entete_de(sceller(*a_, *b_, i), *b_));
  for (std::uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(h[i].numero, i);
    EXPECT_EQ(h[i].precedent, 0u);
    EXPECT_EQ(h[i].cliquet, h[0].cliquet);
    EXPECT_EQ(h[i].kem, h[0].kem);
    EXPECT_TRUE(h[i].chiffre_kem.empty());
    ASSERT_TRUE(h[i].ouverture);
    EXPECT_EQ(*h[i].ouverture, *h[0].ouverture);
  }
}

TEST_F(Cliquet, DesordreClesGardeesEtDoublons) {
  etablir();
  const Octets m0 = sceller(*a_, *b_, 0), m1 = sceller(*a_, *b_, 1), m2 = sceller(*a_, *b_, 2);
  auto o2 = ouvrir(*b_, *a_, m2);
  ASSERT_TRUE(o2);
  EXPECT_EQ(o2->etat.skipped.size(), 2u);
  ASSERT_TRUE(ouvrir(*b_, *a_, m0));
  ASSERT_TRUE(ouvrir(*b_, *a_, m1));
  EXPECT_TRUE(session_de(*b_, *a_).skipped.empty());
  for (const Octets* m : {&m0, &m1, &m2}) {
    auto d = ouvrir(*b_, *a_, *m);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error().genre, Genre::DejaRecu);
  }
}

TEST_F(Cliquet, TourDuPairGardeLaFinDeLAncienneChaine) {
  etablir();
  ASSERT_TRUE(ouvrir(*b_, *a_, sceller(*a_, *b_, 0)));
  ASSERT_TRUE(ouvrir(*a_, *b_, sceller(*b_, *a_, 1)));
  // A's new chain: 5 messages; B receives 0, 1, 2 of them.
  std::vector<Octets> chaine;
  for (std::uint8_t i = 0; i < 5; ++i) chaine.push_back(sceller(*a_, *b_, i));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ouvrir(*b_, *a_, chaine[i]));
  const Octets ancien_cliquet = *session_de(*b_, *a_).theirRatchet;
  ASSERT_TRUE(ouvrir(*a_, *b_, sceller(*b_, *a_, 9)));
  // A turns: previous is 5 while B's receiveNumber is 3.
  const Octets tour = sceller(*a_, *b_, 10);
  EXPECT_EQ(entete_de(tour, *b_).precedent, 5u);
  auto o = ouvrir(*b_, *a_, tour);
  ASSERT_TRUE(o);
  ASSERT_EQ(o->etat.skipped.size(), 2u);
  EXPECT_EQ(o->etat.skipped[0].ratchet, ancien_cliquet);
  EXPECT_EQ(o->etat.skipped[0].number, 3);
  EXPECT_EQ(o->etat.skipped[1].number, 4);
  ASSERT_TRUE(o->etat.previousRatchets);
  EXPECT_EQ(o->etat.previousRatchets->back(), ancien_cliquet);
  EXPECT_TRUE(o->etat.needTurn);
  ASSERT_TRUE(ouvrir(*b_, *a_, chaine[4]));
  ASSERT_TRUE(ouvrir(*b_, *a_, chaine[3]));
  // A message of a chain that is over and was not kept.
  auto d = ouvrir(*b_, *a_, chaine[0]);
  ASSERT_FALSE(d);
  EXPECT_EQ(d.error().genre, Genre::DejaRecu);
}

TEST_F(Cliquet, SautsLimitesEtClesGardees) {
  etablir();
  ASSERT_TRUE(ouvrir(*b_, *a_, sceller(*a_, *b_, 0)));
  struct Cas {
    std::int64_t saut;
    bool accepte;
  };
  for (const Cas& cas : {Cas{50001, false}, Cas{50000, true}}) {
    // Advance a copy of A's sending chain without sealing every message.
    EtatCliquet etat = session_de(*a_, *b_);
    for (std::int64_t i = 0; i < cas.saut; ++i) {
      etat.sendChain = secret_depuis(pas_de_chaine(*etat.sendChain).suivante);
    }
    etat.sendNumber += cas.saut;
    TableDeSessions table;
    auto e = sceller_envoi(a_->local(), message_texte(1), b_->destinataire(), &etat, table, t0);
    ASSERT_TRUE(e);
    auto o = pas_de_cliquet(*e, b_->entrees({a_}, t0));
    EXPECT_EQ(o.has_value(), cas.accepte) << cas.saut;
    if (o) {
      EXPECT_EQ(o->etat.skipped.size(), 1000u);
      EXPECT_EQ(o->etat.skipped.front().number, 1 + cas.saut - 1000);
    } else {
      EXPECT_EQ(o.error().genre, Genre::SessionPerdue);
    }
  }
}

TEST_F(Cliquet, DrapeauDeLimite) {
  etablir();
  ASSERT_TRUE(ouvrir(*b_, *a_, sceller(*a_, *b_, 0)));
  struct Cas {
    std::int64_t gardees;  // young kept keys at the receiver
    std::int64_t saut;
    bool refuse_sous_limite;
  };
  for (const Cas& cas : {Cas{0, 1001, true}, Cas{0, 1000, false}, Cas{500, 600, true},
                         Cas{500, 500, false}}) {
    EtatCliquet chez_b = session_de(*b_, *a_);
    for (std::int64_t i = 0; i < cas.gardees; ++i) {
      chez_b.skipped.push_back({Octets(32, 9), i, OctetsSecrets(32, 1),
                                secondes_depuis_2001(t0) - 10});
    }
    TableDeSessions table_b;
    ranger_session(chez_b, true, table_b);
    EtatCliquet etat = session_de(*a_, *b_);
    for (std::int64_t i = 0; i < cas.saut; ++i) {
      etat.sendChain = secret_depuis(pas_de_chaine(*etat.sendChain).suivante);
    }
    etat.sendNumber += cas.saut;
    TableDeSessions table;
    auto e = sceller_envoi(a_->local(), message_texte(1), b_->destinataire(), &etat, table, t0);
    ASSERT_TRUE(e);
    for (bool limite : {false, true}) {
      EntreesDOuverture entrees = b_->entrees({a_}, t0, limite);
      entrees.sessions = &table_b;
      auto o = pas_de_cliquet(*e, entrees);
      const bool refuse = limite && cas.refuse_sous_limite;
      EXPECT_EQ(!o, refuse) << cas.gardees << " " << cas.saut << " " << limite;
      if (!o) {
        EXPECT_EQ(o.error().genre, Genre::TropDeSauts);
      }
    }
  }
}

TEST_F(Cliquet, ClesAnciennesEtSurplusAbandonnes) {
  EtatCliquet etat = nouvel_etat_cliquet(Octets(16, 1), Octets(32, 2), Octets(16, 3),
                                         Octets(32, 4), 0);
  etat.theirRatchet = Octets(32, 5);
  etat.receiveChain = OctetsSecrets(32, 6);
  const double maintenant = 1'000'000;
  etat.skipped.push_back({Octets(32, 7), 0, OctetsSecrets(32, 0), maintenant - 604801});
  etat.skipped.push_back({Octets(32, 7), 1, OctetsSecrets(32, 0), maintenant - 604800});
  ASSERT_TRUE(sauter_cles(etat, 1199, maintenant));
  // 1199 derived, the last 1000 kept, plus the one of exactly 7 days: 1001,
  // so the oldest goes.
  ASSERT_EQ(etat.skipped.size(), 1000u);
  EXPECT_EQ(etat.skipped.front().number, 199);
  EXPECT_EQ(etat.receiveNumber, 1199);
  EXPECT_FALSE(sauter_cles(etat, 1199 + 50001, maintenant));
}

TEST_F(Cliquet, EchecsDOuverture) {
  etablir();
  const Octets e = sceller(*a_, *b_, 1);
  {  // Another mailbox: the outer layer does not open.
    EntreesDOuverture entrees = b_->entrees({a_}, t0);
    const Octets autre(32, 0);
    entrees.boite = autre;
    auto o = pas_de_cliquet(e, entrees);
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().genre, Genre::Illisible);
  }
  {  // Unknown sender device.
    auto o = pas_de_cliquet(e, b_->entrees({}, t0));
    ASSERT_FALSE(o);
    EXPECT_EQ(o.error().genre, Genre::ExpediteurInconnu);
  }
  {  // The previous agreement pair opens an envelope sealed to it.
    AppareilDEssai nouveau("bruno");
    nouveau.accord = std::make_shared<const PaireKemHybride>(
        *paire_kem_depuis_graine(essais::octets_de("bruno/accord-2", 96)));
    nouveau.accords = {nouveau.accord, b_->accord};
    auto o = pas_de_cliquet(e, nouveau.entrees({a_}, t0));
    ASSERT_TRUE(o);
  }
  ASSERT_TRUE(ouvrir(*b_, *a_, e));
  {  // Accepted opening again: number 0 is a duplicate, others a lost session.
    const Octets suivant = sceller(*a_, *b_, 2);
    TableDeSessions vide;
    EntreesDOuverture entrees = b_->entrees({a_}, t0);
    entrees.sessions = &vide;
    auto o0 = pas_de_cliquet(e, entrees);
    ASSERT_FALSE(o0);
    EXPECT_EQ(o0.error().genre, Genre::DejaRecu);
    auto o1 = pas_de_cliquet(suivant, entrees);
    ASSERT_FALSE(o1);
    EXPECT_EQ(o1.error().genre, Genre::SessionPerdue);
    EXPECT_EQ(o1.error().identite, a_->identite);
    EXPECT_EQ(o1.error().appareil, a_->appareil);
    EXPECT_EQ(o1.error().session, session_de(*a_, *b_).id);
  }
  // After the answer the opener's headers carry no prologue; a known session
  // whose device differs is treated as unknown.
  ASSERT_TRUE(ouvrir(*a_, *b_, sceller(*b_, *a_, 3)));
  const Octets sans_prologue = sceller(*a_, *b_, 4);
  EtatCliquet faux = session_de(*b_, *a_);
  faux.remoteDevice = Octets(16, 0xEE);
  TableDeSessions table;
  table.emplace_back(a_->identite, ListeDeSessions{faux});
  table.front().first.insert(table.front().first.end(), a_->appareil.begin(), a_->appareil.end());
  EntreesDOuverture entrees = b_->entrees({a_}, t0);
  entrees.sessions = &table;
  auto o = pas_de_cliquet(sans_prologue, entrees);
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().genre, Genre::SessionPerdue);
}

TEST_F(Cliquet, PrologueAltereOuPreCleAbsente) {
  etablir();
  const Octets e = sceller(*a_, *b_, 1);
  ReservePreCles sans_unique = b_->reserve;
  sans_unique.uniques.clear();
  ReservePreCles graine_abimee = b_->reserve;
  // A stored seed of another length under another number does not matter:
  // only the named pre-keys are rebuilt.
  graine_abimee.signees.push_back({8, OctetsSecrets(95, 1)});
  for (const auto& [reserve, ouvre] : {std::pair{&sans_unique, false}, {&graine_abimee, true}}) {
    EntreesDOuverture entrees = b_->entrees({a_}, t0);
    entrees.pre_cles = reserve;
    auto o = pas_de_cliquet(e, entrees);
    EXPECT_EQ(o.has_value(), ouvre);
    if (!o) {
      EXPECT_EQ(o.error().genre, Genre::SessionPerdue);
    }
  }
  // A sender whose signing key is not the one that signed the transcript.
  AppareilDEssai imposteur("alice-bis");
  imposteur.identite = a_->identite;
  imposteur.appareil = a_->appareil;
  auto o = pas_de_cliquet(e, b_->entrees({&imposteur}, t0));
  ASSERT_FALSE(o);
  EXPECT_EQ(o.error().genre, Genre::SessionPerdue);
}

TEST_F(Cliquet, EchecsDeScellement) {
  const auto vide = a_->table;
  auto e = sceller_envoi(a_->local(), message_texte(1), b_->destinataire(), nullptr, a_->table, t0);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), EchecScellement::SansSession);
  EXPECT_EQ(a_->table, vide);
  etablir();
  AppareilDestinataire mauvais = b_->destinataire();
  mauvais.accord.pop_back();
  auto f = sceller_envoi(a_->local(), message_texte(1), mauvais, nullptr, a_->table, t0);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), EchecScellement::Illisible);
  // The number was spent: the table holds the advanced session.
  EXPECT_EQ(session_de(*a_, *b_).sendNumber, 1);
  // A turn that cannot be made leaves the table as it was.
  EtatCliquet etat = session_de(*a_, *b_);
  etat.needTurn = true;
  const TableDeSessions avant = a_->table;
  auto g = sceller_envoi(a_->local(), message_texte(1), b_->destinataire(), &etat, a_->table, t0);
  ASSERT_FALSE(g);
  EXPECT_EQ(g.error(), EchecScellement::SansSession);
  EXPECT_EQ(a_->table, avant);
  // Counters that only a damaged record can hold are refused, not wrapped.
  for (std::int64_t n : {std::int64_t{-1}, std::numeric_limits<std::int64_t>::max()}) {
    EtatCliquet abime = session_de(*a_, *b_);
    abime.sendNumber = n;
    auto h = sceller_envoi(a_->local(), message_texte(1), b_->destinataire(), &abime, a_->table, t0);
    ASSERT_FALSE(h);
    EXPECT_EQ(h.error(), EchecScellement::SansSession);
  }
  EXPECT_EQ(a_->table, avant);
}

TEST_F(Cliquet, MemeEtatMemeChiffreDuMessage) {
  etablir();
  const EtatCliquet etat = session_de(*a_, *b_);
  TableDeSessions t1, t2;
  auto e1 = sceller_envoi(a_->local(), message_texte(5), b_->destinataire(), &etat, t1, t0);
  auto e2 = sceller_envoi(a_->local(), message_texte(5), b_->destinataire(), &etat, t2, t0);
  ASSERT_TRUE(e1 && e2);
  EXPECT_NE(*e1, *e2);
  const auto interieur = [](VueOctets e) {
    auto c = decoder_canonique(e, 4);
    auto secret = ouvrir_pour_accord(*b_->accord, (*c)[1], (*c)[2], "zerval1-scelle");
    auto clair = ouvrir_valeur_scellee(VueOctets(*secret).first(32), (*c)[3], b_->boite);
    auto champs = decoder_canonique(*clair, 5);
    return Octets((*champs)[4].begin(), (*champs)[4].end());
  };
  EXPECT_EQ(interieur(*e1), interieur(*e2));
}

TEST(Entete, RefusDuDecodeur) {
  EnteteSession h;
  h.session.assign(16, 1);
  h.cliquet.assign(32, 2);
  h.kem.assign(1568, 3);
  const Octets bon = encoder_entete(h);
  ASSERT_EQ(bon.size(), taille_entete_simple);
  EXPECT_EQ(*decoder_entete(bon), h);
  struct Cas {
    const char* nom;
    Octets octets;
  };
  EnteteSession chiffre_court = h;
  chiffre_court.chiffre_kem.assign(1567, 4);
  EnteteSession grand = h;
  grand.numero = std::uint64_t{1} << 63;
  Octets libelle = encoder_canonique({ChampCanonique::texte("zerval1-entete "),
                                      ChampCanonique::octets(h.session),
                                      ChampCanonique::octets(h.cliquet),
                                      ChampCanonique::octets(h.kem), ChampCanonique::octets({}),
                                      ChampCanonique::entier(0), ChampCanonique::entier(0),
                                      ChampCanonique::octets({})});
  const Cas cas[] = {
      {"chiffre de 1567 octets", encoder_entete(chiffre_court)},
      {"numéro au bit de poids fort", encoder_entete(grand)},
      {"libellé suivi d'une espace", libelle},
      {"octet de trop", [&] { Octets o = bon; o.push_back(0); return o; }()},
  };
  for (const Cas& c : cas) EXPECT_FALSE(decoder_entete(c.octets)) << c.nom;
}

}  // namespace
}  // namespace orvath::protocole
