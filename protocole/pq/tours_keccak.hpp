#pragma once

// The 24 rounds of Keccak-f[1600] written out lane by lane, for any lane
// type that has ^, & and ~ and shifts: a 64-bit word for one state, a
// vector of words for several states in step. Internal to keccak.cpp and
// keccak_x4.cpp; the rotation offsets and lane moves come from the tables
// of FIPS 202 (rho, pi), as keccak.cpp computes and checks them.

#include <array>
#include <cstdint>

namespace orvath::protocole::pq::detail {

inline constexpr std::array<std::uint64_t, 24> constantes_keccak = {
    0x0000000000000001ULL, 0x0000000000008082ULL, 0x800000000000808aULL, 0x8000000080008000ULL,
    0x000000000000808bULL, 0x0000000080000001ULL, 0x8000000080008081ULL, 0x8000000000008009ULL,
    0x000000000000008aULL, 0x0000000000000088ULL, 0x0000000080008009ULL, 0x000000008000000aULL,
    0x000000008000808bULL, 0x800000000000008bULL, 0x8000000000008089ULL, 0x8000000000008003ULL,
    0x8000000000008002ULL, 0x8000000000000080ULL, 0x000000000000800aULL, 0x800000008000000aULL,
    0x8000000080008081ULL, 0x8000000000008080ULL, 0x0000000080000001ULL, 0x8000000080008008ULL};

#define ORVATH_ROTL(x, r) (((x) << (r)) | ((x) >> (64 - (r))))

// Lanes a00..a24 (index x + 5y) and e00..e24 for the next round; two rounds
// a turn, so the state never moves between the two sets.
template <typename Mot>
[[gnu::always_inline]] inline void tours_keccak(Mot* etat) noexcept {
  Mot a00 = etat[0], a01 = etat[1], a02 = etat[2], a03 = etat[3], a04 = etat[4], a05 = etat[5], a06 = etat[6], a07 = etat[7], a08 = etat[8], a09 = etat[9], a10 = etat[10], a11 = etat[11], a12 = etat[12], a13 = etat[13], a14 = etat[14], a15 = etat[15], a16 = etat[16], a17 = etat[17], a18 = etat[18], a19 = etat[19], a20 = etat[20], a21 = etat[21], a22 = etat[22], a23 = etat[23], a24 = etat[24];
  Mot e00, e01, e02, e03, e04, e05, e06, e07, e08, e09, e10, e11, e12, e13, e14, e15, e16, e17, e18, e19, e20, e21, e22, e23, e24;
  Mot b00, b01, b02, b03, b04, b05, b06, b07, b08, b09, b10, b11, b12, b13, b14, b15, b16, b17, b18, b19, b20, b21, b22, b23, b24;
  Mot c0, c1, c2, c3, c4, d0, d1, d2, d3, d4;
  for (int tour = 0; tour < 24; tour += 2) {
    c0 = a00 ^ a05 ^ a10 ^ a15 ^ a20;
    c1 = a01 ^ a06 ^ a11 ^ a16 ^ a21;
    c2 = a02 ^ a07 ^ a12 ^ a17 ^ a22;
    c3 = a03 ^ a08 ^ a13 ^ a18 ^ a23;
    c4 = a04 ^ a09 ^ a14 ^ a19 ^ a24;
    d0 = c4 ^ ORVATH_ROTL(c1, 1);
    d1 = c0 ^ ORVATH_ROTL(c2, 1);
    d2 = c1 ^ ORVATH_ROTL(c3, 1);
    d3 = c2 ^ ORVATH_ROTL(c4, 1);
    d4 = c3 ^ ORVATH_ROTL(c0, 1);
    b00 = a00 ^ d0;
    b10 = ORVATH_ROTL(a01 ^ d1, 1);
    b20 = ORVATH_ROTL(a02 ^ d2, 62);
    b05 = ORVATH_ROTL(a03 ^ d3, 28);
    b15 = ORVATH_ROTL(a04 ^ d4, 27);
    b16 = ORVATH_ROTL(a05 ^ d0, 36);
    b01 = ORVATH_ROTL(a06 ^ d1, 44);
    b11 = ORVATH_ROTL(a07 ^ d2, 6);
    b21 = ORVATH_ROTL(a08 ^ d3, 55);
    b06 = ORVATH_ROTL(a09 ^ d4, 20);
    b07 = ORVATH_ROTL(a10 ^ d0, 3);
    b17 = ORVATH_ROTL(a11 ^ d1, 10);
    b02 = ORVATH_ROTL(a12 ^ d2, 43);
    b12 = ORVATH_ROTL(a13 ^ d3, 25);
    b22 = ORVATH_ROTL(a14 ^ d4, 39);
    b23 = ORVATH_ROTL(a15 ^ d0, 41);
    b08 = ORVATH_ROTL(a16 ^ d1, 45);
    b18 = ORVATH_ROTL(a17 ^ d2, 15);
    b03 = ORVATH_ROTL(a18 ^ d3, 21);
    b13 = ORVATH_ROTL(a19 ^ d4, 8);
    b14 = ORVATH_ROTL(a20 ^ d0, 18);
    b24 = ORVATH_ROTL(a21 ^ d1, 2);
    b09 = ORVATH_ROTL(a22 ^ d2, 61);
    b19 = ORVATH_ROTL(a23 ^ d3, 56);
    b04 = ORVATH_ROTL(a24 ^ d4, 14);
    e00 = b00 ^ (~b01 & b02);
    e01 = b01 ^ (~b02 & b03);
    e02 = b02 ^ (~b03 & b04);
    e03 = b03 ^ (~b04 & b00);
    e04 = b04 ^ (~b00 & b01);
    e05 = b05 ^ (~b06 & b07);
    e06 = b06 ^ (~b07 & b08);
    e07 = b07 ^ (~b08 & b09);
    e08 = b08 ^ (~b09 & b05);
    e09 = b09 ^ (~b05 & b06);
    e10 = b10 ^ (~b11 & b12);
    e11 = b11 ^ (~b12 & b13);
    e12 = b12 ^ (~b13 & b14);
    e13 = b13 ^ (~b14 & b10);
    e14 = b14 ^ (~b10 & b11);
    e15 = b15 ^ (~b16 & b17);
    e16 = b16 ^ (~b17 & b18);
    e17 = b17 ^ (~b18 & b19);
    e18 = b18 ^ (~b19 & b15);
    e19 = b19 ^ (~b15 & b16);
    e20 = b20 ^ (~b21 & b22);
    e21 = b21 ^ (~b22 & b23);
    e22 = b22 ^ (~b23 & b24);
    e23 = b23 ^ (~b24 & b20);
    e24 = b24 ^ (~b20 & b21);
    e00 ^= constantes_keccak[tour];
    c0 = e00 ^ e05 ^ e10 ^ e15 ^ e20;
    c1 = e01 ^ e06 ^ e11 ^ e16 ^ e21;
    c2 = e02 ^ e07 ^ e12 ^ e17 ^ e22;
    c3 = e03 ^ e08 ^ e13 ^ e18 ^ e23;
    c4 = e04 ^ e09 ^ e14 ^ e19 ^ e24;
    d0 = c4 ^ ORVATH_ROTL(c1, 1);
    d1 = c0 ^ ORVATH_ROTL(c2, 1);
    d2 = c1 ^ ORVATH_ROTL(c3, 1);
    d3 = c2 ^ ORVATH_ROTL(c4, 1);
    d4 = c3 ^ ORVATH_ROTL(c0, 1);
    b00 = e00 ^ d0;
    b10 = ORVATH_ROTL(e01 ^ d1, 1);
    b20 = ORVATH_ROTL(e02 ^ d2, 62);
    b05 = ORVATH_ROTL(e03 ^ d3, 28);
    b15 = ORVATH_ROTL(e04 ^ d4, 27);
    b16 = ORVATH_ROTL(e05 ^ d0, 36);
    b01 = ORVATH_ROTL(e06 ^ d1, 44);
    b11 = ORVATH_ROTL(e07 ^ d2, 6);
    b21 = ORVATH_ROTL(e08 ^ d3, 55);
    b06 = ORVATH_ROTL(e09 ^ d4, 20);
    b07 = ORVATH_ROTL(e10 ^ d0, 3);
    b17 = ORVATH_ROTL(e11 ^ d1, 10);
    b02 = ORVATH_ROTL(e12 ^ d2, 43);
    b12 = ORVATH_ROTL(e13 ^ d3, 25);
    b22 = ORVATH_ROTL(e14 ^ d4, 39);
    b23 = ORVATH_ROTL(e15 ^ d0, 41);
    b08 = ORVATH_ROTL(e16 ^ d1, 45);
    b18 = ORVATH_ROTL(e17 ^ d2, 15);
    b03 = ORVATH_ROTL(e18 ^ d3, 21);
    b13 = ORVATH_ROTL(e19 ^ d4, 8);
    b14 = ORVATH_ROTL(e20 ^ d0, 18);
    b24 = ORVATH_ROTL(e21 ^ d1, 2);
    b09 = ORVATH_ROTL(e22 ^ d2, 61);
    b19 = ORVATH_ROTL(e23 ^ d3, 56);
    b04 = ORVATH_ROTL(e24 ^ d4, 14);
    a00 = b00 ^ (~b01 & b02);
    a01 = b01 ^ (~b02 & b03);
    a02 = b02 ^ (~b03 & b04);
    a03 = b03 ^ (~b04 & b00);
    a04 = b04 ^ (~b00 & b01);
    a05 = b05 ^ (~b06 & b07);
    a06 = b06 ^ (~b07 & b08);
    a07 = b07 ^ (~b08 & b09);
    a08 = b08 ^ (~b09 & b05);
    a09 = b09 ^ (~b05 & b06);
    a10 = b10 ^ (~b11 & b12);
    a11 = b11 ^ (~b12 & b13);
    a12 = b12 ^ (~b13 & b14);
    a13 = b13 ^ (~b14 & b10);
    a14 = b14 ^ (~b10 & b11);
    a15 = b15 ^ (~b16 & b17);
    a16 = b16 ^ (~b17 & b18);
    a17 = b17 ^ (~b18 & b19);
    a18 = b18 ^ (~b19 & b15);
    a19 = b19 ^ (~b15 & b16);
    a20 = b20 ^ (~b21 & b22);
    a21 = b21 ^ (~b22 & b23);
    a22 = b22 ^ (~b23 & b24);
    a23 = b23 ^ (~b24 & b20);
    a24 = b24 ^ (~b20 & b21);
    a00 ^= constantes_keccak[tour + 1];
  }
  etat[0] = a00;
  etat[1] = a01;
  etat[2] = a02;
  etat[3] = a03;
  etat[4] = a04;
  etat[5] = a05;
  etat[6] = a06;
  etat[7] = a07;
  etat[8] = a08;
  etat[9] = a09;
  etat[10] = a10;
  etat[11] = a11;
  etat[12] = a12;
  etat[13] = a13;
  etat[14] = a14;
  etat[15] = a15;
  etat[16] = a16;
  etat[17] = a17;
  etat[18] = a18;
  etat[19] = a19;
  etat[20] = a20;
  etat[21] = a21;
  etat[22] = a22;
  etat[23] = a23;
  etat[24] = a24;
}

#undef ORVATH_ROTL

}  // namespace orvath::protocole::pq::detail
