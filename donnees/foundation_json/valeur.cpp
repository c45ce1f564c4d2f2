#include "donnees/foundation_json/valeur.hpp"

#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "donnees/foundation_json/nombres.hpp"

namespace orvath::donnees {

namespace {

// A real's diagnostic form: shortest digits, at least one decimal digit,
// exponent form (as in 1e19, 1.5e-7) at magnitudes of 1e16 and more or
// below 1e-4.
template <typename Reel>
std::string affichage_reel(Reel v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::string s = std::signbit(v) ? "-" : "";
  if (v == 0) return s + "0.0";
  Reel a = std::fabs(v);
  ChiffresReel c = chiffres_les_plus_courts(a);
  std::string_view d(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres));
  int n = c.nombre_de_chiffres;
  int e = c.exposant;
  if (a >= static_cast<Reel>(1e16) || a < static_cast<Reel>(1e-4)) {
    s += d.substr(0, 1);
    if (n > 1) {
      s += '.';
      s += d.substr(1);
    }
    return s + fmt::format("e{}", e);
  }
  if (e < 0) return s + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + std::string(d);
  if (e + 1 < n) {
    return s + std::string(d.substr(0, static_cast<std::size_t>(e + 1))) + "." +
           std::string(d.substr(static_cast<std::size_t>(e + 1)));
  }
  return s + std::string(d) + std::string(static_cast<std::size_t>(e + 1 - n), '0') + ".0";
}

}  // namespace

double Nombre::en_reel() const noexcept {
  switch (genre()) {
    case Genre::Entier:
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Genre::NonSigne:
      return static_cast<double>(std::get<std::uint64_t>(v_));
    case Genre::Reel:
      return std::get<double>(v_);
    case Genre::Reel32:
      return static_cast<double>(std::get<float>(v_));
  }
  return 0;
}

std::string Nombre::affichage() const {
  switch (genre()) {
    case Genre::Entier:
      return fmt::format("Entier({})", entier());
    case Genre::NonSigne:
      return fmt::format("NonSigne({})", non_signe());
    case Genre::Reel:
      return "Reel(" + affichage_reel(reel()) + ")";
    case Genre::Reel32:
      return "Reel32(" + affichage_reel(reel32()) + ")";
  }
  return {};
}

bool operator==(const Nombre& a, const Nombre& b) noexcept {
  if (a.genre() != b.genre()) return false;
  switch (a.genre()) {
    case Nombre::Genre::Entier:
      return a.entier() == b.entier();
    case Nombre::Genre::NonSigne:
      return a.non_signe() == b.non_signe();
    case Nombre::Genre::Reel:
      return std::bit_cast<std::uint64_t>(a.reel()) == std::bit_cast<std::uint64_t>(b.reel());
    case Nombre::Genre::Reel32:
      return std::bit_cast<std::uint32_t>(a.reel32()) ==
             std::bit_cast<std::uint32_t>(b.reel32());
  }
  return false;
}

std::string_view Valeur::nom_du_genre() const noexcept {
  switch (genre()) {
    case Genre::Nul: return "null";
    case Genre::Booleen: return "un booléen";
    case Genre::Nombre: return "un nombre";
    case Genre::Texte: return "un texte";
    case Genre::Liste: return "une liste";
    case Genre::Objet: return "un objet";
  }
  return {};
}

void Valeur::ajouter(Valeur element) { liste().push_back(std::move(element)); }

void Valeur::ajouter_entree(std::string cle, Valeur valeur) {
  entrees().push_back(EntreeObjet{std::move(cle), std::move(valeur)});
}

bool operator==(const Valeur& a, const Valeur& b) noexcept { return a.v_ == b.v_; }

Valeur envelopper_variante(std::optional<std::string_view> variante, Valeur valeur) {
  if (!variante) return valeur;
  Valeur::Objet o;
  o.push_back(EntreeObjet{std::string(*variante), std::move(valeur)});
  return Valeur(std::move(o));
}

}  // namespace orvath::donnees
