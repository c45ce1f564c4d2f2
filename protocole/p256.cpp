#include "protocole/p256.hpp"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/obj_mac.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "protocole/hachage.hpp"

namespace orvath::protocole {
namespace {

struct LibererBn {
  void operator()(BIGNUM* bn) const noexcept { BN_clear_free(bn); }
};
struct LibererCtx {
  void operator()(BN_CTX* ctx) const noexcept { BN_CTX_free(ctx); }
};
struct LibererPoint {
  void operator()(EC_POINT* p) const noexcept { EC_POINT_clear_free(p); }
};
using Bn = std::unique_ptr<BIGNUM, LibererBn>;
using BnCtx = std::unique_ptr<BN_CTX, LibererCtx>;
using Point = std::unique_ptr<EC_POINT, LibererPoint>;

[[noreturn]] void echec_openssl(const char* quoi) {
  std::fprintf(stderr, "OpenSSL a échoué : %s\n", quoi);
  std::abort();
}

// The group is built once and only read afterwards.
const EC_GROUP* groupe() {
  static EC_GROUP* g = EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1);
  if (g == nullptr) echec_openssl("P-256 indisponible");
  return g;
}

const BIGNUM* ordre() { return EC_GROUP_get0_order(groupe()); }

Bn nouveau_bn() {
  Bn bn(BN_new());
  if (!bn) echec_openssl("mémoire");
  return bn;
}

Bn bn_depuis(VueOctets octets) {
  Bn bn(BN_bin2bn(octets.data(), static_cast<int>(octets.size()), nullptr));
  if (!bn) echec_openssl("mémoire");
  return bn;
}

// The scalar as a secret number, or nothing when it is out of [1, n-1].
Bn scalaire(VueOctets octets) {
  if (octets.size() != 32) return nullptr;
  Bn k = bn_depuis(octets);
  BN_set_flags(k.get(), BN_FLG_CONSTTIME);
  if (BN_is_zero(k.get()) || BN_cmp(k.get(), ordre()) >= 0) return nullptr;
  return k;
}

Point point_depuis(VueOctets octets, BN_CTX* ctx) {
  if (octets.size() != 65 || octets[0] != 0x04) return nullptr;
  Point p(EC_POINT_new(groupe()));
  if (!p) echec_openssl("mémoire");
  // Refuses coordinates at or above the prime and points off the curve.
  if (EC_POINT_oct2point(groupe(), p.get(), octets.data(), octets.size(), ctx) != 1 ||
      EC_POINT_is_on_curve(groupe(), p.get(), ctx) != 1 ||
      EC_POINT_is_at_infinity(groupe(), p.get())) {
    return nullptr;
  }
  return p;
}

void ecrire_bn(const BIGNUM* bn, std::uint8_t* sortie) {
  if (BN_bn2binpad(bn, sortie, 32) != 32) echec_openssl("32 octets");
}

BnCtx nouveau_ctx() {
  BnCtx ctx(BN_CTX_new());
  if (!ctx) echec_openssl("mémoire");
  return ctx;
}

// x(k·G) mod n, or nothing when it is zero.
Bn r_de(const BIGNUM* k, BN_CTX* ctx) {
  Point r_point(EC_POINT_new(groupe()));
  Bn x = nouveau_bn();
  if (!r_point || EC_POINT_mul(groupe(), r_point.get(), k, nullptr, nullptr, ctx) != 1 ||
      EC_POINT_get_affine_coordinates(groupe(), r_point.get(), x.get(), nullptr, ctx) != 1 ||
      BN_nnmod(x.get(), x.get(), ordre(), ctx) != 1) {
    echec_openssl("P-256");
  }
  if (BN_is_zero(x.get())) return nullptr;
  return x;
}

}  // namespace

bool p256_scalaire_valide(VueOctets octets) { return scalaire(octets) != nullptr; }

std::optional<PointP256> p256_cle_publique(VueOctets octets) {
  Bn k = scalaire(octets);
  if (!k) return std::nullopt;
  BnCtx ctx = nouveau_ctx();
  Point q(EC_POINT_new(groupe()));
  PointP256 point;
  if (!q || EC_POINT_mul(groupe(), q.get(), k.get(), nullptr, nullptr, ctx.get()) != 1 ||
      EC_POINT_point2oct(groupe(), q.get(), POINT_CONVERSION_UNCOMPRESSED, point.data(),
                         point.size(), ctx.get()) != point.size()) {
    echec_openssl("P-256");
  }
  return point;
}

bool p256_point_valide(VueOctets octets) {
  BnCtx ctx = nouveau_ctx();
  return point_depuis(octets, ctx.get()) != nullptr;
}

std::optional<Cle32> p256_accord(VueOctets octets_scalaire, VueOctets octets_point) {
  Bn k = scalaire(octets_scalaire);
  if (!k) return std::nullopt;
  BnCtx ctx = nouveau_ctx();
  Point q = point_depuis(octets_point, ctx.get());
  if (!q) return std::nullopt;
  Point produit(EC_POINT_new(groupe()));
  Bn x = nouveau_bn();
  if (!produit || EC_POINT_mul(groupe(), produit.get(), nullptr, q.get(), k.get(), ctx.get()) != 1) {
    echec_openssl("P-256");
  }
  // The group has cofactor 1: k·Q of a valid point is never infinity.
  if (EC_POINT_get_affine_coordinates(groupe(), produit.get(), x.get(), nullptr, ctx.get()) != 1) {
    return std::nullopt;
  }
  Cle32 partage;
  ecrire_bn(x.get(), partage.data());
  return partage;
}

