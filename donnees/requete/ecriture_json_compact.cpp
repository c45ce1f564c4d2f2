// Compact standard JSON of a request value, for debugging, logs and tests.

#include <charconv>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::donnees {

namespace {

void ecrire_texte(std::string& sortie, std::string_view t) {
  static constexpr char hex[] = "0123456789abcdef";
  sortie.push_back('"');
  std::size_t debut = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    auto b = static_cast<unsigned char>(t[i]);
    if (b >= 0x20 && b != '"' && b != '\\') continue;
    sortie.append(t.data() + debut, i - debut);
    debut = i + 1;
    switch (b) {
      case '"': sortie += "\\\""; break;
      case '\\': sortie += "\\\\"; break;
      case '\b': sortie += "\\b"; break;
      case '\f': sortie += "\\f"; break;
      case '\n': sortie += "\\n"; break;
      case '\r': sortie += "\\r"; break;
      case '\t': sortie += "\\t"; break;
      default:
        sortie += "\\u00";
        sortie.push_back(hex[b >> 4]);
        sortie.push_back(hex[b & 0xF]);
    }
  }
  sortie.append(t.data() + debut, t.size() - debut);
  sortie.push_back('"');
}

template <typename T>
void ecrire_nombre(std::string& sortie, T n) {
  char tampon[32];
  auto fin = std::to_chars(tampon, tampon + sizeof tampon, n).ptr;
  std::string_view chiffres(tampon, static_cast<std::size_t>(fin - tampon));
  sortie += chiffres;
  if constexpr (std::is_floating_point_v<T>) {
    if (chiffres.find_first_of(".e") == std::string_view::npos) sortie += ".0";
  }
}

void ecrire(std::string& sortie, const ValeurRequete& v) {
  switch (v.genre()) {
    case GenreRequete::Nul: sortie += "null"; break;
    case GenreRequete::Booleen: sortie += v.booleen() ? "true" : "false"; break;
    case GenreRequete::NonSigne: ecrire_nombre(sortie, v.non_signe()); break;
    case GenreRequete::Negatif: ecrire_nombre(sortie, v.negatif()); break;
    case GenreRequete::Reel: ecrire_nombre(sortie, v.reel()); break;
    case GenreRequete::Texte: ecrire_texte(sortie, v.texte()); break;
    case GenreRequete::Tableau: {
      sortie.push_back('[');
      bool premier = true;
      for (const auto& e : v.elements()) {
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrire(sortie, e);
      }
      sortie.push_back(']');
      break;
    }
    case GenreRequete::Objet: {
      sortie.push_back('{');
      bool premier = true;
      for (const auto& [cle, valeur] : v.membres()) {
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrire_texte(sortie, cle);
        sortie.push_back(':');
        ecrire(sortie, valeur);
      }
      sortie.push_back('}');
      break;
    }
  }
}

}  // namespace

std::string ecrire_json_compact(const ValeurRequete& valeur) {
  std::string sortie;
  ecrire(sortie, valeur);
  return sortie;
}

}  // namespace orvath::donnees
