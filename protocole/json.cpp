#include "protocole/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>


namespace orvath::protocole {
namespace {

using donnees::GenreRequete;
using donnees::ValeurRequete;

// For each byte: 0 when it is written as itself, else the letter after the
// backslash ('u' for the "\u00XX" form). The bytes below 0x20 follow
// "uuuuuuuubtnufruuuuuuuuuuuuuuuuuu".
constexpr std::array<char, 256> table_d_echappement = [] {
  std::array<char, 256> table{};
  constexpr std::string_view controles = "uuuuuuuubtnufruuuuuuuuuuuuuuuuuu";
  for (std::size_t i = 0; i < controles.size(); ++i) table[i] = controles[i];
  table['"'] = '"';
  table['\\'] = '\\';
  return table;
}();

void ecrire_texte(std::string_view texte, bool echapper_barre, std::string& sortie) {
  static constexpr char hexa[] = "0123456789abcdef";
  sortie.push_back('"');
  std::size_t debut_du_morceau = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    const char echappement = table_d_echappement[octet];
    if (echappement == 0 && !(echapper_barre && octet == '/')) continue;
    // Copy the run of plain bytes before this one in one piece.
    sortie.append(texte.substr(debut_du_morceau, i - debut_du_morceau));
    debut_du_morceau = i + 1;
    sortie.push_back('\\');
    if (octet == '/') {
      sortie.push_back('/');
    } else if (echappement == 'u') {
      sortie.append("u00");
      sortie.push_back(hexa[octet >> 4]);
      sortie.push_back(hexa[octet & 0x0F]);
    } else {
      sortie.push_back(echappement);
    }
  }
  sortie.append(texte.substr(debut_du_morceau));
  sortie.push_back('"');
}

void ecrire_reel(double reel, std::string& sortie) {
  if (reel == 0.0) {
    sortie.append(std::signbit(reel) ? "-0.0" : "0.0");
    return;
  }
  // Shortest round-trip digits in scientific form: d[.ddd]e±XX.
  char tampon[64];
  const auto [fin, erreur] =
      std::to_chars(tampon, tampon + sizeof tampon, std::fabs(reel), std::chars_format::scientific);
  (void)erreur;  // 64 bytes hold any double in this form
  const std::string_view ecrit(tampon, static_cast<std::size_t>(fin - tampon));
  const std::size_t e = ecrit.find('e');
  std::string chiffres;
  for (char c : ecrit.substr(0, e)) {
    if (c != '.') chiffres.push_back(c);
  }
  int exposant = 0;
  const std::string_view texte_exposant = ecrit.substr(e + 1);
  const char* debut_exposant = texte_exposant.data() + (texte_exposant.front() == '+' ? 1 : 0);
  std::from_chars(debut_exposant, texte_exposant.data() + texte_exposant.size(), exposant);

  if (reel < 0) sortie.push_back('-');
  const double magnitude = std::fabs(reel);
  if (magnitude >= 1e-5 && magnitude < 1e16) {
    const int n = static_cast<int>(chiffres.size());
    if (exposant >= 0) {
      const int entiers = exposant + 1;
      if (n <= entiers) {
        sortie.append(chiffres);
        sortie.append(static_cast<std::size_t>(entiers - n), '0');
        sortie.append(".0");
      } else {
        sortie.append(chiffres, 0, static_cast<std::size_t>(entiers));
        sortie.push_back('.');
        sortie.append(chiffres, static_cast<std::size_t>(entiers));
      }
    } else {
      sortie.append("0.");
      sortie.append(static_cast<std::size_t>(-exposant - 1), '0');
      sortie.append(chiffres);
    }
    return;
  }
  sortie.push_back(chiffres[0]);
  if (chiffres.size() > 1) {
    sortie.push_back('.');
    sortie.append(chiffres, 1);
  }
  sortie.push_back('e');
  sortie.push_back(exposant < 0 ? '-' : '+');
  char tampon_exposant[8];
  const auto fin_exposant =
      std::to_chars(tampon_exposant, tampon_exposant + sizeof tampon_exposant, std::abs(exposant)).ptr;
  sortie.append(tampon_exposant, fin_exposant);
}

template <typename T>
void ecrire_entier(T valeur, std::string& sortie) {
  char tampon[24];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, valeur).ptr;
  sortie.append(tampon, fin);
}

