#include "protocole/compte.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "protocole/utf8.hpp"

namespace orvath::protocole {

namespace {

constexpr std::size_t champs_min_message = 7;
constexpr std::uint64_t debut_mention_max = 2147483647;
constexpr std::uint64_t longueur_mention_max = 120;

std::uint32_t lire_u32(const std::uint8_t* p) noexcept {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

void ecrire_u32(Octets& tampon, std::uint32_t n) {
  tampon.push_back(static_cast<std::uint8_t>(n >> 24));
  tampon.push_back(static_cast<std::uint8_t>(n >> 16));
  tampon.push_back(static_cast<std::uint8_t>(n >> 8));
  tampon.push_back(static_cast<std::uint8_t>(n));
}

// The content of `octets` when it is exactly one length-prefixed field.
std::optional<VueOctets> contenu_d_un_champ(VueOctets octets) noexcept {
  if (octets.size() < 4 || std::uint64_t{lire_u32(octets.data())} + 4 != octets.size()) {
    return std::nullopt;
  }
  return octets.subspan(4);
}

bool cible_de_mention_valide(VueOctets cible) {
  if (cible.size() == 32) return true;
  if (!est_utf8(cible)) return false;
  const std::string_view mot = texte_de(cible);
  if (mot == "everyone" || mot == "here") return true;
  constexpr std::string_view prefixe = "role:";
  if (!mot.starts_with(prefixe)) return false;
  const std::string_view nombre = mot.substr(prefixe.size());
  if (nombre.empty() || !std::all_of(nombre.begin(), nombre.end(),
                                     [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  unsigned valeur = 0;
  const auto [fin, erreur] = std::from_chars(nombre.data(), nombre.data() + nombre.size(), valeur);
  return erreur == std::errc{} && fin == nombre.data() + nombre.size() && valeur >= 1 &&
         valeur <= 10000;
}

}  // namespace

std::optional<MessageDeCompte> lire_message_de_compte(VueOctets octets) {
  auto champs = decoder_champs(octets, champs_min_message);
  if (!champs || champs->size() < champs_min_message) return std::nullopt;
  const auto& c = *champs;
  if (!est_utf8(c[0])) return std::nullopt;
  if (c[1].size() != 16) return std::nullopt;
  if (c[2].size() != 16 && c[2].size() != 32) return std::nullopt;
  const auto creation = lire_entier_canonique(c[3]);
  if (!creation) return std::nullopt;
  if (!c[5].empty() && c[5].size() != 16) return std::nullopt;
  if (!c[6].empty() && c[6].size() != 16) return std::nullopt;
  MessageDeCompte m;
  m.genre.assign(texte_de(c[0]));
  m.id.assign(c[1].begin(), c[1].end());
  m.destination.assign(c[2].begin(), c[2].end());
  m.creation = *creation;
  m.corps.assign(c[4].begin(), c[4].end());
  m.reponse.assign(c[5].begin(), c[5].end());
  m.album.assign(c[6].begin(), c[6].end());
  if (c.size() > 7) m.annexe.assign(c[7].begin(), c[7].end());
  return m;
}

Octets ecrire_message_de_compte(const MessageDeCompte& m) {
  std::vector<ChampCanonique> champs;
  champs.reserve(8);
  champs.push_back(ChampCanonique::texte(m.genre));
  champs.push_back(ChampCanonique::octets(m.id));
  champs.push_back(ChampCanonique::octets(m.destination));
  champs.push_back(ChampCanonique::entier(m.creation));
  champs.push_back(ChampCanonique::octets(m.corps));
  champs.push_back(ChampCanonique::octets(m.reponse));
  champs.push_back(ChampCanonique::octets(m.album));
  if (!m.annexe.empty()) champs.push_back(ChampCanonique::octets(m.annexe));
  return encoder_canonique(champs);
}

bool est_message_de_groupe(std::string_view genre) noexcept {
  return genre == "groupe" || genre == "groupe-depart" || genre == "groupe-piece" ||
         genre == "groupe-adhesion" || genre == "groupe-invitation";
}

Octets ecrire_annexe(VueOctets mentions, std::string_view etiquette) {
  if (etiquette.empty()) return Octets(mentions.begin(), mentions.end());
  static constexpr std::array<std::uint8_t, 4> aucune{0, 0, 0, 0};
  const auto contenu = contenu_d_un_champ(mentions);
  const VueOctets m = contenu ? *contenu : VueOctets(aucune);
  return encoder_canonique({ChampCanonique::octets(m), ChampCanonique::texte(etiquette)});
}

Annexe lire_annexe(VueOctets annexe) {
  Annexe a;
  if (annexe.empty()) return a;
  auto champs = decoder_champs(annexe, 2);
  if (!champs || champs->size() < 2) {
    a.mentions.assign(annexe.begin(), annexe.end());
    return a;
  }
  const VueOctets premier = (*champs)[0];
  static constexpr std::array<std::uint8_t, 4> aucune{0, 0, 0, 0};
  if (!std::equal(premier.begin(), premier.end(), aucune.begin(), aucune.end())) {
    a.mentions.reserve(premier.size() + 4);
    ecrire_u32(a.mentions, static_cast<std::uint32_t>(premier.size()));
    a.mentions.insert(a.mentions.end(), premier.begin(), premier.end());
  }
  const VueOctets second = (*champs)[1];
  const auto scalaires = nombre_de_scalaires(second);
  if (scalaires && *scalaires <= etiquette_scalaires_max) a.etiquette.assign(texte_de(second));
  return a;
}

Octets ecrire_mentions(std::span<const Mention> mentions) {
  if (mentions.empty()) return {};
  ChampCanonique::Entrees entrees;
  entrees.reserve(mentions.size());
  for (const Mention& m : mentions) {
    entrees.push_back({ChampCanonique::octets(m.cible), ChampCanonique::entier(m.debut),
                       ChampCanonique::entier(m.longueur)});
  }
  return encoder_canonique({ChampCanonique::liste(std::move(entrees))});
}

std::vector<Mention> lire_mentions(VueOctets octets) {
  std::vector<Mention> mentions;
  const auto contenu = contenu_d_un_champ(octets);
  if (!contenu) return mentions;
  auto entrees = decoder_liste_canonique(*contenu, 3);
  if (!entrees) return mentions;
  for (const auto& e : *entrees) {
    const auto debut = lire_entier_canonique(e[1]);
    const auto longueur = lire_entier_canonique(e[2]);
    if (!debut || !longueur || *debut > debut_mention_max || *longueur < 1 ||
        *longueur > longueur_mention_max || !cible_de_mention_valide(e[0])) {
      continue;
    }
    mentions.push_back({Octets(e[0].begin(), e[0].end()), *debut, *longueur});
  }
  return mentions;
}

std::optional<CorpsCompte> lire_corps_compte(VueOctets corps) {
  auto champs = decoder_canonique(corps, 2);
  if (!champs || !est_utf8((*champs)[0])) return std::nullopt;
  const std::string_view variante = texte_de((*champs)[0]);
  if (variante != "piece" && variante != "etat") return std::nullopt;
  return CorpsCompte{std::string(variante), Octets((*champs)[1].begin(), (*champs)[1].end())};
}

Octets ecrire_corps_compte(std::string_view variante, VueOctets valeur) {
  return encoder_canonique({ChampCanonique::texte(variante), ChampCanonique::octets(valeur)});
}

Octets encoder_liste_octets(std::span<const Identifiant16> identifiants) {
  ChampCanonique::Entrees entrees;
  entrees.reserve(identifiants.size());
  for (const Identifiant16& id : identifiants) entrees.push_back({ChampCanonique::octets(id)});
  return encoder_canonique({ChampCanonique::liste(std::move(entrees))});
}

Octets ecrire_texte_simple(std::string_view texte) {
  return encoder_canonique({ChampCanonique::texte(texte)});
}

std::optional<std::string> lire_texte_simple(VueOctets corps) {
  const auto contenu = contenu_d_un_champ(corps);
  if (!contenu || !est_utf8(*contenu)) return std::nullopt;
  return std::string(texte_de(*contenu));
}

}  // namespace orvath::protocole
