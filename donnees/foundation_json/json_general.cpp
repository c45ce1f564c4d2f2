#include "donnees/foundation_json/json_general.hpp"

#include <cmath>
#include <limits>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::donnees {

std::expected<Valeur, ErreurJson> valeur_depuis_json_general(const ValeurRequete& valeur) {
  switch (valeur.genre()) {
    case GenreRequete::Nul:
      return Valeur();
    case GenreRequete::Booleen:
      return Valeur(valeur.booleen());
    case GenreRequete::NonSigne: {
      const std::uint64_t n = valeur.non_signe();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return Valeur::entier(static_cast<std::int64_t>(n));
      return Valeur::non_signe(n);
    }
    case GenreRequete::Negatif:
      return Valeur::entier(valeur.negatif());
    case GenreRequete::Reel:
      // Request values hold finite reals only; the check keeps this
      // conversion sound on its own.
      if (!std::isfinite(valeur.reel())) return std::unexpected(ErreurJson::nombre_invalide());
      return Valeur::reel(valeur.reel());
    case GenreRequete::Texte:
      return Valeur(valeur.texte());
    case GenreRequete::Tableau: {
      Valeur::Liste l;
      l.reserve(valeur.elements().size());
      for (const auto& e : valeur.elements()) {
        auto v = valeur_depuis_json_general(e);
        if (!v) return v;
        l.push_back(std::move(*v));
      }
      return Valeur(std::move(l));
    }
    case GenreRequete::Objet: {
      Valeur::Objet o;
      o.reserve(valeur.membres().size());
      for (const auto& [cle, membre] : valeur.membres()) {
        auto v = valeur_depuis_json_general(membre);
        if (!v) return v;
        o.push_back(EntreeObjet{cle, std::move(*v)});
      }
      return Valeur(std::move(o));
    }
  }
  return Valeur();
}

std::expected<std::string, std::string> ecrire_json_general(const ValeurRequete& valeur) {
  auto v = valeur_depuis_json_general(valeur);
  if (!v) return std::unexpected(v.error().affichage());
  auto texte = ecrire_valeur_texte(*v, OptionsEcriture{});
  if (!texte) return std::unexpected(texte.error().affichage());
  return std::move(*texte);
}

std::expected<ValeurRequete, ErreurJson> json_general_depuis_valeur(Valeur valeur) {
  switch (valeur.genre()) {
    case Valeur::Genre::Nul:
      return ValeurRequete();
    case Valeur::Genre::Booleen:
      return ValeurRequete(valeur.booleen());
    case Valeur::Genre::Nombre: {
      const Nombre& n = valeur.nombre();
      switch (n.genre()) {
        case Nombre::Genre::Entier:
          return ValeurRequete(n.entier());
        case Nombre::Genre::NonSigne:
          return ValeurRequete(n.non_signe());
        case Nombre::Genre::Reel:
        case Nombre::Genre::Reel32:
          // A request value cannot hold NaN or an infinity: they give null.
          return ValeurRequete(n.en_reel());
      }
      return ValeurRequete();
    }
    case Valeur::Genre::Texte:
      return ValeurRequete(valeur.texte());
    case Valeur::Genre::Liste: {
      ValeurRequete::Tableau t;
      t.reserve(valeur.liste().size());
      for (auto& e : valeur.liste()) {
        auto r = json_general_depuis_valeur(std::move(e));
        if (!r) return r;
        t.push_back(std::move(*r));
      }
      return ValeurRequete(std::move(t));
    }
    case Valeur::Genre::Objet: {
      AccesObjet acces(std::move(valeur), StrategieDate{});
      ValeurRequete::Membres membres;
      while (auto cle = acces.membre_suivant()) {
        std::string nom(*cle);
        auto v = acces.prendre_en_attente();
        if (!v) return std::unexpected(std::move(v.error()));
        auto r = json_general_depuis_valeur(std::move(*v));
        if (!r) return r;
        membres.emplace_back(std::move(nom), std::move(*r));
      }
      // The object reader dropped repeated keys: the keys are distinct.
      return ValeurRequete::objet_sans_doublon(std::move(membres));
    }
  }
  return ValeurRequete();
}

std::expected<OctetsUuid, std::string> uuid_depuis_json(ValeurRequete valeur) {
  auto texte = valeur.exiger_texte();
  if (!texte) return std::unexpected(texte.error());
  auto u = lire_uuid(*texte);
  if (!u) return std::unexpected("UUID invalide : " + std::string(*texte));
  return *u;
}

}  // namespace orvath::donnees
