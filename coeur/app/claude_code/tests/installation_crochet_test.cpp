// The link between the agent and the hook program in a temporary home
// folder's "~/.claude/settings.json": states, linking, unlinking, backups,
// modes, symbolic links and the refusals that leave the file untouched.

#include "coeur/app/claude_code/installation_crochet.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/transcription.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;
using donnees::Valeur;

// 2026-12-16T09:45:30Z.
constexpr double instant = 1'797'414'330.0;

std::string lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

mode_t mode_de(const std::string& chemin) {
  struct stat e {};
  EXPECT_EQ(::stat(chemin.c_str(), &e), 0) << chemin;
  return e.st_mode & 07777;
}

std::set<std::string> noms_dans(const std::string& dossier) {
  std::set<std::string> r;
  for (const auto& e : fs::directory_iterator(dossier)) r.insert(e.path().filename().string());
  return r;
}

// The hooks object with, for each of the nine events, one group running
// `commande` with the given time-out (70 for "PermissionRequest" unless
// `delai_permission` says otherwise).
std::string crochets_json(std::string_view commande, std::string_view delai_permission = "70") {
  std::string r = "{";
  bool premier = true;
  for (const auto& e : evenements_du_crochet) {
    if (!premier) r += ",";
    premier = false;
    const std::string delai = e.nom == "PermissionRequest" ? std::string(delai_permission) : "5";
    r += "\"" + std::string(e.nom) + "\":[{\"hooks\":[{\"type\":\"command\",\"command\":\"" + std::string(commande) +
         "\",\"timeout\":" + delai + "}]}]";
  }
  return r + "}";
}

class LienDuCrochet : public testing::Test {
 protected:
  void SetUp() override {
    maison_ = racine_.dossier("maison");
    programme_ = racine_.ecrire("bin/orvath-hook", "#!/bin/sh\n");
    fs::permissions(programme_, fs::perms::owner_all);
    reglages_ = maison_ + "/.claude/settings.json";
  }
  void ecrire_reglages(std::string_view texte) { racine_.ecrire("maison/.claude/settings.json", texte); }
  std::expected<std::optional<std::string>, std::string> relier(std::int64_t decalage = 0) {
    return installer_crochets(maison_, programme_, decalage, horloge_);
  }
  Valeur reglages_lus() {
    auto v = donnees::lire_valeur_octets(lire(reglages_));
    EXPECT_TRUE(v.has_value());
    return v ? std::move(*v) : Valeur();
  }
  // The commands of the hook entries of one event, in order.
  std::vector<std::string> commandes(std::string_view evenement) {
    std::vector<std::string> r;
    const Valeur v = reglages_lus();
    const Valeur* groupes = membre(*membre(v, "hooks"), evenement);
    if (groupes == nullptr) return r;
    for (const Valeur& g : groupes->liste()) {
      for (const Valeur& h : membre(g, "hooks")->liste()) r.emplace_back(membre_texte(h, "command").value_or("?"));
    }
    return r;
  }

  orvath::essais::DossierTemporaire racine_;
  std::string maison_, programme_, reglages_;
  HorlogeMurale horloge_ = [] { return instant; };
};

