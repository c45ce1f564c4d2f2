#pragma once

#include <cstdint>
#include <string>

namespace orvath::coeur::bureau {

// A byte count for people: below 1,000 the number and " octet" (" octets"
// above 1); otherwise divided by 1,000 for "Ko", and again for "Mo", "Go",
// "To" while the quotient is 1,000 or more (at most "To"); a quotient below
// 10 with one decimal and a decimal comma, else rounded to a whole number.
// "999 octets", "1,5 Ko", "12 Mo".
std::string taille_lisible(std::int64_t octets);

}  // namespace orvath::coeur::bureau
