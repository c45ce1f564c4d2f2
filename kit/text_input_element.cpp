// The text input drawn: the root box with its keys, pointer and input
// method, and the text element that lays out, scrolls and paints the text,
// its selection, caret, placeholder and decorations, and leaves the layout
// in the entity for the pointer and the caret.

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "kit/roles.hpp"
#include "kit/text_input.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

namespace plateforme = cadriciel::plateforme;
using cadre::Bornes;
using cadre::ContexteDeFenetre;
using cadre::Couleur;
using cadre::Point2;
using cadre::RunDeTexte;
using cadre::StyleDeTexte;

namespace {

constexpr const char* actions_du_champ[] = {
    "Backspace", "Delete",         "DeleteWordLeft",  "Left",      "Right",     "Up",
    "Down",      "Home",           "End",             "WordLeft",  "WordRight", "SelectLeft",
    "SelectRight", "SelectUp",     "SelectDown",      "SelectHome", "SelectEnd", "SelectWordLeft",
    "SelectWordRight", "SelectAll", "Copy",           "Cut",       "Paste",     "Enter",
    "Newline",   "ShowCharacterPalette"};

bool debut_de_caractere(std::string_view t, std::uint64_t i) {
  return i == 0 || i >= t.size() || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80;
}

float arrondi(float v) { return std::round(v); }  // half away from zero

float facteur(const std::vector<float>& f, std::size_t i) { return i < f.size() ? f[i] : 1.0f; }

// What is laid out: the text, its presentation, or the placeholder.
struct Contenu {
  std::string texte;
  std::vector<PTextPresentation::DisplayRun> spans;
  std::optional<PTextRange> composition;
  std::vector<float> tailles;
  std::vector<float> espacements;
  bool invite = false;
};

Contenu contenu_de(const PTextInput& t) {
  Contenu c;
  if (t.text.empty()) {
    c.texte = t.placeholder;
    c.invite = true;
    return c;
  }
  if (const auto* p = t.current_presentation()) {
    c.texte = p->display;
    c.spans = p->display_runs;
    c.tailles = p->first_line_factors;
    c.espacements = p->second_line_factors;
    if (t.composition)
      c.composition = PTextRange{t.to_display_offset(t.composition->start), t.to_display_offset(t.composition->end)};
    return c;
  }
  c.texte = t.text;
  c.composition = t.composition;
  return c;
}

std::vector<RunDeTexte> runs_de(const Contenu& c, StyleDeTexte base) {
  const std::uint64_t n = c.texte.size();
  std::vector<std::uint64_t> bornes{0, n};
  for (const auto& s : c.spans) {
    bornes.push_back(std::min(s.display_start, n));
    bornes.push_back(std::min(s.display_end, n));
  }
  if (c.composition) {
    bornes.push_back(std::min(c.composition->start, n));
    bornes.push_back(std::min(c.composition->end, n));
  }
  std::erase_if(bornes, [&](std::uint64_t b) { return !debut_de_caractere(c.texte, b); });
  std::sort(bornes.begin(), bornes.end());
  bornes.erase(std::unique(bornes.begin(), bornes.end()), bornes.end());
  std::vector<RunDeTexte> runs;
  if (bornes.size() < 2) {
    runs.push_back({0, base});
    return runs;
  }
  for (std::size_t i = 0; i + 1 < bornes.size(); ++i) {
    const std::uint64_t a = bornes[i], b = bornes[i + 1];
    RunDeTexte r{b - a, base};
    for (const auto& s : c.spans) {
      if (s.display_start > a || s.display_end < b) continue;
      if (s.style.gras) r.style.graisse = 600;
      if (s.style.italique) r.style.italique = true;
      if (s.style.monospace) r.style.famille = "IBM Plex Mono";
      if (s.style.couleur) r.style.couleur = s.style.couleur->en_rgb();
      if (s.style.fond) r.fond = s.style.fond->en_rgb();
    }
    for (const auto& s : c.spans) {
      if (s.display_start > a || s.display_end < b) continue;
      if (s.style.souligne) r.souligne = cadre::Trait{r.style.couleur, 1};
      if (s.style.barre) r.barre = cadre::Trait{r.style.couleur, 1};
    }
    if (c.composition && c.composition->start <= a && b <= c.composition->end && c.composition->start < c.composition->end)
      r.souligne = cadre::Trait{r.style.couleur, 1};
    runs.push_back(std::move(r));
  }
  return runs;
}

// The display lines laid out, one a "\n"-separated line.
std::vector<PInputLine> disposer(PLineCache& cache, cadre::SystemeDeTexte& systeme, const std::string& texte,
                                 const std::vector<RunDeTexte>& runs, std::optional<float> largeur,
                                 const std::vector<float>& tailles) {
  std::vector<PInputLine> lignes;
  std::uint64_t debut = 0;
  for (std::size_t i = 0;; ++i) {
    const auto fin_ = texte.find('\n', debut);
    const std::uint64_t fin = fin_ == std::string::npos ? texte.size() : fin_;
    std::vector<RunDeTexte> coupes;
    std::uint64_t a = 0;
    for (const auto& r : runs) {
      const std::uint64_t b = a + r.longueur;
      const std::uint64_t p = std::max(a, debut), q = std::min(b, fin);
      if (p < q) {
        RunDeTexte c = r;
        c.longueur = q - p;
        coupes.push_back(std::move(c));
      }
      a = b;
    }
    if (coupes.empty()) coupes.push_back({0, runs.empty() ? StyleDeTexte{} : runs.front().style});
    const float f = facteur(tailles, i);
    for (auto& c : coupes) c.style.taille *= f;
    lignes.push_back({debut, cache.line(systeme, std::string_view(texte).substr(debut, fin - debut), std::move(coupes),
                                        largeur)});
    if (fin_ == std::string::npos) break;
    debut = fin + 1;
  }
  return lignes;
}

std::vector<float> hauteurs(std::size_t n, float ligne, const std::vector<float>& tailles,
                            const std::vector<float>& espacements) {
  std::vector<float> h(n);
  for (std::size_t i = 0; i < n; ++i) h[i] = arrondi(ligne * facteur(tailles, i) * facteur(espacements, i));
  return h;
}

// The focused input's channel for the platform's input method.
class CanalDuChamp final : public plateforme::SaisieDeTexte {
 public:
  CanalDuChamp(cadre::Application& app, cadre::EntiteFaible<PTextInput> entite, ContexteDeFenetre* w)
      : app_(app), entite_(std::move(entite)), w_(w) {}
  std::optional<std::pair<std::string, plateforme::PlageUtf16>> texte_dans(plateforme::PlageUtf16 p) override {
    auto e = entite_.promouvoir();
    if (!e) return std::nullopt;
    return e->lire().text_in_range(p);
  }
  std::optional<plateforme::SelectionUtf16> selection() override {
    auto e = entite_.promouvoir();
    if (!e) return std::nullopt;
    return e->lire().selection_utf16();
  }
  std::optional<plateforme::PlageUtf16> composition() override {
    auto e = entite_.promouvoir();
    if (!e) return std::nullopt;
    return e->lire().composition_utf16();
  }
  void finir_la_composition() override {
    (void)app_.mettre_a_jour(entite_, [&](PTextInput& t, PTextInputCx& cx) { t.end_composition(cx, w_); });
  }
  void remplacer(std::optional<plateforme::PlageUtf16> p, std::string_view texte) override {
    (void)app_.mettre_a_jour(entite_, [&](PTextInput& t, PTextInputCx& cx) { t.replace_text(p, texte, cx, w_); });
  }
  void composer(std::optional<plateforme::PlageUtf16> p, std::string_view texte,
                std::optional<plateforme::PlageUtf16> selection) override {
    (void)app_.mettre_a_jour(entite_,
                             [&](PTextInput& t, PTextInputCx& cx) { t.compose_text(p, texte, selection, cx, w_); });
  }
  std::optional<plateforme::Rectangle> bornes_de(plateforme::PlageUtf16 p) override {
    auto e = entite_.promouvoir();
    if (!e) return std::nullopt;
    const PTextInput& t = e->lire();
    if (!t.shaped_text || t.shaped_text->display != t.display_text()) return std::nullopt;
    const PShapedText& s = *t.shaped_text;
    const auto [a, b] = utf16_to_offsets(t.text, p.debut, p.fin);
    const Point2 pa = s.position_for_offset(t.to_display_offset(a));
    const Point2 pb = s.position_for_offset(t.to_display_offset(b));
    const float h = s.lines.empty() ? s.line_height : s.row_heights[s.line_at(pa.y + 0.5f)];
    const float droite = pb.y == pa.y ? pb.x : s.bounds.largeur;
    return plateforme::Rectangle{{s.origin.x + pa.x, s.origin.y + pa.y}, {std::max(0.0f, droite - pa.x), h}};
  }

