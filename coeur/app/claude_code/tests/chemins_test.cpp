// The path helpers: the lexical ones on tables of cases, the resolving ones
// on a real folder tree with symbolic links.

#include "coeur/app/claude_code/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;

struct CasDeTexte {
  std::string_view entree;
  std::string_view attendu;
};

TEST(CheminsClaude, FormesLexicales) {
  const CasDeTexte derniers[] = {{"a/b/", "b"}, {"///", "/"}, {"", ""}, {"/a", "a"}, {"a", "a"}};
  for (const auto& c : derniers) EXPECT_EQ(dernier_composant(c.entree), c.attendu) << c.entree;

  const CasDeTexte absolus[] = {{"/a/./b/../c", "/a/c"}, {"/../..", "/"}, {"", "/"}, {"a//b/", "/a/b"}};
  for (const auto& c : absolus) EXPECT_EQ(normaliser_absolu(c.entree), c.attendu) << c.entree;

  const CasDeTexte relatifs[] = {{"a//./b/../c", "a/b/../c"}, {"", ""}, {"./..", ".."}, {"/x/../y", "/y"}};
  for (const auto& c : relatifs) EXPECT_EQ(normaliser_relatif(c.entree), c.attendu) << c.entree;

  const CasDeTexte parents[] = {{"/a/b/", "/a"}, {"/a", "/"}, {"a", ""}, {"/", ""}, {"a/b", "a"}, {"", ""}};
  for (const auto& c : parents) EXPECT_EQ(dossier_parent(c.entree), c.attendu) << c.entree;

  const CasDeTexte unifies[] = {{"C:\\x\\", "C:/x"}, {"/", "/"}, {"a//", "a/"}, {"\\", "/"}};
  for (const auto& c : unifies) EXPECT_EQ(unifier_separateurs(c.entree), c.attendu) << c.entree;

  EXPECT_EQ(joindre_chemin("", "x"), "x");
  EXPECT_EQ(joindre_chemin("/", "x"), "/x");
  EXPECT_EQ(joindre_chemin("/a", "x"), "/a/x");
}

