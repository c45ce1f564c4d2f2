#include "coeur/messagerie/contenu.hpp"

#include <array>
#include <tuple>

#include "protocole/aleatoire.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {

using protocole::ChampCanonique;
using protocole::Octets;
using protocole::VueOctets;

namespace {

Octets copie(VueOctets v) { return Octets(v.begin(), v.end()); }

bool longueur_d_identifiant(VueOctets v) { return v.empty() || v.size() == 16; }

}  // namespace

Envoi nouvel_envoi(std::string_view genre, VueOctets destination, VueOctets donnees,
                   const SourcesDuContenu& sources) {
  Envoi envoi;
  envoi.genre = std::string(genre);
  envoi.id.resize(16);
  protocole::tirer_octets(envoi.id);
  envoi.destination = copie(destination);
  if (sources.horloge_ms) {
    envoi.heure = sources.horloge_ms();
  } else {
    const std::int64_t ms = protocole::millisecondes_unix();
    envoi.heure = ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
  }
  envoi.donnees = copie(donnees);
  return envoi;
}

Octets encoder_supplement(VueOctets annexe, std::string_view etiquette) {
  if (etiquette.empty()) return copie(annexe);
  static constexpr std::array<std::uint8_t, 4> zeros{};
  VueOctets interieur = zeros;
  if (annexe.size() >= 4) {
    const std::uint64_t longueur = (std::uint64_t{annexe[0]} << 24) | (std::uint64_t{annexe[1]} << 16) |
                                   (std::uint64_t{annexe[2]} << 8) | std::uint64_t{annexe[3]};
    if (longueur + 4 == annexe.size()) interieur = annexe.subspan(4);
  }
  return protocole::encoder_canonique({ChampCanonique::octets(interieur), ChampCanonique::texte(etiquette)});
}

std::pair<Octets, std::string> decoder_supplement(VueOctets supplement) {
  auto champs = protocole::decoder_champs(supplement, 2);
  if (!champs) return {copie(supplement), {}};
  const VueOctets premier = (*champs)[0];
  const VueOctets second = (*champs)[1];
  Octets annexe;
  const bool quatre_zeros = premier.size() == 4 && premier[0] == 0 && premier[1] == 0 && premier[2] == 0 &&
                            premier[3] == 0;
  if (!quatre_zeros) annexe = protocole::encoder_canonique({ChampCanonique::octets(premier)});
  std::string etiquette;
  const auto scalaires = protocole::nombre_de_scalaires(second);
  if (scalaires && *scalaires <= etiquette_max) etiquette = std::string(protocole::texte_de(second));
  return {std::move(annexe), std::move(etiquette)};
}

Octets encoder_envoi(const Envoi& envoi) {
  std::vector<ChampCanonique> champs{
      ChampCanonique::texte(envoi.genre),        ChampCanonique::octets(envoi.id),
      ChampCanonique::octets(envoi.destination), ChampCanonique::entier(envoi.heure),
      ChampCanonique::octets(envoi.donnees),     ChampCanonique::octets(envoi.reference),
      ChampCanonique::octets(envoi.reference_seconde)};
  Octets supplement;
  if (!envoi.annexe.empty() || !envoi.etiquette.empty()) {
    supplement = encoder_supplement(envoi.annexe, envoi.etiquette);
    champs.push_back(ChampCanonique::octets(supplement));
  }
  return protocole::encoder_canonique(champs);
}

std::optional<Envoi> decoder_envoi(VueOctets octets) {
  auto champs = protocole::decoder_champs(octets, 7);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (c[1].size() != 16) return std::nullopt;
  if (c[2].size() != 16 && c[2].size() != 32) return std::nullopt;
  if (!longueur_d_identifiant(c[5]) || !longueur_d_identifiant(c[6])) return std::nullopt;
  if (!protocole::est_utf8(c[0])) return std::nullopt;
  const auto heure = protocole::lire_entier_canonique(c[3]);
  if (!heure) return std::nullopt;
  Envoi envoi;
  envoi.genre = std::string(protocole::texte_de(c[0]));
  envoi.id = copie(c[1]);
  envoi.destination = copie(c[2]);
  envoi.heure = *heure;
  envoi.donnees = copie(c[4]);
  envoi.reference = copie(c[5]);
  envoi.reference_seconde = copie(c[6]);
  if (c.size() >= 8) std::tie(envoi.annexe, envoi.etiquette) = decoder_supplement(c[7]);
  return envoi;
}

}  // namespace orvath::coeur::messagerie
