#include "donnees/requete/valeur_requete.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace orvath::donnees {

ValeurRequete::ValeurRequete(double r) noexcept {
  if (std::isfinite(r)) donnee_ = r;
}

ValeurRequete ValeurRequete::tableau(std::initializer_list<ValeurRequete> elements) {
  return ValeurRequete(Tableau(elements));
}

ValeurRequete ValeurRequete::objet(std::initializer_list<MembreRequete> membres) {
  ValeurRequete v;
  v.donnee_ = Objet_{};
  for (const auto& [cle, valeur] : membres) v.inserer(cle, valeur);
  return v;
}

ValeurRequete ValeurRequete::objet_sans_doublon(Membres membres) {
  ValeurRequete v;
  v.donnee_ = Objet_{std::move(membres)};
  return v;
}

std::optional<std::int64_t> ValeurRequete::comme_i64() const noexcept {
  switch (genre()) {
    case GenreRequete::Negatif:
      return std::get<std::int64_t>(donnee_);
    case GenreRequete::NonSigne: {
      auto n = std::get<std::uint64_t>(donnee_);
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(n);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::uint64_t> ValeurRequete::comme_u64() const noexcept {
  if (est_non_signe()) return std::get<std::uint64_t>(donnee_);
  return std::nullopt;
}

std::optional<double> ValeurRequete::comme_f64() const noexcept {
  switch (genre()) {
    case GenreRequete::NonSigne:
      return static_cast<double>(std::get<std::uint64_t>(donnee_));
    case GenreRequete::Negatif:
      return static_cast<double>(std::get<std::int64_t>(donnee_));
    case GenreRequete::Reel:
      return std::get<double>(donnee_);
    default:
      return std::nullopt;
  }
}

std::optional<bool> ValeurRequete::comme_booleen() const noexcept {
  if (est_booleen()) return std::get<bool>(donnee_);
  return std::nullopt;
}

const std::string* ValeurRequete::comme_texte() const noexcept {
  return std::get_if<std::string>(&donnee_);
}

std::expected<std::string_view, std::string> ValeurRequete::exiger_texte() const {
  if (auto t = comme_texte()) return std::string_view(*t);
  return std::unexpected(erreur_de_type(*this, "a string"));
}

std::expected<bool, std::string> ValeurRequete::exiger_booleen() const {
  if (auto b = comme_booleen()) return *b;
  return std::unexpected(erreur_de_type(*this, "a boolean"));
}

std::expected<std::int64_t, std::string> ValeurRequete::exiger_i64() const {
  if (auto n = comme_i64()) return *n;
  return std::unexpected(erreur_de_type(*this, "i64"));
}

std::expected<std::uint64_t, std::string> ValeurRequete::exiger_u64() const {
  if (auto n = comme_u64()) return *n;
  return std::unexpected(erreur_de_type(*this, "u64"));
}

std::expected<double, std::string> ValeurRequete::exiger_f64() const {
  if (auto n = comme_f64()) return *n;
  return std::unexpected(erreur_de_type(*this, "f64"));
}

std::size_t ValeurRequete::taille() const noexcept {
  if (auto t = std::get_if<Tableau>(&donnee_)) return t->size();
  if (auto o = std::get_if<Objet_>(&donnee_)) return o->membres.size();
  return 0;
}

const ValeurRequete* ValeurRequete::trouver(std::string_view cle) const noexcept {
  auto o = std::get_if<Objet_>(&donnee_);
  if (!o) return nullptr;
  for (const auto& m : o->membres) {
    if (m.first == cle) return &m.second;
  }
  return nullptr;
}

ValeurRequete* ValeurRequete::trouver(std::string_view cle) noexcept {
  return const_cast<ValeurRequete*>(std::as_const(*this).trouver(cle));
}

ValeurRequete& ValeurRequete::inserer(std::string cle, ValeurRequete valeur) {
  if (est_nul()) donnee_ = Objet_{};
  auto& membres = std::get<Objet_>(donnee_).membres;
  for (auto& m : membres) {
    if (m.first == cle) {
      m.second = std::move(valeur);
      return m.second;
    }
  }
  membres.emplace_back(std::move(cle), std::move(valeur));
  return membres.back().second;
}

bool ValeurRequete::retirer(std::string_view cle) {
  auto o = std::get_if<Objet_>(&donnee_);
  if (!o) return false;
  for (auto it = o->membres.begin(); it != o->membres.end(); ++it) {
    if (it->first == cle) {
      o->membres.erase(it);
      return true;
    }
  }
  return false;
}

ValeurRequete& ValeurRequete::ajouter(ValeurRequete element) {
  if (est_nul()) donnee_ = Tableau{};
  return std::get<Tableau>(donnee_).emplace_back(std::move(element));
}

bool operator==(const ValeurRequete& a, const ValeurRequete& b) noexcept {
  return a.donnee_ == b.donnee_;
}

std::string erreur_de_type(const ValeurRequete& trouvee, std::string_view attendu) {
  std::string nom;
  switch (trouvee.genre()) {
    case GenreRequete::Nul:
      nom = "null";
      break;
    case GenreRequete::Booleen:
      nom = fmt::format("boolean `{}`", trouvee.booleen());
      break;
    case GenreRequete::NonSigne:
      nom = fmt::format("integer `{}`", trouvee.non_signe());
      break;
    case GenreRequete::Negatif:
      nom = fmt::format("integer `{}`", trouvee.negatif());
      break;
    case GenreRequete::Reel: {
      // Shortest round-trip digits, with ".0" on a whole value so that it
      // reads as the real it is.
      char tampon[32];
      auto fin = std::to_chars(tampon, tampon + sizeof tampon, trouvee.reel()).ptr;
      std::string_view chiffres(tampon, static_cast<std::size_t>(fin - tampon));
      bool entier = chiffres.find_first_of(".e") == std::string_view::npos;
      nom = fmt::format("floating point `{}{}`", chiffres, entier ? ".0" : "");
      break;
    }
    case GenreRequete::Texte:
      nom = fmt::format("string \"{}\"", trouvee.texte());
      break;
    case GenreRequete::Tableau:
      nom = "sequence";
      break;
    case GenreRequete::Objet:
      nom = "map";
      break;
  }
  return fmt::format("invalid type: {}, expected {}", nom, attendu);
}

}  // namespace orvath::donnees
