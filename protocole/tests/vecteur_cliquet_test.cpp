// One run of the ratchet protocol against answers computed by an independent
// script (tests/cliquet/vecteur.mjs, over @noble/* and node's AES-GCM): an
// opening with a one-time pre-key, three messages, an answer with a turn
// and a turn back, every random draw fixed. The answers are kept in
// vecteur_cliquet.json; when node and the peers are present the script is
// run again and must give the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/hachage.hpp"
#include "protocole/ouverture.hpp"
#include "protocole/signature.hpp"
#include "protocole/tests/source_fixe.hpp"
#include "protocole/tests/vecteurs_test_commun.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::protocole {
namespace {

using donnees::ValeurRequete;
using vecteurs_fournisseur::champ_hexa;
using vecteurs_fournisseur::hexa;

std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream fichier(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  return contenu.str();
}

const std::filesystem::path chemin_du_vecteur =
    std::filesystem::path(orvath::essais::racine()) / "protocole" / "tests" / "vecteur_cliquet.json";

struct Appareil {
  std::shared_ptr<const PaireDeSignature> paire;
  Octets identite, appareil, boite;
  std::shared_ptr<const PaireKemHybride> accord;
  TableDeSessions table;
  ReservePreCles reserve;

  explicit Appareil(const ValeurRequete& v)
      : paire(std::make_shared<const PaireDeSignature>(
            paire_depuis_graine(champ_hexa(v, "graine_signature"), libelles_identite))),
        appareil(champ_hexa(v, "appareil")),
        boite(champ_hexa(v, "boite")),
        accord(std::make_shared<const PaireKemHybride>(
            *paire_kem_depuis_graine(champ_hexa(v, "graine_accord")))) {
    identite.assign(paire->empreinte_publique().begin(), paire->empreinte_publique().end());
  }
  Octets accord_public() const { return {accord->publique().begin(), accord->publique().end()}; }
  AppareilLocal local() const { return {identite, appareil, boite}; }
  AppareilDestinataire destinataire() const { return {identite, appareil, accord_public(), boite}; }
  AppareilExpediteur expediteur() const {
    return {appareil, Octets(paire->publique().begin(), paire->publique().end()), accord_public()};
  }
};

class VecteurCliquet : public ::testing::Test {
 protected:
  void SetUp() override {
    auto valeur = donnees::lire_json_general(lire_fichier(chemin_du_vecteur));
    ASSERT_TRUE(valeur.has_value()) << "vecteur_cliquet.json illisible";
    v_ = std::move(*valeur);
  }
  const ValeurRequete& membre(std::string_view cle) const { return *v_.trouver(cle); }
  Octets element(std::string_view liste, std::size_t i) const {
    return hexa(*membre(liste).elements()[i].comme_texte());
  }
  ValeurRequete v_;
};

TEST_F(VecteurCliquet, LeScriptRedonneLeFichier) {
  if (!vecteurs_fournisseur::pairs_node_presents()) {
    ORVATH_ABSENT() << "pairs npm absents (ORVATH_PAIRS/node_modules)";
  }
  const auto sortie = vecteurs_fournisseur::executer_node("tests/cliquet/vecteur.mjs", "");
  ASSERT_TRUE(sortie.has_value()) << "le script du vecteur a échoué";
  EXPECT_EQ(*sortie, lire_fichier(chemin_du_vecteur))
      << "vecteur_cliquet.json n'est plus la sortie du script";
}

TEST_F(VecteurCliquet, OuvertureTroisMessagesEtDeuxTours) {
  Appareil a(membre("a")), b(membre("b"));
  const ValeurRequete& vb = membre("b");
  const Octets graine_signee = champ_hexa(vb, "graine_signee");
  const Octets graine_unique = champ_hexa(vb, "graine_unique");
  const std::uint64_t id_signee = *vb.trouver("id_signee")->comme_u64();
  const std::uint64_t id_unique = *vb.trouver("id_unique")->comme_u64();
  b.reserve.signees.push_back({id_signee, secret_depuis(graine_signee)});
  b.reserve.uniques.push_back({id_unique, secret_depuis(graine_unique)});
  const auto signee = paire_kem_depuis_graine(graine_signee);
  const auto unique = paire_kem_depuis_graine(graine_unique);
  const Octets signature_signee = champ_hexa(vb, "signature_signee");
  const PreCleSignee publiee{Octets(signee->publique().begin(), signee->publique().end()),
                             id_signee, Octets(signature_signee.begin(), signature_signee.begin() + 64),
                             Octets(signature_signee.begin() + 64, signature_signee.end())};
  const PreCleUnique publiee_unique{Octets(unique->publique().begin(), unique->publique().end()),
                                    id_unique};
  const std::int64_t ms = static_cast<std::int64_t>(*membre("millisecondes").comme_u64());

  essais::SourceFixe tirages_a(hexa(*membre("tirages_a").comme_texte()));
  essais::SourceFixe tirages_b(hexa(*membre("tirages_b").comme_texte()));

  const auto ouvrir = [&](Appareil& chez, const Appareil& de, std::size_t i) {
    const std::shared_ptr<const PaireKemHybride> accords[] = {chez.accord};
    EntreesDOuverture e;
    e.accords = accords;
    e.identite = chez.identite;
    e.appareil = chez.appareil;
    e.boite = chez.boite;
    e.trouver_appareil = [&de](VueOctets, VueOctets) { return std::optional(de.expediteur()); };
    e.sessions = &chez.table;
    e.pre_cles = &chez.reserve;
    e.maintenant_ms = ms;
    auto o = pas_de_cliquet(element("enveloppes", i), e);
    ASSERT_TRUE(o.has_value()) << "enveloppe " << i;
    EXPECT_EQ(ecrire_message_de_compte(o->contenu), element("clairs", i)) << i;
    ranger_session(std::move(o->etat), true, chez.table);
  };
  const auto sceller = [&](Appareil& de, const Appareil& vers, std::size_t i,
                           essais::SourceFixe& source) {
    SourceAleatoireRemplacee remplacee(source);
    auto e = sceller_envoi(de.local(), element("clairs", i), vers.destinataire(), nullptr, de.table, ms);
    ASSERT_TRUE(e.has_value()) << i;
    EXPECT_EQ(en_hexa(*e), en_hexa(element("enveloppes", i))) << "enveloppe " << i;
  };

  {
    SourceAleatoireRemplacee remplacee(tirages_a);
    IdentiteLocale locale{a.identite, a.appareil, a.accord,
                          [&a](VueOctets m) -> std::expected<std::pair<Octets, Octets>, std::string> {
                            const SignatureHybride s = signer_hybride(*a.paire, m);
                            return std::pair{Octets(s.begin(), s.begin() + 64),
                                             Octets(s.begin() + 64, s.end())};
                          }};
    const Appareil& vers = b;
    auto etat = ouvrir_session_sortante(locale, vers.identite,
                                        {vers.appareil, vers.expediteur().signature, vers.accord_public()},
                                        publiee, publiee_unique, ms);
    ASSERT_TRUE(etat.has_value());
    EXPECT_EQ(en_hexa(etat->id), *membre("session").comme_texte());
    ranger_session(std::move(*etat), true, a.table);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    sceller(a, b, i, tirages_a);
    ouvrir(b, a, i);
  }
  sceller(b, a, 3, tirages_b);
  ouvrir(a, b, 3);
  sceller(a, b, 4, tirages_a);
  ouvrir(b, a, 4);
  EXPECT_EQ(tirages_a.restants(), 0u);
  EXPECT_EQ(tirages_b.restants(), 0u);
}

}  // namespace
}  // namespace orvath::protocole