 private:
  cadre::Application& app_;
  cadre::EntiteFaible<PTextInput> entite_;
  ContexteDeFenetre* w_;
};

// The element that lays out and paints the text.
class TexteDuChamp final : public cadre::Element {
 public:
  explicit TexteDuChamp(cadre::Entite<PTextInput> entite) : entite_(std::move(entite)) {}

  cadre::IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override {
    style_ = cx.style_de_texte();
    systeme_ = cx.systeme_de_texte();
    ligne_ = arrondi(style_.hauteur_de_ligne_px());
    const PTextInput& t = entite_.lire();
    cadre::StyleDeMiseEnPage s;
    s.largeur = cadre::Longueur::fraction(1);
    if (!t.multi_line || !systeme_) {
      t.line_cache->next_frame();
      s.hauteur = cadre::Longueur::px(ligne_);
      return cx.mise_en_page().nouveau(s);
    }
    if (t.min_rows > t.max_rows) std::abort();  // a programming error of the owner
    Contenu c = contenu_de(t);
    auto runs = runs_de(c, style_base(t, c.invite, cx));
    auto* systeme = systeme_;
    t.line_cache->next_frame();
    const float ligne = ligne_, mini = static_cast<float>(t.min_rows), maxi = static_cast<float>(t.max_rows);
    return cx.mise_en_page().nouveau_mesure(
        s,
        [systeme, cache = t.line_cache, c = std::move(c), runs = std::move(runs), ligne, mini, maxi](
            std::optional<float> largeur_connue, std::optional<float>, std::optional<float> largeur_disponible,
            std::optional<float>) {
          const float largeur = largeur_connue ? *largeur_connue : largeur_disponible ? *largeur_disponible : 10000.0f;
          const auto lignes = disposer(*cache, *systeme, c.texte, runs, largeur, c.tailles);
          const auto h = hauteurs(lignes.size(), ligne, c.tailles, c.espacements);
          float total = 0;
          for (std::size_t i = 0; i < lignes.size(); ++i) total += static_cast<float>(lignes[i].line->rangees()) * h[i];
          return cadre::TailleDeContenu{largeur, std::clamp(total, ligne * mini, ligne * maxi)};
        },
        false);
  }

  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override {
    cadre::Application* app = cx.application();
    const PTextInput& t = entite_.lire();
    const PRoles roles = app ? PRoles::de(PTheme::global(*app)) : PRoles{};
    Contenu c = contenu_de(t);
    invite_ = c.invite;
    PShapedText s;
    s.display = c.texte;
    s.line_height = ligne_;
    s.bounds = bornes;
    if (systeme_)
      s.lines = disposer(*t.line_cache, *systeme_, c.texte, runs_de(c, style_base(t, c.invite, cx)),
                         t.multi_line ? std::optional<float>(bornes.largeur) : std::nullopt, c.tailles);
    s.row_heights = hauteurs(s.lines.size(), ligne_, c.tailles, c.espacements);

    const std::uint64_t curseur = t.cursor_offset();
    const Point2 pc = c.invite ? Point2{} : s.position_for_offset(t.to_display_offset(curseur));
    const std::size_t lc = s.line_at(pc.y + 0.5f);
    const float row_h = s.lines.empty() ? ligne_ : s.row_heights[lc];
    const float hauteur_du_caret = arrondi(row_h / std::max(1.0f, facteur(c.espacements, lc)));
    const float retrait = arrondi((row_h - hauteur_du_caret) * 0.5f);

    Point2 defilement = t.scroll;
    const float total = s.total_height();
    std::pair<std::uint64_t, std::uint64_t> pour{curseur, t.text.size()};
    if (!t.multi_line) {
      defilement.y = 0;
      if (pc.x + defilement.x < 0) defilement.x = -pc.x;
      else if (pc.x + defilement.x > bornes.largeur - 2) defilement.x = bornes.largeur - 2 - pc.x;
      const float contenu = s.lines.empty() ? 0 : s.lines.front().line->largeur();
      defilement.x = std::clamp(defilement.x, std::min(bornes.largeur - 2 - contenu, 0.0f), 0.0f);
    } else {
      defilement.x = 0;
      if (t.scrolled_for != pour) {
        if (pc.y + defilement.y < 0) defilement.y = -pc.y;
        else if (pc.y + row_h + defilement.y > bornes.hauteur) defilement.y = bornes.hauteur - pc.y - row_h;
      }
      defilement.y = std::clamp(defilement.y, std::min(bornes.hauteur - total, 0.0f), 0.0f);
    }
    const float limite = t.multi_line ? std::max(total - bornes.hauteur, 0.0f) : 0.0f;
    s.origin = {bornes.x + defilement.x, bornes.y + defilement.y};
    const Point2 o = s.origin;
    focalise_ = cx.dispatch().est_focalise(t.focus_handle);

    fonds_.clear();
    dessus_.clear();
    coches_.clear();
    caret_.reset();
    zones_.clear();
    // Selection.
    const std::uint64_t sa = t.to_display_offset(t.selection.start), sb = t.to_display_offset(t.selection.end);
    if (sa < sb && !c.invite)
      for (const Bornes& r : s.selection_rects(sa, sb, bornes.largeur))
        fonds_.push_back(quad(r.decalee(o.x, o.y), roles.accent.fois_alpha(focalise_ ? 0.25f : 0.12f)));
    if (t.selection.empty() && focalise_ && t.caret_shown && !t.read_only)
      caret_ = quad({pc.x + o.x, pc.y + o.y + retrait + 1, 2, hauteur_du_caret - 2}, roles.texte_principal);

    std::vector<PHotZone> zones;
    const auto* p = t.current_presentation();
    if (p && !c.invite) decorer(*p, s, c, bornes, zones);

    const cadre::Bornes masque = cx.masque().intersection(bornes);
    for (auto& z : zones) {
      const Bornes r = z.rect.intersection(masque);
      if (r.est_vide()) continue;
      z.rect = r;
      z.hitbox = cx.inserer_zone(r);
      zones_.push_back(z);
    }
    if (!app) return;
    app->mettre_a_jour(entite_, [&](PTextInput& e, PTextInputCx&) {
      e.shaped_text = std::move(s);
      e.scroll = defilement;
      e.scroll_limit = limite;
      e.scrolled_for = pour;
      e.hot_zones = zones_;
    });
  }

  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override {
    const PTextInput& t = entite_.lire();
    if (focalise_ && cx.application())
      cx.fixer_saisie(std::make_shared<CanalDuChamp>(*cx.application(), entite_.faible(), &cx));
    for (const auto& z : zones_)
      if (z.hitbox) cx.demander_curseur(plateforme::Curseur::main, *z.hitbox);
    // What assistive technology reads: the value, character by character.
    const std::string valeur = invite_ ? std::string() : (t.shaped_text ? t.shaped_text->display : t.text);
    cadre::DescriptionAccessible d{.role = t.multi_line ? cadre::RoleAccessible::zone_de_texte
                                                        : cadre::RoleAccessible::champ_de_texte,
                                   .nom = t.label,
                                   .valeur = valeur};
    cx.accessibilite().ouvrir(std::move(d), bornes, true, focalise_);
    cadre::DescriptionAccessible run{.role = cadre::RoleAccessible::texte, .nom = "", .valeur = valeur};
    for (std::size_t i = 0; i < valeur.size();) {
      std::size_t n = 1;
      while (i + n < valeur.size() && !debut_de_caractere(valeur, i + n)) ++n;
      run.octets_des_caracteres.push_back(static_cast<std::uint8_t>(n));
      i += n;
    }
    cx.accessibilite().ouvrir(std::move(run), bornes, false, false);
    cx.accessibilite().fermer();
    cx.accessibilite().fermer();

    cx.pousser_masque(bornes);
    auto& scene = cx.scene_en_cours();
    const float op = cx.opacite();
    const auto ajouter = [&](cadre::Quadrilatere q) {
      q.masque = cx.masque();
      q.fond = q.fond.avec_opacite(op);
      q.couleur_de_bordure = q.couleur_de_bordure.avec_opacite(op);
      scene.ajouter(std::move(q));
    };
    for (const auto& q : fonds_) ajouter(q);
    if (t.shaped_text) {
      const PShapedText& s = *t.shaped_text;
      // Only the lines that show: a long body scrolls most of them away.
      const cadre::Bornes& m = cx.masque();
      float y = s.origin.y;
      for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const float h = static_cast<float>(s.lines[i].line->rangees()) * s.row_heights[i];
        if (y < m.bas() && y + h > m.y) s.lines[i].line->peindre({s.origin.x, y}, s.row_heights[i], cx);
        y += h;
      }
    }
    std::size_t k = 0;
    for (const auto& q : dessus_) {
      ajouter(q);
      for (; k < coches_.size() && coches_[k].apres == &q - dessus_.data(); ++k) {
        const auto& c = coches_[k];
        StyleDeTexte st = style_;
        st.graisse = 600;
        st.taille = 0.7f * c.boite.hauteur;
        st.hauteur_de_ligne = 1.0f / 0.7f;
        st.couleur = c.couleur.avec_opacite(op);
        const float l = systeme_ ? systeme_->largeur("\u2713", st) : 0;
        scene.ajouter(cadre::LigneDeTexte{c.boite.x + (c.boite.largeur - l) / 2, c.boite.y, cx.masque(), "\u2713", st});
      }
    }
    if (caret_) ajouter(*caret_);
    cx.retirer_masque();
  }

