#include "coeur/app/messagerie/mentions_privees.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "coeur/app/messagerie/index_des_identites.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::messagerie {

namespace {

// The UTF-16 code units of UTF-8 text.
std::u16string en_utf16(std::string_view texte) {
  std::u16string unites;
  unites.reserve(texte.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto n = static_cast<std::int32_t>(texte.size());
  std::int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) c = 0xFFFD;
    if (c > 0xFFFF) {
      unites.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
      unites.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    } else {
      unites.push_back(static_cast<char16_t>(c));
    }
  }
  return unites;
}

bool lit(const std::u16string& unites, std::uint64_t debut, std::uint64_t longueur, std::u16string_view attendu) {
  return longueur == attendu.size() && std::u16string_view(unites).substr(debut, longueur) == attendu;
}

bool espace_blanc(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::size_t unites_utf16(std::string_view texte) { return en_utf16(texte).size(); }

std::vector<Mention> valider_mentions(std::vector<Mention> mentions, std::string_view texte) {
  const std::u16string unites = en_utf16(texte);
  const std::uint64_t n = unites.size();
  std::stable_sort(mentions.begin(), mentions.end(), [](const Mention& a, const Mention& b) { return a.debut < b.debut; });
  std::vector<Mention> gardees;
  for (Mention& m : mentions) {
    if (m.longueur < 2 || m.longueur > longueur_de_mention_max || m.debut > n || m.longueur > n - m.debut) continue;
    if (unites[m.debut] != u'@') continue;
    if (!gardees.empty() && m.debut < gardees.back().debut + gardees.back().longueur) continue;
    if (std::holds_alternative<communautes::MentionDeTous>(m.qui) && !lit(unites, m.debut, m.longueur, u"@everyone")) {
      continue;
    }
    if (std::holds_alternative<communautes::MentionDesPresents>(m.qui) && !lit(unites, m.debut, m.longueur, u"@here")) {
      continue;
    }
    gardees.push_back(std::move(m));
  }
  return gardees;
}

std::vector<MentionDeRequete> mentions_de_membres(const std::vector<MentionDeRequete>& mentions,
                                                  const std::vector<Identifiant16>& membres) {
  std::vector<MentionDeRequete> gardees;
  for (const MentionDeRequete& m : mentions) {
    const auto id = donnees::lire_uuid(m.cible);
    if (id && std::find(membres.begin(), membres.end(), *id) != membres.end()) gardees.push_back(m);
  }
  return gardees;
}

std::pair<std::string, std::vector<Mention>> preparer_texte_et_mentions(std::string_view texte,
                                                                        const std::vector<MentionDeRequete>& mentions) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto n = static_cast<std::int32_t>(texte.size());
  // The first byte after the leading white space, and the end of the last
  // character that is not white space.
  std::int32_t debut = 0;
  while (debut < n) {
    std::int32_t i = debut;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0 || !espace_blanc(c)) break;
    debut = i;
  }
  std::int32_t fin = n;
  while (fin > debut) {
    std::int32_t i = fin;
    UChar32 c;
    U8_PREV(s, 0, i, c);
    if (c < 0 || !espace_blanc(c)) break;
    fin = i;
  }
  std::string propre(texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut)));
  if (mentions.empty()) return {std::move(propre), {}};
  const std::uint64_t decalage = unites_utf16(texte.substr(0, static_cast<std::size_t>(debut)));
  std::vector<Mention> stockees;
  for (const MentionDeRequete& m : mentions) {
    const auto id = donnees::lire_uuid(m.cible);
    if (!id || m.debut < decalage) continue;
    stockees.push_back({communautes::MentionDeMembre{Octets(id->begin(), id->end())}, m.debut - decalage, m.longueur});
  }
  return {propre, valider_mentions(std::move(stockees), propre)};
}

Octets encoder_mentions(const EtatMessagerie& etat, const MessageStocke& message) {
  if (!message.mentions) return {};
  std::vector<Mention> resolues;
  for (const Mention& m : *message.mentions) {
    const auto* membre = std::get_if<communautes::MentionDeMembre>(&m.qui);
    if (!membre || membre->membre.size() != 16) continue;
    Identifiant16 auteur{};
    std::copy(membre->membre.begin(), membre->membre.end(), auteur.begin());
    if (auto personne = personne_de_l_auteur(etat, auteur)) {
      resolues.push_back({communautes::MentionDeMembre{std::move(*personne)}, m.debut, m.longueur});
    }
  }
  std::vector<Mention> valides = valider_mentions(std::move(resolues), message.text);
  if (valides.empty()) return {};
  if (valides.size() > mentions_envoyees_max) valides.resize(mentions_envoyees_max);
  std::vector<protocole::Mention> fil;
  fil.reserve(valides.size());
  for (const Mention& m : valides) {
    fil.push_back({std::get<communautes::MentionDeMembre>(m.qui).membre, m.debut, m.longueur});
  }
  return protocole::ecrire_mentions(fil);
}

std::optional<std::vector<Mention>> mentions_recues(protocole::VueOctets liste, std::string_view texte,
                                                    const IndexDesIdentites& index) {
  std::vector<Mention> stockees;
  for (const protocole::Mention& m : protocole::lire_mentions(liste)) {
    const std::string_view mot(reinterpret_cast<const char*>(m.cible.data()), m.cible.size());
    communautes::CibleDeMention cible;
    if (m.cible.size() == 32) {
      const Identifiant16 auteur = identifiant_auteur(index, m.cible);
      cible = communautes::MentionDeMembre{Octets(auteur.begin(), auteur.end())};
    } else if (mot == "everyone") {
      cible = communautes::MentionDeTous{};
    } else if (mot == "here") {
      cible = communautes::MentionDesPresents{};
    } else {
      continue;
    }
    stockees.push_back({std::move(cible), m.debut, m.longueur});
  }
  auto valides = valider_mentions(std::move(stockees), texte);
  if (valides.empty()) return std::nullopt;
  return valides;
}

}  // namespace orvath::coeur::messagerie
