// The messaging application as the engine sees it: the group fingerprint,
// checked against CPython's own SipHash-1-3 (hash() of bytes with
// PYTHONHASHSEED=0), readiness, the group list and the outcomes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "coeur/app/messagerie/application_messagerie.hpp"
#include "coeur/app/messagerie/tests/etat_d_essai.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/hachage.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace essais;

// CPython's hash() of each byte string (hexadecimal in, unsigned out).
std::vector<std::uint64_t> hachages_de_python(const std::vector<Octets>& entrees) {
  orvath::essais::DossierTemporaire dossier;
  std::string lignes;
  for (const Octets& o : entrees) lignes += protocole::en_hexa(o) + "\n";
  dossier.ecrire("entrees.txt", lignes);
  dossier.ecrire("hache.py",
                 "import sys\n"
                 "for l in open(sys.argv[1]):\n"
                 "    print(hash(bytes.fromhex(l.strip())) & 0xFFFFFFFFFFFFFFFF)\n");
  const std::string commande = "PYTHONHASHSEED=0 python3 '" + (dossier / "hache.py").string() + "' '" +
                               (dossier / "entrees.txt").string() + "' > '" + (dossier / "sortie.txt").string() + "'";
  if (std::system(commande.c_str()) != 0) return {};
  std::ifstream sortie(dossier / "sortie.txt");
  std::vector<std::uint64_t> valeurs;
  std::string ligne;
  while (std::getline(sortie, ligne)) valeurs.push_back(std::stoull(ligne));
  return valeurs;
}

TEST(EmpreinteDesGroupes, SipHash13CommeCPython) {
  if (std::system("python3 -c 'import sys; assert sys.hash_info.algorithm == \"siphash13\"' >/dev/null 2>&1") != 0) {
    ORVATH_ABSENT() << "python3 avec siphash13 introuvable";
  }
  std::vector<Octets> entrees;
  for (std::size_t n : {1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 300}) {
    Octets o(n);
    for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(i * 37 + n);
    entrees.push_back(std::move(o));
  }
  // The groups' stream of a state: flag, length (8 bytes little-endian),
  // document, for each group.
  EtatDEssai e;
  EntreeDeGroupe deuxieme;
  deuxieme.signe.state = Octets(1000, 0xAB);
  deuxieme.pending = true;
  e.etat.annuaire.groups.push_back(deuxieme);
  Octets flux;
  for (const EntreeDeGroupe& g : e.etat.annuaire.groups) {
    flux.push_back(g.pending ? 1 : 0);
    for (int i = 0; i < 8; ++i) flux.push_back(static_cast<std::uint8_t>(g.signe.state.size() >> (8 * i)));
    flux.insert(flux.end(), g.signe.state.begin(), g.signe.state.end());
  }
  entrees.push_back(flux);
  const auto python = hachages_de_python(entrees);
  ASSERT_EQ(python.size(), entrees.size());
  for (std::size_t i = 0; i < entrees.size(); ++i) {
    EXPECT_EQ(siphash13(0, 0, entrees[i]), python[i]) << entrees[i].size() << " octets";
  }
  EXPECT_EQ(empreinte_des_groupes(e.etat), python.back());
  e.etat.annuaire.groups.back().pending = false;
  EXPECT_NE(empreinte_des_groupes(e.etat), python.back()) << "the flag counts";
}

TEST(ApplicationMessagerie, IssuesEtPreparation) {
  EtatDEssai e;
  auto contexte = ContexteMessagerie::creer({e.blob_propre, {}, nullptr, nullptr, {}, {}, {}, {}});
  contexte->etat.annuaire = e.etat.annuaire;
  contexte->etat.contacts_en_attente = e.etat.contacts_en_attente;
  contexte->etat.services_de_groupes = &e.groupes;
  ApplicationMessagerie app(contexte);
  EXPECT_FALSE(app.est_pret()) << "not before the history loaded";
  contexte->etat.historique_charge = true;
  EXPECT_TRUE(app.est_pret());
  EXPECT_EQ(app.groupes(), (std::set<Octets>{Octets(e.groupe.begin(), e.groupe.end())}));

  const auto nouveau = app.appliquer(1, enveloppe(e.contact, "texte", contexte->etat.identite_propre(), texte("a")));
  EXPECT_TRUE(nouveau.appliquee && nouveau.a_annoncer && !nouveau.differee);
  EXPECT_TRUE(app.prendre_changement());
  const auto en_attente =
      app.appliquer(2, enveloppe(e.en_attente, "texte", contexte->etat.identite_propre(), texte("b")));
  EXPECT_TRUE(en_attente.differee && !en_attente.appliquee);
  const auto rien = app.appliquer(3, enveloppe(e.inconnu, "texte", contexte->etat.identite_propre(), texte("c")));
  EXPECT_TRUE(rien.appliquee && !rien.a_annoncer);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
