#pragma once

// Arithmetic of ML-DSA's ring Z_q[X]/(X^256 + 1), q = 8380417 (FIPS 204),
// with the parameters of ML-DSA-87: reductions, the number-theoretic
// transform, rounding (Power2Round, Decompose, hints), bit packing and the
// samplers. Internal to the ML-DSA implementation; exposed for its tests.
//
// Coefficients are int32. Functions that see secret values use no branch
// and no memory index that depends on a coefficient. The exceptions are the
// standard's own: the matrix and SampleInBall work on public data, hint
// packing on the finished (public) signature, and the bounded sampler of
// the secret vectors rejects candidates, so the position where the next
// coefficient goes follows the count of rejections (which candidates are
// rejected steers no branch).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvath::protocole::pq::mldsa {

inline constexpr int n = 256;
inline constexpr std::int32_t q = 8380417;
inline constexpr int d = 13;
inline constexpr int tau = 60;
inline constexpr std::int32_t gamma1 = 1 << 19;
inline constexpr std::int32_t gamma2 = (q - 1) / 32;
inline constexpr int k = 8;
inline constexpr int l = 7;
inline constexpr int eta = 2;
inline constexpr std::int32_t beta = tau * eta;
inline constexpr int omega = 75;
inline constexpr std::size_t taille_c_tilde = 64;  // lambda / 4

struct Polynome {
  alignas(32) std::array<std::int32_t, n> c;
};
using VecteurL = std::array<Polynome, l>;
using VecteurK = std::array<Polynome, k>;
using Matrice = std::array<VecteurL, k>;  // Matrice[r][s] = Â[r, s]

inline constexpr std::uint32_t q_inverse = [] {
  std::uint32_t x = 1;
  for (int i = 0; i < 5; ++i) {
    x *= 2 - static_cast<std::uint32_t>(q) * x;  // Newton's iteration mod 2^32
  }
  return x;
}();
static_assert(static_cast<std::uint32_t>(q) * q_inverse == 1);

// a * 2^-32 mod q for |a| < q * 2^31; result |r| < q.
inline std::int32_t reduire_montgomery(std::int64_t a) noexcept {
  const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * q_inverse);
  return static_cast<std::int32_t>((a - std::int64_t{t} * q) >> 32);
}
// A representative of a mod q with |r| <= 6283008, for a <= 2^31 - 2^22.
inline std::int32_t reduire32(std::int32_t a) noexcept {
  const std::int32_t t = (a + (1 << 22)) >> 23;
  return a - t * q;
}
// From (-q, q) to [0, q).
inline std::int32_t ajouter_q_si_negatif(std::int32_t a) noexcept { return a + ((a >> 31) & q); }
// From any int32 to the centred representative in [-(q-1)/2, (q-1)/2].
inline std::int32_t centrer(std::int32_t a) noexcept {
  a = ajouter_q_si_negatif(reduire32(a));
  return a - ((((q - 1) / 2 - a) >> 31) & q);
}

// NTT of FIPS 204 (Algorithm 41). Input |c| < q; output |c| < q.
void ntt(Polynome& p) noexcept;
// Inverse NTT (Algorithm 42) times 2^32, undoing the 2^-32 that the
// products below leave. Input |c| < q (then no sum exceeds 256 q < 2^31);
// output |c| < q.
void ntt_inverse(Polynome& p) noexcept;

// r = a o b times 2^-32, and r = sum a[j] o b[j] times 2^-32 (inputs |c| < q).
void produit_ntt(Polynome& r, const Polynome& a, const Polynome& b) noexcept;
void produit_scalaire_ntt(Polynome& r, const VecteurL& a, const VecteurL& b) noexcept;

