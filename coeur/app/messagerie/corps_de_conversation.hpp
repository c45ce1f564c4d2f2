// The bodies of the conversation kinds of account messages that the
// reception reads, with their writers. Texts are UTF-8; limits on texts
// count extended grapheme clusters, and a text over its limit makes the
// whole body unreadable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {

using protocole::Identifiant16;
using protocole::Octets;

// A link preview as the body "apercu-lien" carries it.
struct ApercuLien {
  std::string url, titre, resume, site;
  Octets image;
  friend bool operator==(const ApercuLien&, const ApercuLien&) = default;
};

// A point of a shared position: degrees, precision in metres, date in
// seconds since 2001-01-01.
struct PointDePosition {
  double latitude = 0;
  double longitude = 0;
  double precision = 0;
  double date = 0;
  friend bool operator==(const PointDePosition&, const PointDePosition&) = default;
};

// The number of extended grapheme clusters of UTF-8 text (ICU); none when
// the bytes are not UTF-8.
std::optional<std::size_t> nombre_de_graphemes(protocole::VueOctets texte);

// "profil": name and company (at most 100 clusters each, empty company =
// none), photo (at most 40000 bytes) and theme (at most 34000), empty = none.
struct CorpsProfil {
  std::string nom;
  std::string entreprise;
  Octets photo;
  Octets theme;
};
std::optional<CorpsProfil> lire_corps_profil(protocole::VueOctets corps);
Octets ecrire_corps_profil(const CorpsProfil& profil);

// `Point`: four signed 64-bit integers (millionths of a degree, precision,
// milliseconds since the Unix epoch above 0), read back as degrees and as
// seconds since 2001-01-01.
struct PointBrut {
  std::int64_t latitude = 0;
  std::int64_t longitude = 0;
  std::int64_t precision = 0;
  std::int64_t temps = 0;
};
std::optional<PointDePosition> lire_point(protocole::VueOctets point);
Octets ecrire_point(const PointBrut& point);

// "position": phase "debut" or "fin", sharing identifier, end (milliseconds,
// 0 = no end, below 2^63), point (empty or a `Point`).
struct CorpsPosition {
  std::string phase;
  Identifiant16 partage{};
  std::uint64_t fin = 0;
  std::optional<PointDePosition> point;
};
std::optional<CorpsPosition> lire_corps_position(protocole::VueOctets corps);
Octets ecrire_corps_position(std::string_view phase, const Identifiant16& partage,
                             std::uint64_t fin, protocole::VueOctets point);

// "position-point": sharing identifier and `Point`.
struct CorpsPointDePosition {
  Identifiant16 partage{};
  PointDePosition point;
};
std::optional<CorpsPointDePosition> lire_corps_point_de_position(protocole::VueOctets corps);

// "reaction" and "modification": a message identifier and a text.
struct CorpsIdentifiantEtTexte {
  Identifiant16 id{};
  std::string texte;
};
std::optional<CorpsIdentifiantEtTexte> lire_corps_identifiant_et_texte(protocole::VueOctets corps);
Octets ecrire_corps_identifiant_et_texte(const Identifiant16& id, std::string_view texte);

// "apercu-lien": message identifier, url, title, summary, site (at most
// 2000, 300, 600 and 100 clusters), image (at most 24000 bytes).
struct CorpsApercu {
  Identifiant16 id{};
  ApercuLien apercu;
};
std::optional<CorpsApercu> lire_corps_apercu(protocole::VueOctets corps);
Octets ecrire_corps_apercu(const Identifiant16& id, const ApercuLien& apercu);

// The host of a URL in lower case: after "://", up to the first "/", "?" or
// "#", without user part, port or trailing dot; none when empty.
std::optional<std::string> hote_de_l_url(std::string_view url);

// The preview when its URL is http or https, has a host and is one of the
// links of the message text, byte for byte; none otherwise.
std::optional<ApercuLien> valider_apercu_lien(const ApercuLien& apercu, std::string_view texte);

}  // namespace orvath::coeur::messagerie
