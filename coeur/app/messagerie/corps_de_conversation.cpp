#include "coeur/app/messagerie/corps_de_conversation.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <memory>

#include "coeur/app/communautes/liens.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::ChampCanonique;
using protocole::VueOctets;

constexpr std::size_t nom_max = 100;
constexpr std::size_t photo_max = 40000;
constexpr std::size_t theme_max = 34000;
constexpr std::size_t image_max = 24000;
constexpr std::uint64_t bit_de_poids_fort = std::uint64_t{1} << 63;

std::optional<std::string> texte_limite(VueOctets o, std::size_t max) {
  const auto n = nombre_de_graphemes(o);
  if (!n || *n > max) return std::nullopt;
  return std::string(protocole::texte_de(o));
}

std::optional<Identifiant16> identifiant(VueOctets o) {
  if (o.size() != 16) return std::nullopt;
  Identifiant16 id{};
  std::copy(o.begin(), o.end(), id.begin());
  return id;
}

std::optional<std::int64_t> signe(VueOctets o) {
  const auto n = protocole::lire_entier_canonique(o);
  if (!n) return std::nullopt;
  return static_cast<std::int64_t>(*n);
}

std::array<std::uint8_t, 8> gros_boutiste(std::int64_t v) {
  std::array<std::uint8_t, 8> o{};
  auto n = static_cast<std::uint64_t>(v);
  for (int i = 7; i >= 0; --i) {
    o[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n);
    n >>= 8;
  }
  return o;
}

}  // namespace

std::optional<std::size_t> nombre_de_graphemes(VueOctets texte) {
  if (!protocole::est_utf8(texte)) return std::nullopt;
  if (texte.empty()) return 0;
  UErrorCode statut = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, reinterpret_cast<const char*>(texte.data()),
                             static_cast<int64_t>(texte.size()), &statut);
  const std::unique_ptr<UText, decltype(&utext_close)> garde_texte(ut, &utext_close);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &statut);
  const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> garde_it(it, &ubrk_close);
  if (U_FAILURE(statut)) return std::nullopt;
  ubrk_setUText(it, ut, &statut);
  if (U_FAILURE(statut)) return std::nullopt;
  std::size_t n = 0;
  ubrk_first(it);
  while (ubrk_next(it) != UBRK_DONE) ++n;
  return n;
}

std::optional<CorpsProfil> lire_corps_profil(VueOctets corps) {
  auto c = protocole::decoder_canonique(corps, 4);
  if (!c) return std::nullopt;
  const auto nom = texte_limite((*c)[0], nom_max);
  const auto entreprise = texte_limite((*c)[1], nom_max);
  if (!nom || !entreprise || (*c)[2].size() > photo_max || (*c)[3].size() > theme_max) {
    return std::nullopt;
  }
  return CorpsProfil{*nom, *entreprise, Octets((*c)[2].begin(), (*c)[2].end()),
                     Octets((*c)[3].begin(), (*c)[3].end())};
}

Octets ecrire_corps_profil(const CorpsProfil& p) {
  return protocole::encoder_canonique({ChampCanonique::texte(p.nom),
                                       ChampCanonique::texte(p.entreprise),
                                       ChampCanonique::octets(p.photo),
                                       ChampCanonique::octets(p.theme)});
}

std::optional<PointDePosition> lire_point(VueOctets point) {
  auto c = protocole::decoder_canonique(point, 4);
  if (!c) return std::nullopt;
  const auto lat = signe((*c)[0]), lon = signe((*c)[1]), prec = signe((*c)[2]),
             temps = signe((*c)[3]);
  if (!lat || !lon || !prec || !temps) return std::nullopt;
  if (*lat < -90000000 || *lat > 90000000 || *lon < -180000000 || *lon > 180000000 ||
      *prec < 0 || *prec > 100000 || *temps <= 0) {
    return std::nullopt;
  }
  return PointDePosition{static_cast<double>(*lat) / 1000000.0,
                         static_cast<double>(*lon) / 1000000.0, static_cast<double>(*prec),
                         protocole::secondes_depuis_2001(*temps)};
}

Octets ecrire_point(const PointBrut& p) {
  const auto a = gros_boutiste(p.latitude), b = gros_boutiste(p.longitude),
             c = gros_boutiste(p.precision), d = gros_boutiste(p.temps);
  return protocole::encoder_canonique({ChampCanonique::octets(a), ChampCanonique::octets(b),
                                       ChampCanonique::octets(c), ChampCanonique::octets(d)});
}

