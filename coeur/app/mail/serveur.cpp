#include "coeur/app/mail/serveur.hpp"

#include <charconv>
#include <span>

#include "coeur/espaces_unicode.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::mail {

std::string base64_du_texte(std::string_view texte) {
  return donnees::encoder_base64(std::span(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
}

std::string base64_en_lignes(std::string_view octets) {
  const std::string texte = base64_du_texte(octets);
  std::string lignes;
  lignes.reserve(texte.size() + texte.size() / 76 * 2);
  for (std::size_t i = 0; i < texte.size(); i += 76) {
    if (i != 0) lignes += "\r\n";
    lignes.append(texte, i, 76);
  }
  return lignes;
}

Serveur lire_serveur_de_requete(const donnees::ValeurRequete* primaire, const donnees::ValeurRequete& repli) {
  const auto valeur = [&](std::string_view cle) -> const donnees::ValeurRequete* {
    if (primaire && primaire->est_objet()) {
      const auto* v = primaire->trouver(cle);
      if (v && !v->est_nul() && !(v->est_texte() && v->texte().empty())) return v;
    }
    return repli.est_objet() ? repli.trouver(cle) : nullptr;
  };
  Serveur serveur;
  const auto* hote = valeur("hote");
  serveur.hote = hote && hote->est_texte() ? std::string(rogner_espaces(hote->texte())) : std::string();
  serveur.port = 0;
  if (const auto* port = valeur("port")) {
    std::uint64_t n = 0;
    if (port->est_non_signe()) {
      n = port->non_signe();
    } else if (port->est_texte()) {
      std::string_view texte = rogner_espaces(port->texte());
      if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
      const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), n);
      if (texte.empty() || ec != std::errc() || fin != texte.data() + texte.size()) n = 0;
    }
    serveur.port = static_cast<std::uint16_t>(n);
  }
  const auto* securite = valeur("securite");
  serveur.securite = securite && securite->est_texte() ? securite->texte() : std::string("tls");
  return serveur;
}

std::string jeton_xoauth2(std::string_view identifiant, std::string_view jeton) {
  std::string texte = "user=";
  texte.append(identifiant).append("\x01" "auth=Bearer ").append(jeton).append("\x01\x01");
  return base64_du_texte(texte);
}

}  // namespace orvath::coeur::mail
