// The local seal made for the core's start: its keys from the vault, and
// its sealing pass run on the thread "orvath-scelle" as the start runs it.

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "coeur/fil/fil_nomme.hpp"
#include "coeur/messagerie/sceau_du_lancement.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::octets_de;
using orvath::essais::ecrire_fichier;
using protocole::Cle32;
using protocole::Octets;

Octets octets_de_cle(const Cle32& cle) { return Octets(cle.data(), cle.data() + cle.size()); }

struct CoffreEnMemoire final : CoffreDuStockage {
  std::mutex m;
  std::map<std::string, Octets, std::less<>> secrets;
  std::vector<std::string> lignes;
  std::expected<std::optional<Octets>, ErreurDuSceau> lire(std::string_view nom) override {
    std::lock_guard g(m);
    auto it = secrets.find(nom);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  std::expected<void, ErreurDuSceau> ecrire(std::string_view nom, protocole::VueOctets valeur) override {
    std::lock_guard g(m);
    secrets[std::string(nom)] = Octets(valeur.begin(), valeur.end());
    return {};
  }
  std::expected<void, ErreurDuSceau> supprimer(std::string_view nom) override {
    std::lock_guard g(m);
    if (auto it = secrets.find(nom); it != secrets.end()) secrets.erase(it);
    return {};
  }
  void journaliser(std::string ligne) override {
    std::lock_guard g(m);
    lignes.push_back(std::move(ligne));
  }
};

struct Lancement {
  orvath::essais::DossierTemporaire dossier;
  std::shared_ptr<CoffreEnMemoire> coffre = std::make_shared<CoffreEnMemoire>();
  std::vector<std::string> journal;
  std::string nom_du_fil;

  void poser_scelle(const std::string& nom, const Cle32& cle, std::string_view contenu) {
    const auto s = sceller_fichier_local(cle, octets_de(contenu));
    ecrire_fichier(dossier / nom, std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
  }
  std::optional<std::string> ouvrir_avec(const std::string& nom, const Cle32& cle) {
    auto o = ouvrir_fichier_local_avec(cle, octets_de(lire_fichier(dossier / nom)));
    if (!o) return std::nullopt;
    return std::string(o->begin(), o->end());
  }
  // The start: the seal made, its pass run on its thread, to its end.
  SceauDuLancement lancer() {
    auto s = preparer_sceau_du_lancement(dossier.chemin(), coffre, [this](std::string l) { journal.push_back(l); });
    auto passe = std::move(s.passe);
    auto fil = lancer_fil("orvath-scelle", pile_par_defaut, [this, passe = std::move(passe)]() mutable {
      nom_du_fil = std::string(nom_du_fil_courant());
      passe();
    });
    EXPECT_TRUE(fil);
    if (fil) fil->joindre();
    return s;
  }
};

TEST(SceauDuLancement, UnChangementDeCleInterrompuEstRepriAuLancementSuivant) {
  Lancement l;
  const Cle32 ancienne = protocole::tirer_cle();
  const Cle32 suivante = protocole::tirer_cle();
  l.coffre->secrets["stockage-local"] = octets_de_cle(ancienne);
  l.coffre->secrets["stockage-local-suivant"] = octets_de_cle(suivante);
  l.poser_scelle("ancien.json", ancienne, "ancien");
  ecrire_fichier(l.dossier / "clair.json", "clair");
  auto s = l.lancer();
  EXPECT_EQ(l.nom_du_fil, "orvath-scelle");
  EXPECT_EQ(l.ouvrir_avec("ancien.json", suivante), "ancien");
  EXPECT_EQ(l.ouvrir_avec("clair.json", suivante), "clair");
  EXPECT_EQ(l.coffre->secrets.at("stockage-local"), octets_de_cle(suivante));
  EXPECT_FALSE(l.coffre->secrets.contains("stockage-local-suivant"));
  EXPECT_TRUE(l.journal.empty());
  // The store's sealer goes on with the new key.
  auto relu = s.sceau->ouvrir(octets_de(lire_fichier(l.dossier / "ancien.json")));
  ASSERT_TRUE(relu);
  EXPECT_EQ(std::string(relu->begin(), relu->end()), "ancien");
}

TEST(SceauDuLancement, PremierLancementCreeLaCleEtScelleLesFichiersEnClair) {
  Lancement l;
  ecrire_fichier(l.dossier / "reglages.json", "{}");
  l.lancer();
  ASSERT_TRUE(l.coffre->secrets.contains("stockage-local"));
  const auto& octets = l.coffre->secrets.at("stockage-local");
  ASSERT_EQ(octets.size(), 32u);
  Cle32 cle;
  std::copy(octets.begin(), octets.end(), cle.data());
  EXPECT_EQ(l.ouvrir_avec("reglages.json", cle), "{}");
}

TEST(SceauDuLancement, SansCleAvecDesFichiersScellesAucuneCleNEstCreee) {
  Lancement l;
  l.poser_scelle("orphelin.json", protocole::tirer_cle(), "orphelin");
  ecrire_fichier(l.dossier / "clair.json", "clair");
  l.lancer();
  EXPECT_FALSE(l.coffre->secrets.contains("stockage-local"));
  EXPECT_EQ(lire_fichier(l.dossier / "clair.json"), "clair");
  EXPECT_EQ(l.coffre->lignes, (std::vector<std::string>{"la clé du stockage manque alors que des fichiers scellés "
                                                         "existent : aucune nouvelle clé n'est créée"}));
  EXPECT_EQ(l.journal,
            (std::vector<std::string>{"scellé : la clé du stockage ne se lit pas, les fichiers en clair attendent"}));
}

}  // namespace
}  // namespace orvath::coeur
