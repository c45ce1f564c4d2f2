// The account state: the bridge's "compte.etat" document made from it, and
// the opening that keeps it up to date.

#include "coeur/compte/etat_du_compte.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/pont/tests/outils_pont.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/accord_hybride.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::compte {
namespace {

using pont::essais::CoeurAvecPont;

TEST(EtatDuCompte, LeDocumentSuitLEtatDuSuivi) {
  auto suivi = std::make_shared<SuiviDuCompte>();
  auto pont = pont::Pont::creer();
  inscrire_etat_du_compte(*pont, suivi);
  CoeurAvecPont coeur(pont);

  EXPECT_EQ(coeur.requete("compte.etat"), R"({"phase":"absent"})") << "rien n'a été ouvert";
  struct Cas {
    void (*changer)(SuiviDuCompte&);
    const char* document;
  };
  const Cas cas[] = {
      {[](SuiviDuCompte& s) { s.commencer(); }, R"({"phase":"ouverture"})"},
      {[](SuiviDuCompte& s) { s.ouvrir(); }, R"({"phase":"pret"})"},
      {[](SuiviDuCompte& s) { s.ouvrir("pas de relais"); }, R"({"phase":"pret","erreur":"pas de relais"})"},
      {[](SuiviDuCompte& s) { s.bloquer("coffre \"fermé\""); }, R"({"phase":"erreur","probleme":"coffre \"fermé\""})"},
      {[](SuiviDuCompte& s) { s.sans_compte(); }, R"({"phase":"absent"})"},
      // A new opening forgets the texts of the last one.
      {[](SuiviDuCompte& s) {
         s.bloquer("x");
         s.commencer();
       },
       R"({"phase":"ouverture"})"},
  };
  for (const Cas& c : cas) {
    c.changer(*suivi);
    EXPECT_EQ(coeur.requete("compte.etat", "[1, 2]"), c.document) << "les arguments ne comptent pas";
  }
  // The family's other names go on to the rest of the chain.
  EXPECT_EQ(coeur.requete("compte.codeLien").find("\"phase\""), std::string::npos);
}

// Runs the opening in a master task of a started core.
EtatDuCompte ouvrir_avec(std::shared_ptr<messagerie::HoteDeLAppareil> hote, std::shared_ptr<const ClientRelais> client,
                         const std::filesystem::path& dossier) {
  auto suivi = std::make_shared<SuiviDuCompte>();
  HoteDeLOuverture h;
  h.hote = std::move(hote);
  h.suivi = suivi;
  h.dossier = dossier;
  h.nom_de_l_appareil = "essai";
  auto ouvrir = ouverture_du_compte(std::move(h));
  CoeurAvecPont coeur(pont::Pont::creer());
  const bool fini = attendre_sur_fil_maitre(
      coeur.maitre(),
      [ouvrir, client](ContexteDuMaitre contexte) -> boost::asio::awaitable<bool> {
        auto ouverture = ouvrir(std::move(contexte), client);
        co_await std::move(ouverture);
        co_return true;
      });
  EXPECT_TRUE(fini);
  return suivi->lire();
}

TEST(EtatDuCompte, LOuvertureDitPourquoiLeCompteOuLaMessagerieResteFerme) {
  orvath::essais::DossierTemporaire dossier;
  const auto cle = protocole::paire_kem_depuis_graine(protocole::generer_cles_kem_hybride())->publique();
  // A port where nobody listens: every relay request fails.
  const auto injoignable = std::make_shared<const ClientRelais>(relais::nouveau_client_relais("http://127.0.0.1:9", cle));
  const auto sans_adresse = std::make_shared<const ClientRelais>(relais::nouveau_client_relais("", cle));

  auto avec_secret = [] {
    auto hote = std::make_shared<messagerie::essais::HoteDeTest>();
    hote->coffre[std::string(nom_de_l_entropie)] = "seize octets ici";
    return hote;
  };
  {
    const EtatDuCompte etat = ouvrir_avec(avec_secret(), nullptr, dossier.chemin());
    EXPECT_EQ(etat, (EtatDuCompte{PhaseDuCompte::pret, std::nullopt, std::string(erreur_sans_relais)}));
    EXPECT_EQ(ouvrir_avec(avec_secret(), sans_adresse, dossier.chemin()), etat);
  }
  {
    auto hote = avec_secret();
    hote->coffre_en_panne = true;
    EXPECT_EQ(ouvrir_avec(hote, injoignable, dossier.chemin()),
              (EtatDuCompte{PhaseDuCompte::erreur, std::string(probleme_du_coffre) + "coffre fermé", std::nullopt}));
  }
  EXPECT_EQ(ouvrir_avec(std::make_shared<messagerie::essais::HoteDeTest>(), injoignable, dossier.chemin()),
            (EtatDuCompte{PhaseDuCompte::absent, std::nullopt, std::nullopt}));
  {
    // A damaged device card: set aside, a warning, and the problem in the
    // account state (not a closed messaging on an open account).
    auto hote = avec_secret();
    hote->abimes["device"] = "octets au hasard";
    const EtatDuCompte etat = ouvrir_avec(hote, injoignable, dossier.chemin());
    EXPECT_EQ(etat.phase, PhaseDuCompte::erreur);
    ASSERT_TRUE(etat.probleme);
    EXPECT_EQ(*etat.probleme,
              "la carte de cet appareil est abîmée (« device » ne s'ouvre pas) : elle est mise de côté sous "
              "device.illisible, et l'appareil s'inscrira de nouveau au prochain démarrage");
    EXPECT_EQ(hote->avertissements, std::vector<std::string>{*etat.probleme});
    EXPECT_TRUE(hote->mis_de_cote.contains("device.illisible"));
  }
  {
    const EtatDuCompte etat = ouvrir_avec(avec_secret(), injoignable, dossier.chemin());
    EXPECT_EQ(etat.phase, PhaseDuCompte::pret) << "le compte est là, la messagerie fermée";
    EXPECT_EQ(etat.probleme, std::nullopt);
    ASSERT_TRUE(etat.erreur);
    EXPECT_EQ(etat.erreur->rfind(erreur_d_inscription, 0), 0u) << *etat.erreur;
  }
}

TEST(EtatDuCompte, LOuvertureReussieContreLeRelaisLocal) {
  using relais::essais::RelaisLocal;
  if (const std::string absent = RelaisLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  RelaisLocal relais;
  ASSERT_TRUE(relais.pret());
  orvath::essais::DossierTemporaire dossier;
  auto hote = std::make_shared<messagerie::essais::HoteDeTest>();
  hote->coffre[std::string(nom_de_l_entropie)] = "seize octets ici";
  EXPECT_EQ(ouvrir_avec(hote, std::make_shared<const ClientRelais>(relais.client()), dossier.chemin()),
            (EtatDuCompte{PhaseDuCompte::pret, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace orvath::coeur::compte