TEST_F(LienDuCrochet, EtatsDuLien) {
  const struct {
    std::optional<std::string> fichier;
    EtatDuLien attendu;
  } cas[] = {
      {std::nullopt, {}},
      {"{}", {}},
      {"{\"hooks\": []}", {}},
      {"{\"hooks\": {\"Stop\": [{\"hooks\": [{\"command\": \"/usr/bin/autre-outil\"}]}]}}", {}},
      {"{\"hooks\":" + crochets_json(programme_) + "}", {EtatDuLien::Genre::Relie, {}}},
      {"{\"hooks\":" + crochets_json(programme_, "70.0") + "}", {EtatDuLien::Genre::Relie, {}}},
      {"{\"hooks\":" + crochets_json(programme_, "5") + "}", {EtatDuLien::Genre::Perime, {}}},
      {"{\"hooks\":" + crochets_json(programme_, "\"70\"") + "}", {EtatDuLien::Genre::Perime, {}}},
      {"{\"hooks\":{\"Stop\":[{\"hooks\":[{\"command\":\"" + programme_ + "\",\"timeout\":5}]}]}}",
       {EtatDuLien::Genre::Perime, {}}},
      {"{\"hooks\":" + crochets_json("/opt/ancien/zerval-hook") + "}",
       {EtatDuLien::Genre::AutreCopie, "/opt/ancien/zerval-hook"}},
  };
  for (const auto& c : cas) {
    fs::remove(reglages_);
    if (c.fichier) ecrire_reglages(*c.fichier);
    EXPECT_EQ(etat_des_crochets(maison_, programme_), c.attendu) << c.fichier.value_or("(aucun fichier)");
  }

  // One event's own entry runs the program at another path.
  std::string melange = crochets_json(programme_);
  const std::string a_remplacer = "\"SessionEnd\":[{\"hooks\":[{\"type\":\"command\",\"command\":\"" + programme_;
  melange.replace(melange.find(a_remplacer), a_remplacer.size(),
                  "\"SessionEnd\":[{\"hooks\":[{\"type\":\"command\",\"command\":\"/ailleurs/orvath-hook");
  ecrire_reglages("{\"hooks\":" + melange + "}");
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::AutreCopie, "/ailleurs/orvath-hook"}));
}

TEST_F(LienDuCrochet, RelierGardeLeResteDuFichier) {
  const std::string original =
      "{\"model\": \"opus\", \"permissions\": {\"allow\": [\"Bash(ls:*)\"]},\n"
      " \"hooks\": {\"Stop\": [{\"matcher\": \"\", \"hooks\": [\n"
      "   {\"type\": \"command\", \"command\": \"/usr/local/bin/autre-outil --x\"},\n"
      "   {\"type\": \"command\", \"command\": \" '/opt/z/zerval-hook' \", \"timeout\": 30}]}],\n"
      "  \"PreToolUse\": [{\"hooks\": [{\"type\": \"command\", \"command\": \"\\\"/x/veyla-hook\\\"\"}]}],\n"
      "  \"Autre\": []}}";
  ecrire_reglages(original);
  ::chmod(reglages_.c_str(), 0640);

  const auto copie = relier(3600);
  ASSERT_TRUE(copie.has_value()) << copie.error();
  EXPECT_EQ(*copie, "settings.json.bak-20261216-1045");
  const std::string chemin_copie = maison_ + "/.claude/" + **copie;
  EXPECT_EQ(lire(chemin_copie), original);
  EXPECT_EQ(mode_de(chemin_copie), 0640u);
  EXPECT_EQ(mode_de(reglages_), 0640u);

  EXPECT_EQ(commandes("Stop"), (std::vector<std::string>{"/usr/local/bin/autre-outil --x", programme_}));
  EXPECT_EQ(commandes("PreToolUse"), (std::vector<std::string>{programme_}));
  for (const auto& e : evenements_du_crochet) EXPECT_EQ(commandes(e.nom).back(), programme_) << e.nom;
  const Valeur v = reglages_lus();
  EXPECT_EQ(membre_texte(v, "model"), "opus");
  EXPECT_EQ(donnees::ecrire_valeur_texte(*membre(v, "permissions")).value(), "{\"allow\":[\"Bash(ls:*)\"]}");
  // The emptied event is dropped; the kept group keeps its matcher.
  EXPECT_EQ(membre(*membre(v, "hooks"), "Autre"), nullptr);
  EXPECT_EQ(membre_texte(membre(*membre(v, "hooks"), "Stop")->liste()[0], "matcher"), "");
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::Relie, {}}));

  // Sorted keys, indented, "/" plain, one final line feed.
  const std::string texte = lire(reglages_);
  EXPECT_TRUE(texte.starts_with("{\n  \"hooks\" : {\n")) << texte.substr(0, 80);
  EXPECT_LT(texte.find("\"hooks\""), texte.find("\"model\""));
  EXPECT_LT(texte.find("\"model\""), texte.find("\"permissions\""));
  EXPECT_NE(texte.find("\"command\" : \"" + programme_ + "\""), std::string::npos);
  EXPECT_TRUE(texte.ends_with("}\n"));
  // No temporary file left behind.
  EXPECT_EQ(noms_dans(maison_ + "/.claude"), (std::set<std::string>{"settings.json", **copie}));
}

