#include "bureau/ecrans/theme_app.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "donnees/requete/valeur_requete.hpp"
#include "kit/apparence.hpp"
#include "kit/contraste.hpp"
#include "kit/tone.hpp"

namespace orvath::ecrans::theme_app {

using cadriciel::cadre::Couleur;
using cadriciel::cadre::Hsla;
using donnees::ValeurRequete;
using kit::PGroundSpec;
using kit::PTheme;

std::optional<std::uint32_t> lire_couleur(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    int chiffre;
    if (c >= '0' && c <= '9') chiffre = c - '0';
    else if (c >= 'a' && c <= 'f') chiffre = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') chiffre = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(chiffre);
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v) & 0xFFFFFFu;
}

namespace {

int canal(std::uint32_t c, int decalage) { return static_cast<int>((c >> decalage) & 0xFF); }

// round(c + (t − c) × k), halves away from zero.
int vers(int c, int t, double k) { return static_cast<int>(std::round(c + (t - c) * k)); }

Couleur octets(int r, int v, int b) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(v) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

// Colour lists converted once a thread, for the program's life.
const std::vector<Couleur>& converties(const std::vector<std::uint32_t>& couleurs) {
  thread_local std::map<std::vector<std::uint32_t>, std::vector<Couleur>> cache;
  auto it = cache.find(couleurs);
  if (it == cache.end()) {
    std::vector<Couleur> c;
    for (std::uint32_t x : couleurs) c.push_back(octets(canal(x, 16), canal(x, 8), canal(x, 0)));
    it = cache.emplace(couleurs, std::move(c)).first;
  }
  return it->second;
}

}  // namespace

PGroundSpec sol_depuis_couleurs(const std::string& nom, const std::vector<std::uint32_t>& couleurs, bool sombre) {
  const std::uint32_t premiere = couleurs.empty() ? 0x5B6470u : couleurs.front();
  std::uint32_t foncee = couleurs.empty() ? 0x5B6470u : couleurs.front();
  for (std::uint32_t c : couleurs) {
    const int somme = canal(c, 16) + canal(c, 8) + canal(c, 0);
    if (somme < canal(foncee, 16) + canal(foncee, 8) + canal(foncee, 0)) foncee = c;
  }
  PGroundSpec g;
  const double k = sombre ? 0.25 : 0.60;
  g.glow = octets(vers(canal(premiere, 16), 255, k), vers(canal(premiere, 8), 255, k), vers(canal(premiere, 0), 255, k));
  g.glow_center[0] = 0.1f;
  g.glow_center[1] = -0.08f;
  g.glow_radius = 0.8f;
  g.glow_strength = sombre ? 0.3f : 0.5f;
  g.base = sombre ? octets(vers(canal(foncee, 16), 11, 0.7), vers(canal(foncee, 8), 15, 0.7), vers(canal(foncee, 0), 20, 0.7))
                  : Couleur::rgb(0xFFFFFF);
  g.name = nom;
  g.stops = couleurs.empty() ? std::vector<Couleur>{octets(0x5B, 0x64, 0x70)} : converties(couleurs);
  g.angle = 135;
  g.tone = sombre ? kit::PGroundTone::Vivid : kit::PGroundTone::Light;
  g.dark = sombre;
  return g;
}

PGroundSpec sol_noir() {
  PGroundSpec g;
  g.glow = Couleur::rgb(0x16141F);
  g.glow_center[0] = 0.08f;
  g.glow_center[1] = -0.1f;
  g.glow_radius = 0.8f;
  g.glow_strength = 1.0f;
  g.base = Couleur::rgb(0x0E1217);
  g.name = "black";
  g.stops = {Couleur::rgb(0x000000), Couleur::rgb(0x07090D)};
  g.angle = 160;
  g.tone = kit::PGroundTone::Dark;
  g.dark = true;
  return g;
}

namespace {

// The worst ratio of a translucent text colour over the colours under it
// (each mixed with the colour at its opacity).
double pire_rapport(const Hsla& texte, const kit::Echantillons& dessous) {
  const Couleur c = cadriciel::cadre::bornee(texte.en_rgb());
  const double a = texte.a;
  double pire = INFINITY;
  for (const auto& s : dessous) {
    const kit::Echantillon m{s.r * (1 - a) + c.r * a, s.v * (1 - a) + c.v * a, s.b * (1 - a) + c.b * a};
    pire = std::min(pire, kit::rapport_de_contraste(kit::luminance(m), kit::luminance(s)));
  }
  return pire;
}

// Raises the opacity by 0.02 until it reads, never above 1.
void elever(Hsla& texte, const kit::Echantillons& dessous) {
  while (texte.a < 1.0f && pire_rapport(texte, dessous) < kit::seuil_de_lecture)
    texte.a = std::min(1.0f, texte.a + 0.02f);
}

}  // namespace