 private:
  struct Coche {
    std::ptrdiff_t apres = 0;  // index of the box quad it is drawn over
    Bornes boite;
    Couleur couleur;
  };
  static cadre::Quadrilatere quad(const Bornes& b, const Hsla& fond) {
    cadre::Quadrilatere q;
    q.bornes = b;
    q.fond = fond.en_rgb();
    return q;
  }

  StyleDeTexte style_base(const PTextInput&, bool invite, ContexteDeFenetre& cx) const {
    StyleDeTexte s = style_;
    if (invite && cx.application()) s.couleur = PRoles::de(PTheme::global(*cx.application())).texte_secondaire.en_rgb();
    return s;
  }

  void decorer(const PTextPresentation& p, const PShapedText& s, const Contenu& c, const Bornes& bornes,
               std::vector<PHotZone>& zones) {
    const Point2 o = s.origin;
    for (const auto& a : p.anchored) {
      const Point2 pos = s.position_for_offset(a.display_offset);
      const std::size_t k = s.line_at(pos.y + 0.5f);
      const float row_h = s.lines.empty() ? ligne_ : s.row_heights[k];
      const float fs = style_.taille * facteur(c.tailles, k);
      if (const auto* b = std::get_if<PTaskBox>(&a.payload)) {
        const float cote = arrondi(fs * 1.1f);
        const Bornes boite{pos.x + 1 + o.x, pos.y + (row_h - cote) / 2 + o.y, cote, cote};
        cadre::Quadrilatere q = quad(boite, b->fait ? b->couleur : Hsla{});
        q.rayons = {cote / 2, cote / 2, cote / 2, cote / 2};
        q.couleur_de_bordure = b->couleur.en_rgb();
        if (!b->fait) q.bordures = {1.5f, 1.5f, 1.5f, 1.5f};
        dessus_.push_back(q);
        if (b->fait) coches_.push_back({static_cast<std::ptrdiff_t>(dessus_.size() - 1), boite, b->couleur_de_coche.en_rgb()});
        if (b->action)
          zones.push_back({boite.agrandie(4), std::nullopt,
                           PHotZone::ReplaceRange{b->action->debut, b->action->fin,
                                                  std::make_shared<const std::string>(b->action->remplacement)}});
      } else if (const auto* b = std::get_if<PQuoteBar>(&a.payload)) {
        cadre::Quadrilatere q = quad({pos.x + 2 + o.x, pos.y + 2 + o.y, 3, row_h - 4}, b->couleur);
        q.rayons = {1.5f, 1.5f, 1.5f, 1.5f};
        dessus_.push_back(q);
      } else if (const auto* b = std::get_if<PRule>(&a.payload)) {
        dessus_.push_back(quad({bornes.x, pos.y + o.y + row_h * 0.5f, bornes.largeur, 1}, b->couleur));
      } else if (const auto* b = std::get_if<PTableRow>(&a.payload)) {
        std::vector<float> xs;
        for (const auto& [bord, _] : b->bords_de_colonnes) xs.push_back(s.position_for_offset(bord).x);
        if (xs.size() < 2 || !(xs.back() > xs.front())) continue;
        const Bornes rangee{xs.front() + o.x, pos.y + o.y, xs.back() - xs.front(), row_h};
        const float haut = b->premiere ? 6.0f : 0.0f, bas = b->derniere ? 6.0f : 0.0f;
        if (b->remplie) {
          cadre::Quadrilatere q = quad(rangee, b->remplissage);
          q.rayons = {haut, haut, bas, bas};
          fonds_.insert(fonds_.begin(), q);
        }
        cadre::Quadrilatere cadre_ = quad(rangee, Hsla{});
        cadre_.rayons = {haut, haut, bas, bas};
        cadre_.couleur_de_bordure = b->bordure.en_rgb();
        cadre_.bordures = {(b->ligne_au_dessus || b->premiere) ? 1.0f : 0.0f, 1, b->derniere ? 1.0f : 0.0f, 1};
        dessus_.push_back(cadre_);
        for (std::size_t i = 1; i + 1 < xs.size(); ++i)
          dessus_.push_back(quad({xs[i] + o.x, pos.y + o.y, 1, row_h}, b->bordure));
      }
    }
    for (const auto& l : p.annotations)
      for (const Bornes& r : s.selection_rects(l.display_start, l.display_end, bornes.largeur))
        zones.push_back({r.decalee(o.x, o.y), std::nullopt, PHotZone::OpenLink{l.text}});
  }

