#pragma once

// The decoding of a deep link into the route that the main window's frame
// applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvath::bureau {

struct LienCommunautes { std::string lien; friend bool operator==(const LienCommunautes&, const LienCommunautes&) = default; };
struct LienMessages { std::string lien; friend bool operator==(const LienMessages&, const LienMessages&) = default; };
struct OuvrirReglages { friend bool operator==(const OuvrirReglages&, const OuvrirReglages&) = default; };
struct OuvrirAssistant { friend bool operator==(const OuvrirAssistant&, const OuvrirAssistant&) = default; };
struct NouveauMessage { friend bool operator==(const NouveauMessage&, const NouveauMessage&) = default; };
struct AllerALaPage { std::uint8_t page = 0; friend bool operator==(const AllerALaPage&, const AllerALaPage&) = default; };
struct SansRoute { friend bool operator==(const SansRoute&, const SansRoute&) = default; };

using RouteDeLien = std::variant<LienCommunautes, LienMessages, OuvrirReglages, OuvrirAssistant,
                                 NouveauMessage, AllerALaPage, SansRoute>;

// The route word: after the first "://", up to the first "#", "/" or "?",
// lower-cased in ASCII only.
std::string mot_de_route(std::string_view lien);

// The route of a link, or nothing when it is not one of the program's links
// (it fails the deep-link test or has no "://"): "c" and "i" carry the whole
// link as received; "veyla" and "zerval" open the assistant; "reglages"
// the settings; "aujourdhui" page 0; "nouveau-message" a new message; an
// empty word only brings the window forward; another word is a start page
// name, or no route.
std::optional<RouteDeLien> decoder_lien(std::string_view lien);

}  // namespace orvath::bureau
