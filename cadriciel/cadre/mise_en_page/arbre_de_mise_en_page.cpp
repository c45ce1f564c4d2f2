#include "cadriciel/cadre/mise_en_page/arbre_de_mise_en_page.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvath::cadriciel::cadre {

namespace {

constexpr float infini = std::numeric_limits<float>::infinity();

bool est_ligne(DirectionFlex d) { return d == DirectionFlex::ligne || d == DirectionFlex::ligne_inverse; }
bool est_inverse(DirectionFlex d) { return d == DirectionFlex::ligne_inverse || d == DirectionFlex::colonne_inverse; }

float borner(float v, float min, float max) { return std::max(min, std::min(v, max)); }

// Padding in pixels, fractions taken of the containing block's width
// (none: they count as 0, as in intrinsic sizes).
Cotes<float> remplissage_resolu(const StyleDeMiseEnPage& s, std::optional<float> reference) {
  return {s.remplissage.haut.resoudre(reference).value_or(0), s.remplissage.droite.resoudre(reference).value_or(0),
          s.remplissage.bas.resoudre(reference).value_or(0), s.remplissage.gauche.resoudre(reference).value_or(0)};
}

bool a_des_fractions(const Cotes<Longueur>& c) {
  return c.haut.unite == Longueur::Unite::fraction || c.droite.unite == Longueur::Unite::fraction ||
         c.bas.unite == Longueur::Unite::fraction || c.gauche.unite == Longueur::Unite::fraction;
}

// Padding plus border on each side.
Cotes<float> remplissage_et_bordure(const StyleDeMiseEnPage& s, std::optional<float> reference) {
  const Cotes<float> r = remplissage_resolu(s, reference);
  return {r.haut + s.bordures.haut, r.droite + s.bordures.droite, r.bas + s.bordures.bas,
          r.gauche + s.bordures.gauche};
}

std::optional<float> moins(std::optional<float> a, float b) {
  if (!a) return std::nullopt;
  return std::max(0.0f, *a - b);
}

}  // namespace

// A flex item during the layout of its container; main and cross in the
// container's axes, margins flow-relative (start is main-start or
// cross-start, which a reverse direction puts on the physical end).
struct ArbreDeMiseEnPage::Element {
  IdNoeud id = 0;
  Alignement alignement = Alignement::etirer;
  float marge_debut = 0, marge_fin = 0;            // main axis
  bool marge_debut_auto = false, marge_fin_auto = false;
  float marge_c_debut = 0, marge_c_fin = 0;        // cross axis
  bool marge_c_debut_auto = false, marge_c_fin_auto = false;
  float base = 0;            // flex base size
  float hypothetique = 0;    // hypothetical main size
  float min = 0, max = infini;
  float cible = 0;           // target main size
  bool gele = false;
  float plancher = 0;        // padding and border along the main axis
  std::optional<float> croix_style;
  // The cross size a stretched item of a single line of definite cross
  // size gets in the end, known from the start.
  std::optional<float> croix_etiree;
  float croix_min = 0, croix_max = infini, croix_plancher = 0;
  float croix = 0;           // cross size
  float pos = 0, pos_croix = 0;
  float marges_principales() const { return marge_debut + marge_fin; }
  float marges_croix() const { return marge_c_debut + marge_c_fin; }
};

// The working lists of one container being laid out.
struct ArbreDeMiseEnPage::Brouillon {
  std::vector<Element> elements;
  std::vector<std::pair<std::size_t, std::size_t>> lignes;  // [debut, fin) of `elements`
  std::vector<float> croix_des_lignes;
  std::vector<float> ecarts_min_max;
};

ArbreDeMiseEnPage::ArbreDeMiseEnPage() = default;
ArbreDeMiseEnPage::~ArbreDeMiseEnPage() = default;
ArbreDeMiseEnPage::ArbreDeMiseEnPage(ArbreDeMiseEnPage&&) noexcept = default;
ArbreDeMiseEnPage& ArbreDeMiseEnPage::operator=(ArbreDeMiseEnPage&&) noexcept = default;

IdNoeud ArbreDeMiseEnPage::nouveau(const StyleDeMiseEnPage& style, std::span<const IdNoeud> enfants) {
  const auto id = static_cast<IdNoeud>(noeuds_.size());
  noeuds_.emplace_back().style = style;
  fixer_enfants(id, enfants);
  return id;
}

IdNoeud ArbreDeMiseEnPage::nouveau_mesure(const StyleDeMiseEnPage& style, Mesure mesure,
                                          bool lit_la_hauteur_disponible) {
  const auto id = static_cast<IdNoeud>(noeuds_.size());
  Noeud& n = noeuds_.emplace_back();
  n.style = style;
  n.mesure = std::move(mesure);
  n.mesure_lit_la_hauteur = lit_la_hauteur_disponible;
  return id;
}

