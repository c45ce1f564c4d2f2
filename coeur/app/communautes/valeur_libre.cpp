#include "coeur/app/communautes/valeur_libre.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::communautes {

using donnees::ErreurJson;
using donnees::Nombre;
using donnees::Valeur;

namespace {

Valeur nombre_normal(const Nombre& n) {
  switch (n.genre()) {
    case Nombre::Genre::Entier:
    case Nombre::Genre::Reel:
      return Valeur(n);
    case Nombre::Genre::NonSigne:
      if (n.non_signe() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return Valeur::entier(static_cast<std::int64_t>(n.non_signe()));
      }
      return Valeur(n);
    case Nombre::Genre::Reel32:
      return Valeur::reel(static_cast<double>(n.reel32()));
  }
  return Valeur(n);
}

}  // namespace

std::expected<Valeur, ErreurJson> relire_valeur(Valeur valeur, donnees::StrategieDate strategie) {
  switch (valeur.genre()) {
    case Valeur::Genre::Nul:
    case Valeur::Genre::Booleen:
    case Valeur::Genre::Texte:
      return valeur;
    case Valeur::Genre::Nombre:
      return nombre_normal(valeur.nombre());
    case Valeur::Genre::Liste: {
      Valeur::Liste liste;
      liste.reserve(valeur.liste().size());
      for (Valeur& element : valeur.liste()) {
        auto v = relire_valeur(std::move(element), strategie);
        if (!v) return std::unexpected(std::move(v.error()));
        liste.push_back(std::move(*v));
      }
      return Valeur(std::move(liste));
    }
    case Valeur::Genre::Objet: {
      auto acces = donnees::acces_objet(std::move(valeur), strategie);
      if (!acces) return std::unexpected(std::move(acces.error()));
      Valeur::Objet objet;
      while (auto cle = acces->membre_suivant()) {
        std::string nom(*cle);
        auto brute = acces->prendre_en_attente();
        if (!brute) return std::unexpected(std::move(brute.error()));
        auto v = relire_valeur(std::move(*brute), strategie);
        if (!v) return std::unexpected(std::move(v.error()));
        objet.push_back(donnees::EntreeObjet{donnees::Chaine(nom), std::move(*v)});
      }
      return Valeur(std::move(objet));
    }
  }
  return valeur;
}

}  // namespace orvath::coeur::communautes