void ajuster_contraste(PTheme& t) {
  kit::PPalette& p = t.palette;
  const bool voile_libre = t.custom_ground;
  const float voile_initial = t.veil;
  while (true) {
    const kit::Echantillons dessous = kit::glass_backdrop_samples(t, t.veil);
    for (Hsla* c : {&p.text_secondary, &p.text_tertiary})
      if (c->a < 1.0f) elever(*c, dessous);
    const bool lisibles = pire_rapport(p.text_secondary, dessous) >= kit::seuil_de_lecture &&
                          pire_rapport(p.text_tertiary, dessous) >= kit::seuil_de_lecture;
    if (lisibles || t.veil >= 1.0f || !voile_libre) break;
    t.veil = std::min(1.0f, t.veil + 0.02f);
  }
  if (t.veil != voile_initial) p.veil_color = Hsla::depuis_rgb(t.ground.base).avec_alpha(t.veil);
  if (voile_libre) {
    p.ink_secondary = p.text_secondary;
    p.ink_tertiary = p.text_tertiary;
  } else {
    const kit::Echantillons dessous = kit::glass_backdrop_samples(t, t.veil);
    for (Hsla* c : {&p.ink_secondary, &p.ink_tertiary})
      if (c->a < 1.0f) elever(*c, dessous);
  }
  // The glass ink set and the numbers follow the ink colours they match.
  t.secondary_alpha = p.ink_secondary.a;
  t.tertiary_alpha = p.ink_tertiary.a;
  t.glass_ink.text_secondary.a = p.ink_secondary.a;
  t.glass_ink.text_tertiary.a = p.ink_tertiary.a;
}

namespace {

const ValeurRequete* membre(const ValeurRequete& v, std::string_view cle) { return v.est_objet() ? v.trouver(cle) : nullptr; }

std::optional<std::string> texte(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  if (m && m->est_texte()) return m->texte();
  return std::nullopt;
}

std::vector<std::uint32_t> couleurs_de(const ValeurRequete& tableau, std::size_t maximum) {
  std::vector<std::uint32_t> c;
  for (const auto& e : tableau.elements()) {
    if (c.size() >= maximum) break;
    if (!e.est_texte()) continue;
    if (auto x = lire_couleur(e.texte())) c.push_back(*x);
  }
  return c;
}

}  // namespace