void ArbreDeMiseEnPage::preparer(IdNoeud id) {
  // The height available reaches a node's sizes only through the
  // measures of its leaves (a container hands it down as its items' cross
  // room, and breaks no lines with it); whether a height is definite, only
  // through row gaps in fractions.
  bool disponible = noeuds_[id].mesure && noeuds_[id].mesure_lit_la_hauteur;
  bool definie = noeuds_[id].style.ecart_lignes.unite == Longueur::Unite::fraction;
  bool feuille = true;
  for (IdNoeud e : enfants(id)) {
    preparer(e);
    const Noeud& enfant = noeuds_[e];
    disponible = disponible || enfant.depend_de_la_hauteur_disponible;
    definie = definie || enfant.depend_de_la_hauteur_definie;
    if (enfant.style.affichage != Affichage::aucun) feuille = false;
  }
  Noeud& n = noeuds_[id];
  n.depend_de_la_hauteur_disponible = disponible;
  n.depend_de_la_hauteur_definie = definie;
  n.feuille = feuille;
  n.remplissage_fixe = !a_des_fractions(n.style.remplissage);
  if (n.remplissage_fixe) n.remplissage_et_bordure_fixes = cadre::remplissage_et_bordure(n.style, std::nullopt);
}

Cotes<float> ArbreDeMiseEnPage::remplissage_et_bordure(IdNoeud id, std::optional<float> reference) const {
  const Noeud& n = noeuds_[id];
  return n.remplissage_fixe ? n.remplissage_et_bordure_fixes : cadre::remplissage_et_bordure(n.style, reference);
}

void ArbreDeMiseEnPage::fixer_enfants(IdNoeud noeud, std::span<const IdNoeud> enfants) {
  // The new run goes at the end (an earlier one is left unused); a list
  // read from this tree is copied first, the storage may move.
  const bool d_ici = !enfants.empty() && enfants.data() >= enfants_.data() &&
                     enfants.data() < enfants_.data() + enfants_.size();
  const std::vector<IdNoeud> copie = d_ici ? std::vector<IdNoeud>(enfants.begin(), enfants.end())
                                           : std::vector<IdNoeud>{};
  const std::span<const IdNoeud> source = d_ici ? std::span<const IdNoeud>(copie) : enfants;
  Noeud& n = noeuds_[noeud];
  n.debut_des_enfants = static_cast<std::uint32_t>(enfants_.size());
  n.nombre_d_enfants = static_cast<std::uint32_t>(source.size());
  enfants_.insert(enfants_.end(), source.begin(), source.end());
}

void ArbreDeMiseEnPage::calculer(IdNoeud racine, std::optional<float> largeur_disponible,
                                 std::optional<float> hauteur_disponible) {
  for (auto& n : noeuds_) {
    n.nombre_de_mesurees = 0;
    n.prochaine_mesuree = 0;
    n.intrinseques = {};
  }
  preparer(racine);
  const auto& s = noeuds_[racine].style;
  // The root behaves as a block in its viewport: its width fills the
  // available width unless set, its height follows its content unless set.
  // The viewport's width is its containing block's.
  const std::optional<float> reference = largeur_disponible;
  const auto pb = remplissage_et_bordure(racine, reference);
  const auto borne = [](std::optional<float> v, const Longueur& min, const Longueur& max, std::optional<float> ref,
                        float plancher) -> std::optional<float> {
    if (!v) return v;
    return std::max(plancher, borner(*v, min.resoudre(ref).value_or(0), max.resoudre(ref).value_or(infini)));
  };
  Dimensions connues;
  connues.largeur = s.largeur.resoudre(largeur_disponible);
  if (!connues.largeur) connues.largeur = largeur_disponible;
  connues.largeur = borne(connues.largeur, s.largeur_min, s.largeur_max, largeur_disponible, pb.gauche + pb.droite);
  connues.hauteur = borne(s.hauteur.resoudre(hauteur_disponible), s.hauteur_min, s.hauteur_max, hauteur_disponible,
                          pb.haut + pb.bas);
  if (!connues.hauteur) {
    const auto d =
        calculer_noeud(racine, connues, {largeur_disponible, hauteur_disponible}, reference, false, false);
    connues.hauteur = borne(d.hauteur, s.hauteur_min, s.hauteur_max, hauteur_disponible, pb.haut + pb.bas);
  }
  // A height the root has from its content is not definite.
  calculer_noeud(racine, connues, {largeur_disponible, hauteur_disponible}, reference, !s.hauteur.est_automatique(),
                 true);
  auto& d = noeuds_[racine].disposition;
  d.x = 0;
  d.y = 0;
}