bool cle_avant(const donnees::MembreRequete* a, const donnees::MembreRequete* b) {
  // std::string_view compares bytes as unsigned values: code-point order.
  return std::string_view(a->first) < std::string_view(b->first);
}

void ecrire_valeur(const ValeurRequete& valeur, bool echapper_barre, std::string& sortie) {
  switch (valeur.genre()) {
    case GenreRequete::Nul:
      sortie.append("null");
      return;
    case GenreRequete::Booleen:
      sortie.append(valeur.booleen() ? "true" : "false");
      return;
    case GenreRequete::NonSigne:
      ecrire_entier(valeur.non_signe(), sortie);
      return;
    case GenreRequete::Negatif:
      ecrire_entier(valeur.negatif(), sortie);
      return;
    case GenreRequete::Reel:
      ecrire_reel(valeur.reel(), sortie);
      return;
    case GenreRequete::Texte:
      ecrire_texte(valeur.texte(), echapper_barre, sortie);
      return;
    case GenreRequete::Tableau: {
      sortie.push_back('[');
      bool premier = true;
      for (const auto& element : valeur.elements()) {
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrire_valeur(element, echapper_barre, sortie);
      }
      sortie.push_back(']');
      return;
    }
    case GenreRequete::Objet: {
      // Sorted through references to the members, never by copying them.
      const auto& membres = valeur.membres();
      std::vector<const donnees::MembreRequete*> ordre;
      ordre.reserve(membres.size());
      for (const auto& membre : membres) ordre.push_back(&membre);
      if (ordre.size() <= 16) {
        for (std::size_t i = 1; i < ordre.size(); ++i) {
          for (std::size_t j = i; j > 0 && cle_avant(ordre[j], ordre[j - 1]); --j) {
            std::swap(ordre[j], ordre[j - 1]);
          }
        }
      } else {
        std::sort(ordre.begin(), ordre.end(), cle_avant);
      }
      sortie.push_back('{');
      bool premier = true;
      for (const auto* membre : ordre) {
        if (!premier) sortie.push_back(',');
        premier = false;
        ecrire_texte(membre->first, echapper_barre, sortie);
        sortie.push_back(':');
        ecrire_valeur(membre->second, echapper_barre, sortie);
      }
      sortie.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string json_canonique(const ValeurRequete& valeur) {
  std::string sortie;
  sortie.reserve(128);
  ecrire_json_canonique(valeur, sortie);
  return sortie;
}

void ecrire_json_canonique(const ValeurRequete& valeur, std::string& sortie) {
  ecrire_valeur(valeur, false, sortie);
}

void ecrire_json_canonique_echappe(const ValeurRequete& valeur, std::string& sortie) {
  ecrire_valeur(valeur, true, sortie);
}

void ecrire_texte_json_echappe(std::string_view texte, std::string& sortie) {
  ecrire_texte(texte, true, sortie);
}

std::optional<std::map<std::string, std::string>> valeurs_canoniques_par_cle(std::string_view texte) {
  auto valeur = donnees::lire_json_general(texte);
  if (!valeur || !valeur->est_objet()) return std::nullopt;
  std::map<std::string, std::string> par_cle;
  for (const auto& [cle, membre] : valeur->membres()) par_cle[cle] = json_canonique(membre);
  return par_cle;
}

std::string json_generation_canonique(std::int64_t generation) {
  return json_canonique(ValeurRequete::objet({{"generation", ValeurRequete(generation)}}));
}

}  // namespace orvath::protocole