TEST_F(LienDuCrochet, RelierDeuxFoisDansLaMinute) {
  ecrire_reglages("{}");
  EXPECT_EQ(relier().value(), "settings.json.bak-20261216-0945");
  const std::string apres_un = lire(reglages_);
  EXPECT_EQ(relier().value(), "settings.json.bak-20261216-0945-2");
  EXPECT_EQ(lire(reglages_), apres_un);
  for (const auto& e : evenements_du_crochet) EXPECT_EQ(commandes(e.nom), (std::vector<std::string>{programme_}));
  EXPECT_EQ(lire(maison_ + "/.claude/settings.json.bak-20261216-0945-2"), apres_un);
}

TEST_F(LienDuCrochet, SansFichierNiDossier) {
  const auto copie = relier();
  ASSERT_TRUE(copie.has_value()) << copie.error();
  EXPECT_EQ(*copie, std::nullopt);
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::Relie, {}}));
  EXPECT_EQ(noms_dans(maison_ + "/.claude"), (std::set<std::string>{"settings.json"}));
}

TEST_F(LienDuCrochet, CheminAvecEspaceEtApostrophe) {
  programme_ = racine_.ecrire("mes programmes/l'orvath/orvath-hook", "#!/bin/sh\n");
  EXPECT_EQ(citer_pour_le_shell(programme_), "'" + racine_.chemin().string() + "/mes programmes/l'\\''orvath/orvath-hook'");
  ASSERT_TRUE(relier().has_value());
  EXPECT_EQ(commandes("Stop"), (std::vector<std::string>{citer_pour_le_shell(programme_)}));
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::Relie, {}}));
}

TEST_F(LienDuCrochet, FichierLienSymbolique) {
  const std::string cible = racine_.ecrire("dotfiles/claude.json", "{\"theme\": \"dark\"}");
  racine_.dossier("maison/.claude");
  fs::create_symlink("../../dotfiles/claude.json", reglages_);

  const auto copie = relier();
  ASSERT_TRUE(copie.has_value()) << copie.error();
  EXPECT_TRUE(fs::is_symlink(reglages_));
  EXPECT_EQ(fs::read_symlink(reglages_), "../../dotfiles/claude.json");
  EXPECT_EQ(lire(racine_ / ("dotfiles/" + **copie)), "{\"theme\": \"dark\"}");
  EXPECT_NE(lire(cible).find("\"theme\" : \"dark\""), std::string::npos);
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::Relie, {}}));
  EXPECT_EQ(chemin_des_reglages_claude(maison_), cible);
}

TEST_F(LienDuCrochet, RefusSansToucherAuFichier) {
  const struct {
    std::string contenu;
    std::string texte;
  } cas[] = {
      {"{\"hooks\": []}",
       "Dans ~/.claude/settings.json, « hooks » n'a pas la forme attendue. Je n'y ai pas touché."},
      {"{\"hooks\": {\"Stop\": {}}}",
       "Dans ~/.claude/settings.json, « hooks.Stop » n'a pas la forme attendue. Je n'y ai pas touché."},
      {"{\"hooks\": {\"Stop\": [{}, 3]}}",
       "Dans ~/.claude/settings.json, « hooks.Stop » n'a pas la forme attendue. Je n'y ai pas touché."},
      {"{\"hooks\": {}, \"hooks\": 3}",
       "Dans ~/.claude/settings.json, « hooks » n'a pas la forme attendue. Je n'y ai pas touché."},
      {"{\"model\": \"opus\", \"perm",
       "~/.claude/settings.json n'est pas un JSON valide. Corrigez-le, puis réessayez : je n'y ai pas touché."},
      {"{\"model\": \"caf\xE9\"}",
       "~/.claude/settings.json n'est pas un JSON valide. Corrigez-le, puis réessayez : je n'y ai pas touché."},
      {"[1, 2]", "~/.claude/settings.json ne contient pas un objet JSON. Je n'y ai pas touché."},
  };
  for (const auto& c : cas) {
    ecrire_reglages(c.contenu);
    EXPECT_EQ(relier(), std::unexpected(c.texte)) << c.contenu;
    EXPECT_EQ(retirer_crochets(maison_, 0, horloge_), std::unexpected(c.texte)) << c.contenu;
    EXPECT_EQ(lire(reglages_), c.contenu);
    EXPECT_EQ(noms_dans(maison_ + "/.claude"), (std::set<std::string>{"settings.json"}));
    EXPECT_EQ(etat_des_crochets(maison_, programme_), EtatDuLien{});
  }
  // Blank text counts as an empty object.
  ecrire_reglages(" \n\t");
  EXPECT_TRUE(relier().has_value());
}

