#include "donnees/foundation_json/de.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::donnees {

namespace {

template <typename T>
using Resultat = std::expected<T, ErreurJson>;

std::unexpected<ErreurJson> echec(ErreurJson e) { return std::unexpected(std::move(e)); }

// Whether a real is a whole number that the integer readers may accept.
bool reel_entier(double r) noexcept {
  return std::isfinite(r) && std::trunc(r) == r && std::fabs(r) < 1.8e19;
}

}  // namespace

std::vector<bool> marquer_cles_repetees(std::span<const EntreeObjet> entrees) {
  const std::size_t n = entrees.size();
  std::vector<bool> repetees;
  if (n < 2) return repetees;
  if (n <= 24) {
    for (std::size_t i = 1; i < n; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (entrees[i].cle == entrees[j].cle) {
          if (repetees.empty()) repetees.resize(n);
          repetees[i] = true;
          break;
        }
      }
    }
    return repetees;
  }
  std::unordered_set<std::string_view> vues;
  vues.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (!vues.insert(entrees[i].cle.vue()).second) {
      if (repetees.empty()) repetees.resize(n);
      repetees[i] = true;
    }
  }
  return repetees;
}

AccesObjet::AccesObjet(Valeur objet, StrategieDate strategie)
    : objet_(std::move(objet)), strategie_(strategie) {
  repetees_ = marquer_cles_repetees(objet_.entrees());
}

std::optional<std::string_view> AccesObjet::membre_suivant() {
  auto entrees = objet_.entrees();
  while (suivant_ < entrees.size() && !repetees_.empty() && repetees_[suivant_]) ++suivant_;
  if (suivant_ >= entrees.size()) {
    en_attente_.reset();
    return std::nullopt;
  }
  auto& e = entrees[suivant_++];
  en_attente_ = std::move(e.valeur);
  return e.cle.vue();
}

std::expected<Valeur, ErreurJson> AccesObjet::prendre_en_attente() {
  if (!en_attente_) return echec(ErreurJson::lecture("valeur sans clé"));
  Valeur v = std::move(*en_attente_);
  en_attente_.reset();
  return v;
}

std::expected<AccesObjet, ErreurJson> acces_objet(Valeur valeur, StrategieDate strategie) {
  if (!valeur.est_objet()) return echec(erreur_de_type(valeur, "un objet"));
  return AccesObjet(std::move(valeur), strategie);
}

ErreurJson erreur_de_type(const Valeur& trouvee, std::string_view attendu) {
  return ErreurJson::lecture(fmt::format("{} attendu, {} trouvé", attendu, trouvee.nom_du_genre()));
}

ErreurJson erreur_champ_manquant(std::string_view nom) {
  return ErreurJson::lecture(fmt::format("missing field `{}`", nom));
}

ErreurJson erreur_champ_en_double(std::string_view nom) {
  return ErreurJson::lecture(fmt::format("duplicate field `{}`", nom));
}

ErreurJson erreur_variante_inconnue(std::string_view variante,
                                    std::span<const std::string_view> attendus) {
  std::string liste;
  if (attendus.size() == 1) {
    liste = fmt::format("`{}`", attendus[0]);
  } else if (attendus.size() == 2) {
    liste = fmt::format("`{}` or `{}`", attendus[0], attendus[1]);
  } else {
    liste = "one of ";
    for (std::size_t i = 0; i < attendus.size(); ++i) {
      if (i > 0) liste += ", ";
      liste += fmt::format("`{}`", attendus[i]);
    }
  }
  return ErreurJson::lecture(fmt::format("unknown variant `{}`, expected {}", variante, liste));
}

double reel_de_nombre(const Nombre& nombre) noexcept { return nombre.en_reel(); }

