// Arithmetic on the NIST P-256 curve: public points, point checks, ECDH and
// ECDSA with SHA-256 and deterministic nonces (RFC 6979).
//
// Scalars are 32 bytes big-endian; points travel in the 65-byte SEC1
// uncompressed form (0x04, x, y); signatures are r then s, 32 bytes each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

using PointP256 = std::array<std::uint8_t, 65>;
using SignatureP256 = std::array<std::uint8_t, 64>;

// True when `scalaire` is 32 bytes and, read big-endian, lies in [1, n-1].
bool p256_scalaire_valide(VueOctets scalaire);

// The point k·G. Absent when the scalar is not valid.
std::optional<PointP256> p256_cle_publique(VueOctets scalaire);

// True when `point` is a 65-byte uncompressed encoding of a point on the
// curve, coordinates below the field prime.
bool p256_point_valide(VueOctets point);

// ECDH: the x-coordinate of k·Q. Absent when the scalar or the point is not
// valid.
std::optional<Cle32> p256_accord(VueOctets scalaire, VueOctets point);

// ECDSA signature of SHA-256(message), its nonce derived from the key and the
// digest as RFC 6979 says (HMAC-SHA-256, no randomness): the same key and
// message always give the same signature. s is not normalised. Absent when
// the scalar is not valid.
std::optional<SignatureP256> p256_signer(VueOctets scalaire, VueOctets message);

// Verifies an ECDSA signature over SHA-256(message): false unless the point
// is valid, the signature is 64 bytes and r and s lie in [1, n-1].
bool p256_verifier(VueOctets point, VueOctets message, VueOctets signature);

}  // namespace orvath::protocole
