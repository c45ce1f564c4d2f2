// User texts of the relay errors, the status mapping's path rules, and the
// waits before a retry after 429.

#include <gtest/gtest.h>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "protocole/accord_hybride.hpp"

namespace orvath::coeur::relais {
namespace {

using enum GenreErreurDuRelais;

TEST(TexteErreurRelais, ChaqueGenreASonTexte) {
  const std::pair<ErreurDuRelais, std::string> cas[] = {
      {ErreurDuRelais::de(NonReconnu), "Le relais ne reconnaît pas cet appareil."},
      {ErreurDuRelais::de(Refuse), "Le relais refuse."},
      {ErreurDuRelais::de(Introuvable), "Introuvable (déjà utilisé ou expiré)."},
      {ErreurDuRelais::de(TropDEssais), "Trop d'essais : réessayez dans une minute."},
      {ErreurDuRelais::invalide("refus en clair"), "Requête refusée : refus en clair."},
      {ErreurDuRelais::de(Illisible), "Réponse illisible du relais."},
      {ErreurDuRelais::reseau("Connection refused"), "Relais injoignable : Connection refused"},
      {ErreurDuRelais::de(Horloge),
       "L'heure de cet appareil est décalée : remettez-la à l'heure, puis réessayez."},
      {ErreurDuRelais::de(Conflit), "Modifiée entre-temps sur un autre appareil."},
      {ErreurDuRelais::de(BoitePleine), "La boîte de cet appareil est pleine : réessai plus tard."},
  };
  for (const auto& [erreur, texte] : cas) EXPECT_EQ(texte_erreur_relais(erreur), texte);
  EXPECT_EQ(forme_de_journal(ErreurDuRelais::reseau("délai")), "Reseau(\"délai\")");
  EXPECT_EQ(forme_de_journal(ErreurDuRelais::de(Horloge)), "Horloge");
}

TEST(ErreurDuStatut, UnRefusEnClairDependDuCheminEtDeLAcces) {
  struct Cas {
    std::string_view chemin;
    bool scellee;
    bool sans_acces;
    ErreurDuRelais attendu;
  };
  const Cas cas[] = {
      {"/v1/communautes/messages", false, false, ErreurDuRelais::invalide("refus en clair")},
      {"/v1/communautes/messages", true, false, ErreurDuRelais::de(NonReconnu)},
      {"/v1/boite/releve", false, false, ErreurDuRelais::de(NonReconnu)},
      {"/v1/depot", false, true, ErreurDuRelais::invalide("refus en clair")},
  };
  for (const auto& c : cas) {
    auto issue = erreur_du_statut(401, nullptr, c.scellee, c.chemin, c.sans_acces);
    ASSERT_FALSE(issue.has_value());
    EXPECT_EQ(issue.error(), c.attendu) << c.chemin;
  }
  for (std::uint16_t statut : {200, 204, 299}) {
    EXPECT_TRUE(erreur_du_statut(statut, nullptr, true, "/v1/depot", true).has_value()) << statut;
  }
  const std::string autre = "horlogerie";
  EXPECT_EQ(erreur_du_statut(401, &autre, true, "/v1/depot", true).error(), ErreurDuRelais::de(NonReconnu));
}

TEST(AttenteApres429, BorneeEtSelonLaTentative) {
  using std::chrono::milliseconds;
  struct Cas {
    std::optional<std::string_view> valeur;
    unsigned tentative;
    std::optional<milliseconds> attendu;
  };
  const Cas cas[] = {
      {std::nullopt, 0, milliseconds(600)},
      {std::nullopt, 1, milliseconds(1500)},
      {std::nullopt, 2, std::nullopt},
      {"2.5", 0, milliseconds(2500)},
      {"2.5", 1, milliseconds(2500)},
      {"5", 1, milliseconds(5000)},
      {"0.1", 0, milliseconds(600)},
      {"0", 1, milliseconds(600)},
      {"  3\t", 0, milliseconds(3000)},
      {"1.9999", 0, milliseconds(1999)},
      {"5.001", 0, milliseconds(600)},
      {"30", 0, milliseconds(600)},
      {"30", 1, std::nullopt},
      {"inf", 1, std::nullopt},
      {"-1", 0, milliseconds(600)},
      {"-1", 1, milliseconds(1500)},
      {"nan", 1, milliseconds(1500)},
      {"Wed, 21 Oct 2015 07:28:00 GMT", 1, milliseconds(1500)},
      {"", 0, milliseconds(600)},
      {"2,5", 1, milliseconds(1500)},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(attente_apres_429(c.valeur, c.tentative), c.attendu)
        << (c.valeur ? *c.valeur : "(absent)") << " tentative " << c.tentative;
  }
}

TEST(EncapsulerVersRelais, ClesNeuvesQueLeRelaisRetrouve) {
  const auto graine = protocole::generer_cles_kem_hybride();
  const auto paire = protocole::paire_kem_depuis_graine(graine.vue());
  ASSERT_TRUE(paire.has_value());
  const protocole::VueOctets publique = paire->publique();
  auto a = encapsuler_vers_relais(publique, libelle_transport);
  auto b = encapsuler_vers_relais(publique, libelle_transport);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->ephemere, b->ephemere);
  EXPECT_NE(a->kem, b->kem);
  EXPECT_NE(a->requete, b->requete);
  // The relay's side of the agreement: k_req is the first half, k_resp the
  // second.
  auto secret = protocole::ouvrir_pour_accord(*paire, a->ephemere, a->kem, libelle_transport);
  ASSERT_TRUE(secret.has_value());
  EXPECT_TRUE(std::equal(a->requete.begin(), a->requete.end(), secret->data()));
  EXPECT_TRUE(std::equal(a->reponse.begin(), a->reponse.end(), secret->data() + 32));

  EXPECT_FALSE(encapsuler_vers_relais(protocole::Octets(taille_cle_du_relais, 0), libelle_transport));
  EXPECT_FALSE(encapsuler_vers_relais(protocole::VueOctets(publique).first(1599), libelle_transport));
}

}  // namespace
}  // namespace orvath::coeur::relais
