// The start-up sealing and the key change it resumes, on real files in a
// temporary data folder, with the secret vault held in memory.
#include "coeur/messagerie/scelle_du_lancement.hpp"

#include <gtest/gtest.h>

#include <map>

#include "donnees/fichiers.hpp"
#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using orvath::essais::octets_de;
using orvath::essais::ecrire_fichier;
using protocole::Cle32;
using protocole::Octets;
namespace fs = std::filesystem;

Octets octets_de_cle(const Cle32& cle) { return Octets(cle.data(), cle.data() + cle.size()); }

// The vault: what the seal reads its keys from and the key change writes.
struct Coffre : SourceDesClesDuStockage, CoffreDuStockage {
  std::map<std::string, Octets, std::less<>> secrets;
  std::optional<ErreurDuSceau> erreur;
  std::vector<std::string> lignes;

  std::expected<Octets, ErreurDuSceau> cle_courante() override {
    if (erreur) return std::unexpected(*erreur);
    auto it = secrets.find(secret_cle_courante);
    if (it == secrets.end()) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Manquante, {}});
    return it->second;
  }
  std::expected<std::optional<Octets>, ErreurDuSceau> cle_suivante() override { return lire(secret_cle_suivante); }
  std::expected<std::optional<Octets>, ErreurDuSceau> lire(std::string_view nom) override {
    auto it = secrets.find(nom);
    if (it == secrets.end()) return std::nullopt;
    return it->second;
  }
  std::expected<void, ErreurDuSceau> ecrire(std::string_view nom, protocole::VueOctets valeur) override {
    secrets[std::string(nom)] = Octets(valeur.begin(), valeur.end());
    return {};
  }
  std::expected<void, ErreurDuSceau> supprimer(std::string_view nom) override {
    if (auto it = secrets.find(nom); it != secrets.end()) secrets.erase(it);
    return {};
  }
  void journaliser(std::string ligne) override { lignes.push_back("plateforme: " + ligne); }
};

struct Montage {
  DossierTemporaire dossier;
  std::shared_ptr<Coffre> coffre = std::make_shared<Coffre>();
  std::shared_ptr<SceauLocal> sceau;
  std::vector<std::chrono::milliseconds> sommeils;
  Cle32 cle = protocole::tirer_cle();

  Montage() {
    coffre->secrets[std::string(secret_cle_courante)] = octets_de_cle(cle);
    sceau = std::make_shared<SceauLocal>(std::vector<fs::path>{dossier.chemin()}, coffre);
  }

  void lancer() {
    ContexteDuScelle c;
    c.dossier = dossier.chemin();
    c.sceau = sceau.get();
    c.coffre = coffre.get();
    c.journal = [this](std::string ligne) { coffre->lignes.push_back(std::move(ligne)); };
    c.dormir = [this](std::chrono::milliseconds d) { sommeils.push_back(d); };
    scelle_du_lancement(c);
  }

  void poser(const std::string& relatif, std::string_view contenu) {
    const auto chemin = dossier / relatif;
    fs::create_directories(chemin.parent_path());
    ecrire_fichier(chemin, contenu);
  }
  void poser_scelle(const std::string& relatif, const Cle32& avec, std::string_view contenu) {
    const auto s = sceller_fichier_local(avec, octets_de(contenu));
    poser(relatif, std::string_view(reinterpret_cast<const char*>(s.data()), s.size()));
  }
  std::optional<std::string> ouvrir_avec(const std::string& relatif, const Cle32& avec) {
    auto o = ouvrir_fichier_local_avec(avec, octets_de(lire_fichier(dossier / relatif)));
    if (!o) return std::nullopt;
    return std::string(o->begin(), o->end());
  }
};

TEST(ScelleDuLancement, ScelleLesFichiersCouvertsEtLaisseLesAutres) {
  Montage m;
  m.poser("etat.json", "{\"a\":1}");
  m.poser("Profils/p.json", "profil");
  m.poser("vide.json", "");
  const char* laisses[] = {"Messagerie/m.json", "Mail/comptes.json", "Veyla/v", "calcul-llama.txt", ".x.json.tmp",
                           "transfert/don-1", "transfert/don-2/f", "Modeles/m.bin"};
  for (const char* l : laisses) m.poser(l, "en clair");
  // A file whose first bytes only look like the line stays plain for the
  // seal, and is sealed.
  m.poser("presque.json", "ORVATH-SCELLE-1 pas tout à fait");
  m.lancer();
  EXPECT_EQ(m.ouvrir_avec("etat.json", m.cle), "{\"a\":1}");
  EXPECT_EQ(m.ouvrir_avec("Profils/p.json", m.cle), "profil");
  EXPECT_EQ(m.ouvrir_avec("vide.json", m.cle), "");
  EXPECT_EQ(m.ouvrir_avec("presque.json", m.cle), "ORVATH-SCELLE-1 pas tout à fait");
  for (const char* l : laisses) EXPECT_EQ(lire_fichier(m.dossier / l), "en clair") << l;
  EXPECT_TRUE(m.coffre->lignes.empty());
  EXPECT_TRUE(m.sommeils.empty());
}

TEST(ScelleDuLancement, FichiersDejaScellesNonReecrits) {
  Montage m;
  m.poser_scelle("a.json", m.cle, "a");
  m.poser_scelle("b/c.json", m.cle, "c");
  const auto avant = donnees::lire_horodatage(m.dossier / "a.json");
  const auto octets = lire_fichier(m.dossier / "b/c.json");
  m.lancer();
  EXPECT_EQ(donnees::lire_horodatage(m.dossier / "a.json"), avant);
  EXPECT_EQ(lire_fichier(m.dossier / "b/c.json"), octets);
  EXPECT_TRUE(m.coffre->lignes.empty());
}