ArbreDeMiseEnPage::Dimensions ArbreDeMiseEnPage::calculer_noeud(IdNoeud id, Dimensions connues,
                                                                Dimensions disponibles,
                                                                std::optional<float> reference,
                                                                bool hauteur_definie, bool placer) {
  {
    // Only what the result depends on tells sizings apart: the reference
    // when the node's own padding has fractions; the height available and
    // its being definite when something below reads them; for a
    // container, the space available along an axis whose size is fixed
    // (the fixed size is then the space).
    const auto& n = noeuds_[id];
    if (n.remplissage_fixe) reference.reset();
    if (!n.depend_de_la_hauteur_disponible) disponibles.hauteur.reset();
    if (!n.depend_de_la_hauteur_definie) hauteur_definie = false;
    if (n.nombre_d_enfants > 0) {
      if (connues.largeur) disponibles.largeur = connues.largeur;
      if (connues.hauteur) disponibles.hauteur = connues.hauteur;
    }
  }
  if (!placer) {
    // Both sizes fixed: nothing to find.
    if (connues.largeur && connues.hauteur) return connues;
    const auto& n = noeuds_[id];
    for (std::uint8_t i = 0; i < n.nombre_de_mesurees; ++i) {
      const Mesuree& m = n.mesurees[i];
      if (m.connues == connues && m.disponibles == disponibles && m.reference == reference &&
          m.hauteur_definie == hauteur_definie)
        return m.resultat;
    }
  }
  auto& n = noeuds_[id];
  Dimensions r;
  if (n.feuille) {
    if (placer) n.remplissage = remplissage_resolu(n.style, reference);
    const auto pb = remplissage_et_bordure(id, reference);
    const float pbh = pb.gauche + pb.droite;
    const float pbv = pb.haut + pb.bas;
    r = connues;
    if ((!r.largeur || !r.hauteur) && n.mesure) {
      const auto c = n.mesure(moins(connues.largeur, pbh), moins(connues.hauteur, pbv),
                              moins(disponibles.largeur, pbh), moins(disponibles.hauteur, pbv));
      if (!r.largeur) r.largeur = c.largeur + pbh;
      if (!r.hauteur) r.hauteur = c.hauteur + pbv;
    }
    if (!r.largeur) r.largeur = pbh;
    if (!r.hauteur) r.hauteur = pbv;
  } else {
    r = calculer_flex(id, connues, disponibles, reference, hauteur_definie, placer);
  }
  auto& fin = noeuds_[id];
  if (placer) {
    fin.disposition.largeur = *r.largeur;
    fin.disposition.hauteur = *r.hauteur;
  }
  fin.mesurees[fin.prochaine_mesuree] = {connues, disponibles, reference, hauteur_definie, r};
  fin.prochaine_mesuree = static_cast<std::uint8_t>((fin.prochaine_mesuree + 1) % fin.mesurees.size());
  if (fin.nombre_de_mesurees < fin.mesurees.size()) ++fin.nombre_de_mesurees;
  return r;
}

float ArbreDeMiseEnPage::contenu_intrinseque(IdNoeud id, bool horizontal, bool maximal) {
  auto& cache = noeuds_[id].intrinseques[(horizontal ? 2 : 0) + (maximal ? 1 : 0)];
  if (!cache) {
    const float v = contenu_intrinseque_calcule(id, horizontal, maximal);
    // `noeuds_` does not grow while laying out: the reference holds.
    cache = v;
  }
  return *cache;
}

float ArbreDeMiseEnPage::contenu_intrinseque_calcule(IdNoeud id, bool horizontal, bool maximal) {
  // Fractions of padding and gaps inside count as 0 in intrinsic sizes:
  // the size they refer to is what is being found.
  const auto& n = noeuds_[id];
  if (n.feuille) {
    if (!n.mesure) return 0;
    const auto c = maximal ? n.mesure(std::nullopt, std::nullopt, std::nullopt, std::nullopt)
                           : n.mesure(std::nullopt, std::nullopt, 0.0f, 0.0f);
    return horizontal ? c.largeur : c.hauteur;
  }
  const bool selon_l_axe = est_ligne(n.style.direction) == horizontal;
  // Side by side, the widths add up; a wrapping row's narrowest width is
  // that of its widest item.
  const bool additionner = selon_l_axe && (maximal || n.style.retour == RetourALaLigne::sans);
  const float ecart = (horizontal ? n.style.ecart_colonnes : n.style.ecart_lignes).resoudre(std::nullopt).value_or(0);
  float total = 0;
  int nombre = 0;
  for (IdNoeud e : enfants(id)) {
    const auto& s = noeuds_[e].style;
    if (s.affichage == Affichage::aucun || s.positionnement == Positionnement::absolu) continue;
    // Percentages count as automatic in intrinsic sizes.
    const auto taille = (horizontal ? s.largeur : s.hauteur);
    const auto min = (horizontal ? s.largeur_min : s.hauteur_min);
    const auto max = (horizontal ? s.largeur_max : s.hauteur_max);
    // An item's contribution: its own size when set, else its content's;
    // along the main axis of a single line, an item that cannot grow gives
    // no more than its flex base size, one that cannot shrink no less.
    // Percentages count as automatic here.
    const bool en_pixels = taille.unite == Longueur::Unite::pixels;
    const auto cpb = remplissage_et_bordure(e, std::nullopt);
    const float plancher = horizontal ? cpb.gauche + cpb.droite : cpb.haut + cpb.bas;
    const float contenu = en_pixels ? taille.valeur : plancher + contenu_intrinseque(e, horizontal, maximal);
    float v = contenu;
    if (selon_l_axe) {
      float base;
      if (s.base.unite == Longueur::Unite::pixels) base = s.base.valeur;
      else if (en_pixels) base = taille.valeur;
      else base = maximal ? contenu : plancher + contenu_intrinseque(e, horizontal, true);
      base = std::max(base, plancher);
      if (s.croissance == 0) v = std::min(v, base);
      if (s.retrecissement == 0) v = std::max(v, base);
    }
    v = borner(v, min.unite == Longueur::Unite::pixels ? min.valeur : 0,
               max.unite == Longueur::Unite::pixels ? max.valeur : infini);
    const auto marge = [](const Longueur& l) { return l.unite == Longueur::Unite::pixels ? l.valeur : 0.0f; };
    v += horizontal ? marge(s.marges.gauche) + marge(s.marges.droite) : marge(s.marges.haut) + marge(s.marges.bas);
    total = additionner ? total + v : std::max(total, v);
    ++nombre;
  }
  if (additionner && nombre > 1) total += ecart * static_cast<float>(nombre - 1);
  return total;
}

