// The crypto provider's costly paths: a 64 MiB attachment sealed and opened
// in chunks, beside raw OpenSSL EVP AES-256-GCM over the same 64 MiB, and
// the proof of work's digests per second.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <malloc.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocole/aleatoire.hpp"
#include "protocole/piece.hpp"
#include "protocole/transport.hpp"

namespace {

using orvath::protocole::Octets;

constexpr std::size_t taille_piece = 64 * 1024 * 1024;

const Octets& fichier_de_test() {
  static const Octets fichier = [] {
    Octets f(taille_piece);
    orvath::protocole::tirer_octets(f);
    return f;
  }();
  return fichier;
}

void piece_scelle_orvath(benchmark::State& etat) {
  const Octets& fichier = fichier_de_test();
  // One untimed round so that the allocator holds the memory it reuses.
  (void)orvath::protocole::dechiffrer_piece(orvath::protocole::chiffrer_piece(fichier)->morceaux,
                                            orvath::protocole::Cle32(), {});
  for (auto _ : etat) {
    auto piece = orvath::protocole::chiffrer_piece(fichier);
    auto clair = orvath::protocole::dechiffrer_piece(piece->morceaux, piece->cle, piece->empreinte);
    benchmark::DoNotOptimize(clair->data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille_piece));
}

void piece_chiffre_orvath(benchmark::State& etat) {
  const Octets& fichier = fichier_de_test();
  (void)orvath::protocole::chiffrer_piece(fichier);
  for (auto _ : etat) {
    auto piece = orvath::protocole::chiffrer_piece(fichier);
    benchmark::DoNotOptimize(piece->morceaux.data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille_piece));
}

// Raw EVP: one AES-256-GCM pass over the whole buffer, into a buffer made
// once; then, for the seal-and-open figure, the decryption with its tag check.
bool evp(bool chiffrer, const std::uint8_t* cle, const std::uint8_t* nonce, const std::uint8_t* entree,
         std::uint8_t* sortie, std::size_t longueur, std::uint8_t* tag) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  bool ok = false;
  if (chiffrer) {
    ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, cle, nonce) == 1 &&
         EVP_EncryptUpdate(ctx, sortie, &n, entree, static_cast<int>(longueur)) == 1 &&
         EVP_EncryptFinal_ex(ctx, sortie + n, &n) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
  } else {
    ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, cle, nonce) == 1 &&
         EVP_DecryptUpdate(ctx, sortie, &n, entree, static_cast<int>(longueur)) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag) == 1 &&
         EVP_DecryptFinal_ex(ctx, sortie + n, &n) == 1;
  }
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

void piece_scelle_openssl(benchmark::State& etat) {
  const Octets& fichier = fichier_de_test();
  const std::uint8_t cle[32] = {1};
  const std::uint8_t nonce[12] = {2};
  std::uint8_t tag[16];
  Octets chiffre(taille_piece), clair(taille_piece);
  for (auto _ : etat) {
    if (!evp(true, cle, nonce, fichier.data(), chiffre.data(), taille_piece, tag) ||
        !evp(false, cle, nonce, chiffre.data(), clair.data(), taille_piece, tag)) {
      etat.SkipWithError("EVP a échoué");
      break;
    }
    benchmark::DoNotOptimize(clair.data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille_piece));
}

void piece_chiffre_openssl(benchmark::State& etat) {
  const Octets& fichier = fichier_de_test();
  const std::uint8_t cle[32] = {1};
  const std::uint8_t nonce[12] = {2};
  std::uint8_t tag[16];
  Octets chiffre(taille_piece);
  for (auto _ : etat) {
    if (!evp(true, cle, nonce, fichier.data(), chiffre.data(), taille_piece, tag)) {
      etat.SkipWithError("EVP a échoué");
      break;
    }
    benchmark::DoNotOptimize(chiffre.data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * taille_piece));
}

// Each search is for a fresh 32-byte challenge at 16 bits; the items are the
// digests actually computed (the winning counter plus one).
void preuve_travail_orvath(benchmark::State& etat) {
  std::uint64_t digests = 0;
  std::uint64_t numero = 0;
  Octets defi(32, 0);
  for (auto _ : etat) {
    for (int k = 0; k < 8; ++k) defi[k] = static_cast<std::uint8_t>(numero >> (8 * k));
    ++numero;
    const auto preuve = orvath::protocole::preuve_de_travail(defi, 16);
    std::uint64_t compteur = 0;
    for (std::uint8_t o : *preuve) compteur = compteur << 8 | o;
    digests += compteur + 1;
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(digests));
}

}  // namespace

BENCHMARK(piece_scelle_orvath)->Name("piece/scelle64Mio/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(piece_scelle_openssl)->Name("piece/scelle64Mio/openssl-evp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(piece_chiffre_orvath)->Name("piece/chiffre64Mio/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(piece_chiffre_openssl)->Name("piece/chiffre64Mio/openssl-evp")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(preuve_travail_orvath)->Name("preuve/travail/orvath")->UseRealTime();

// The figures compare the work of sealing, not the operating system's cost
// of handing out fresh pages: the raw EVP runs reuse their buffers, so the
// allocator is told to keep freed memory for reuse too (no trimming, no
// mmap for the 1 MiB chunks or the 64 MiB file). With "--pages-neuves" the
// allocator keeps its defaults and every iteration writes into fresh pages.
int main(int argc, char** argv) {
  bool pages_neuves = false;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--pages-neuves") {
      pages_neuves = true;
    } else {
      arguments.push_back(argv[i]);
    }
  }
  if (!pages_neuves) {
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
  }
  int n = static_cast<int>(arguments.size());
  benchmark::Initialize(&n, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(n, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