TEST(ScelleDuLancement, EcritureImpossibleComptee) {
  Montage m;
  // The temporary name of this file's replacement exceeds a name's limit,
  // so it cannot be rewritten, whatever the process's rights.
  const std::string long_nom(240, 'n');
  m.poser(long_nom, "en clair");
  m.poser("ok.json", "ok");
  m.lancer();
  EXPECT_EQ(lire_fichier(m.dossier / long_nom), "en clair");
  EXPECT_EQ(m.ouvrir_avec("ok.json", m.cle), "ok");
  EXPECT_EQ(m.coffre->lignes, (std::vector<std::string>{"scellé : 1 fichier(s) en clair n'ont pas pu être scellés"}));
}

TEST(ScelleDuLancement, SansCleRienNEstScelle) {
  Montage m;
  m.coffre->erreur = ErreurDuSceau{ErreurDuSceau::Genre::Malformee, {}};
  m.poser("etat.json", "clair");
  m.lancer();
  EXPECT_EQ(lire_fichier(m.dossier / "etat.json"), "clair");
  EXPECT_EQ(m.coffre->lignes,
            (std::vector<std::string>{"scellé : la clé du stockage ne se lit pas, les fichiers en clair attendent"}));
}

TEST(ScelleDuLancement, ModeEnClairAttendCinqSecondesPuisScelle) {
  Montage m;
  m.sceau->suspendre();
  m.poser("etat.json", "clair");
  m.lancer();
  EXPECT_EQ(m.sommeils, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(5)}));
  EXPECT_TRUE(m.sceau->actif());
  EXPECT_EQ(m.ouvrir_avec("etat.json", m.cle), "clair");
}

TEST(ScelleDuLancement, ChangementDeCleInterrompuRepris) {
  Montage m;
  const Cle32 suivante = protocole::tirer_cle();
  m.coffre->secrets[std::string(secret_cle_suivante)] = octets_de_cle(suivante);
  m.poser_scelle("ancien.json", m.cle, "ancien");
  m.poser_scelle("deja/nouveau.json", suivante, "nouveau");
  m.poser("clair.json", "clair");
  m.poser("Messagerie/r.json", "exempt");
  m.lancer();
  EXPECT_EQ(m.ouvrir_avec("ancien.json", suivante), "ancien");
  EXPECT_EQ(m.ouvrir_avec("deja/nouveau.json", suivante), "nouveau");
  EXPECT_EQ(m.ouvrir_avec("clair.json", suivante), "clair");
  EXPECT_EQ(lire_fichier(m.dossier / "Messagerie/r.json"), "exempt");
  EXPECT_EQ(m.coffre->secrets.at(std::string(secret_cle_courante)), octets_de_cle(suivante));
  EXPECT_FALSE(m.coffre->secrets.contains(secret_cle_suivante));
  EXPECT_TRUE(m.coffre->lignes.empty());
  // The seal works on with the new key alone.
  auto relu = m.sceau->ouvrir(octets_de(lire_fichier(m.dossier / "ancien.json")));
  ASSERT_TRUE(relu);
  EXPECT_EQ(std::string(relu->begin(), relu->end()), "ancien");
}

TEST(ScelleDuLancement, CleSuivanteDeMauvaiseTailleIgnoree) {
  Montage m;
  m.coffre->secrets[std::string(secret_cle_suivante)] = Octets(16, 3);
  m.poser_scelle("a.json", m.cle, "a");
  m.lancer();
  EXPECT_EQ(m.ouvrir_avec("a.json", m.cle), "a");
  EXPECT_EQ(m.coffre->secrets.at(std::string(secret_cle_courante)), octets_de_cle(m.cle));
  EXPECT_TRUE(m.coffre->lignes.empty());
}

TEST(ChangementDeCleLocale, FichierNonRescelleGardeLesDeuxCles) {
  Montage m;
  const std::string long_nom(240, 'k');
  m.poser_scelle(long_nom, m.cle, "gardé");
  m.poser_scelle("a.json", m.cle, "a");
  auto change = changer_la_cle_locale(*m.sceau, *m.coffre, {m.dossier.chemin()});
  ASSERT_FALSE(change);
  // The old key is still the stored current key, the new one waits as the
  // next key, and both files still open through the seal.
  EXPECT_EQ(m.coffre->secrets.at(std::string(secret_cle_courante)), octets_de_cle(m.cle));
  ASSERT_TRUE(m.coffre->secrets.contains(secret_cle_suivante));
  for (const auto& nom : {long_nom, std::string("a.json")}) {
    EXPECT_TRUE(m.sceau->ouvrir(octets_de(lire_fichier(m.dossier / nom)))) << nom;
  }
  ASSERT_EQ(m.coffre->lignes.size(), 1u);
  EXPECT_NE(m.coffre->lignes[0].find(" n'a pas pu être rescellé : "), std::string::npos);
  // A fresh process (same vault) still opens the file under the old key.
  SceauLocal autre({m.dossier.chemin()}, m.coffre);
  EXPECT_TRUE(autre.ouvrir(octets_de(lire_fichier(m.dossier / long_nom))));
  EXPECT_TRUE(autre.ouvrir(octets_de(lire_fichier(m.dossier / "a.json"))));
}

}  // namespace
}  // namespace orvath::coeur