  cadre::Entite<PTextInput> entite_;
  StyleDeTexte style_;
  cadre::SystemeDeTexte* systeme_ = nullptr;
  float ligne_ = 0;
  bool invite_ = false;
  bool focalise_ = false;
  std::vector<cadre::Quadrilatere> fonds_;
  std::vector<cadre::Quadrilatere> dessus_;
  std::vector<Coche> coches_;
  std::optional<cadre::Quadrilatere> caret_;
  std::vector<PHotZone> zones_;
};

}  // namespace

std::shared_ptr<const cadre::LigneEnveloppee> PLineCache::line(cadre::SystemeDeTexte& systeme, std::string_view texte,
                                                               std::vector<RunDeTexte> runs,
                                                               std::optional<float> largeur) {
  // The key: the wrap width, each run's length and look, then the text.
  std::string cle;
  const auto octets = [&](const auto& v) { cle.append(reinterpret_cast<const char*>(&v), sizeof v); };
  octets(largeur.has_value());
  octets(largeur.value_or(0));
  for (const auto& r : runs) {
    octets(r.longueur);
    cle += r.style.famille;
    cle += '\0';
    octets(r.style.taille);
    octets(r.style.hauteur_de_ligne);
    octets(r.style.graisse);
    octets(r.style.italique);
    octets(r.style.couleur);
    octets(r.fond.has_value());
    octets(r.fond.value_or(Couleur{}));
    octets(r.souligne.has_value());
    octets(r.souligne.value_or(cadre::Trait{}));
    octets(r.barre.has_value());
    octets(r.barre.value_or(cadre::Trait{}));
  }
  cle += texte;
  if (auto it = courant_.find(cle); it != courant_.end()) return it->second;
  if (auto it = precedent_.find(cle); it != precedent_.end()) {
    auto l = it->second;
    courant_.emplace(std::move(cle), l);
    return l;
  }
  auto l = std::make_shared<const cadre::LigneEnveloppee>(cadre::LigneEnveloppee::disposer(systeme, texte, std::move(runs), largeur));
  courant_.emplace(std::move(cle), l);
  return l;
}