// Power2Round (Algorithm 35) of t in [0, q): t1 in [0, 2^10), t0 in (-2^12, 2^12].
void arrondir_puissance_2(Polynome& t1, Polynome& t0, const Polynome& t) noexcept;
// Decompose (Algorithm 36) of r in [0, q): r1 in [0, 16), r0 in [-gamma2, gamma2].
inline void decomposer(std::int32_t& r1, std::int32_t& r0, std::int32_t r) noexcept {
  // r1 = ceil((r - gamma2) / 2 gamma2), so that r0 = r - r1 * 2 gamma2 lies
  // in (-gamma2, gamma2]. 2 gamma2 = 512 * 1023: the division by 1023 is a
  // multiplication by ceil(2^32 / 1023), exact for these operands.
  const auto y = static_cast<std::uint64_t>((r + gamma2 - 1) >> 9);
  std::int32_t haut = static_cast<std::int32_t>((y * 4198405u) >> 32);
  std::int32_t bas = r - haut * 2 * gamma2;
  // r - r0 = q - 1 gives r1 = 16: FIPS 204 takes r1 = 0 and r0 - 1 instead.
  const std::int32_t bord = ((haut ^ 16) - 1) >> 31;
  haut &= ~bord;
  bas += bord;
  r1 = haut;
  r0 = bas;
}
// HighBits of every coefficient of p (in [0, q)).
void bits_hauts(Polynome& r1, const Polynome& p) noexcept;
// MakeHint(-ct0, w - cs2 + ct0) = HighBits(w - cs2 + ct0) != HighBits(w - cs2),
// given both arguments in [0, q). Returns the number of ones.
int faire_indices(Polynome& h, const Polynome& w_moins_cs2_plus_ct0,
                  const Polynome& w_moins_cs2) noexcept;
// UseHint (Algorithm 40) of every coefficient (r in [0, q), h in {0, 1}).
void utiliser_indices(Polynome& w1, const Polynome& h, const Polynome& r) noexcept;
// True when some centred coefficient has |c| >= borne. Runs through every
// coefficient whatever it finds.
bool depasse_norme(const Polynome& p, std::int32_t borne) noexcept;

// Packing, coefficients as FIPS 204 lays them (bits little-endian).
inline constexpr std::size_t taille_t1 = 320;  // 10 bits
inline constexpr std::size_t taille_w1 = 128;  // 4 bits
inline constexpr std::size_t taille_z = 640;   // 20 bits
void empaqueter_t1(std::span<std::uint8_t, taille_t1> sortie, const Polynome& t1) noexcept;
void depaqueter_t1(Polynome& t1, std::span<const std::uint8_t, taille_t1> entree) noexcept;
void empaqueter_w1(std::span<std::uint8_t, taille_w1> sortie, const Polynome& w1) noexcept;
// BitPack(z, gamma1 - 1, gamma1) of centred z, and its inverse.
void empaqueter_z(std::span<std::uint8_t, taille_z> sortie, const Polynome& z) noexcept;
void depaqueter_z(Polynome& z, std::span<const std::uint8_t, taille_z> entree) noexcept;
// HintBitPack / HintBitUnpack (Algorithms 20, 21) over omega + k bytes.
void empaqueter_indices(std::span<std::uint8_t, omega + k> sortie, const VecteurK& h) noexcept;
bool depaqueter_indices(VecteurK& h, std::span<const std::uint8_t, omega + k> entree) noexcept;

// ExpandA: Â[r, s] = RejNTTPoly(rho || s || r) (Algorithm 30), four
// entries at a time.
void generer_matrice(Matrice& a, std::span<const std::uint8_t, 32> rho) noexcept;
// RejBoundedPoly(rho' || IntegerToBytes(i, 2)) (Algorithm 31, eta = 2) for
// i = premier .. premier + nombre - 1 (nombre <= 4) into p[0] .. p[nombre - 1],
// four streams in step.
void echantillonner_borne_x4(const std::array<Polynome*, 4>& p,
                             std::span<const std::uint8_t, 64> rho_prime, std::uint16_t premier,
                             int nombre) noexcept;
// Polynomials of ExpandMask(rho'', kappa) (Algorithm 34): coefficients in
// (-gamma1, gamma1], from SHAKE256(rho'' || IntegerToBytes(i, 2)), for
// i = premier .. premier + nombre - 1 (nombre <= 4).
void echantillonner_masque_x4(const std::array<Polynome*, 4>& p,
                              std::span<const std::uint8_t, 64> rho_seconde, std::uint16_t premier,
                              int nombre) noexcept;
// SampleInBall(c_tilde) (Algorithm 29): tau coefficients +-1, the rest 0.
void echantillonner_boule(Polynome& c, std::span<const std::uint8_t, taille_c_tilde> c_tilde) noexcept;

}  // namespace orvath::protocole::pq::mldsa