std::optional<CorpsPosition> lire_corps_position(VueOctets corps) {
  auto c = protocole::decoder_canonique(corps, 4);
  if (!c) return std::nullopt;
  const std::string_view phase = protocole::texte_de((*c)[0]);
  if (phase != "debut" && phase != "fin") return std::nullopt;
  const auto partage = identifiant((*c)[1]);
  const auto fin = protocole::lire_entier_canonique((*c)[2]);
  if (!partage || !fin || (*fin & bit_de_poids_fort)) return std::nullopt;
  CorpsPosition p{std::string(phase), *partage, *fin, std::nullopt};
  if (!(*c)[3].empty()) {
    p.point = lire_point((*c)[3]);
    if (!p.point) return std::nullopt;
  }
  return p;
}

Octets ecrire_corps_position(std::string_view phase, const Identifiant16& partage,
                             std::uint64_t fin, VueOctets point) {
  return protocole::encoder_canonique({ChampCanonique::texte(phase),
                                       ChampCanonique::octets(partage), ChampCanonique::entier(fin),
                                       ChampCanonique::octets(point)});
}

std::optional<CorpsPointDePosition> lire_corps_point_de_position(VueOctets corps) {
  auto c = protocole::decoder_canonique(corps, 2);
  if (!c) return std::nullopt;
  const auto partage = identifiant((*c)[0]);
  const auto point = lire_point((*c)[1]);
  if (!partage || !point) return std::nullopt;
  return CorpsPointDePosition{*partage, *point};
}

std::optional<CorpsIdentifiantEtTexte> lire_corps_identifiant_et_texte(VueOctets corps) {
  auto c = protocole::decoder_canonique(corps, 2);
  if (!c) return std::nullopt;
  const auto id = identifiant((*c)[0]);
  if (!id || !protocole::est_utf8((*c)[1])) return std::nullopt;
  return CorpsIdentifiantEtTexte{*id, std::string(protocole::texte_de((*c)[1]))};
}

Octets ecrire_corps_identifiant_et_texte(const Identifiant16& id, std::string_view texte) {
  return protocole::encoder_canonique({ChampCanonique::octets(id), ChampCanonique::texte(texte)});
}

std::optional<CorpsApercu> lire_corps_apercu(VueOctets corps) {
  auto c = protocole::decoder_canonique(corps, 6);
  if (!c) return std::nullopt;
  const auto id = identifiant((*c)[0]);
  const auto url = texte_limite((*c)[1], 2000);
  const auto titre = texte_limite((*c)[2], 300);
  const auto resume = texte_limite((*c)[3], 600);
  const auto site = texte_limite((*c)[4], 100);
  if (!id || !url || !titre || !resume || !site || (*c)[5].size() > image_max) return std::nullopt;
  return CorpsApercu{*id, {*url, *titre, *resume, *site, Octets((*c)[5].begin(), (*c)[5].end())}};
}

Octets ecrire_corps_apercu(const Identifiant16& id, const ApercuLien& a) {
  return protocole::encoder_canonique(
      {ChampCanonique::octets(id), ChampCanonique::texte(a.url), ChampCanonique::texte(a.titre),
       ChampCanonique::texte(a.resume), ChampCanonique::texte(a.site),
       ChampCanonique::octets(a.image)});
}

std::optional<std::string> hote_de_l_url(std::string_view url) {
  const auto schema = url.find("://");
  if (schema == std::string_view::npos) return std::nullopt;
  std::string_view reste = url.substr(schema + 3);
  reste = reste.substr(0, reste.find_first_of("/?#"));
  if (const auto arobase = reste.rfind('@'); arobase != std::string_view::npos) {
    reste.remove_prefix(arobase + 1);
  }
  if (reste.starts_with('[')) {
    const auto fin = reste.find(']');
    if (fin == std::string_view::npos) return std::nullopt;
    reste = reste.substr(0, fin + 1);
  } else if (const auto port = reste.find(':'); port != std::string_view::npos) {
    reste = reste.substr(0, port);
  }
  if (reste.ends_with('.')) reste.remove_suffix(1);
  if (reste.empty()) return std::nullopt;
  std::string hote(reste);
  std::transform(hote.begin(), hote.end(), hote.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return hote;
}

std::optional<ApercuLien> valider_apercu_lien(const ApercuLien& apercu, std::string_view texte) {
  const auto schema = apercu.url.find("://");
  if (schema == std::string::npos) return std::nullopt;
  std::string nom = apercu.url.substr(0, schema);
  std::transform(nom.begin(), nom.end(), nom.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  if (nom != "http" && nom != "https") return std::nullopt;
  if (!hote_de_l_url(apercu.url)) return std::nullopt;
  const auto liens = communautes::liens_du_texte(texte);
  if (std::find(liens.begin(), liens.end(), std::string_view(apercu.url)) == liens.end()) {
    return std::nullopt;
  }
  return apercu;
}

}  // namespace orvath::coeur::messagerie
