// The hybrid constructions against known answers computed by an independent
// script (tests/hybride/vecteurs.mjs, over @noble/* and node's AES-GCM) from
// the published layouts. The answers are kept in vecteurs_hybrides.json; when
// node and the peers are present the script is run again and must give the
// same file.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/boite_scellee.hpp"
#include "protocole/derivations.hpp"
#include "protocole/identite.hpp"
#include "protocole/registre.hpp"
#include "protocole/signature.hpp"
#include "protocole/tests/source_fixe.hpp"
#include "protocole/tests/vecteurs_test_commun.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole {
namespace {

using donnees::ValeurRequete;
using essais::SourceFixe;
using vecteurs_fournisseur::champ_hexa;
using vecteurs_fournisseur::executer_node;
using vecteurs_fournisseur::pairs_node_presents;
using vecteurs_fournisseur::texte_de;

std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

class VecteursHybrides : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string texte = lire_fichier(std::filesystem::path(orvath::essais::racine()) / "protocole" /
                                           "tests" / "vecteurs_hybrides.json");
    auto valeur = donnees::lire_json_general(texte);
    ASSERT_TRUE(valeur.has_value()) << "vecteurs_hybrides.json illisible";
    vecteurs_ = new ValeurRequete(std::move(*valeur));
  }
  static void TearDownTestSuite() {
    delete vecteurs_;
    vecteurs_ = nullptr;
  }

  static const ValeurRequete& v(std::string_view cle) {
    const ValeurRequete* membre = vecteurs_->trouver(cle);
    EXPECT_NE(membre, nullptr) << cle;
    static const ValeurRequete vide;
    return membre != nullptr ? *membre : vide;
  }
  static const ValeurRequete::Tableau& cas(std::string_view cle) {
    static const ValeurRequete::Tableau aucun;
    const ValeurRequete& membre = v(cle);
    return membre.est_tableau() ? membre.elements() : aucun;
  }
  static std::uint64_t entier(const ValeurRequete& objet, std::string_view cle) {
    const ValeurRequete* membre = objet.trouver(cle);
    return membre != nullptr ? membre->comme_u64().value_or(0) : 0;
  }

  static ValeurRequete* vecteurs_;
};

ValeurRequete* VecteursHybrides::vecteurs_ = nullptr;

std::string hexa_de(VueOctets octets) { return en_hexa(octets); }

TEST_F(VecteursHybrides, LeScriptRedonneLeFichier) {
  if (!pairs_node_presents()) ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  const auto sortie = executer_node("tests/hybride/vecteurs.mjs", "");
  ASSERT_TRUE(sortie.has_value()) << "le script des vecteurs a échoué";
  const auto valeur = donnees::lire_json_general(*sortie);
  ASSERT_TRUE(valeur.has_value());
  EXPECT_TRUE(*valeur == *vecteurs_) << "vecteurs_hybrides.json n'est plus la sortie du script";
}

TEST_F(VecteursHybrides, IdentitesDepuisLEntropie) {
  ASSERT_EQ(cas("identites").size(), 2u);
  for (const ValeurRequete& c : cas("identites")) {
    const Octets entropie = champ_hexa(c, "entropie");
    EXPECT_EQ(hexa_de(graine_identite(entropie)), texte_de(c, "graine"));
    EXPECT_EQ(hexa_de(paire_d_identite(entropie).publique()), texte_de(c, "blob"));
  }
}

TEST_F(VecteursHybrides, PairesEtSignaturesHybrides) {
  ASSERT_EQ(cas("signatures").size(), 3u);
  for (const ValeurRequete& c : cas("signatures")) {
    const PaireDeSignature paire =
        paire_depuis_graine(champ_hexa(c, "graine"), texte_de(c, "libelle_p256"),
                            texte_de(c, "libelle_mldsa"));
    const Octets message = champ_hexa(c, "message");
    EXPECT_EQ(paire.compteur(), entier(c, "compteur"));
    EXPECT_EQ(hexa_de(paire.scalaire_p256()), texte_de(c, "scalaire"));
    EXPECT_EQ(hexa_de(paire.publique()), texte_de(c, "blob"));
    const SignatureHybride signature = signer_hybride(paire, message);
    EXPECT_EQ(hexa_de(signature), texte_de(c, "signature"));
    EXPECT_TRUE(verifier_signature(paire.publique(), message, signature));
  }
}