TEST(CheminsClaude, InclusionDesDossiers) {
  const struct {
    std::string_view a, b;
    bool dans, sous;
  } cas[] = {
      {"", "/x", true, false},    {"/", "/x", true, false},       {"/x", "/x", true, true},
      {"/x", "/x/y", true, false}, {"/x/y", "/x", false, true},  {"/xy", "/x", false, false},
      {"/x", "/xy", false, false}, {"/x", "/", false, false},    {"/x", "", false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(est_dans(c.a, c.b), c.dans) << c.a << " dans " << c.b;
    EXPECT_EQ(est_sous(c.a, c.b), c.sous) << c.a << " sous " << c.b;
  }
}

TEST(CheminsClaude, ListesEtDossierPersonnelSansCasse) {
  const std::vector<std::string> dossiers{"/home/u/.ssh", "C:\\Users\\U\\AppData\\Local\\Orvath"};
  EXPECT_TRUE(est_dans_une_liste("/home/u/.SSH/config", dossiers));
  EXPECT_TRUE(est_dans_une_liste("/home/u/.ssh", dossiers));
  EXPECT_TRUE(est_dans_une_liste("c:/users/u/appdata/local/orvath/x", dossiers));
  EXPECT_FALSE(est_dans_une_liste("/home/u/.sshx", dossiers));
  EXPECT_FALSE(est_dans_une_liste("/home/u", dossiers));

  const struct {
    std::string_view dossier, chemin;
    bool attendu;
  } cas[] = {{"", "/x", true},           {"/", "/x", true},          {"/Users", "/Users/u", true},
             {"/home", "", true},        {"C:/Users", "x", true},    {"/home/u", "/HOME/U/x", true},
             {"/home/u", "/home/u", true}, {"/home/u", "", false},   {"/home/u", "/home/uv", false},
             {"/srv/p", "/home/u", false}};
  for (const auto& c : cas) EXPECT_EQ(contient_le_dossier(c.dossier, c.chemin), c.attendu) << c.dossier << " " << c.chemin;
}

TEST(CheminsClaude, CheminsWindows) {
  EXPECT_TRUE(commence_par_un_lecteur_windows("C:\\x"));
  EXPECT_TRUE(commence_par_un_lecteur_windows("z:/"));
  EXPECT_FALSE(commence_par_un_lecteur_windows("C:x"));
  EXPECT_FALSE(commence_par_un_lecteur_windows("1:/"));
  EXPECT_TRUE(commence_par_un_chemin_windows("\\\\serveur\\partage"));
  EXPECT_FALSE(commence_par_un_chemin_windows("\\x"));
}

class ResolutionClaude : public testing::Test {
 protected:
  void SetUp() override {
    projet_ = racine_.dossier("projet");
    racine_.dossier("projet/src");
    racine_.dossier("dehors");
    fs::create_symlink(racine_ / "dehors", racine_ / "projet/sortie");          // absolute target
    fs::create_symlink("../projet/src", racine_ / "dehors/retour");             // relative target
    fs::create_symlink("boucle_b", racine_ / "boucle_a");
    fs::create_symlink("boucle_a", racine_ / "boucle_b");
  }
  orvath::essais::DossierTemporaire racine_;
  std::string projet_;
};

TEST_F(ResolutionClaude, SuitLesLiensEtGardeLaFinManquante) {
  EXPECT_EQ(resoudre_chemin(projet_ + "/sortie/x/y"), racine_ / "dehors/x/y");
  EXPECT_EQ(resoudre_chemin((racine_ / "dehors/retour/a.rs").string()), projet_ + "/src/a.rs");
  EXPECT_EQ(resoudre_chemin(projet_ + "/src/../src/./m.rs"), projet_ + "/src/m.rs");
  EXPECT_EQ(resoudre_chemin(projet_ + "/nouveau/dossier/"), projet_ + "/nouveau/dossier");
  EXPECT_EQ(resoudre_chemin("rel/../x"), "rel/../x");
  EXPECT_EQ(resoudre_chemin(""), "");
  EXPECT_EQ(resoudre_chemin("/"), "/");
  // A loop of links ends, on a path of the loop.
  const std::string boucle = resoudre_chemin((racine_ / "boucle_a/x").string());
  EXPECT_TRUE(boucle == racine_ / "boucle_a/x" || boucle == racine_ / "boucle_b/x") << boucle;
}

TEST_F(ResolutionClaude, LiensMortsEtLiensVersUnFichier) {
  racine_.ecrire("fichier.txt", "x");
  fs::create_symlink(racine_ / "absent/cible", racine_ / "projet/mort");
  fs::create_symlink(racine_ / "fichier.txt", racine_ / "projet/vers_fichier");
  // A dangling link is followed to its missing target.
  EXPECT_EQ(resoudre_chemin(projet_ + "/mort/x"), racine_ / "absent/cible/x");
  EXPECT_EQ(resoudre_chemin(projet_ + "/mort"), racine_ / "absent/cible");
  EXPECT_EQ(resoudre_chemin(projet_ + "/vers_fichier/x"), racine_ / "fichier.txt/x");
  EXPECT_EQ(resoudre_chemin((racine_ / "fichier.txt/x/y").string()), (racine_ / "fichier.txt/x/y").string());
  const std::vector<EtapeDeChemin> etapes = resoudre_etapes(projet_ + "/mort/x");
  ASSERT_GE(etapes.size(), 2u);
  EXPECT_EQ(etapes[etapes.size() - 2], (EtapeDeChemin{racine_ / "absent/cible", true}));
  EXPECT_EQ(etapes.back(), (EtapeDeChemin{racine_ / "absent/cible/x", false}));
}

TEST_F(ResolutionClaude, UnLienFaitApresUneResolutionEstVu) {
  const std::string chemin = projet_ + "/lib/x";
  {
    const PorteeDeResolution portee;
    EXPECT_EQ(resoudre_chemin(chemin), chemin);
    fs::create_symlink(racine_ / "dehors", racine_ / "projet/lib");
    // Within one scope the first answer holds.
    EXPECT_EQ(resoudre_chemin(chemin), chemin);
  }
  EXPECT_EQ(resoudre_chemin(chemin), racine_ / "dehors/x");
}

TEST_F(ResolutionClaude, LesEtapesNotentLePassageParUnLien) {
  const std::vector<EtapeDeChemin> etapes = resoudre_etapes(projet_ + "/sortie/../src");
  ASSERT_GE(etapes.size(), 3u);
  const auto n = etapes.size();
  EXPECT_EQ(etapes[n - 3], (EtapeDeChemin{racine_ / "dehors", true}));
  // ".." goes to the parent of the folder reached, not of the link.
  EXPECT_EQ(etapes[n - 2], (EtapeDeChemin{racine_.chemin(), false}));
  EXPECT_EQ(etapes[n - 1], (EtapeDeChemin{racine_ / "src", false}));
}

// A path of 4,000 parts below a missing folder, longer than the kernel takes
// (a shell line from a fuzzing run had such a word): each part used to be
// resolved by walking up to the nearest existing folder, minutes for one
// command line. Below a missing folder every part is its own resolution;
// the same below a link to a missing folder.
TEST_F(ResolutionClaude, MilliersDePartiesSousUnDossierManquant) {
  constexpr int n = 4000;
  for (const std::string& debut : {projet_ + "/nouveau", projet_ + "/mort"}) {
    if (debut.ends_with("/mort")) fs::create_symlink(racine_ / "absent/cible", racine_ / "projet/mort");
    std::string chemin = debut;
    for (int i = 0; i < n; ++i) chemin += "/a";
    const std::vector<EtapeDeChemin> etapes = resoudre_etapes(chemin);
    ASSERT_GE(etapes.size(), std::size_t{n});
    const std::string attendu_debut = debut.ends_with("/mort") ? (racine_ / "absent/cible").string() : debut;
    std::string attendu = attendu_debut;
    for (int i = 0; i < n; ++i) attendu += "/a";
    EXPECT_EQ(etapes.back(), (EtapeDeChemin{attendu, false}));
    EXPECT_EQ(etapes[etapes.size() - n - 1].dossier, attendu_debut);
  }
}

TEST_F(ResolutionClaude, CleDeDossierEtCheminDeLOutil) {
  EXPECT_EQ(cle_de_dossier("  " + projet_ + "/sortie/  "), racine_ / "dehors");
  EXPECT_EQ(cle_de_dossier("a\\b\\"), "a/b");
  EXPECT_EQ(chemin_de_l_outil(" src/x.rs\n", "/home/u", projet_), projet_ + "/src/x.rs");
  EXPECT_EQ(chemin_de_l_outil("", "/home/u", projet_), projet_);
  EXPECT_EQ(chemin_de_l_outil("~/notes", racine_.chemin().string(), projet_), (racine_ / "notes").string());
  EXPECT_EQ(chemin_de_l_outil("sortie/f", "/home/u", projet_), racine_ / "dehors/f");
}

// The resolution written plainly, one system call at a time (link status,
// canonical path, link target), as the reference for the faster one.
namespace reference {

std::string canoniser_ou_garder(const std::string& p) {
  const auto reel = [](const std::string& q) -> std::optional<std::string> {
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(q.c_str(), nullptr), &std::free);
    if (!r) return std::nullopt;
    return std::string(r.get());
  };
  if (auto r = reel(p)) return normaliser_absolu(*r);
  std::string parent = dossier_parent(p);
  if (parent.empty()) parent = "/";
  if (auto r = reel(parent)) return normaliser_absolu(joindre_chemin(*r, dernier_composant(p)));
  return normaliser_absolu(p);
}

std::string resoudre_liens(const std::string& p, int profondeur) {
  std::string q = normaliser_absolu(p);
  std::deque<std::string> manquantes;
  struct stat s;
  while (q != "/" && ::lstat(q.c_str(), &s) != 0) {
    manquantes.push_front(dernier_composant(q));
    q = dossier_parent(q);
    if (q.empty()) q = "/";
  }
  std::string base = canoniser_ou_garder(q);
  if (profondeur < 16 && ::lstat(base.c_str(), &s) == 0 && S_ISLNK(s.st_mode)) {
    std::string cible(4096, '\0');
    const ssize_t n = ::readlink(base.c_str(), cible.data(), cible.size());
    if (n >= 0) {
      cible.resize(static_cast<std::size_t>(n));
      std::string parent = dossier_parent(base);
      if (parent.empty()) parent = "/";
      base = resoudre_liens(cible.starts_with('/') ? cible : joindre_chemin(parent, cible), profondeur + 1);
    }
  }
  for (const std::string& m : manquantes) base = joindre_chemin(base, m);
  return normaliser_absolu(base);
}

std::vector<EtapeDeChemin> resoudre_etapes(const std::string& p) {
  std::vector<EtapeDeChemin> etapes;
  std::string courant = "/";
  std::size_t debut = 0;
  while (debut <= p.size()) {
    const std::size_t fin = std::min(p.find('/', debut), p.size());
    const std::string partie = p.substr(debut, fin - debut);
    debut = fin + 1;
    if (partie.empty() || partie == ".") continue;
    if (partie == "..") {
      courant = dossier_parent(courant);
      if (courant.empty()) courant = "/";
      etapes.push_back({courant, false});
      continue;
    }
    const std::string joint = joindre_chemin(courant, partie);
    std::string r = resoudre_liens(joint, 0);
    etapes.push_back({r, r != joint});
    courant = r;
  }
  return etapes;
}

}  // namespace reference