TEST_F(LienDuCrochet, FichierIllisible) {
  racine_.dossier("maison/.claude/settings.json");
  const auto r = relier();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().starts_with("~/.claude/settings.json ne se lit pas : ")) << r.error();
  EXPECT_GT(r.error().size(), std::string_view("~/.claude/settings.json ne se lit pas : ").size());
}

TEST_F(LienDuCrochet, Delier) {
  ecrire_reglages("{\"hooks\": {\"Stop\": [{\"hooks\": [{\"type\": \"command\", \"command\": \"/usr/bin/autre\"}]}]}}");
  ASSERT_TRUE(relier().has_value());
  ASSERT_TRUE(retirer_crochets(maison_, 0, horloge_).has_value());
  EXPECT_EQ(etat_des_crochets(maison_, programme_), EtatDuLien{});
  EXPECT_EQ(commandes("Stop"), (std::vector<std::string>{"/usr/bin/autre"}));
  EXPECT_EQ(membre(*membre(reglages_lus(), "hooks"), "PreToolUse"), nullptr);

  // Nothing left in "hooks": the key goes.
  ecrire_reglages("{\"a\": 1}");
  ASSERT_TRUE(relier().has_value());
  ASSERT_TRUE(retirer_crochets(maison_, 0, horloge_).has_value());
  EXPECT_EQ(lire(reglages_), "{\n  \"a\" : 1\n}\n");

  // No file at all: an empty object is written, without a backup.
  fs::remove_all(maison_ + "/.claude");
  const auto sans_copie = retirer_crochets(maison_, 0, horloge_);
  ASSERT_TRUE(sans_copie.has_value()) << sans_copie.error();
  EXPECT_EQ(*sans_copie, std::nullopt);
  const Valeur vide = reglages_lus();
  EXPECT_TRUE(vide.est_objet() && vide.entrees().empty());
}

TEST_F(LienDuCrochet, LesCopiesAnciennesSontElaguees) {
  ecrire_reglages("{}");
  racine_.ecrire("maison/.claude/settings.json.bak-mienne", "à moi");
  std::vector<std::string> faites;
  for (std::size_t i = 0; i < copies_gardees + 3; ++i) {
    // Each minute of a distinct day, so that every name is new.
    horloge_ = [i] { return instant + i * 86400.0; };
    faites.push_back(relier().value().value());
  }
  std::set<std::string> attendus(faites.end() - copies_gardees, faites.end());
  attendus.insert("settings.json");
  attendus.insert("settings.json.bak-mienne");
  EXPECT_EQ(noms_dans(maison_ + "/.claude"), attendus);
}