TEST_F(VecteursHybrides, AccordHybride) {
  ASSERT_EQ(cas("accords").size(), 3u);
  for (const ValeurRequete& c : cas("accords")) {
    const auto paire = paire_kem_depuis_graine(champ_hexa(c, "graine"));
    ASSERT_TRUE(paire.has_value());
    EXPECT_EQ(hexa_de(paire->publique()), texte_de(c, "publique"));
    const auto ephemere = Cle32::depuis(champ_hexa(c, "ephemere"));
    const Octets alea = champ_hexa(c, "alea");
    const std::string libelle = texte_de(c, "libelle");
    const auto scelle = sceller_kem_hybride(paire->publique(), *ephemere,
                                            std::span<const std::uint8_t, 32>(alea.data(), 32),
                                            libelle);
    ASSERT_TRUE(scelle.has_value()) << libelle;
    EXPECT_EQ(hexa_de(scelle->ephemere), texte_de(c, "e"));
    EXPECT_EQ(hexa_de(scelle->chiffre), texte_de(c, "chiffre"));
    EXPECT_EQ(hexa_de(scelle->secret), texte_de(c, "secret"));
    const auto ouvert = ouvrir_pour_accord(*paire, champ_hexa(c, "e"), champ_hexa(c, "chiffre"),
                                           libelle);
    ASSERT_TRUE(ouvert.has_value());
    EXPECT_EQ(hexa_de(*ouvert), texte_de(c, "secret"));
  }
}

TEST_F(VecteursHybrides, BoitesScelleesDansLOrdreDesTirages) {
  ASSERT_EQ(cas("boites").size(), 2u);
  for (const ValeurRequete& c : cas("boites")) {
    const auto paire = paire_kem_depuis_graine(champ_hexa(c, "graine"));
    ASSERT_TRUE(paire.has_value());
    const Octets contenu = champ_hexa(c, "contenu");
    const Octets da = champ_hexa(c, "donnees_associees");
    SourceFixe source(champ_hexa(c, "tirages"));
    std::optional<Octets> boite;
    {
      SourceAleatoireRemplacee remplacee(source);
      boite = nouvelle_boite(contenu, paire->publique(), da);
    }
    EXPECT_EQ(source.restants(), 0u) << "la boîte doit tirer 32 + 32 + 12 octets";
    ASSERT_TRUE(boite.has_value());
    EXPECT_EQ(hexa_de(*boite), texte_de(c, "boite"));
    EXPECT_EQ(ouvrir_boite(*paire, *boite, da), contenu);
  }
}

TEST_F(VecteursHybrides, SauvegardesDuCompte) {
  ASSERT_EQ(cas("sauvegardes").size(), 2u);
  for (const ValeurRequete& c : cas("sauvegardes")) {
    const Octets secret = champ_hexa(c, "secret");
    const Octets publique = champ_hexa(c, "publique");
    SourceFixe source(champ_hexa(c, "nonce"));
    std::optional<Octets> blob;
    {
      SourceAleatoireRemplacee remplacee(source);
      blob = sceller_sauvegarde(champ_hexa(c, "clair"), secret, publique);
    }
    EXPECT_EQ(source.restants(), 0u);
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(hexa_de(*blob), texte_de(c, "blob"));
    EXPECT_EQ(ouvrir_sauvegarde(champ_hexa(c, "blob"), secret, publique), champ_hexa(c, "clair"));
  }
}

std::vector<std::string> textes(const ValeurRequete& tableau) {
  std::vector<std::string> sortie;
  if (!tableau.est_tableau()) return sortie;
  for (const ValeurRequete& e : tableau.elements()) {
    sortie.push_back(e.comme_texte() != nullptr ? *e.comme_texte() : std::string());
  }
  return sortie;
}

std::vector<std::string> textes(const CodeDeSecurite& code) { return {code.begin(), code.end()}; }

TEST_F(VecteursHybrides, CodesDeSecurite) {
  ASSERT_EQ(cas("codes_securite").size(), 3u);
  for (const ValeurRequete& c : cas("codes_securite")) {
    const Octets a = champ_hexa(c, "a");
    const Octets b = champ_hexa(c, "b");
    const auto attendu = textes(*c.trouver("code"));
    EXPECT_EQ(textes(code_de_securite(a, b)), attendu);
    EXPECT_EQ(textes(code_de_securite(b, a)), attendu);
  }
  ASSERT_EQ(cas("codes_communaute").size(), 2u);
  for (const ValeurRequete& c : cas("codes_communaute")) {
    const Octets communaute = champ_hexa(c, "communaute");
    const Octets propre = champ_hexa(c, "propre");
    const Octets autre = champ_hexa(c, "autre");
    const auto attendu = textes(*c.trouver("code"));
    EXPECT_EQ(textes(code_de_securite_communaute(communaute, propre, autre)), attendu);
    EXPECT_EQ(textes(code_de_securite_communaute(communaute, autre, propre)), attendu);
  }
}

