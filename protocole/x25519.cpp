#include "protocole/x25519.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvath::protocole {
namespace {

struct LibererCle {
  void operator()(EVP_PKEY* cle) const noexcept { EVP_PKEY_free(cle); }
};
struct LibererContexte {
  void operator()(EVP_PKEY_CTX* ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
using Cle = std::unique_ptr<EVP_PKEY, LibererCle>;
using Contexte = std::unique_ptr<EVP_PKEY_CTX, LibererContexte>;

Cle cle_privee(const Cle32& secret) {
  return Cle(EVP_PKEY_new_raw_private_key_ex(nullptr, "X25519", nullptr, secret.data(),
                                             secret.size()));
}

}  // namespace

CleX25519 x25519_cle_publique(const Cle32& secret) {
  CleX25519 publique{};
  std::size_t longueur = publique.size();
  Cle cle = cle_privee(secret);
  if (!cle || EVP_PKEY_get_raw_public_key(cle.get(), publique.data(), &longueur) != 1 ||
      longueur != publique.size()) {
    std::fputs("OpenSSL a échoué : X25519\n", stderr);
    std::abort();
  }
  return publique;
}

std::optional<Cle32> x25519_accord(const Cle32& secret, VueOctets publique) {
  if (publique.size() != 32) return std::nullopt;
  Cle privee = cle_privee(secret);
  Cle pair(EVP_PKEY_new_raw_public_key_ex(nullptr, "X25519", nullptr, publique.data(),
                                          publique.size()));
  if (!privee || !pair) return std::nullopt;
  Contexte ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, privee.get(), nullptr));
  Cle32 partage;
  std::size_t longueur = partage.size();
  // The peer's key is a bare u-coordinate: there is nothing to validate
  // beyond its length, and the all-zero result is refused below.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
      EVP_PKEY_derive_set_peer_ex(ctx.get(), pair.get(), 0) != 1 ||
      EVP_PKEY_derive(ctx.get(), partage.data(), &longueur) != 1 || longueur != partage.size()) {
    return std::nullopt;
  }
  if (partage == Cle32{}) return std::nullopt;
  return partage;
}

}  // namespace orvath::protocole
