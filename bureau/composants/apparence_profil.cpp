#include "bureau/composants/apparence_profil.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "coeur/app/commun/style_pseudo_verifie.hpp"

namespace orvath::composants {

using donnees::ValeurRequete;
using Style = coeur::commun::ApparenceDeProfil;

namespace {

using Erreur = std::string;

const ValeurRequete* absent_si_nul(const ValeurRequete* v) { return v == nullptr || v->est_nul() ? nullptr : v; }

// The fields of an object by key, or of an array of exactly `n` in order.
std::expected<std::vector<const ValeurRequete*>, Erreur> champs(const ValeurRequete& v,
                                                                std::initializer_list<std::string_view> cles) {
  std::vector<const ValeurRequete*> sortie;
  if (v.est_objet()) {
    for (auto c : cles) sortie.push_back(absent_si_nul(v.trouver(c)));
    return sortie;
  }
  if (v.est_tableau()) {
    if (v.elements().size() != cles.size())
      return std::unexpected(fmt::format("invalid length {}, expected {} elements", v.elements().size(), cles.size()));
    for (const auto& e : v.elements()) sortie.push_back(absent_si_nul(&e));
    return sortie;
  }
  return std::unexpected(donnees::erreur_de_type(v, "a map or a sequence"));
}

std::expected<std::optional<std::vector<std::string>>, Erreur> textes(const ValeurRequete* v) {
  if (v == nullptr) return std::nullopt;
  if (!v->est_tableau()) return std::unexpected(donnees::erreur_de_type(*v, "a sequence"));
  std::vector<std::string> sortie;
  for (const auto& e : v->elements()) {
    const std::string* t = e.comme_texte();
    if (t == nullptr) return std::unexpected(donnees::erreur_de_type(e, "a string"));
    sortie.push_back(*t);
  }
  return sortie;
}

std::expected<std::optional<coeur::commun::Ornement>, Erreur> reference(const ValeurRequete* v) {
  if (v == nullptr) return std::nullopt;
  const std::string* t = v->comme_texte();
  if (t == nullptr) return std::unexpected(donnees::erreur_de_type(*v, "a string"));
  const auto at = t->find('@');
  if (at == std::string::npos || t->find('@', at + 1) != std::string::npos)
    return std::unexpected("référence d'article invalide : " + *t);
  const std::string_view nom(t->data(), at), numero(t->data() + at + 1, t->size() - at - 1);
  const bool nom_ok = !nom.empty() && nom.size() <= 40 && std::all_of(nom.begin(), nom.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
  const bool numero_ok = !numero.empty() && numero.size() <= 4 &&
                         std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!nom_ok || !numero_ok) return std::unexpected("référence d'article invalide : " + *t);
  std::int64_t n = 0;
  std::from_chars(numero.data(), numero.data() + numero.size(), n);
  return coeur::commun::Ornement{std::string(nom), n};
}

bool couleur_hexa(const std::string& c) {
  return c.size() == 6 && std::all_of(c.begin(), c.end(), [](char x) { return std::isxdigit(static_cast<unsigned char>(x)) != 0; });
}

std::uint32_t valeur_hexa(const std::string& c) {
  std::uint32_t v = 0;
  std::from_chars(c.data(), c.data() + c.size(), v, 16);
  return v;
}

}  // namespace

std::optional<PoliceDePseudo> police_de_texte(std::string_view t) {
  constexpr PoliceDePseudo toutes[] = {PoliceDePseudo::Plex,     PoliceDePseudo::PlexMono,  PoliceDePseudo::Serif,
                                      PoliceDePseudo::Ronde,    PoliceDePseudo::Manuscrite, PoliceDePseudo::Pixel,
                                      PoliceDePseudo::Etroite, PoliceDePseudo::Grasse};
  for (auto p : toutes)
    if (coeur::commun::nom_de_police(p) == t) return p;
  return std::nullopt;
}

std::optional<EffetDePseudo> effet_de_texte(std::string_view t) {
  constexpr EffetDePseudo tous[] = {EffetDePseudo::Aucun, EffetDePseudo::Reflet, EffetDePseudo::Lueur,
                                    EffetDePseudo::Contour};
  for (auto e : tous)
    if (coeur::commun::nom_d_effet(e) == t) return e;
  return std::nullopt;
}

std::expected<Style, std::string> lire_le_style_pseudo(const ValeurRequete& valeur) {
  auto f = champs(valeur, {"v", "couleurs", "decoration", "effet", "plaque", "pseudo"});
  if (!f) return std::unexpected(f.error());
  Style s;
  s.v = 1;
  if (const ValeurRequete* v = (*f)[0]) {
    if (!v->est_non_signe()) return std::unexpected(donnees::erreur_de_type(*v, "u64"));
    if (v->non_signe() != 1) return std::unexpected(fmt::format("Version de thème inconnue : {}", v->non_signe()));
  }
  auto couleurs = textes((*f)[1]);
  if (!couleurs) return std::unexpected(couleurs.error());
  s.couleurs = std::move(*couleurs);
  for (int i = 0; i < 3; ++i) {
    auto r = reference((*f)[2 + i]);
    if (!r) return std::unexpected(r.error());
    (i == 0 ? s.decoration : i == 1 ? s.effet : s.plaque) = std::move(*r);
  }
  if (const ValeurRequete* p = (*f)[5]) {
    auto pf = champs(*p, {"police", "couleurs", "effet"});
    if (!pf) return std::unexpected(pf.error());
    coeur::commun::StylePseudo ps;
    if (const ValeurRequete* police = (*pf)[0]) {
      const std::string* t = police->comme_texte();
      if (t == nullptr) return std::unexpected(donnees::erreur_de_type(*police, "a string"));
      ps.police = police_de_texte(*t);
      if (!ps.police) return std::unexpected(fmt::format("unknown variant `{}`", *t));
    }
    auto pc = textes((*pf)[1]);
    if (!pc) return std::unexpected(pc.error());
    ps.couleurs = std::move(*pc);
    if (const ValeurRequete* effet = (*pf)[2]) {
      const std::string* t = effet->comme_texte();
      if (t == nullptr) return std::unexpected(donnees::erreur_de_type(*effet, "a string"));
      ps.effet = effet_de_texte(*t);
      if (!ps.effet) return std::unexpected(fmt::format("unknown variant `{}`", *t));
    }
    s.pseudo = std::move(ps);
  }
  if (s.couleurs) {
    const auto& c = *s.couleurs;
    if (c.empty() || c.size() > 2 || !std::all_of(c.begin(), c.end(), couleur_hexa))
      return std::unexpected(fmt::format("Couleurs invalides : [{}]", fmt::join(c, ", ")));
    for (auto& x : *s.couleurs)
      for (char& ch : x) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return s;
}

std::optional<ApparenceDeProfil> lire_apparence_profil(const ValeurRequete& valeur) {
  auto lu = lire_le_style_pseudo(valeur);
  if (!lu) return std::nullopt;
  auto verifie = coeur::commun::ecrire_style_pseudo(*lu);
  if (!verifie) return std::nullopt;
  ApparenceDeProfil a;
  if (verifie->decoration) a.decoration = verifie->decoration->nom;
  if (verifie->effet) a.effet = verifie->effet->nom;
  if (verifie->plaque) a.plaque = verifie->plaque->nom;
  if (verifie->couleurs && !verifie->couleurs->empty()) {
    const std::uint32_t c0 = valeur_hexa((*verifie->couleurs)[0]);
    const std::uint32_t c1 = verifie->couleurs->size() > 1 ? valeur_hexa((*verifie->couleurs)[1]) : c0;
    a.couleurs = std::pair{c0, c1};
  }
  if (verifie->pseudo) {
    PseudoStyle p;
    if (verifie->pseudo->couleurs)
      for (const auto& c : *verifie->pseudo->couleurs) p.couleurs.push_back(valeur_hexa(c));
    p.police = verifie->pseudo->police.value_or(PoliceDePseudo::Plex);
    p.effet = verifie->pseudo->effet.value_or(EffetDePseudo::Aucun);
    a.pseudo = std::move(p);
  }
  return a;
}

}  // namespace orvath::composants
