#include "protocole/aead.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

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

// One sealing and one opening context a thread, set to AES-256-GCM once;
// each call only gives the key and the nonce, which restarts the cipher
// (no allocation per call). A failed call leaves nothing that the next
// call's key and nonce do not replace.
struct ContextesDeThread {
  EVP_CIPHER_CTX* sceller = nullptr;
  EVP_CIPHER_CTX* ouvrir = nullptr;
  ~ContextesDeThread() {
    EVP_CIPHER_CTX_free(sceller);
    EVP_CIPHER_CTX_free(ouvrir);
  }
};
thread_local ContextesDeThread contextes_de_thread;

// The thread's context for one direction, or null when OpenSSL cannot make
// one (the call then fails).
EVP_CIPHER_CTX* contexte(bool chiffrer) {
  EVP_CIPHER_CTX*& ctx = chiffrer ? contextes_de_thread.sceller : contextes_de_thread.ouvrir;
  if (ctx == nullptr) {
    EVP_CIPHER_CTX* nouveau = EVP_CIPHER_CTX_new();
    if (nouveau == nullptr) return nullptr;
    const int ok = chiffrer ? EVP_EncryptInit_ex2(nouveau, aes_256_gcm(), nullptr, nullptr, nullptr)
                            : EVP_DecryptInit_ex2(nouveau, aes_256_gcm(), nullptr, nullptr, nullptr);
    if (ok != 1) {
      EVP_CIPHER_CTX_free(nouveau);
      return nullptr;
    }
    ctx = nouveau;
  }
  return ctx;
}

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
  EVP_CIPHER_CTX* ctx = forme ? contexte(true) : nullptr;
  int fin = 0;
  if (ctx && EVP_EncryptInit_ex2(ctx, nullptr, cle.data(), nonce.data(), nullptr) == 1 &&
      donnees_associees(ctx, true, donnees_associees_) &&
      mettre_a_jour(ctx, true, sortie.data(), clair.data(), clair.size()) &&
      EVP_EncryptFinal_ex(ctx, sortie.data() + clair.size(), &fin) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, taille_tag, sortie.data() + clair.size()) ==
          1) {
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
  EVP_CIPHER_CTX* ctx = contexte(false);
  int fin = 0;
  // EVP_DecryptFinal_ex compares the tag in constant time.
  if (ctx && EVP_DecryptInit_ex2(ctx, nullptr, cle.data(), nonce.data(), nullptr) == 1 &&
      donnees_associees(ctx, false, donnees_associees_) &&
      mettre_a_jour(ctx, false, sortie.data(), chiffre_et_tag.data(), n) &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, taille_tag, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx, sortie.data() + n, &fin) == 1) {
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