ArbreDeMiseEnPage::Dimensions ArbreDeMiseEnPage::calculer_flex(IdNoeud id, Dimensions connues,
                                                               Dimensions disponibles,
                                                               std::optional<float> reference,
                                                               bool hauteur_definie, bool placer) {
  // `noeuds_` and `enfants_` do not grow while laying out: references into
  // them hold.
  const StyleDeMiseEnPage& s = noeuds_[id].style;
  if (profondeur_ == brouillons_.size()) brouillons_.push_back(std::make_unique<Brouillon>());
  Brouillon& brouillon = *brouillons_[profondeur_];
  struct Niveau {
    std::size_t& profondeur;
    explicit Niveau(std::size_t& p) : profondeur(p) { ++profondeur; }
    ~Niveau() { --profondeur; }
    Niveau(const Niveau&) = delete;
    Niveau& operator=(const Niveau&) = delete;
  } niveau(profondeur_);
  const bool ligne = est_ligne(s.direction);
  const bool inverse = est_inverse(s.direction);
  const bool multiligne = s.retour != RetourALaLigne::sans;
  const bool croix_inverse = s.retour == RetourALaLigne::inverse;
  const Cotes<float> remplissage = remplissage_resolu(s, reference);
  if (placer) noeuds_[id].remplissage = remplissage;
  const auto pb = remplissage_et_bordure(id, reference);
  const float pbh = pb.gauche + pb.droite;
  const float pbv = pb.haut + pb.bas;

  const std::optional<float> interieur_l = moins(connues.largeur, pbh);
  const std::optional<float> interieur_h = moins(connues.hauteur, pbv);
  const std::optional<float> dispo_l = interieur_l ? interieur_l : moins(disponibles.largeur, pbh);
  const std::optional<float> dispo_h = interieur_h ? interieur_h : moins(disponibles.hauteur, pbv);
  const std::optional<float> principal_defini = ligne ? interieur_l : interieur_h;
  const std::optional<float> croix_definie = ligne ? interieur_h : interieur_l;
  const std::optional<float> croix_disponible = ligne ? dispo_h : dispo_l;
  const float ecart_l = s.ecart_colonnes.resoudre(interieur_l).value_or(0);
  // A row gap in a fraction needs a definite height, not one that
  // follows the content (which the gap is part of): set by the style, a
  // stretched cross size, or the flexed size in a column of definite
  // height.
  hauteur_definie = hauteur_definie || !s.hauteur.est_automatique();
  const float ecart_h = s.ecart_lignes.resoudre(hauteur_definie ? interieur_h : std::nullopt).value_or(0);
  const float ecart_principal = ligne ? ecart_l : ecart_h;
  const float ecart_croix = ligne ? ecart_h : ecart_l;

  // 1. The items and their hypothetical main sizes.
  std::vector<Element>& elements = brouillon.elements;
  elements.clear();
  for (IdNoeud e : enfants(id)) {
    const StyleDeMiseEnPage& cs = noeuds_[e].style;
    if (cs.affichage == Affichage::aucun) {
      if (placer) noeuds_[e].disposition = {};
      continue;
    }
    if (cs.positionnement == Positionnement::absolu) continue;
    Element& el = elements.emplace_back();
    el.id = e;
    el.alignement = cs.alignement_propre.value_or(s.alignement_des_elements);
    const auto marge = [&](const Longueur& l, bool& automatique) {
      automatique = l.est_automatique();
      return l.resoudre(interieur_l).value_or(0);
    };
    bool a_g, a_d, a_h, a_b;
    const float mg = marge(cs.marges.gauche, a_g), md = marge(cs.marges.droite, a_d);
    const float mh = marge(cs.marges.haut, a_h), mb = marge(cs.marges.bas, a_b);
    const auto cpb = remplissage_et_bordure(e, interieur_l);
    if (ligne) {
      el.marge_debut = inverse ? md : mg;
      el.marge_fin = inverse ? mg : md;
      el.marge_debut_auto = inverse ? a_d : a_g;
      el.marge_fin_auto = inverse ? a_g : a_d;
      el.marge_c_debut = croix_inverse ? mb : mh;
      el.marge_c_fin = croix_inverse ? mh : mb;
      el.marge_c_debut_auto = croix_inverse ? a_b : a_h;
      el.marge_c_fin_auto = croix_inverse ? a_h : a_b;
      el.plancher = cpb.gauche + cpb.droite;
      el.croix_plancher = cpb.haut + cpb.bas;
    } else {
      el.marge_debut = inverse ? mb : mh;
      el.marge_fin = inverse ? mh : mb;
      el.marge_debut_auto = inverse ? a_b : a_h;
      el.marge_fin_auto = inverse ? a_h : a_b;
      el.marge_c_debut = croix_inverse ? md : mg;
      el.marge_c_fin = croix_inverse ? mg : md;
      el.marge_c_debut_auto = croix_inverse ? a_d : a_g;
      el.marge_c_fin_auto = croix_inverse ? a_g : a_d;
      el.plancher = cpb.haut + cpb.bas;
      el.croix_plancher = cpb.gauche + cpb.droite;
    }
    const auto ref_principale = ligne ? interieur_l : interieur_h;
    const auto ref_croix = ligne ? interieur_h : interieur_l;
    const Longueur& taille_p = ligne ? cs.largeur : cs.hauteur;
    const Longueur& taille_c = ligne ? cs.hauteur : cs.largeur;
    const Longueur& min_p = ligne ? cs.largeur_min : cs.hauteur_min;
    const Longueur& max_p = ligne ? cs.largeur_max : cs.hauteur_max;
    const Longueur& min_c = ligne ? cs.hauteur_min : cs.largeur_min;
    const Longueur& max_c = ligne ? cs.hauteur_max : cs.largeur_max;
    const std::optional<float> principal_style = taille_p.resoudre(ref_principale);
    el.max = max_p.resoudre(ref_principale).value_or(infini);
    el.croix_min = min_c.resoudre(ref_croix).value_or(0);
    el.croix_max = max_c.resoudre(ref_croix).value_or(infini);
    el.croix_style = taille_c.resoudre(ref_croix);
    if (el.croix_style) el.croix_style = std::max(el.croix_plancher, borner(*el.croix_style, el.croix_min, el.croix_max));

    // A stretched item of a single-line container with a definite cross
    // size has that size already while its content is measured.
    std::optional<float> croix_connue = el.croix_style;
    if (!croix_connue && el.alignement == Alignement::etirer && !el.marge_c_debut_auto && !el.marge_c_fin_auto &&
        !multiligne && croix_definie)
      croix_connue = el.croix_etiree =
          std::max(el.croix_plancher, borner(*croix_definie - el.marges_croix(), el.croix_min, el.croix_max));

    std::optional<float> base = cs.base.resoudre(principal_defini);
    if (!base) base = principal_style;
    if (base) {
      el.base = *base;
    } else {
      Dimensions c;
      Dimensions d;
      (ligne ? c.hauteur : c.largeur) = croix_connue;
      (ligne ? d.hauteur : d.largeur) = moins(croix_disponible, el.marges_croix());
      const bool definie = ligne && croix_connue && (el.croix_style || hauteur_definie);
      const auto taille = calculer_noeud(e, c, d, interieur_l, definie, false);
      el.base = *(ligne ? taille.largeur : taille.hauteur);
    }
    if (const auto m = min_p.resoudre(ref_principale)) {
      el.min = *m;
    } else if (!min_p.est_automatique()) {
      el.min = 0;
    } else if (cs.debordement == Debordement::visible) {
      // The automatic minimum: no smaller than its content, nor than its
      // specified size when that is smaller.
      // Across lines of text the smallest width is the min-content
      // width; a height has no such thing: it is the height the content
      // takes at the item's width.
      float minimum;
      if (ligne) {
        minimum = el.plancher + contenu_intrinseque(e, true, false);
      } else {
        Dimensions c{croix_connue, std::nullopt};
        Dimensions d{moins(croix_disponible, el.marges_croix()), std::nullopt};
        minimum = *calculer_noeud(e, c, d, interieur_l, false, false).hauteur;
      }
      if (principal_style) minimum = std::min(minimum, *principal_style);
      el.min = std::min(minimum, el.max);
    }
    // The content box is never negative: nor is the base size less than
    // padding and border.
    el.base = std::max(el.base, el.plancher);
    el.hypothetique = std::max(el.plancher, borner(el.base, el.min, el.max));
  }

  // 2. The container's main size, then the lines.
  float principal;
  if (principal_defini) {
    principal = *principal_defini;
  } else if (ligne) {
    // A row sized by its content shrinks to fit: its max-content width,
    // within the room available, but no narrower than its min-content
    // width.
    const float maximal = contenu_intrinseque(id, true, true);
    principal = dispo_l ? std::min(maximal, std::max(contenu_intrinseque(id, true, false), *dispo_l)) : maximal;
  } else {
    principal = 0;
    for (const auto& el : elements) principal += el.hypothetique + el.marges_principales();
    if (elements.size() > 1) principal += ecart_principal * static_cast<float>(elements.size() - 1);
  }
  float limite_de_ligne = principal_defini ? principal : (ligne ? dispo_l : dispo_h).value_or(infini);
  // A wrapping column of automatic height breaks its lines at its maximum
  // height, and is as tall as its tallest line.
  const bool colonne_libre = !principal_defini && !ligne && multiligne;
  if (colonne_libre) limite_de_ligne = s.hauteur_max.unite == Longueur::Unite::pixels
                                           ? std::max(0.0f, s.hauteur_max.valeur - pbv)
                                           : infini;
  auto& lignes = brouillon.lignes;
  lignes.clear();
  {
    std::size_t debut = 0;
    float somme = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const float exterieur = elements[i].hypothetique + elements[i].marges_principales();
      if (multiligne && i > debut && somme + ecart_principal + exterieur > limite_de_ligne + 0.001f) {
        lignes.push_back({debut, i});
        debut = i;
        somme = exterieur;
      } else {
        somme += (i > debut ? ecart_principal : 0) + exterieur;
      }
    }
    if (debut < elements.size() || lignes.empty()) lignes.push_back({debut, elements.size()});
  }
  if (colonne_libre) {
    principal = 0;
    for (const auto& [debut, fin] : lignes) {
      float somme = 0;
      for (auto i = debut; i < fin; ++i)
        somme += elements[i].hypothetique + elements[i].marges_principales() + (i > debut ? ecart_principal : 0);
      principal = std::max(principal, somme);
    }
  }

  // 3. Flexible lengths, line by line, freezing the items that hit a limit.
  for (const auto& [debut, fin] : lignes) {
    const auto n = fin - debut;
    if (n == 0) continue;
    const float ecarts = ecart_principal * static_cast<float>(n - 1);
    float somme_hyp = ecarts;
    for (auto i = debut; i < fin; ++i) somme_hyp += elements[i].hypothetique + elements[i].marges_principales();
    const bool croitre = somme_hyp < principal;
    for (auto i = debut; i < fin; ++i) {
      auto& el = elements[i];
      const auto& cs = noeuds_[el.id].style;
      el.cible = el.hypothetique;
      el.gele = (croitre ? cs.croissance : cs.retrecissement) == 0 || (croitre && el.base > el.hypothetique) ||
                (!croitre && el.base < el.hypothetique);
    }
    const auto espace_libre = [&] {
      float utilise = ecarts;
      for (auto i = debut; i < fin; ++i) {
        const auto& el = elements[i];
        utilise += (el.gele ? el.cible : el.base) + el.marges_principales();
      }
      return principal - utilise;
    };
    const float libre_initial = espace_libre();
    for (int tour = 0; tour < 64; ++tour) {
      bool tous_geles = true;
      float somme_facteurs = 0;
      for (auto i = debut; i < fin; ++i) {
        const auto& el = elements[i];
        if (el.gele) continue;
        tous_geles = false;
        const auto& cs = noeuds_[el.id].style;
        somme_facteurs += croitre ? cs.croissance : cs.retrecissement;
      }
      if (tous_geles) break;
      float libre = espace_libre();
      if (somme_facteurs < 1) {
        const float partiel = libre_initial * somme_facteurs;
        if (std::abs(partiel) < std::abs(libre)) libre = partiel;
      }
      if (croitre) {
        for (auto i = debut; i < fin; ++i) {
          auto& el = elements[i];
          if (el.gele) continue;
          el.cible = el.base + (somme_facteurs > 0 ? libre * noeuds_[el.id].style.croissance / somme_facteurs : 0);
        }
      } else {
        float somme_ponderee = 0;
        // Shrinking is weighted by the inner base size (without padding
        // and border), which is what a box can give up.
        const auto interieur = [](const Element& el) { return std::max(0.0f, el.base - el.plancher); };
        for (auto i = debut; i < fin; ++i)
          if (!elements[i].gele)
            somme_ponderee += noeuds_[elements[i].id].style.retrecissement * interieur(elements[i]);
        for (auto i = debut; i < fin; ++i) {
          auto& el = elements[i];
          if (el.gele) continue;
          const float pondere = noeuds_[el.id].style.retrecissement * interieur(el);
          el.cible = el.base - (somme_ponderee > 0 ? std::abs(libre) * pondere / somme_ponderee : 0);
        }
      }
      // Clamp, then freeze by the sign of the total violation.
      float violation = 0;
      auto& ecarts_min_max = brouillon.ecarts_min_max;
      ecarts_min_max.assign(n, 0);
      for (auto i = debut; i < fin; ++i) {
        auto& el = elements[i];
        if (el.gele) continue;
        const float borne = std::max(el.plancher, borner(el.cible, el.min, el.max));
        ecarts_min_max[i - debut] = borne - el.cible;
        violation += borne - el.cible;
        el.cible = borne;
      }
      for (auto i = debut; i < fin; ++i) {
        auto& el = elements[i];
        if (el.gele) continue;
        const float v = ecarts_min_max[i - debut];
        if (violation == 0 || (violation > 0 && v > 0) || (violation < 0 && v < 0)) el.gele = true;
      }
    }
  }

  // 4. Hypothetical cross sizes and the lines' cross sizes.
  for (auto& el : elements) {
    if (el.croix_style || el.croix_etiree) {
      el.croix = el.croix_style ? *el.croix_style : *el.croix_etiree;
      continue;
    }
    Dimensions c;
    Dimensions d;
    (ligne ? c.largeur : c.hauteur) = el.cible;
    (ligne ? d.hauteur : d.largeur) = moins(croix_disponible, el.marges_croix());
    (ligne ? d.largeur : d.hauteur) = el.cible;
    const auto taille = calculer_noeud(el.id, c, d, interieur_l, !ligne && hauteur_definie, false);
    el.croix = std::max(el.croix_plancher, borner(*(ligne ? taille.hauteur : taille.largeur), el.croix_min, el.croix_max));
  }
  auto& croix_des_lignes = brouillon.croix_des_lignes;
  croix_des_lignes.clear();
  for (const auto& [debut, fin] : lignes) {
    float m = 0;
    for (auto i = debut; i < fin; ++i) m = std::max(m, elements[i].croix + elements[i].marges_croix());
    croix_des_lignes.push_back(m);
  }
  if (!multiligne && croix_definie) croix_des_lignes[0] = *croix_definie;

  float croix;
  float somme_lignes = ecart_croix * static_cast<float>(lignes.size() - 1);
  for (float c : croix_des_lignes) somme_lignes += c;
  croix = croix_definie ? *croix_definie : somme_lignes;

  // 5. align-content: spread or stretch the lines in the cross size.
  float decalage_lignes = 0;
  float entre_lignes = ecart_croix;
  if (multiligne) {
    const float libre = croix - somme_lignes;
    const auto k = static_cast<float>(lignes.size());
    switch (s.alignement_des_lignes) {
      case AlignementDesLignes::debut: break;
      case AlignementDesLignes::fin: decalage_lignes = libre; break;
      case AlignementDesLignes::centre: decalage_lignes = libre / 2; break;
      case AlignementDesLignes::etirer:
        if (libre > 0)
          for (float& c : croix_des_lignes) c += libre / k;
        break;
      case AlignementDesLignes::espace_entre:
        if (libre > 0 && k > 1) entre_lignes += libre / (k - 1);
        break;
      case AlignementDesLignes::espace_autour:
        // Without room the lines overflow on the physical end side (top
        // and left stay visible), whatever the wrap direction.
        if (libre > 0) {
          decalage_lignes = libre / k / 2;
          entre_lignes += libre / k;
        } else if (croix_inverse) {
          decalage_lignes = libre;
        }
        break;
      case AlignementDesLignes::espace_egal:
        if (libre > 0) {
          decalage_lignes = libre / (k + 1);
          entre_lignes += libre / (k + 1);
        } else if (croix_inverse) {
          decalage_lignes = libre;
        }
        break;
    }
  }

  // 6. Main-axis placement (auto margins, justify-content) and cross-axis
  // placement (auto margins, align-self) in each line.
  float pos_ligne = decalage_lignes;
  for (std::size_t l = 0; l < lignes.size(); ++l) {
    const auto [debut, fin] = lignes[l];
    const float croix_ligne = croix_des_lignes[l];
    const auto k = static_cast<float>(fin - debut);
    float libre = principal - ecart_principal * (k - 1);
    int marges_auto = 0;
    for (auto i = debut; i < fin; ++i) {
      libre -= elements[i].cible + elements[i].marges_principales();
      marges_auto += elements[i].marge_debut_auto + elements[i].marge_fin_auto;
    }
    float decalage = 0;
    float entre = ecart_principal;
    if (libre > 0 && marges_auto > 0) {
      const float part = libre / static_cast<float>(marges_auto);
      for (auto i = debut; i < fin; ++i) {
        if (elements[i].marge_debut_auto) elements[i].marge_debut = part;
        if (elements[i].marge_fin_auto) elements[i].marge_fin = part;
      }
    } else {
      switch (s.justification) {
        case Justification::debut: break;
        case Justification::fin: decalage = libre; break;
        case Justification::centre: decalage = libre / 2; break;
        case Justification::espace_entre:
          if (libre > 0 && k > 1) entre += libre / (k - 1);
          break;
        case Justification::espace_autour:
          // Overflowing items spill out on the physical end side (right
          // or bottom), whatever the direction.
          if (libre > 0) {
            decalage = libre / k / 2;
            entre += libre / k;
          } else if (inverse) {
            decalage = libre;
          }
          break;
        case Justification::espace_egal:
          if (libre > 0) {
            decalage = libre / (k + 1);
            entre += libre / (k + 1);
          } else if (inverse) {
            decalage = libre;
          }
          break;
      }
    }
    float pos = decalage;
    for (auto i = debut; i < fin; ++i) {
      auto& el = elements[i];
      const auto& cs = noeuds_[el.id].style;
      el.pos = pos + el.marge_debut;
      pos += el.marges_principales() + el.cible + entre;

      const bool croix_auto = !(ligne ? cs.hauteur : cs.largeur).resoudre(ligne ? interieur_h : interieur_l);
      if (el.alignement == Alignement::etirer && croix_auto && !el.marge_c_debut_auto && !el.marge_c_fin_auto)
        el.croix = std::max(el.croix_plancher, borner(croix_ligne - el.marges_croix(), el.croix_min, el.croix_max));
      const float reste = croix_ligne - el.croix - el.marges_croix();
      float dans_la_ligne = 0;
      if (el.marge_c_debut_auto || el.marge_c_fin_auto) {
        if (reste > 0) {
          if (el.marge_c_debut_auto && el.marge_c_fin_auto) dans_la_ligne = reste / 2;
          else if (el.marge_c_debut_auto) dans_la_ligne = reste;
        } else if (croix_inverse) {
          // Too large for its line: the auto margins count as zero and
          // the item keeps to the physical start (top or left).
          dans_la_ligne = reste;
        }
      } else {
        switch (el.alignement) {
          case Alignement::debut:
          case Alignement::etirer: break;
          case Alignement::fin: dans_la_ligne = reste; break;
          case Alignement::centre: dans_la_ligne = reste / 2; break;
        }
      }
      el.pos_croix = pos_ligne + dans_la_ligne + el.marge_c_debut;
    }
    pos_ligne += croix_ligne + entre_lignes;
  }

  Dimensions r;
  r.largeur = connues.largeur ? *connues.largeur : (ligne ? principal : croix) + pbh;
  r.hauteur = connues.hauteur ? *connues.hauteur : (ligne ? croix : principal) + pbv;
  if (!placer) return r;

  // 7. Physical positions, then each item's own content.
  const float largeur_interieure = *r.largeur - pbh;
  const float hauteur_interieure = *r.hauteur - pbv;
  const float etendue_principale = ligne ? largeur_interieure : hauteur_interieure;
  const float etendue_croix = ligne ? hauteur_interieure : largeur_interieure;
  for (auto& el : elements) {
    const float p = inverse ? etendue_principale - el.pos - el.cible : el.pos;
    const float c = croix_inverse ? etendue_croix - el.pos_croix - el.croix : el.pos_croix;
    const float l = ligne ? el.cible : el.croix;
    const float h = ligne ? el.croix : el.cible;
    const bool etiree = el.alignement == Alignement::etirer && !el.marge_c_debut_auto && !el.marge_c_fin_auto;
    const bool definie = ligne ? etiree : hauteur_definie;
    calculer_noeud(el.id, {l, h}, {l, h}, largeur_interieure, definie, true);
    auto& d = noeuds_[el.id].disposition;
    d.x = pb.gauche + (ligne ? p : c);
    d.y = pb.haut + (ligne ? c : p);
  }
  placer_absolus(id, *r.largeur, *r.hauteur, remplissage);
  return r;
}

