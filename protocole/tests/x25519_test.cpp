// X25519 against the worked examples of RFC 7748 (sections 5.2 and 6.1).
// The Wycheproof cases and the differential run against @noble/curves live
// with the provider's vectors and the curve peer tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocole/aleatoire.hpp"
#include "protocole/hachage.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {
namespace {

Octets hexa(const std::string& texte) {
  Octets o;
  for (std::size_t i = 0; i + 1 < texte.size(); i += 2) {
    o.push_back(static_cast<std::uint8_t>(std::stoi(texte.substr(i, 2), nullptr, 16)));
  }
  return o;
}

Cle32 cle(const std::string& texte) { return *Cle32::depuis(hexa(texte)); }

struct CasRfc {
  const char* scalaire;
  const char* u;
  const char* resultat;
};

TEST(X25519, ExemplesDeLaRfc) {
  // The second u-coordinate has its top bit set, which must be ignored.
  const CasRfc cas[] = {
      {"a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4",
       "e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c",
       "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552"},
      {"4b66e9d4d1b4673c5ad22691957d6af5c11b6421e0ea01d42ca4169e7918ba0d",
       "e5210f12786811d3f4b7959d0538ae2c31dbe7106fc03c3efc4cd549c715a493",
       "95cbde9476e8907d7aade45cb4b873f88b595a68799fa152e6f8f7647aac7957"},
  };
  for (const CasRfc& c : cas) {
    const auto partage = x25519_accord(cle(c.scalaire), hexa(c.u));
    ASSERT_TRUE(partage.has_value()) << c.scalaire;
    EXPECT_EQ(en_hexa(*partage), c.resultat);
  }
}

// k = u = 9, then k := X25519(k, u), u := old k, repeated.
TEST(X25519, IterationsDeLaRfc) {
  Octets k(32, 0), u(32, 0);
  k[0] = 9;
  u[0] = 9;
  const auto iterer = [&k, &u](int n) {
    for (int i = 0; i < n; ++i) {
      const auto r = x25519_accord(*Cle32::depuis(k), u);
      ASSERT_TRUE(r.has_value());
      u = k;
      k.assign(r->vue().begin(), r->vue().end());
    }
  };
  iterer(1);
  EXPECT_EQ(en_hexa(k), "422c8e7a6227d7bca1350b3e2bb7279f7897b87bb6854b783c60e80311ae3079");
  iterer(999);
  EXPECT_EQ(en_hexa(k), "684cf59ba83309552800ef566f2f4d3c1c3887c49360e3875f2eb94d99532c51");
}

TEST(X25519, EchangeDeLaRfc) {
  const Cle32 alice = cle("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
  const Cle32 bob = cle("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
  const CleX25519 publique_alice = x25519_cle_publique(alice);
  const CleX25519 publique_bob = x25519_cle_publique(bob);
  EXPECT_EQ(en_hexa(publique_alice),
            "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
  EXPECT_EQ(en_hexa(publique_bob),
            "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
  const std::string attendu = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";
  EXPECT_EQ(en_hexa(*x25519_accord(alice, publique_bob)), attendu);
  EXPECT_EQ(en_hexa(*x25519_accord(bob, publique_alice)), attendu);
}

// u-coordinates at or above p = 2^255 - 19 are taken modulo p: p + 9 acts as 9.
TEST(X25519, CoordonneesNonCanoniques) {
  const Cle32 secret = cle("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4");
  Octets p_plus_9 = hexa("f6ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
  const CleX25519 attendu = x25519_cle_publique(secret);
  EXPECT_EQ(en_hexa(*x25519_accord(secret, p_plus_9)), en_hexa(attendu));
}

// The public key comes from a table of the base point's multiples, every
// other product from the ladder: both must give the same u-coordinate,
// including for the scalars whose signed digits reach their bounds.
TEST(X25519, ClePubliqueEgaleEchelleSurLePointDeBase) {
  Octets base(32, 0);
  base[0] = 9;
  std::vector<Cle32> secrets;
  for (std::uint8_t o : {0x00, 0x77, 0x88, 0xFF}) {
    Cle32 s;
    std::fill_n(s.data(), 32, o);
    secrets.push_back(s);
  }
  for (int i = 0; i < 200; ++i) secrets.push_back(tirer_cle());
  for (const Cle32& s : secrets) {
    EXPECT_EQ(en_hexa(x25519_cle_publique(s)), en_hexa(*x25519_accord(s, base))) << en_hexa(s);
  }
}

// A prepared key gives the ladder's value for every u: points of the curve
// (through the table), of its twist and the exceptional values (through the
// ladder), small-order points (refused by both).
TEST(X25519, ClePrepareeEgaleEchelle) {
  std::vector<Octets> publiques = {
      Octets(32, 0),
      hexa("0100000000000000000000000000000000000000000000000000000000000000"),
      hexa("ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),  // -1
      hexa("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),  // p
      hexa("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f"),  // p + 1
      hexa("ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"),
      hexa("e0eb7a7c3b41b8ae1656e3faf19fc46ada098deb9c32b1fd866205165f49b800"),
      hexa("5f9c95bca3508c24b1d0b1559c83ef5b04445cc4581c8e86d8224eddd09f1157"),
  };
  for (int i = 0; i < 20; ++i) {
    const Cle32 s = tirer_cle();
    const CleX25519 p = x25519_cle_publique(s);
    publiques.emplace_back(p.begin(), p.end());
    publiques.emplace_back(s.vue().begin(), s.vue().end());  // about half on the twist
  }
  for (const Octets& u : publiques) {
    const auto preparee = CleX25519Preparee::preparer(u);
    ASSERT_TRUE(preparee.has_value());
    for (int j = 0; j < 3; ++j) {
      const Cle32 secret = tirer_cle();
      const auto attendu = x25519_accord(secret, u);
      const auto obtenu = x25519_accord(secret, *preparee);
      ASSERT_EQ(attendu.has_value(), obtenu.has_value()) << en_hexa(u);
      if (attendu) {
        EXPECT_EQ(en_hexa(*obtenu), en_hexa(*attendu)) << en_hexa(u);
      }
    }
  }
  EXPECT_FALSE(CleX25519Preparee::preparer(Octets(31, 9)).has_value());
}

}  // namespace
}  // namespace orvath::protocole