TEST(ResolutionRapideClaude, MemesEtapesQueLaResolutionPartieParPartie) {
  orvath::essais::DossierTemporaire r;
  r.dossier("p/src/profond/plus");
  r.dossier("dehors/sous");
  r.ecrire("p/src/main.rs", "x");
  r.ecrire("fichier", "x");
  fs::create_symlink(r / "dehors", r / "p/vers_dehors");
  fs::create_symlink("../p/src", r / "dehors/vers_src");
  fs::create_symlink("vers_dehors/sous", r / "p/chaine");
  fs::create_symlink(r / "rien/du/tout", r / "p/mort");
  fs::create_symlink("mort", r / "p/vers_mort");
  fs::create_symlink(r / "fichier", r / "p/vers_fichier");
  fs::create_symlink("b", r / "p/a");
  fs::create_symlink("a", r / "p/b");
  fs::create_symlink(".", r / "p/ici");
  fs::create_symlink("..", r / "p/src/haut");
  const std::vector<std::string> suites{
      "",        "src",          "src/main.rs",     "src/main.rs/x",  "src/absent/x/y",  "src/profond/plus",
      "src/../src/main.rs", "../p/src", "vers_dehors/sous/x", "vers_dehors/../p", "chaine/x",
      "chaine/../vers_src/main.rs", "mort", "mort/x", "vers_mort/x/..", "vers_fichier/x", "a/x", "b",
      "ici/ici/src", "src/haut/src/haut/vers_dehors", "src/./profond//plus/", "../../..", "absent/../src",
      "src/haut/../p/mort/.."};
  for (const std::string& suite : suites) {
    const std::string chemin = (r / "p/").string() + suite;
    const std::vector<EtapeDeChemin> attendu = reference::resoudre_etapes(chemin);
    EXPECT_EQ(resoudre_etapes(chemin), attendu) << chemin;
    {
      const PorteeDeResolution portee;
      EXPECT_EQ(resoudre_etapes(chemin), attendu) << chemin;
      EXPECT_EQ(resoudre_chemin(chemin), attendu.empty() ? "/" : attendu.back().dossier) << chemin;
    }
  }
  // Every path in one scope, in both orders, shares the probes.
  for (int sens = 0; sens < 2; ++sens) {
    const PorteeDeResolution portee;
    for (std::size_t i = 0; i < suites.size(); ++i) {
      const std::string chemin = (r / "p/").string() + suites[sens == 0 ? i : suites.size() - 1 - i];
      EXPECT_EQ(resoudre_etapes(chemin), reference::resoudre_etapes(chemin)) << chemin;
    }
  }
}

}  // namespace
}  // namespace orvath::coeur::claude_code
