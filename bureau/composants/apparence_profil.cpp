#include "bureau/composants/apparence_profil.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::bureau {

namespace {

using coeur::commun::EffetDePseudo;
using coeur::commun::Ornement;
using coeur::commun::PoliceDePseudo;
using coeur::commun::StylePseudo;
using donnees::ValeurRequete;

std::optional<std::vector<std::string>> lire_couleurs(const ValeurRequete* valeur) {
  if (valeur == nullptr || !valeur->est_tableau()) return std::nullopt;
  std::vector<std::string> couleurs;
  for (const ValeurRequete& element : valeur->elements()) {
    const std::string* texte = element.comme_texte();
    if (texte == nullptr) return std::nullopt;
    couleurs.push_back(*texte);
  }
  return couleurs;
}

std::optional<Ornement> lire_ornement(const ValeurRequete* valeur) {
  const std::string* texte = valeur ? valeur->comme_texte() : nullptr;
  if (texte == nullptr) return std::nullopt;
  const std::size_t arobase = texte->rfind('@');
  if (arobase == std::string::npos || arobase == 0) return std::nullopt;
  const std::string_view numero = std::string_view(*texte).substr(arobase + 1);
  std::int64_t n = 0;
  const auto lu = std::from_chars(numero.data(), numero.data() + numero.size(), n);
  if (numero.empty() || lu.ec != std::errc{} || lu.ptr != numero.data() + numero.size()) return std::nullopt;
  return Ornement{texte->substr(0, arobase), n};
}

std::optional<PoliceDePseudo> lire_police(const ValeurRequete* valeur) {
  const std::string* t = valeur ? valeur->comme_texte() : nullptr;
  if (t == nullptr) return std::nullopt;
  for (PoliceDePseudo p : {PoliceDePseudo::Plex, PoliceDePseudo::PlexMono, PoliceDePseudo::Serif,
                           PoliceDePseudo::Ronde, PoliceDePseudo::Manuscrite, PoliceDePseudo::Pixel,
                           PoliceDePseudo::Etroite, PoliceDePseudo::Grasse}) {
    if (coeur::commun::nom_de_police(p) == *t) return p;
  }
  return std::nullopt;
}

std::optional<EffetDePseudo> lire_effet(const ValeurRequete* valeur) {
  const std::string* t = valeur ? valeur->comme_texte() : nullptr;
  if (t == nullptr) return std::nullopt;
  for (EffetDePseudo e : {EffetDePseudo::Aucun, EffetDePseudo::Reflet, EffetDePseudo::Lueur, EffetDePseudo::Contour}) {
    if (coeur::commun::nom_d_effet(e) == *t) return e;
  }
  return std::nullopt;
}

std::optional<StylePseudo> lire_pseudo(const ValeurRequete* valeur) {
  if (valeur == nullptr || !valeur->est_objet()) return std::nullopt;
  StylePseudo style;
  style.police = lire_police(valeur->trouver("police"));
  style.couleurs = lire_couleurs(valeur->trouver("couleurs"));
  style.effet = lire_effet(valeur->trouver("effet"));
  if (!style.police && !style.couleurs && !style.effet) return std::nullopt;
  return style;
}

}  // namespace

std::optional<ApparenceDeProfil> lire_apparence_profil(const ValeurRequete& valeur) {
  if (!valeur.est_objet()) return std::nullopt;
  ApparenceDeProfil a;
  if (const ValeurRequete* v = valeur.trouver("v")) a.v = v->comme_i64().value_or(0);
  a.couleurs = lire_couleurs(valeur.trouver("couleurs"));
  a.decoration = lire_ornement(valeur.trouver("decoration"));
  a.effet = lire_ornement(valeur.trouver("effet"));
  a.plaque = lire_ornement(valeur.trouver("plaque"));
  a.pseudo = lire_pseudo(valeur.trouver("pseudo"));
  if (!a.couleurs && !a.decoration && !a.effet && !a.plaque && !a.pseudo) return std::nullopt;
  return a;
}

}  // namespace orvath::bureau