void ArbreDeMiseEnPage::placer_absolus(IdNoeud id, float largeur, float hauteur, const Cotes<float>& remplissage) {
  const StyleDeMiseEnPage& s = noeuds_[id].style;
  const float l_rembourrage = largeur - s.bordures.gauche - s.bordures.droite;
  const float h_rembourrage = hauteur - s.bordures.haut - s.bordures.bas;
  for (IdNoeud e : enfants(id)) {
    const StyleDeMiseEnPage& cs = noeuds_[e].style;
    if (cs.affichage == Affichage::aucun || cs.positionnement != Positionnement::absolu) continue;
    const auto gauche = cs.encarts.gauche.resoudre(l_rembourrage);
    const auto droite = cs.encarts.droite.resoudre(l_rembourrage);
    const auto haut = cs.encarts.haut.resoudre(h_rembourrage);
    const auto bas = cs.encarts.bas.resoudre(h_rembourrage);
    const float mg = cs.marges.gauche.resoudre(l_rembourrage).value_or(0);
    const float md = cs.marges.droite.resoudre(l_rembourrage).value_or(0);
    const float mh = cs.marges.haut.resoudre(l_rembourrage).value_or(0);
    const float mb = cs.marges.bas.resoudre(l_rembourrage).value_or(0);
    const auto pb = remplissage_et_bordure(e, l_rembourrage);
    Dimensions connues{cs.largeur.resoudre(l_rembourrage), cs.hauteur.resoudre(h_rembourrage)};
    if (!connues.largeur && gauche && droite) connues.largeur = std::max(0.0f, l_rembourrage - *gauche - *droite - mg - md);
    if (!connues.hauteur && haut && bas) connues.hauteur = std::max(0.0f, h_rembourrage - *haut - *bas - mh - mb);
    const auto borne = [](std::optional<float> v, const Longueur& min, const Longueur& max, float ref, float plancher) {
      return std::max(plancher, borner(*v, min.resoudre(ref).value_or(0), max.resoudre(ref).value_or(infini)));
    };
    if (!connues.largeur) {
      // Shrink to fit: the max-content width, within the room the insets
      // leave, but no narrower than the min-content width.
      const float place = l_rembourrage - gauche.value_or(0) - droite.value_or(0) - mg - md;
      const float pbh = pb.gauche + pb.droite;
      connues.largeur = std::min(pbh + contenu_intrinseque(e, true, true),
                                 std::max(pbh + contenu_intrinseque(e, true, false), place));
    }
    if (!connues.hauteur) {
      const auto contenu = calculer_noeud(e, connues, {}, l_rembourrage, false, false);
      if (!connues.largeur) connues.largeur = contenu.largeur;
      if (!connues.hauteur) connues.hauteur = contenu.hauteur;
    }
    const float l = borne(connues.largeur, cs.largeur_min, cs.largeur_max, l_rembourrage, pb.gauche + pb.droite);
    const float h = borne(connues.hauteur, cs.hauteur_min, cs.hauteur_max, h_rembourrage, pb.haut + pb.bas);
    calculer_noeud(e, {l, h}, {l, h}, l_rembourrage, haut && bas, true);
    auto& d = noeuds_[e].disposition;
    // Without insets, the box sits at the start of the content box.
    d.x = gauche ? s.bordures.gauche + *gauche + mg
          : droite ? largeur - s.bordures.droite - *droite - md - l
                   : s.bordures.gauche + remplissage.gauche + mg;
    d.y = haut ? s.bordures.haut + *haut + mh
          : bas ? hauteur - s.bordures.bas - *bas - mb - h
                : s.bordures.haut + remplissage.haut + mh;
  }
}

}  // namespace orvath::cadriciel::cadre