Resultat<std::int64_t> lire_entier(Valeur valeur, StrategieDate) {
  if (!valeur.est_nombre()) return echec(erreur_de_type(valeur, "un entier"));
  const Nombre& n = valeur.nombre();
  switch (n.genre()) {
    case Nombre::Genre::Entier:
      return n.entier();
    case Nombre::Genre::NonSigne:
      if (n.non_signe() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(n.non_signe());
      break;
    case Nombre::Genre::Reel:
    case Nombre::Genre::Reel32: {
      const double r = n.en_reel();
      // 2^63 itself is outside the range; -2^63 is inside.
      if (reel_entier(r) && r < 9223372036854775808.0 && r >= -9223372036854775808.0)
        return static_cast<std::int64_t>(r);
      break;
    }
  }
  return echec(ErreurJson::lecture(n.affichage() + " n'est pas un entier"));
}

Resultat<std::uint64_t> entier_de_valeur(Valeur valeur, StrategieDate) {
  if (!valeur.est_nombre()) return echec(erreur_de_type(valeur, "un entier"));
  const Nombre& n = valeur.nombre();
  switch (n.genre()) {
    case Nombre::Genre::Entier:
      if (n.entier() >= 0) return static_cast<std::uint64_t>(n.entier());
      break;
    case Nombre::Genre::NonSigne:
      return n.non_signe();
    case Nombre::Genre::Reel:
    case Nombre::Genre::Reel32: {
      const double r = n.en_reel();
      if (reel_entier(r) && r >= 0) return static_cast<std::uint64_t>(r);
      break;
    }
  }
  return echec(ErreurJson::lecture(n.affichage() + " n'est pas un entier positif"));
}

Resultat<std::vector<std::string>> textes_de_valeur(Valeur valeur, StrategieDate) {
  if (!valeur.est_liste()) return echec(erreur_de_type(valeur, "une liste"));
  std::vector<std::string> textes;
  textes.reserve(valeur.liste().size());
  for (auto& e : valeur.liste()) {
    if (!e.est_texte()) return echec(erreur_de_type(e, "un texte"));
    textes.emplace_back(e.texte());
  }
  return textes;
}

Resultat<OctetsUuid> uuid_de_valeur(Valeur valeur, StrategieDate) {
  if (!valeur.est_texte()) return echec(erreur_de_type(valeur, "un texte"));
  auto u = lire_uuid(valeur.texte());
  if (!u) return echec(ErreurJson::lecture(fmt::format("UUID invalide : {}", valeur.texte())));
  return *u;
}

Resultat<std::vector<std::uint8_t>> champ_octets(Valeur valeur, StrategieDate) {
  if (!valeur.est_texte()) return echec(erreur_de_type(valeur, "un texte"));
  auto o = decoder_base64(valeur.texte(), BitsRestants::Toleres);
  if (!o) return echec(ErreurJson::lecture(fmt::format("base64 invalide : {}", valeur.texte())));
  return std::move(*o);
}

Resultat<std::vector<std::vector<std::uint8_t>>> champ_liste_d_octets(Valeur valeur,
                                                                      StrategieDate strategie) {
  if (!valeur.est_liste()) return echec(erreur_de_type(valeur, "une liste"));
  std::vector<std::vector<std::uint8_t>> liste;
  liste.reserve(valeur.liste().size());
  for (auto& e : valeur.liste()) {
    auto o = champ_octets(std::move(e), strategie);
    if (!o) return echec(std::move(o.error()));
    liste.push_back(std::move(*o));
  }
  return liste;
}

Resultat<std::vector<std::int64_t>> champ_liste_d_entiers(Valeur valeur, StrategieDate strategie) {
  if (!valeur.est_liste()) return echec(erreur_de_type(valeur, "une liste"));
  std::vector<std::int64_t> liste;
  liste.reserve(valeur.liste().size());
  for (auto& e : valeur.liste()) {
    auto n = lire_entier(std::move(e), strategie);
    if (!n) return echec(std::move(n.error()));
    liste.push_back(*n);
  }
  return liste;
}

Resultat<std::vector<std::pair<std::string, std::int64_t>>> champ_dictionnaire_entiers(
    Valeur valeur, StrategieDate strategie) {
  auto acces = acces_objet(std::move(valeur), strategie);
  if (!acces) return echec(std::move(acces.error()));
  std::vector<std::pair<std::string, std::int64_t>> paires;
  while (auto cle = acces->membre_suivant()) {
    std::string nom(*cle);
    auto n = champ_entier(*acces);
    if (!n) return echec(std::move(n.error()));
    paires.emplace_back(std::move(nom), *n);
  }
  return paires;
}

Resultat<OctetsUuid> champ_uuid(Valeur valeur, StrategieDate strategie) {
  return uuid_de_valeur(std::move(valeur), strategie);
}

Resultat<std::optional<std::vector<std::string>>> champ_liste_textes_optionnelle(
    Valeur valeur, StrategieDate strategie) {
  if (valeur.est_nul()) return std::optional<std::vector<std::string>>{};
  auto t = textes_de_valeur(std::move(valeur), strategie);
  if (!t) return echec(std::move(t.error()));
  return std::optional<std::vector<std::string>>(std::move(*t));
}

// Field readers.

Resultat<std::string> champ_texte(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (!v->est_texte()) return echec(erreur_de_type(*v, "un texte"));
  return std::string(v->texte());
}

Resultat<std::optional<std::string>> champ_texte_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (v->est_nul()) return std::optional<std::string>{};
  if (!v->est_texte()) return echec(erreur_de_type(*v, "un texte"));
  return std::optional<std::string>(std::string(v->texte()));
}

