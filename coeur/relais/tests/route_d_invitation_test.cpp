// Invitations: the code and its derivation, the sealed content bound to its
// slot, and the whole creation against the local relay, including the
// removal of the deposit token when the post fails.

#include <gtest/gtest.h>

#include "coeur/relais/route_d_invitation.hpp"
#include "coeur/relais/tests/appareils_contre_relais.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using essais::executer;

TEST(CodeDInvitation, DerivationStableEtSensibleAChaqueCaractere) {
  const auto a = emplacement_et_secret_du_code(protocole::octets_du_texte("ABCD1234WXYZ"));
  EXPECT_EQ(a, emplacement_et_secret_du_code(protocole::octets_du_texte("ABCD1234WXYZ")));
  EXPECT_FALSE(a.empreinte);
  EXPECT_NE(a.emplacement, a.secret);
  const auto b = emplacement_et_secret_du_code(protocole::octets_du_texte("ABCD1234WXYY"));
  EXPECT_NE(a.emplacement, b.emplacement);
  EXPECT_NE(a.secret, b.secret);
}

// Draws fixed bytes, in order, then repeats them.
class SourceFixe final : public protocole::SourceAleatoire {
 public:
  explicit SourceFixe(protocole::Octets octets) : octets_(std::move(octets)) {}
  void remplir(std::span<std::uint8_t> sortie) override {
    for (auto& o : sortie) o = octets_[i_++ % octets_.size()];
  }

 private:
  protocole::Octets octets_;
  std::size_t i_ = 0;
};

TEST(CodeDInvitation, CaracteresTiresDesCinqBitsDuHautEtPresentes) {
  // Draws of 4 bytes: only the first byte's top 5 bits count.
  protocole::Octets tirages;
  for (std::uint8_t haut : {0, 1, 9, 10, 17, 18, 20, 21, 26, 27, 30, 31}) {
    tirages.insert(tirages.end(), {static_cast<std::uint8_t>((haut << 3) | 7), 0xff, 0xff, 0xff});
  }
  SourceFixe source(tirages);
  protocole::SourceAleatoireRemplacee remplacee(source);
  const auto code = tirer_code_d_invitation();
  EXPECT_EQ(code, "019AHJMNTVYZ");
  EXPECT_EQ(presenter_code_d_invitation(code), "019A-HJMN-TVYZ");
}

TEST(DureeDInvitation, SelonLeGenreEtLePartage) {
  using enum GenreDInvitation;
  struct Cas {
    GenreDInvitation genre;
    bool partage;
    std::string_view duree;
    double vie;
  };
  for (const auto& cas : {Cas{Qr, false, "code", 600}, Cas{Proche, false, "lien", 86400},
                          Cas{Code, false, "code", 600}, Cas{Communaute, false, "lien", 86400},
                          Cas{Code, true, "partage", 604800}, Cas{Proche, true, "partage", 604800}}) {
    EXPECT_EQ(duree_d_invitation(cas.genre, cas.partage), cas.duree);
    EXPECT_EQ(duree_de_vie_d_invitation(cas.genre, cas.partage), cas.vie);
  }
}

TEST(ContenuDInvitation, LieASonEmplacement) {
  EmplacementDInvitation cles;
  cles.emplacement.fill(1);
  cles.secret.fill(2);
  const protocole::Octets clair{'f', 'i', 'c', 'h', 'e'};
  const auto scelle = sceller_contenu_d_invitation(cles, clair);
  EXPECT_EQ(scelle.size(), clair.size() + 28);
  EXPECT_EQ(ouvrir_contenu_d_invitation(cles, scelle), clair);
  auto deplace = cles;
  deplace.emplacement[31] ^= 1;
  EXPECT_FALSE(ouvrir_contenu_d_invitation(deplace, scelle));
  auto autre_secret = cles;
  autre_secret.secret[0] ^= 1;
  EXPECT_FALSE(ouvrir_contenu_d_invitation(autre_secret, scelle));
}

class InvitationContreRelais : public essais::AppareilsContreRelais {
 protected:
  InvitationContreRelais() : AppareilsContreRelais(1) {}

  DemandeDInvitation demande(GenreDInvitation genre) {
    DemandeDInvitation d;
    d.genre = genre;
    d.identite = protocole::Octets(65, 0x33);
    d.maintenant = 800'000'000.5;
    // A record that shows what it was made from.
    d.composer = [](const MaterielDInvitation& m) {
      protocole::Octets record(m.jeton.begin(), m.jeton.end());
      record.insert(record.end(), m.cle_de_reponse.begin(), m.cle_de_reponse.end());
      record.insert(record.end(), m.engagement.begin(), m.engagement.end());
      return record;
    };
    return d;
  }