void PLineCache::next_frame() {
  precedent_ = std::move(courant_);
  courant_.clear();
}

cadre::ElementBoite text_input_view(const cadre::Entite<PTextInput>& input) {
  return cadre::composant([input](ContexteDeFenetre& cx) -> cadre::ElementBoite {
    cadre::Application* app = cx.application();
    cx.suivre_entite(input.id());
    const bool focalise = cx.dispatch().est_focalise(input.lire().focus_handle);
    if (app)
      app->mettre_a_jour(input, [&](PTextInput& t, PTextInputCx& ecx) {
        if (t.presenter) {
          t.presentation.reset();
          presentation(t.text, t.presenter, t.presentation, *app);
        }
        if (focalise && !t.blink_task) t.wake_caret(ecx);
        else if (!focalise) t.blink_task.reset();
      });
    const PTextInput& t = input.lire();
    const auto faible = input.faible();
    ContexteDeFenetre* w = &cx;
    auto racine = cadre::div();
    racine->id("p-text-input")
        .contexte(cadre::ContexteDeTouches::analyser("PTextInput").value())
        .focalisable(t.focus_handle)
        .arret_de_tabulation()
        .style([&](cadre::Style& s) {
          s.affichage = cadre::ModeDAffichage::bloc;
          s.largeur = cadre::Dimension::pourcent(100);
          s.texte.famille = "IBM Plex Sans";
          s.texte.graisse = 400;
          s.texte.taille = cadre::Dimension::px(13);
          s.texte.hauteur_de_ligne = 16.9f / 13.0f;
          if (!t.read_only) s.curseur = plateforme::Curseur::texte;
        });
    // What changes the entity notifies it, and the window draws again.
    const auto mettre_a_jour = [faible, w](auto&& f) {
      if (w->application()) (void)w->application()->mettre_a_jour(faible, f);
    };
    for (const char* nom : actions_du_champ)
      racine->sur_action(std::string("p_text_input::") + nom,
                         [mettre_a_jour, nom, w](cadre::Phase phase, cadre::Propagation& p) {
                           if (phase != cadre::Phase::remontee) return;
                           mettre_a_jour([&](PTextInput& e, PTextInputCx& ecx) { e.run_action(nom, ecx, w); });
                           p.arreter();
                         });
    racine->sur_saisie([mettre_a_jour, w](const std::string& texte) {
      mettre_a_jour([&](PTextInput& e, PTextInputCx& ecx) { e.replace_text(std::nullopt, texte, ecx, w); });
    });
    racine->sur_bouton_enfonce([mettre_a_jour, w](const plateforme::BoutonEnfonce& b, cadre::Propagation&,
                                                  ContexteDeFenetre&) {
      if (b.bouton != plateforme::BoutonSouris::gauche) return;
      mettre_a_jour([&](PTextInput& e, PTextInputCx& ecx) {
        e.press({static_cast<float>(b.position.x), static_cast<float>(b.position.y)}, b.nombre_de_clics,
                b.modificateurs.maj, ecx, w);
      });
    });
    const auto fin_du_glisser = [mettre_a_jour](const plateforme::BoutonRelache& b, auto&&...) {
      if (b.bouton != plateforme::BoutonSouris::gauche) return;
      mettre_a_jour([](PTextInput& e, PTextInputCx&) { e.dragging = false; });
    };
    racine->sur_bouton_relache(
        [fin_du_glisser](const plateforme::BoutonRelache& b, cadre::Propagation&, ContexteDeFenetre&) { fin_du_glisser(b); });
    racine->sur_relache_partout(
        [fin_du_glisser](const plateforme::BoutonRelache& b, cadre::Propagation&, ContexteDeFenetre&) { fin_du_glisser(b); });
    racine->sur_deplacement([mettre_a_jour, w](const plateforme::PointeurDeplace& d, cadre::Propagation&,
                                               ContexteDeFenetre&) {
      mettre_a_jour([&](PTextInput& e, PTextInputCx& ecx) {
        if (e.dragging)
          e.extend_selection(e.offset_at_point({static_cast<float>(d.position.x), static_cast<float>(d.position.y)}),
                             ecx, w);
      });
    });
    racine->sur_molette([faible, w](const plateforme::Molette& m, cadre::Propagation& p, ContexteDeFenetre&) {
      if (!w->application()) return;
      const bool lignes = std::holds_alternative<plateforme::DeltaEnLignes>(m.delta);
      const double dy = lignes ? std::get<plateforme::DeltaEnLignes>(m.delta).y : std::get<plateforme::DeltaEnPixels>(m.delta).y;
      auto r = w->application()->mettre_a_jour(
          faible, [&](PTextInput& e, PTextInputCx& ecx) { return e.wheel(static_cast<float>(dy), lignes, ecx); });
      if (r && *r) p.arreter();
    });
    racine->enfant(std::make_unique<TexteDuChamp>(input));
    return racine;
  });
}

}  // namespace orvath::kit
