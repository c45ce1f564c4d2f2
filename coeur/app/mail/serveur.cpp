#include "coeur/app/mail/serveur.hpp"

#include <span>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::mail {

std::string base64_du_texte(std::string_view texte) {
  return donnees::encoder_base64(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
}

std::string jeton_xoauth2(std::string_view identifiant, std::string_view jeton) {
  std::string texte = "user=";
  texte.append(identifiant).append("\x01" "auth=Bearer ").append(jeton).append("\x01\x01");
  return base64_du_texte(texte);
}

}  // namespace orvath::coeur::mail