  std::uint64_t jetons_d_alice() { return etat_de_boite().trouver("jetons")->comme_u64().value_or(999); }

  // What the invitee reads at the slot, opened with the keys it knows.
  std::optional<protocole::Octets> lire_comme_invite(const EmplacementDInvitation& cles) {
    auto reponse = executer(requete_relais_scellee(
        *client, "/v1/invitations/lire",
        ValeurRequete::objet({{"emplacement", donnees::encoder_base64(cles.emplacement)}})));
    if (!reponse) return std::nullopt;
    auto contenu = donnees::decoder_base64(*reponse->trouver("contenu")->comme_texte(),
                                           donnees::BitsRestants::DoiventEtreNuls);
    return ouvrir_contenu_d_invitation(cles, *contenu);
  }

};

TEST_F(InvitationContreRelais, InvitationProcheLisibleParLInviteAvecSonJeton) {
  auto creee = executer(creer_invitation(*client, alice->acces, demande(GenreDInvitation::Proche)));
  ASSERT_TRUE(creee) << texte_erreur_d_invitation(creee.error());
  EXPECT_FALSE(creee->code);
  ASSERT_TRUE(creee->cles.empreinte);
  EXPECT_EQ(*creee->cles.empreinte, protocole::empreinte(protocole::Octets(65, 0x33)));
  EXPECT_EQ(creee->expire, 800'000'000.5 + 86400);
  EXPECT_EQ(protocole::engagement(creee->materiel.secret_d_engagement), creee->materiel.engagement);
  const auto paire = protocole::paire_kem_depuis_graine(creee->materiel.secret_de_reponse.vue());
  ASSERT_TRUE(paire);
  EXPECT_EQ(paire->publique(), creee->materiel.cle_de_reponse);
  EXPECT_EQ(lire_comme_invite(creee->cles), creee->contenu);
  EXPECT_EQ(jetons_d_alice(), 1u);

  // The token in the record opens Alice's mailbox to the invitee.
  auto depot = executer(requete_relais_scellee(
      *client, "/v1/depot",
      ValeurRequete::objet({{"boite", donnees::encoder_base64(alice->acces.boite)},
                            {"jeton", donnees::encoder_base64(creee->materiel.jeton)},
                            {"enveloppe", "AQID"},
                            {"ephemere", false},
                            {"silencieux", false}})));
  EXPECT_TRUE(depot) << forme_de_journal(depot.error());
}

TEST_F(InvitationContreRelais, InvitationParCodeRetrouveeDepuisLeCodeSeul) {
  auto creee = executer(creer_invitation(*client, alice->acces, demande(GenreDInvitation::Code)));
  ASSERT_TRUE(creee) << texte_erreur_d_invitation(creee.error());
  ASSERT_TRUE(creee->code);
  EXPECT_EQ(creee->code->size(), 12u);
  EXPECT_FALSE(creee->cles.empreinte);
  EXPECT_EQ(creee->expire, 800'000'000.5 + 600);
  // The invitee types the code as shown; the dashes go.
  std::string tape = presenter_code_d_invitation(*creee->code);
  std::erase(tape, '-');
  EXPECT_EQ(lire_comme_invite(emplacement_et_secret_du_code(protocole::octets_du_texte(tape))), creee->contenu);
}

TEST_F(InvitationContreRelais, PublicationRefuseeRetireLeJetonAjoute) {
  for (const std::uint16_t statut : {409, 500}) {
    relais->controler(ValeurRequete::objet(
        {{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/invitations"}, {"statut", statut}}));
    auto creee = executer(creer_invitation(*client, alice->acces, demande(GenreDInvitation::Qr)));
    ASSERT_FALSE(creee);
    EXPECT_EQ(creee.error().genre, GenreErreurDInvitation::Relais);
    EXPECT_EQ(jetons_d_alice(), 0u) << statut;
  }
  // Refused at the first step: nothing was added, nothing to remove.
  relais->controler(ValeurRequete::objet(
      {{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/boite/jetons"}, {"statut", 503}}));
  relais->journal();
  auto creee = executer(creer_invitation(*client, alice->acces, demande(GenreDInvitation::Qr)));
  ASSERT_FALSE(creee);
  EXPECT_EQ(creee.error().genre, GenreErreurDInvitation::Relais);
  EXPECT_EQ(relais->journal().size(), 1u);
}

}  // namespace
}  // namespace orvath::coeur::relais
