#include "coeur/app/domaines/apparence_app.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::domaines {

using donnees::ErreurJson;
using donnees::Nombre;
using donnees::Valeur;

namespace {
constexpr std::array<std::string_view, 4> noms_des_modes = {"systeme", "clair", "sombre", "noir"};

std::int64_t couleur_de(const Nombre& n) {
  switch (n.genre()) {
    case Nombre::Genre::Entier:
      return n.entier();
    case Nombre::Genre::NonSigne:
      if (n.non_signe() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(n.non_signe());
      }
      return 0;
    case Nombre::Genre::Reel:
    case Nombre::Genre::Reel32: {
      const double r = n.en_reel();
      if (std::isfinite(r) && r == std::trunc(r) && std::fabs(r) < 9.2e18) {
        return static_cast<std::int64_t>(r);
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace

std::string_view nom_du_mode(ModeDApparence mode) noexcept {
  return noms_des_modes[static_cast<std::size_t>(mode)];
}

std::expected<ModeDApparence, ErreurJson> mode_d_apparence_par_nom(std::string_view nom) {
  for (std::size_t i = 0; i < noms_des_modes.size(); ++i) {
    if (nom == noms_des_modes[i]) return static_cast<ModeDApparence>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(nom, noms_des_modes));
}

std::expected<FondsApparence, ErreurJson> lire_fonds(const Valeur& valeur) {
  if (!valeur.est_objet()) {
    return std::unexpected(ErreurJson::lecture("les fonds ne sont pas un objet"));
  }
  FondsApparence fonds;
  auto acces = donnees::acces_objet(valeur, donnees::StrategieDate{});
  if (!acces) return std::unexpected(std::move(acces.error()));
  while (auto cle = acces->membre_suivant()) {
    auto v = acces->prendre_en_attente();
    if (!v) return std::unexpected(std::move(v.error()));
    if (*cle == "messages") {
      if (v->est_texte()) fonds.messages = std::string(v->texte());
    } else if (*cle == "communautes") {
      if (v->est_texte()) fonds.communautes = std::string(v->texte());
    } else if (*cle == "couleur") {
      if (v->est_nombre()) fonds.couleur = couleur_de(v->nombre());
    } else if (*cle == "voile") {
      if (v->est_nombre()) fonds.voile = v->nombre().en_reel();
    }
  }
  return fonds;
}

std::expected<std::optional<ApparenceApp>, ErreurJson> lire_apparence_app(
    std::optional<Valeur> valeur, donnees::StrategieDate strategie) {
  if (!valeur) return std::unexpected(ErreurJson::lecture("valeur sans clé"));
  if (valeur->est_nul()) return std::optional<ApparenceApp>();
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  ApparenceApp a;
  bool mode = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "mode") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      auto variante = donnees::lire_variante(std::move(*v));
      if (!variante) return std::unexpected(std::move(variante.error()));
      ORVATH_LIRE_CHAMP(a.mode, mode_d_apparence_par_nom(variante->nom));
      mode = true;
    } else if (*cle == "couleur") {
      ORVATH_LIRE_CHAMP(a.couleur, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "ambiance") {
      ORVATH_LIRE_CHAMP(a.ambiance, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "fonds") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) {
        a.fonds.reset();
      } else {
        ORVATH_LIRE_CHAMP(a.fonds, lire_fonds(*v));
      }
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"mode", mode}})) {
    return std::unexpected(std::move(*manquant));
  }
  return std::optional<ApparenceApp>(std::move(a));
}

}  // namespace orvath::coeur::domaines
