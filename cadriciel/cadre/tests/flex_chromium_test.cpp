// Our flexbox engine against an independent one: Debian's headless
// Chromium lays out the same generated box trees, and every box's
// getBoundingClientRect must agree with ours within half a pixel.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"
#include "tests/soutien/absent.hpp"

extern char** environ;

namespace orvath::cadriciel::cadre {
namespace {

// A small deterministic generator (the same trees on every run).
class Tirage {
 public:
  explicit Tirage(std::uint64_t graine) : etat_(graine * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint32_t suivant() {
    etat_ ^= etat_ << 13;
    etat_ ^= etat_ >> 7;
    etat_ ^= etat_ << 17;
    return static_cast<std::uint32_t>(etat_ >> 11);
  }
  int entre(int a, int b) { return a + static_cast<int>(suivant() % static_cast<std::uint32_t>(b - a + 1)); }
  bool chance(int sur_cent) { return entre(1, 100) <= sur_cent; }

 private:
  std::uint64_t etat_;
};

struct Cas {
  ArbreDeMiseEnPage arbre;
  IdNoeud racine = 0;
  std::vector<IdNoeud> noeuds;  // in document order
  std::string html;
};

std::string css_longueur(const Longueur& l) {
  switch (l.unite) {
    case Longueur::Unite::automatique: return "auto";
    case Longueur::Unite::pixels: return fmt::format("{}px", l.valeur);
    case Longueur::Unite::fraction: return fmt::format("{}%", l.valeur * 100);
  }
  return "auto";
}

std::string css(const StyleDeMiseEnPage& s, bool racine) {
  static const char* directions[] = {"row", "column", "row-reverse", "column-reverse"};
  static const char* retours[] = {"nowrap", "wrap", "wrap-reverse"};
  static const char* justifications[] = {"flex-start", "flex-end", "center", "space-between", "space-around",
                                         "space-evenly"};
  static const char* alignements[] = {"flex-start", "flex-end", "center", "stretch"};
  static const char* lignes[] = {"flex-start", "flex-end", "center", "stretch", "space-between", "space-around",
                                 "space-evenly"};
  std::string r = "display:flex;";
  r += fmt::format("flex-direction:{};flex-wrap:{};justify-content:{};align-items:{};align-content:{};",
                   directions[static_cast<int>(s.direction)], retours[static_cast<int>(s.retour)],
                   justifications[static_cast<int>(s.justification)],
                   alignements[static_cast<int>(s.alignement_des_elements)],
                   lignes[static_cast<int>(s.alignement_des_lignes)]);
  if (s.alignement_propre) r += fmt::format("align-self:{};", alignements[static_cast<int>(*s.alignement_propre)]);
  r += fmt::format("flex:{} {} {};", s.croissance, s.retrecissement, css_longueur(s.base));
  r += fmt::format("width:{};height:{};", css_longueur(s.largeur), css_longueur(s.hauteur));
  if (!s.largeur_min.est_automatique()) r += fmt::format("min-width:{};", css_longueur(s.largeur_min));
  if (!s.hauteur_min.est_automatique()) r += fmt::format("min-height:{};", css_longueur(s.hauteur_min));
  if (!s.largeur_max.est_automatique()) r += fmt::format("max-width:{};", css_longueur(s.largeur_max));
  if (!s.hauteur_max.est_automatique()) r += fmt::format("max-height:{};", css_longueur(s.hauteur_max));
  r += fmt::format("margin:{} {} {} {};", css_longueur(s.marges.haut), css_longueur(s.marges.droite),
                   css_longueur(s.marges.bas), css_longueur(s.marges.gauche));
  r += fmt::format("padding:{} {} {} {};", css_longueur(s.remplissage.haut), css_longueur(s.remplissage.droite),
                   css_longueur(s.remplissage.bas), css_longueur(s.remplissage.gauche));
  r += fmt::format("border-style:solid;border-color:transparent;border-width:{}px {}px {}px {}px;", s.bordures.haut,
                   s.bordures.droite, s.bordures.bas, s.bordures.gauche);
  r += fmt::format("column-gap:{};row-gap:{};", css_longueur(s.ecart_colonnes), css_longueur(s.ecart_lignes));
  if (s.debordement == Debordement::cache) r += "overflow:hidden;";
  if (s.debordement == Debordement::defilement) r += "overflow:scroll;";
  if (s.positionnement == Positionnement::absolu) {
    r += fmt::format("position:absolute;top:{};right:{};bottom:{};left:{};", css_longueur(s.encarts.haut),
                     css_longueur(s.encarts.droite), css_longueur(s.encarts.bas), css_longueur(s.encarts.gauche));
  } else if (racine) {
    r += "position:absolute;left:0;top:0;";
  } else {
    r += "position:relative;";
  }
  return r;
}

bool est_rangee(DirectionFlex d) { return d == DirectionFlex::ligne || d == DirectionFlex::ligne_inverse; }

// Pixels of padding on each side.
Cotes<Longueur> remplissage_px(Tirage& t, int max) {
  return {Longueur::px(float(t.entre(0, max))), Longueur::px(float(t.entre(0, max))),
          Longueur::px(float(t.entre(0, max))), Longueur::px(float(t.entre(0, max)))};
}

// A fraction of 1 % to `max` %.
Longueur fraction(Tirage& t, int max) { return Longueur::fraction(static_cast<float>(t.entre(1, max)) / 100); }

// With `pourcentages`, gaps and padding are also drawn in percentages
// (the draws of the other trees stay as they were).
StyleDeMiseEnPage style_de_conteneur(Tirage& t, StyleDeMiseEnPage s, bool pourcentages) {
  s.direction = static_cast<DirectionFlex>(t.entre(0, 3));
  s.retour = t.chance(40) ? static_cast<RetourALaLigne>(t.entre(1, 2)) : RetourALaLigne::sans;
  s.justification = static_cast<Justification>(t.entre(0, 5));
  s.alignement_des_elements = static_cast<Alignement>(t.entre(0, 3));
  s.alignement_des_lignes = static_cast<AlignementDesLignes>(t.entre(0, 6));
  if (t.chance(40)) s.ecart_colonnes = Longueur::px(static_cast<float>(t.entre(1, 12)));
  if (t.chance(40)) s.ecart_lignes = Longueur::px(static_cast<float>(t.entre(1, 12)));
  if (pourcentages && t.chance(50)) s.ecart_colonnes = fraction(t, 10);
  if (pourcentages && t.chance(50)) s.ecart_lignes = fraction(t, 10);
  return s;
}

StyleDeMiseEnPage style_d_element(Tirage& t, bool pourcentages) {
  StyleDeMiseEnPage s;
  if (t.chance(60)) s.largeur = Longueur::px(static_cast<float>(t.entre(0, 140)));
  if (t.chance(60)) s.hauteur = Longueur::px(static_cast<float>(t.entre(0, 100)));
  if (t.chance(20)) s.largeur = Longueur::fraction(static_cast<float>(t.entre(10, 60)) / 100);
  if (t.chance(30)) s.croissance = static_cast<float>(t.entre(1, 3));
  if (t.chance(20)) s.croissance = 0.5f;
  if (t.chance(25)) s.retrecissement = static_cast<float>(t.entre(0, 3));
  if (t.chance(25)) s.base = Longueur::px(static_cast<float>(t.entre(0, 120)));
  if (t.chance(10)) s.largeur_min = Longueur::px(static_cast<float>(t.entre(0, 80)));
  if (t.chance(10)) s.hauteur_min = Longueur::px(static_cast<float>(t.entre(0, 80)));
  if (t.chance(10)) s.largeur_max = Longueur::px(static_cast<float>(t.entre(10, 120)));
  if (t.chance(10)) s.hauteur_max = Longueur::px(static_cast<float>(t.entre(10, 120)));
  const auto marge = [&] {
    if (t.chance(8)) return Longueur::automatique();
    return Longueur::px(t.chance(50) ? 0.0f : static_cast<float>(t.entre(1, 10)));
  };
  s.marges = {marge(), marge(), marge(), marge()};
  if (t.chance(40)) s.remplissage = remplissage_px(t, 8);
  if (pourcentages) {
    for (auto* cote : {&s.remplissage.haut, &s.remplissage.droite, &s.remplissage.bas, &s.remplissage.gauche})
      if (t.chance(30)) *cote = fraction(t, 10);
  }
  if (t.chance(30)) s.bordures = {float(t.entre(0, 3)), float(t.entre(0, 3)), float(t.entre(0, 3)), float(t.entre(0, 3))};
  if (t.chance(20)) s.alignement_propre = static_cast<Alignement>(t.entre(0, 3));
  if (t.chance(15)) s.debordement = Debordement::cache;
  return s;
}

void generer(Tirage& t, Cas& c, IdNoeud parent, int profondeur, std::string& html, bool pourcentages) {
  const int n = t.entre(1, profondeur == 0 ? 7 : 4);
  std::vector<IdNoeud> enfants;
  for (int i = 0; i < n; ++i) {
    StyleDeMiseEnPage s = style_d_element(t, pourcentages);
    const bool conteneur = profondeur < 2 && t.chance(30);
    if (conteneur) s = style_de_conteneur(t, s, pourcentages);
    // Chromium does not widen a wrapping column to its lines: give such
    // containers their width.
    if (conteneur && s.retour != RetourALaLigne::sans && !est_rangee(s.direction) && s.largeur.est_automatique())
      s.largeur = Longueur::px(static_cast<float>(t.entre(40, 200)));
    if (t.chance(6)) {
      s.positionnement = Positionnement::absolu;
      s.encarts.gauche = Longueur::px(float(t.entre(0, 30)));
      s.encarts.haut = Longueur::px(float(t.entre(0, 30)));
      // Over-constrained boxes (size and both insets) are left out: which
      // inset gives way then differs between engines.
      if (t.chance(50) && s.largeur.est_automatique()) s.encarts.droite = Longueur::px(float(t.entre(0, 30)));
      if (t.chance(50) && s.hauteur.est_automatique()) s.encarts.bas = Longueur::px(float(t.entre(0, 30)));
      // Chromium aligns a positioned box of a flex container by its own
      // align-self; ours sits at its insets.
      s.alignement_propre.reset();
      for (auto* m : {&s.marges.haut, &s.marges.droite, &s.marges.bas, &s.marges.gauche})
        if (m->est_automatique()) *m = Longueur::px(0);
    }
    const IdNoeud id = c.arbre.nouveau(s);
    c.noeuds.push_back(id);
    enfants.push_back(id);
    html += fmt::format("<div data-n=\"{}\" style=\"{}\">", c.noeuds.size() - 1, css(s, false));
    if (conteneur) generer(t, c, id, profondeur + 1, html, pourcentages);
    html += "</div>";
  }
  c.arbre.fixer_enfants(parent, enfants);
}

// The trees from `premier_en_pourcentages` on also draw percentages of
// padding and gaps.
constexpr int premier_en_pourcentages = 100;

Cas generer_cas(int numero) {
  const bool pourcentages = numero >= premier_en_pourcentages;
  Tirage t(static_cast<std::uint64_t>(numero) + 1);
  Cas c;
  StyleDeMiseEnPage s = style_de_conteneur(t, {}, pourcentages);
  s.largeur = Longueur::px(static_cast<float>(t.entre(80, 480)));
  s.hauteur = Longueur::px(static_cast<float>(t.entre(60, 360)));
  if (t.chance(40)) s.remplissage = remplissage_px(t, 10);
  c.racine = c.arbre.nouveau(s);
  c.noeuds.push_back(c.racine);
  std::string interieur;
  generer(t, c, c.racine, 0, interieur, pourcentages);
  c.html = fmt::format("<div class=\"cas\" data-n=\"0\" style=\"{}\">{}</div>", css(s, true), interieur);
  return c;
}

// Runs chromium on the page and returns what the page wrote in its <pre>.
std::optional<std::string> chromium(const std::filesystem::path& page, const std::filesystem::path& profil,
                                    std::string& erreur) {
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"chromium",         "--headless",           "--no-sandbox",
                                   "--disable-gpu",    "--no-first-run",       "--disable-extensions",
                                   "--hide-scrollbars", "--window-size=2000,2000",
                                   "--user-data-dir=" + profil.string(), "--dump-dom", "file://" + page.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int r = ::posix_spawnp(&pid, "chromium", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (r != 0) {
    ::close(tube[0]);
    erreur = "chromium ne démarre pas";
    return std::nullopt;
  }
  std::string sortie;
  char tampon[65536];
  for (;;) {
    const auto n = ::read(tube[0], tampon, sizeof tampon);
    if (n <= 0) break;
    sortie.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(tube[0]);
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  const auto a = sortie.find("<pre id=\"r\">");
  const auto b = sortie.find("</pre>", a);
  if (a == std::string::npos || b == std::string::npos) {
    erreur = "la page n'a pas donné ses mesures";
    return std::nullopt;
  }
  return sortie.substr(a + 12, b - a - 12);
}

TEST(FlexChromium, LesArbresGeneresDonnentLesMemesBoitesQueChromium) {
  const char* chemin = std::getenv("PATH");
  bool present = false;
  for (std::string_view p = chemin ? chemin : ""; !p.empty();) {
    const auto fin = p.find(':');
    if (std::filesystem::exists(std::filesystem::path(p.substr(0, fin)) / "chromium")) present = true;
    if (fin == std::string_view::npos) break;
    p.remove_prefix(fin + 1);
  }
  if (!present) ORVATH_ABSENT() << "chromium manque (scripts/installer-dependances l'installe)";

  constexpr int nombre_de_cas = 160;
  std::vector<Cas> cas;
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>*{box-sizing:border-box;margin:0;padding:0}"
      ".cas{visibility:visible}</style></head><body>";
  for (int i = 0; i < nombre_de_cas; ++i) {
    cas.push_back(generer_cas(i));
    page += fmt::format("<div id=\"c{}\" style=\"position:relative\">{}</div>", i, cas.back().html);
  }
  page += R"(<pre id="r"></pre><script>
const lignes = [];
document.querySelectorAll('[id^=c]').forEach((c, i) => {
  const racine = c.querySelector('.cas').getBoundingClientRect();
  c.querySelectorAll('[data-n]').forEach(e => {
    const r = e.getBoundingClientRect();
    lignes.push([i, e.dataset.n, r.x - racine.x, r.y - racine.y, r.width, r.height].join(' '));
  });
});
document.getElementById('r').textContent = lignes.join('\n');
</script></body></html>)";

  char modele[] = "/tmp/orvath-flex-XXXXXX";
  ASSERT_NE(::mkdtemp(modele), nullptr);
  const std::filesystem::path dossier(modele);
  {
    std::ofstream f(dossier / "page.html");
    f << page;
  }
  std::string erreur;
  const auto mesures = chromium(dossier / "page.html", dossier / "profil", erreur);
  std::filesystem::remove_all(dossier);
  ASSERT_TRUE(mesures.has_value()) << erreur;

  // Chromium's boxes, by case and node.
  std::map<std::pair<int, int>, std::array<float, 4>> attendu;
  std::string_view reste = *mesures;
  while (!reste.empty()) {
    const auto fin = reste.find('\n');
    std::string_view ligne = reste.substr(0, fin);
    reste = fin == std::string_view::npos ? std::string_view{} : reste.substr(fin + 1);
    std::array<float, 6> v{};
    for (auto& x : v) {
      while (!ligne.empty() && ligne.front() == ' ') ligne.remove_prefix(1);
      const auto [p, ec] = std::from_chars(ligne.data(), ligne.data() + ligne.size(), x);
      ASSERT_EQ(ec, std::errc{}) << ligne;
      ligne.remove_prefix(static_cast<std::size_t>(p - ligne.data()));
    }
    attendu[{static_cast<int>(v[0]), static_cast<int>(v[1])}] = {v[2], v[3], v[4], v[5]};
  }

  int cas_en_desaccord = 0;
  std::size_t boites = 0;
  for (int i = 0; i < nombre_de_cas; ++i) {
    auto& c = cas[static_cast<std::size_t>(i)];
    c.arbre.calculer(c.racine, std::nullopt, std::nullopt);
    // Origins relative to the root: add the parents' origins.
    std::map<IdNoeud, std::pair<float, float>> origine;
    origine[c.racine] = {0, 0};
    std::string ecarts;
    for (std::size_t k = 0; k < c.noeuds.size(); ++k) {
      const IdNoeud n = c.noeuds[k];
      for (IdNoeud e : c.arbre.enfants(n)) {
        const auto& d = c.arbre.disposition(e);
        origine[e] = {origine[n].first + d.x, origine[n].second + d.y};
      }
      const auto& d = c.arbre.disposition(n);
      const auto it = attendu.find({i, static_cast<int>(k)});
      ASSERT_NE(it, attendu.end()) << "cas " << i << " boîte " << k;
      const auto& [x, y, l, h] = it->second;
      ++boites;
      if (std::abs(origine[n].first - x) > 0.5f || std::abs(origine[n].second - y) > 0.5f ||
          std::abs(d.largeur - l) > 0.5f || std::abs(d.hauteur - h) > 0.5f)
        ecarts += fmt::format("  boîte {}: nous ({}, {}, {} × {}), chromium ({}, {}, {} × {})\n", k,
                              origine[n].first, origine[n].second, d.largeur, d.hauteur, x, y, l, h);
    }
    if (!ecarts.empty()) {
      ++cas_en_desaccord;
      ADD_FAILURE() << "cas " << i << " :\n" << ecarts << c.html;
    }
  }
  EXPECT_EQ(cas_en_desaccord, 0) << "sur " << nombre_de_cas << " cas et " << boites << " boîtes";
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
