#pragma once

// Arithmetic of ML-KEM's ring Z_q[X]/(X^256 + 1), q = 3329 (FIPS 203):
// reductions, the number-theoretic transform, compression, byte encodings
// and the two samplers. Internal to the ML-KEM implementation; exposed for
// its tests.
//
// Coefficients are int16. Unless a function says otherwise, inputs and
// outputs are "reduced": any representative of the class with |c| < q.
// Nothing here branches on or indexes by a coefficient value, except
// SampleNTT, which works on public data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvath::protocole::pq::mlkem {

inline constexpr int n = 256;
inline constexpr int q = 3329;
inline constexpr int k = 4;  // ML-KEM-1024
inline constexpr int du = 11;
inline constexpr int dv = 5;
inline constexpr std::size_t taille_poly_12 = 384;  // ByteEncode_12 of one polynomial

struct Polynome {
  alignas(32) std::array<std::int16_t, n> c;
};
using Vecteur = std::array<Polynome, k>;
using Matrice = std::array<Vecteur, k>;  // Matrice[i][j] = Â[i, j]

// q^-1 mod 2^16, as a signed 16-bit value.
inline constexpr std::int16_t q_inverse = [] {
  std::uint32_t x = 1;
  for (int i = 0; i < 5; ++i) {
    x *= 2 - q * x;  // Newton's iteration for the inverse mod 2^32
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
}();
static_assert(static_cast<std::int16_t>(q * q_inverse) == 1);

// a * 2^-16 mod q for |a| < q * 2^15; result |r| < q.
inline std::int16_t reduire_montgomery(std::int32_t a) noexcept {
  const auto t = static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint16_t>(q_inverse)));
  return static_cast<std::int16_t>((a - std::int32_t{t} * q) >> 16);
}
// A representative of a mod q in [-(q-1)/2, (q-1)/2].
inline std::int16_t reduire_barrett(std::int16_t a) noexcept {
  // v = round(2^26 / q); t = round(a / q).
  constexpr std::int32_t v = ((1 << 26) + q / 2) / q;
  const std::int32_t t = (v * a + (1 << 25)) >> 26;
  return static_cast<std::int16_t>(a - t * q);
}
// From (-q, q) to [0, q).
inline std::int16_t vers_positif(std::int16_t a) noexcept {
  return static_cast<std::int16_t>(a + ((a >> 15) & q));
}

// NTT of FIPS 203 (Algorithm 9). Input |c| <= q; output in [-(q-1)/2, (q-1)/2].
void ntt(Polynome& p) noexcept;
// Inverse NTT (Algorithm 10) times 2^16: undoes the 2^-16 that the products
// below leave. Input |c| < q; output |c| < q.
void ntt_inverse(Polynome& p) noexcept;

// r = sum over j of a[j] o b[j] (MultiplyNTTs), times 2^-16.
// Inputs with |c| < q; output |c| < q.
void produit_scalaire_ntt(Polynome& r, const std::array<const Polynome*, k>& a,
                          const Vecteur& b) noexcept;
void produit_scalaire_ntt(Polynome& r, const Vecteur& a, const Vecteur& b) noexcept;
// c -> c * 2^16 mod q, to undo the factor of a product kept in the NTT domain.
void vers_montgomery(Polynome& p) noexcept;

void ajouter(Polynome& r, const Polynome& a) noexcept;    // r += a, then Barrett
void soustraire(Polynome& r, const Polynome& a) noexcept; // r -= a, then Barrett

// Compress_d then ByteEncode_d of coefficients in [0, q) (Algorithms 4, 5),
// for d in {1, 4, 5, 10, 11} (the widths of the ML-KEM parameter sets).
void compresser_encoder(std::span<std::uint8_t> sortie, const Polynome& p, int d) noexcept;
// ByteDecode_d then Decompress_d for the same widths: always in [0, q).
void decoder_decompresser(Polynome& p, std::span<const std::uint8_t> entree, int d) noexcept;
// ByteEncode_12 of coefficients in [0, q).
void encoder_12(std::span<std::uint8_t, taille_poly_12> sortie, const Polynome& p) noexcept;
// ByteDecode_12 as FIPS 203 defines it (each value taken mod q). Returns
// false when some 12-bit value was q or more, which is what the
// encapsulation-key check rejects; the polynomial is filled either way.
bool decoder_12(Polynome& p, std::span<const std::uint8_t, taille_poly_12> entree) noexcept;

// Message bits to coefficients (Decompress_1 of ByteDecode_1) and back.
void depuis_message(Polynome& p, std::span<const std::uint8_t, 32> m) noexcept;
void vers_message(std::span<std::uint8_t, 32> m, const Polynome& p) noexcept;

// Compress_d(x) for x in [0, q), without a division instruction.
std::uint32_t compresser(std::uint32_t x, int d) noexcept;

// The matrix Â: Â[i][j] = SampleNTT(rho || j || i) (Algorithm 7),
// rejection sampling from SHAKE128, four entries at a time.
void generer_matrice(Matrice& a, std::span<const std::uint8_t, 32> rho) noexcept;
// SamplePolyCBD_2(PRF_2(s, b)) (Algorithms 8 and PRF of 4.1).
void echantillonner_cbd2(Polynome& p, std::span<const std::uint8_t, 32> s,
                         std::uint8_t b) noexcept;
// The same for b = premier .. premier + 3, into p[0] .. p[3].
void echantillonner_cbd2_x4(const std::array<Polynome*, 4>& p, std::span<const std::uint8_t, 32> s,
                            std::uint8_t premier) noexcept;

}  // namespace orvath::protocole::pq::mlkem
