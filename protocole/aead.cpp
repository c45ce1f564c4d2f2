#include "protocole/aead.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "protocole/cle.hpp"

namespace orvath::protocole {
namespace {

const EVP_CIPHER* aes_256_gcm() {
  static EVP_CIPHER* chiffre = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  if (chiffre == nullptr) {
    std::fputs("OpenSSL a échoué : AES-256-GCM indisponible\n", stderr);
    std::abort();
  }
  return chiffre;
}

struct LibererContexte {
  void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using Contexte = std::unique_ptr<EVP_CIPHER_CTX, LibererContexte>;

// EVP takes lengths as int: long inputs go through in slices.
constexpr std::size_t tranche_max = std::size_t{1} << 30;

bool mettre_a_jour(EVP_CIPHER_CTX* ctx, bool chiffrer, std::uint8_t* sortie, const std::uint8_t* entree,
                   std::size_t longueur) {
  std::size_t fait = 0;
  while (fait < longueur) {
    const std::size_t n = std::min(longueur - fait, tranche_max);
    int ecrit = 0;
    const int ok = chiffrer ? EVP_EncryptUpdate(ctx, sortie ? sortie + fait : nullptr, &ecrit,
                                                entree + fait, static_cast<int>(n))
                            : EVP_DecryptUpdate(ctx, sortie ? sortie + fait : nullptr, &ecrit,
                                                entree + fait, static_cast<int>(n));
    if (ok != 1) return false;
    fait += n;
  }
  return true;
}

bool donnees_associees(EVP_CIPHER_CTX* ctx, bool chiffrer, VueOctets da) {
  if (da.empty()) return true;
  return mettre_a_jour(ctx, chiffrer, nullptr, da.data(), da.size());
}

}  // namespace

Nonce nonce_de_compteur(std::uint64_t i) noexcept {
  Nonce nonce{};
  for (int k = 0; k < 8; ++k) nonce[4 + k] = static_cast<std::uint8_t>(i >> (56 - 8 * k));
  return nonce;
}

bool sceller_aes_gcm_dans(VueOctets cle, VueNonce nonce, VueOctets clair,
                          VueOctets donnees_associees_, std::span<std::uint8_t> sortie) {
  const bool forme = cle.size() == taille_cle_aes && sortie.size() == clair.size() + taille_tag;
  Contexte ctx(forme ? EVP_CIPHER_CTX_new() : nullptr);
  int fin = 0;
  if (ctx && EVP_EncryptInit_ex2(ctx.get(), aes_256_gcm(), cle.data(), nonce.data(), nullptr) == 1 &&
      donnees_associees(ctx.get(), true, donnees_associees_) &&
      mettre_a_jour(ctx.get(), true, sortie.data(), clair.data(), clair.size()) &&
      EVP_EncryptFinal_ex(ctx.get(), sortie.data() + clair.size(), &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, taille_tag,
                          sortie.data() + clair.size()) == 1) {
    return true;
  }
  effacer(sortie);
  return false;
}

bool ouvrir_aes_gcm_dans(VueOctets cle, VueNonce nonce, VueOctets chiffre_et_tag,
                         VueOctets donnees_associees_, std::span<std::uint8_t> sortie) {
  const bool forme = cle.size() == taille_cle_aes && chiffre_et_tag.size() >= taille_tag &&
                     sortie.size() == chiffre_et_tag.size() - taille_tag;
  if (!forme) {
    effacer(sortie);
    return false;
  }
  const std::size_t n = sortie.size();
  // The tag is copied out first: when opening in place it sits just past the
  // plaintext and must survive the decryption.
  std::array<std::uint8_t, taille_tag> tag;
  std::copy_n(chiffre_et_tag.data() + n, taille_tag, tag.begin());
  Contexte ctx(EVP_CIPHER_CTX_new());
  int fin = 0;
  // EVP_DecryptFinal_ex compares the tag in constant time.
  if (ctx && EVP_DecryptInit_ex2(ctx.get(), aes_256_gcm(), cle.data(), nonce.data(), nullptr) == 1 &&
      donnees_associees(ctx.get(), false, donnees_associees_) &&
      mettre_a_jour(ctx.get(), false, sortie.data(), chiffre_et_tag.data(), n) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, taille_tag, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), sortie.data() + n, &fin) == 1) {
    return true;
  }
  effacer(sortie);
  return false;
}

std::optional<Octets> sceller_aes_gcm(VueOctets cle, VueNonce nonce, VueOctets clair,
                                      VueOctets donnees_associees_) {
  if (cle.size() != taille_cle_aes) return std::nullopt;
  Octets scelle(clair.size() + surcout_scelle);
  std::copy(nonce.begin(), nonce.end(), scelle.begin());
  if (!sceller_aes_gcm_dans(cle, nonce, clair, donnees_associees_,
                            std::span(scelle).subspan(taille_nonce))) {
    return std::nullopt;
  }
  return scelle;
}

std::optional<Octets> sceller_aes_gcm_sans_nonce(VueOctets cle, VueNonce nonce, VueOctets clair,
                                                 VueOctets donnees_associees_) {
  if (cle.size() != taille_cle_aes) return std::nullopt;
  Octets scelle(clair.size() + taille_tag);
  if (!sceller_aes_gcm_dans(cle, nonce, clair, donnees_associees_, scelle)) return std::nullopt;
  return scelle;
}

std::optional<Octets> ouvrir_aes_gcm(VueOctets cle, VueNonce nonce, VueOctets chiffre_et_tag,
                                     VueOctets donnees_associees_) {
  if (chiffre_et_tag.size() < taille_tag || cle.size() != taille_cle_aes) return std::nullopt;
  Octets clair(chiffre_et_tag.size() - taille_tag);
  if (!ouvrir_aes_gcm_dans(cle, nonce, chiffre_et_tag, donnees_associees_, clair)) {
    return std::nullopt;
  }
  return clair;
}

std::optional<Octets> ouvrir_valeur_scellee(VueOctets cle, VueOctets scelle,
                                            VueOctets donnees_associees_) {
  if (scelle.size() < surcout_scelle) return std::nullopt;
  return ouvrir_aes_gcm(cle, scelle.first<taille_nonce>(), scelle.subspan(taille_nonce),
                        donnees_associees_);
}

}  // namespace orvath::protocole