Resultat<std::vector<std::uint8_t>> champ_octets(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return champ_octets(std::move(*v), acces.strategie());
}

Resultat<std::vector<std::vector<std::uint8_t>>> champ_liste_d_octets(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return champ_liste_d_octets(std::move(*v), acces.strategie());
}

Resultat<std::int64_t> champ_entier(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return lire_entier(std::move(*v), acces.strategie());
}

Resultat<std::optional<std::int64_t>> champ_entier_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (v->est_nul()) return std::optional<std::int64_t>{};
  auto n = lire_entier(std::move(*v), acces.strategie());
  if (!n) return echec(std::move(n.error()));
  return std::optional<std::int64_t>(*n);
}

Resultat<std::vector<std::int64_t>> champ_liste_d_entiers(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return champ_liste_d_entiers(std::move(*v), acces.strategie());
}

Resultat<std::vector<std::pair<std::string, std::int64_t>>> champ_dictionnaire_entiers(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return champ_dictionnaire_entiers(std::move(*v), acces.strategie());
}

Resultat<bool> champ_booleen(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (!v->est_booleen()) return echec(erreur_de_type(*v, "un booléen"));
  return v->booleen();
}

Resultat<std::optional<bool>> champ_booleen_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (v->est_nul()) return std::optional<bool>{};
  if (!v->est_booleen()) return echec(erreur_de_type(*v, "un booléen"));
  return std::optional<bool>(v->booleen());
}

Resultat<double> champ_nombre(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (!v->est_nombre()) return echec(erreur_de_type(*v, "un nombre"));
  return reel_de_nombre(v->nombre());
}

Resultat<std::optional<double>> champ_reel_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (v->est_nul()) return std::optional<double>{};
  if (!v->est_nombre()) return echec(erreur_de_type(*v, "un nombre"));
  return std::optional<double>(reel_de_nombre(v->nombre()));
}

Resultat<OctetsUuid> champ_uuid(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return uuid_de_valeur(std::move(*v), acces.strategie());
}

Resultat<double> champ_date(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return lire_date(*v, acces.strategie());
}

Resultat<std::optional<double>> champ_date_optionnelle(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  if (v->est_nul()) return std::optional<double>{};
  auto d = lire_date(*v, acces.strategie());
  if (!d) return echec(std::move(d.error()));
  return std::optional<double>(*d);
}

Resultat<std::optional<std::vector<std::string>>> champ_liste_textes_optionnelle(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return echec(std::move(v.error()));
  return champ_liste_textes_optionnelle(std::move(*v), acces.strategie());
}

Resultat<VarianteLue> lire_variante(Valeur valeur) {
  constexpr std::string_view attendu = "une valeur d'énumération";
  if (valeur.est_texte()) return VarianteLue{std::string(valeur.texte()), std::nullopt};
  if (valeur.est_objet() && valeur.entrees().size() == 1) {
    auto& e = valeur.entrees().front();
    return VarianteLue{std::string(e.cle.vue()), std::move(e.valeur)};
  }
  return echec(erreur_de_type(valeur, attendu));
}

std::optional<std::vector<std::uint8_t>> lire_octets(const ValeurRequete& valeur,
                                                     std::string_view nom) {
  const ValeurRequete* membre = valeur.trouver(nom);
  if (!membre || !membre->est_texte()) return std::nullopt;
  return decoder_base64(membre->texte(), BitsRestants::DoiventEtreNuls);
}

std::optional<std::array<std::uint8_t, 16>> lire_identifiant(const ValeurRequete& valeur,
                                                              std::string_view nom) {
  auto o = lire_octets(valeur, nom);
  if (!o || o->size() != 16) return std::nullopt;
  std::array<std::uint8_t, 16> id;
  std::copy(o->begin(), o->end(), id.begin());
  return id;
}

}  // namespace orvath::donnees