std::optional<SignatureP256> p256_signer(VueOctets octets_scalaire, VueOctets message) {
  Bn d = scalaire(octets_scalaire);
  if (!d) return std::nullopt;
  BnCtx ctx = nouveau_ctx();
  const BIGNUM* n = ordre();

  // e = bits2int(SHA-256(m)); for P-256 the digest and the order have the
  // same bit length, so no shift. bits2octets(h1) = e mod n.
  const Empreinte h1 = empreinte(message);
  Bn e = bn_depuis(h1);
  if (BN_nnmod(e.get(), e.get(), n, ctx.get()) != 1) echec_openssl("P-256");
  std::array<std::uint8_t, 32> h1_reduit;
  ecrire_bn(e.get(), h1_reduit.data());

  // RFC 6979, 3.2: HMAC-DRBG seeded with the key and the reduced digest.
  Secret<32> v, k_mac;
  std::fill_n(v.data(), 32, std::uint8_t{0x01});
  Octets tampon;
  tampon.reserve(32 + 1 + 32 + 32);
  auto mettre_a_jour = [&](std::uint8_t separateur, bool avec_graine) {
    tampon.assign(v.data(), v.data() + 32);
    tampon.push_back(separateur);
    if (avec_graine) {
      tampon.insert(tampon.end(), octets_scalaire.begin(), octets_scalaire.end());
      tampon.insert(tampon.end(), h1_reduit.begin(), h1_reduit.end());
    }
    k_mac = Secret<32>(hmac(k_mac, tampon));
    v = Secret<32>(hmac(k_mac, v));
  };
  mettre_a_jour(0x00, true);
  mettre_a_jour(0x01, true);

  SignatureP256 signature;
  for (;;) {
    v = Secret<32>(hmac(k_mac, v));
    Bn k = bn_depuis(v);
    BN_set_flags(k.get(), BN_FLG_CONSTTIME);
    if (!BN_is_zero(k.get()) && BN_cmp(k.get(), n) < 0) {
      Bn r = r_de(k.get(), ctx.get());
      if (r) {
        // s = k^-1 (e + r·d) mod n, the inverse by Fermat in constant time.
        Bn n_moins_2 = nouveau_bn();
        Bn k_inv = nouveau_bn();
        Bn s = nouveau_bn();
        BN_set_flags(k_inv.get(), BN_FLG_CONSTTIME);
        if (BN_copy(n_moins_2.get(), n) == nullptr || BN_sub_word(n_moins_2.get(), 2) != 1 ||
            BN_mod_exp_mont_consttime(k_inv.get(), k.get(), n_moins_2.get(), n, ctx.get(),
                                      nullptr) != 1 ||
            BN_mod_mul(s.get(), r.get(), d.get(), n, ctx.get()) != 1 ||
            BN_mod_add(s.get(), s.get(), e.get(), n, ctx.get()) != 1 ||
            BN_mod_mul(s.get(), s.get(), k_inv.get(), n, ctx.get()) != 1) {
          echec_openssl("P-256");
        }
        if (!BN_is_zero(s.get())) {
          ecrire_bn(r.get(), signature.data());
          ecrire_bn(s.get(), signature.data() + 32);
          break;
        }
      }
    }
    mettre_a_jour(0x00, false);
  }
  effacer(tampon);
  return signature;
}

bool p256_verifier(VueOctets octets_point, VueOctets message, VueOctets signature) {
  if (signature.size() != 64) return false;
  BnCtx ctx = nouveau_ctx();
  Point q = point_depuis(octets_point, ctx.get());
  if (!q) return false;
  const BIGNUM* n = ordre();
  Bn r = bn_depuis(signature.first(32));
  Bn s = bn_depuis(signature.subspan(32));
  if (BN_is_zero(r.get()) || BN_is_zero(s.get()) || BN_cmp(r.get(), n) >= 0 ||
      BN_cmp(s.get(), n) >= 0) {
    return false;
  }
  const Empreinte h = empreinte(message);
  Bn e = bn_depuis(h);
  Bn w = nouveau_bn();
  Bn u1 = nouveau_bn();
  Bn u2 = nouveau_bn();
  Bn x = nouveau_bn();
  Point somme(EC_POINT_new(groupe()));
  if (!somme || BN_nnmod(e.get(), e.get(), n, ctx.get()) != 1 ||
      BN_mod_inverse(w.get(), s.get(), n, ctx.get()) == nullptr ||
      BN_mod_mul(u1.get(), e.get(), w.get(), n, ctx.get()) != 1 ||
      BN_mod_mul(u2.get(), r.get(), w.get(), n, ctx.get()) != 1 ||
      EC_POINT_mul(groupe(), somme.get(), u1.get(), q.get(), u2.get(), ctx.get()) != 1) {
    return false;
  }
  if (EC_POINT_is_at_infinity(groupe(), somme.get()) ||
      EC_POINT_get_affine_coordinates(groupe(), somme.get(), x.get(), nullptr, ctx.get()) != 1 ||
      BN_nnmod(x.get(), x.get(), n, ctx.get()) != 1) {
    return false;
  }
  return BN_cmp(x.get(), r.get()) == 0;
}

}  // namespace orvath::protocole