TEST_F(LienDuCrochet, RelierAuDemarrage) {
  const std::string ancien = racine_ / "ancienne copie/orvath-hook";
  ecrire_reglages("{\"hooks\":" + crochets_json("'" + ancien + "'") + "}");
  // The former copy still exists: nothing is done.
  racine_.ecrire("ancienne copie/orvath-hook", "");
  relier_au_demarrage(maison_, programme_, horloge_);
  EXPECT_EQ(etat_des_crochets(maison_, programme_).genre, EtatDuLien::Genre::AutreCopie);
  // It has gone, and the new one is missing: nothing either.
  fs::remove(ancien);
  relier_au_demarrage(maison_, (racine_ / "nulle-part/orvath-hook").string(), horloge_);
  EXPECT_EQ(etat_des_crochets(maison_, programme_).genre, EtatDuLien::Genre::AutreCopie);
  // Gone, and the new one is there: linked again.
  relier_au_demarrage(maison_, programme_, horloge_);
  EXPECT_EQ(etat_des_crochets(maison_, programme_), (EtatDuLien{EtatDuLien::Genre::Relie, {}}));
}

TEST(CommandeDuCrochet, ProgrammeDuCrochetSelonLaDisposition) {
  orvath::essais::DossierTemporaire d;
  const auto executable = [&](std::string_view relatif) {
    const std::string p = d.ecrire(relatif, "#!/bin/sh\n");
    fs::permissions(p, fs::perms::owner_all);
    return p;
  };
  const std::string bureau = executable("construit/bureau/orvath");
  const std::string crochet_construit = executable("construit/hook/orvath-hook");
  EXPECT_EQ(chemin_du_programme_crochet(bureau), crochet_construit);
  const std::string installe = executable("construit/bureau/orvath-hook");
  EXPECT_EQ(chemin_du_programme_crochet(bureau), installe);
}

TEST(CommandeDuCrochet, CitationEtReconnaissance) {
  EXPECT_EQ(citer_pour_le_shell("/usr/local/bin/orvath-hook"), "/usr/local/bin/orvath-hook");
  EXPECT_EQ(citer_pour_le_shell(""), "");
  EXPECT_EQ(citer_pour_le_shell("/a b/$x"), "'/a b/$x'");
  const struct {
    std::string commande;
    bool attendu;
  } cas[] = {
      {"/usr/bin/orvath-hook", true},   {" \"/opt/zerval-hook\" ", true}, {"'/a b/veyla-hook'", true},
      {"/x/drunel-hook", true},         {"orvath-hook", false},           {"/x/orvath-hook --flag", false},
      {"/x/my-orvath-hook", false},     {"/x/orvath-hook.sh", false},     {"/", false},
  };
  for (const auto& c : cas) EXPECT_EQ(est_notre_crochet(c.commande), c.attendu) << c.commande;
}

TEST(CommandeDuCrochet, ReponseDuLien) {
  const auto texte = [](const EtatDuLien& e) {
    return donnees::ecrire_valeur_texte(ecrire_etat_du_lien(e, "/b/orvath-hook"),
                                        donnees::OptionsEcriture{.barres_non_echappees = true})
        .value();
  };
  const std::string evenements =
      "\"evenements\":[\"SessionStart\",\"UserPromptSubmit\",\"PreToolUse\",\"PostToolUse\",\"PostToolUseFailure\","
      "\"Stop\",\"Notification\",\"PermissionRequest\",\"SessionEnd\"],\"fichier\":\"~/.claude/settings.json\"}";
  EXPECT_EQ(texte({}), "{\"etat\":\"nonRelie\",\"commande\":\"/b/orvath-hook\"," + evenements);
  EXPECT_EQ(texte({EtatDuLien::Genre::AutreCopie, "/a/orvath-hook"}),
            "{\"etat\":\"autreCopie\",\"autre\":\"/a/orvath-hook\",\"commande\":\"/b/orvath-hook\"," + evenements);
  EXPECT_EQ(texte({EtatDuLien::Genre::Perime, {}}), "{\"etat\":\"perime\",\"commande\":\"/b/orvath-hook\"," + evenements);
  EXPECT_EQ(chemin_du_programme_crochet("/nulle-part/bin/orvath"), "/nulle-part/bin/orvath-hook");
  EXPECT_FALSE(chemin_du_programme_courant().empty());
}

}  // namespace
}  // namespace orvath::coeur::claude_code