void appliquer_theme_app(Application& app) {
  const RequetesDuTheme* requetes = app.global<RequetesDuTheme>();
  if (!requetes || !requetes->demander) return;
  Habillage* habillage = app.global<Habillage>();
  const PTheme* actuel = app.global<PTheme>();
  const bool systeme_sombre = habillage ? habillage->systeme_sombre : actuel ? actuel->dark : false;

  auto lu = donnees::lire_json_general(requetes->demander("apparence.app", "{}"));
  const ValeurRequete reponse = lu && lu->est_objet() ? std::move(*lu) : ValeurRequete::objet();
  const auto schema = texte(reponse, "schema");
  const bool sombre_ou_noir = schema == "sombre" || schema == "noir";
  const bool mode_sombre = sombre_ou_noir ? true : schema == "clair" ? false : systeme_sombre;

  std::optional<std::array<std::uint32_t, 5>> palette;
  if (const ValeurRequete* pal = membre(reponse, "palette"); pal && pal->est_objet()) {
    std::array<std::uint32_t, 5> cinq{};
    bool toutes = true;
    const char* cles[] = {"fond", "colonne", "surface", "piste", "filet"};
    for (int i = 0; i < 5; ++i) {
      const auto t = texte(*pal, cles[i]);
      const auto c = t ? lire_couleur(*t) : std::nullopt;
      if (!c) toutes = false;
      else cinq[static_cast<std::size_t>(i)] = *c;
    }
    if (toutes) palette = cinq;
  }

  std::vector<std::uint32_t> couleurs_du_sol;
  bool sol_sombre = false;
  if (const ValeurRequete* sol = membre(reponse, "sol"); sol && sol->est_tableau()) {
    couleurs_du_sol = couleurs_de(*sol, 4);
    sol_sombre = sombre_ou_noir;
  } else if (const auto id = texte(reponse, "couleur")) {
    const ValeurRequete* catalogue = membre(reponse, "couleurs");
    if (catalogue && catalogue->est_tableau()) {
      for (const auto& e : catalogue->elements()) {
        if (!e.est_objet() || texte(e, "id") != id) continue;
        const ValeurRequete* degrade = membre(e, "degrade");
        if (degrade && degrade->est_tableau()) {
          couleurs_du_sol = couleurs_de(*degrade, SIZE_MAX);
          const ValeurRequete* s = membre(e, "sombre");
          sol_sombre = s && s->est_booleen() ? s->booleen() : true;
        }
        break;
      }
    }
  }
  if (couleurs_du_sol.size() < 2) couleurs_du_sol.clear();

  // The bubble colour, announced only when it changes.
  std::optional<std::uint32_t> bulle;
  if (const auto b = texte(reponse, "bulle")) bulle = lire_couleur(*b);
  const CouleurDeBulle* actuelle = app.global<CouleurDeBulle>();
  const std::optional<std::uint32_t> avant = actuelle ? actuelle->couleur : std::nullopt;
  if (bulle != avant && (bulle || actuelle)) {
    app.fixer_global(CouleurDeBulle{bulle});
    app.redessiner_les_fenetres();
  }

  std::optional<PGroundSpec> sol;
  const SolImpose* impose = app.global<SolImpose>();
  if (impose && impose->sol) sol = sol_depuis_couleurs(impose->sol->nom, impose->sol->couleurs, mode_sombre);
  else if (!couleurs_du_sol.empty()) sol = sol_depuis_couleurs("ambiance", couleurs_du_sol, sol_sombre);
  else if (schema == "noir") sol = sol_noir();
  const bool sombre = sol ? sol->dark : mode_sombre;

  const auto ambiance = texte(reponse, "ambiance");
  const bool or_ = ambiance == "or-blanc" || ambiance == "or-royal" || ambiance == "laiton";

  EntreesDuTheme entrees{couleurs_du_sol, sol_sombre, palette, mode_sombre, {}, {}, or_};
  if (impose && impose->sol) {
    entrees.nom_du_sol = impose->sol->nom;
    entrees.liste_du_sol = impose->sol->couleurs;
  } else if (sol) {
    entrees.nom_du_sol = sol->name;
  }
  if (habillage && habillage->dernieres == entrees && actuel && actuel->dark == sombre) {
    bool meme_fond = true;
    if (palette) meme_fond = actuel->palette.background == Hsla::depuis_rgb(Couleur::rgb((*palette)[0])).avec_alpha(1);
    if (meme_fond) return;
  }

  PTheme t = sol ? PTheme::from_ground(*sol) : PTheme::built_in(mode_sombre);
  if (actuel) kit::garder_les_reglages(*actuel, t);
  if (palette) {
    const Couleur surface = Couleur::rgb((*palette)[2]);
    // The sRGB luminance of the surface says whether the palette is dark.
    const bool palette_sombre = kit::luminance(surface.r, surface.v, surface.b) < 0.2;
    if (palette_sombre == t.dark) {
      auto h = [&](std::size_t i) { return Hsla::depuis_rgb(Couleur::rgb((*palette)[i])).avec_alpha(1); };
      t.palette.background = h(0);
      t.palette.surface_sunken = h(1);
      t.palette.surface = h(2);
      t.palette.track = h(3);
      t.palette.divider = h(4);
    }
  }
  ajuster_contraste(t);
  t = kit::apply_accent(std::move(t), or_ ? std::optional<Couleur>(Couleur{0.9137f, 0.7882f, 0.4745f, 1}) : std::nullopt);
  if (habillage) habillage->dernieres = entrees;
  kit::remplacer_le_theme(app, std::move(t));
}

void suivre_apparence_systeme(bool sombre, bool explicite, Application& app) {
  if (Habillage* h = app.global<Habillage>()) {
    if (!(!explicite && h->systeme_explicite)) {
      h->systeme_sombre = sombre;
      h->systeme_explicite = explicite;
    }
  } else {
    auto ecouteur = app.nouvelle_entite<Ecouteur>();
    app.observer(ecouteur.id(), [](Application& a) { appliquer_theme_app(a); }).detacher();
    Habillage nouveau;
    nouveau.ecouteur = ecouteur;
    nouveau.systeme_sombre = sombre;
    nouveau.systeme_explicite = explicite;
    app.fixer_global(std::move(nouveau));
  }
  appliquer_theme_app(app);
}

void suivre_la_fenetre(cadriciel::cadre::FenetreDuCadre& fenetre, Application& app) {
  (void)app;
  fenetre.observer_l_apparence([](cadriciel::plateforme::Apparence a, Application& app) {
    Habillage* h = app.global<Habillage>();
    if (h && !h->systeme_explicite) {
      h->systeme_sombre = cadriciel::plateforme::est_sombre(a);
      appliquer_theme_app(app);
    }
    return true;
  });
}

}  // namespace orvath::ecrans::theme_app
