#include "coeur/app/communautes/jetons_d_expression.hpp"

#include <algorithm>

#include "coeur/app/domaines/avatar.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::communautes {

namespace {

bool caractere_base64url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool tout_base64url(std::string_view t) { return std::all_of(t.begin(), t.end(), caractere_base64url); }

// Base64url without padding; a length of the form 4k + 1, a character
// outside the alphabet or bits left over that are not zero refuse it.
std::optional<std::vector<std::uint8_t>> depuis_base64url(std::string_view texte) {
  if (!tout_base64url(texte) || texte.size() % 4 == 1) return std::nullopt;
  std::string standard(texte);
  for (char& c : standard) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  standard.append((4 - standard.size() % 4) % 4, '=');
  return donnees::decoder_base64(standard, donnees::BitsRestants::DoiventEtreNuls);
}

std::size_t nombre_de_caracteres(std::string_view texte) {
  std::size_t n = 0;
  for (const unsigned char c : texte) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

bool nom_valide(std::string_view nom) {
  return nom.size() >= 2 && nom.size() <= 32 && std::all_of(nom.begin(), nom.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

}  // namespace

bool reference_valide(std::string_view texte) {
  while (!texte.empty() && texte.back() == '=') texte.remove_suffix(1);
  const auto octets = depuis_base64url(texte);
  if (!octets || (octets->size() != 51 && octets->size() != 83)) return false;
  if ((*octets)[0] != 1 || (*octets)[50] > 2) return false;
  const bool cle = ((*octets)[49] & 1) != 0;
  return cle == (octets->size() == 83);
}

std::optional<JetonDExpression> analyser_jeton(std::string_view texte) {
  if (nombre_de_caracteres(texte) > 180 || texte.size() > 180) return std::nullopt;
  if (!texte.starts_with("<:") || texte.size() <= 2 || !texte.ends_with('>')) return std::nullopt;
  const std::string_view interieur = texte.substr(2, texte.size() - 3);
  const auto premier = interieur.find(':');
  if (premier == std::string_view::npos) return std::nullopt;
  const std::string_view nom = interieur.substr(0, premier);
  std::string_view communaute = interieur.substr(premier + 1);
  std::optional<std::string_view> reference;
  if (const auto second = communaute.find(':'); second != std::string_view::npos) {
    reference = communaute.substr(second + 1);
    communaute = communaute.substr(0, second);
    if (reference->find(':') != std::string_view::npos) return std::nullopt;
  }
  if (!nom_valide(nom) || communaute.size() != 22 || !tout_base64url(communaute)) return std::nullopt;
  if (reference && (reference->size() < 68 || reference->size() > 111 || !tout_base64url(*reference) ||
                    !reference_valide(*reference))) {
    return std::nullopt;
  }
  const auto id = depuis_base64url(communaute);
  if (!id || id->size() != 16) return std::nullopt;
  JetonDExpression j;
  j.nom = std::string(nom);
  std::copy(id->begin(), id->end(), j.communaute.begin());
  if (reference) j.reference = std::string(*reference);
  return j;
}

std::string texte_lisible_du_message(std::string_view texte) {
  // Poses and tokens both open with "<": most texts stop here.
  if (texte.find('<') == std::string_view::npos) return std::string(texte);
  if (const auto pose = domaines::lire_pose_avatar(texte)) {
    return std::string(pose->expression->emoji) + " \tAvatar : " + std::string(pose->expression->libelle);
  }
  if (texte.find("<:") == std::string_view::npos) return std::string(texte);
  std::string resultat;
  std::size_t copie = 0;  // start of the text not copied yet
  std::size_t curseur = 0;
  for (;;) {
    const auto debut = texte.find("<:", curseur);
    if (debut == std::string_view::npos) break;
    const auto fin = texte.find('>', debut + 2);
    if (fin == std::string_view::npos) break;
    if (const auto jeton = analyser_jeton(texte.substr(debut, fin - debut + 1))) {
      resultat.append(texte.substr(copie, debut - copie));
      resultat += ":" + jeton->nom + ":";
      copie = curseur = fin + 1;
    } else {
      curseur = debut + 2;
    }
  }
  resultat.append(texte.substr(copie));
  return resultat;
}

}  // namespace orvath::coeur::communautes