TEST_F(VecteursHybrides, CleVocaleEtPaquetDeSon) {
  const ValeurRequete& c = v("cle_vocale");
  const Octets communaute = champ_hexa(c, "communaute");
  const Octets salon = champ_hexa(c, "salon");
  const ClesDeMembre membre{communaute,
                            paire_depuis_graine(champ_hexa(c, "graine_membre"),
                                                libelles_communaute),
                            Octets(taille_cle_accord, 0)};
  const auto destinataire = paire_kem_depuis_graine(champ_hexa(c, "graine_destinataire"));
  ASSERT_TRUE(destinataire.has_value());
  const auto cle_vocale = Cle32::depuis(champ_hexa(c, "cle_vocale"));
  const std::uint64_t generation = entier(c, "generation");
  std::uint64_t heure = 0;
  const std::string texte_heure = texte_de(c, "heure");
  std::from_chars(texte_heure.data(), texte_heure.data() + texte_heure.size(), heure);

  SourceFixe source(champ_hexa(c, "tirages"));
  std::optional<Octets> message;
  {
    SourceAleatoireRemplacee remplacee(source);
    message = sceller_cle_vocale(*cle_vocale, generation, salon, membre,
                                 champ_hexa(c, "destinataire"), destinataire->publique(), heure);
  }
  EXPECT_EQ(source.restants(), 0u);
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(hexa_de(*message), texte_de(c, "message"));
  EXPECT_TRUE(verifier_cle_vocale(*message, communaute, salon, membre.paire.publique()));
  const auto lu = lire_cle_vocale(*message);
  ASSERT_TRUE(lu.has_value());
  EXPECT_EQ(ouvrir_cle_vocale(*lu, communaute, salon, *destinataire), cle_vocale);

  const ValeurRequete& s = v("son_vocal");
  SourceFixe nonce(champ_hexa(s, "nonce"));
  std::optional<Octets> paquet;
  {
    SourceAleatoireRemplacee remplacee(nonce);
    paquet = sceller_son_vocal(champ_hexa(s, "son"), communaute, salon, membre.empreinte_membre(),
                               membre.paire, *cle_vocale, generation, heure);
  }
  EXPECT_EQ(nonce.restants(), 0u);
  ASSERT_TRUE(paquet.has_value());
  EXPECT_EQ(hexa_de(*paquet), texte_de(s, "paquet"));
  EXPECT_EQ(ouvrir_son_vocal(*paquet, communaute, salon, membre.paire.publique(), *cle_vocale),
            champ_hexa(s, "son"));
}

TEST_F(VecteursHybrides, DeclarationsTagsEtAppels) {
  const ValeurRequete& m = v("cle_messagerie");
  EXPECT_EQ(hexa_de(message_cle_messagerie(champ_hexa(m, "identite"))), texte_de(m, "message"));

  const ValeurRequete& t = v("tags");
  EXPECT_EQ(hexa_de(empreinte_tag(texte_de(t, "champ1"), champ_hexa(t, "champ2"),
                                  texte_de(t, "champ3"), champ_hexa(t, "champ4"))),
            texte_de(t, "empreinte"));
  EXPECT_EQ(hexa_de(tag_communaute(champ_hexa(t, "communaute"), champ_hexa(t, "champ4"))),
            texte_de(t, "communautaire"));
  EXPECT_EQ(hexa_de(tag_porte(champ_hexa(t, "octets_porte"), champ_hexa(t, "a_hacher"))),
            texte_de(t, "porte"));

  ASSERT_EQ(cas("appels").size(), 2u);
  for (const ValeurRequete& c : cas("appels")) {
    EXPECT_EQ(hexa_de(identite_d_appel(champ_hexa(c, "engagement"))), texte_de(c, "identite"));
  }
}

TEST_F(VecteursHybrides, CodesCourtsDAuthentification) {
  ASSERT_EQ(cas("sas").size(), 3u);
  for (const ValeurRequete& c : cas("sas")) {
    EXPECT_EQ(code_sas(champ_hexa(c, "a"), champ_hexa(c, "b"), champ_hexa(c, "c")),
              texte_de(c, "code"));
  }
}

TEST_F(VecteursHybrides, RacinesDuRegistre) {
  const ValeurRequete& r = v("racine");
  std::vector<Empreinte> fondateurs;
  for (const std::string& f : textes(*r.trouver("fondateurs"))) {
    const Octets o = vecteurs_fournisseur::hexa(f);
    ASSERT_EQ(o.size(), 32u);
    Empreinte e;
    std::copy(o.begin(), o.end(), e.begin());
    fondateurs.push_back(e);
  }
  const Octets communaute = champ_hexa(r, "communaute");
  const Octets fondateur = champ_hexa(r, "fondateur");
  const CleEpoque cle{entier(r, "epoque"), *Cle32::depuis(champ_hexa(r, "cle"))};
  EXPECT_EQ(hexa_de(racine_registre(communaute, fondateur, fondateurs, &cle)),
            texte_de(r, "avec_cle"));
  EXPECT_EQ(hexa_de(racine_registre(communaute, fondateur, fondateurs, nullptr)),
            texte_de(r, "sans_cle"));
}

}  // namespace
}  // namespace orvath::protocole
