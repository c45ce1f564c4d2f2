#include "protocole/hachage.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace orvath::protocole {
namespace {

// The primitives cannot fail on valid inputs; OpenSSL failing here means the
// library itself is unusable (no memory, no provider).
[[noreturn]] void echec_openssl(const char* quoi) {
  std::fprintf(stderr, "OpenSSL a échoué : %s\n", quoi);
  std::abort();
}

const EVP_MD* md_sha256() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  if (md == nullptr) echec_openssl("SHA-256 indisponible");
  return md;
}

const EVP_MD* md_sha512() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
  if (md == nullptr) echec_openssl("SHA-512 indisponible");
  return md;
}

// One digest context a thread, reused by every one-shot digest.
struct ContexteDeThread {
  EVP_MD_CTX* md = nullptr;
  ~ContexteDeThread() { EVP_MD_CTX_free(md); }
};
thread_local ContexteDeThread contexte_de_thread;

EVP_MD_CTX* contexte_md() {
  if (contexte_de_thread.md == nullptr) {
    contexte_de_thread.md = EVP_MD_CTX_new();
    if (contexte_de_thread.md == nullptr) echec_openssl("contexte de hachage");
  }
  return contexte_de_thread.md;
}

template <std::size_t N>
std::array<std::uint8_t, N> hacher(const EVP_MD* md, VueOctets octets) noexcept {
  std::array<std::uint8_t, N> sortie;
  EVP_MD_CTX* ctx = contexte_md();
  unsigned int longueur = 0;
  if (EVP_DigestInit_ex2(ctx, md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx, octets.data(), octets.size()) != 1 ||
      EVP_DigestFinal_ex(ctx, sortie.data(), &longueur) != 1) {
    echec_openssl("hachage");
  }
  if (longueur != N) echec_openssl(N == 32 ? "32 octets" : "64 octets");
  return sortie;
}

}  // namespace

Empreinte empreinte(VueOctets octets) noexcept { return hacher<32>(md_sha256(), octets); }

Octets empreinte_vecteur(VueOctets octets) {
  const Empreinte e = empreinte(octets);
  return Octets(e.begin(), e.end());
}

Empreinte512 empreinte_sha512(VueOctets octets) noexcept {
  return hacher<64>(md_sha512(), octets);
}

Empreinte hmac(VueOctets cle, VueOctets message) noexcept {
  // RFC 2104 over the thread's digest context: H((K ^ opad) || H((K ^ ipad)
  // || m)), K padded with zeros to the 64-byte block (hashed first when
  // longer). No MAC object is set up per call: the ratchet runs several
  // HMACs per message.
  constexpr std::size_t bloc = 64;
  std::array<std::uint8_t, bloc> tampon{};
  if (cle.size() > bloc) {
    const Empreinte h = hacher<32>(md_sha256(), cle);
    std::copy(h.begin(), h.end(), tampon.begin());
  } else {
    std::copy(cle.begin(), cle.end(), tampon.begin());
  }
  for (auto& o : tampon) o ^= 0x36;
  EVP_MD_CTX* ctx = contexte_md();
  Empreinte interieur;
  Empreinte sortie;
  unsigned int longueur = 0;
  if (EVP_DigestInit_ex2(ctx, md_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx, tampon.data(), tampon.size()) != 1 ||
      EVP_DigestUpdate(ctx, message.data(), message.size()) != 1 ||
      EVP_DigestFinal_ex(ctx, interieur.data(), &longueur) != 1) {
    echec_openssl("HMAC-SHA-256");
  }
  for (auto& o : tampon) o ^= 0x36 ^ 0x5c;
  if (EVP_DigestInit_ex2(ctx, md_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx, tampon.data(), tampon.size()) != 1 ||
      EVP_DigestUpdate(ctx, interieur.data(), interieur.size()) != 1 ||
      EVP_DigestFinal_ex(ctx, sortie.data(), &longueur) != 1) {
    echec_openssl("HMAC-SHA-256");
  }
  if (longueur != sortie.size()) echec_openssl("32 octets");
  OPENSSL_cleanse(tampon.data(), tampon.size());
  OPENSSL_cleanse(interieur.data(), interieur.size());
  return sortie;
}

Empreinte hmac_canonique(VueOctets cle, std::span<const ChampCanonique> champs) {
  return hmac(cle, encoder_canonique(champs));
}

HachageSha256::HachageSha256() noexcept : contexte_(EVP_MD_CTX_new()) {
  auto* ctx = static_cast<EVP_MD_CTX*>(contexte_);
  if (ctx == nullptr || EVP_DigestInit_ex2(ctx, md_sha256(), nullptr) != 1) {
    echec_openssl("contexte SHA-256");
  }
}

HachageSha256::HachageSha256(const HachageSha256& autre) noexcept : contexte_(EVP_MD_CTX_new()) {
  if (contexte_ == nullptr ||
      EVP_MD_CTX_copy_ex(static_cast<EVP_MD_CTX*>(contexte_),
                         static_cast<const EVP_MD_CTX*>(autre.contexte_)) != 1) {
    echec_openssl("copie SHA-256");
  }
}

HachageSha256& HachageSha256::operator=(const HachageSha256& autre) noexcept {
  if (this != &autre &&
      EVP_MD_CTX_copy_ex(static_cast<EVP_MD_CTX*>(contexte_),
                         static_cast<const EVP_MD_CTX*>(autre.contexte_)) != 1) {
    echec_openssl("copie SHA-256");
  }
  return *this;
}

HachageSha256::~HachageSha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(contexte_)); }

void HachageSha256::ajouter(VueOctets octets) noexcept {
  if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(contexte_), octets.data(), octets.size()) != 1) {
    echec_openssl("SHA-256");
  }
}

Empreinte HachageSha256::finir() noexcept {
  Empreinte sortie;
  unsigned int longueur = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(contexte_), sortie.data(), &longueur) != 1 ||
      longueur != sortie.size()) {
    echec_openssl("32 octets");
  }
  return sortie;
}

std::string en_hexa(VueOctets octets) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string texte;
  texte.reserve(octets.size() * 2);
  for (std::uint8_t octet : octets) {
    texte.push_back(chiffres[octet >> 4]);
    texte.push_back(chiffres[octet & 0x0F]);
  }
  return texte;
}

}  // namespace orvath::protocole
