#include "coeur/app/claude_code/texte_unicode.hpp"

#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace orvath::coeur::claude_code {

namespace {

bool est_ascii(std::string_view texte) {
  return std::all_of(texte.begin(), texte.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One character break iterator per thread: opening one costs far more than
// a whole segmentation of a short text.
class Segmenteur {
 public:
  Segmenteur() {
    UErrorCode statut = U_ZERO_ERROR;
    iterateur_ = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &statut);
    if (U_FAILURE(statut)) iterateur_ = nullptr;
  }
  ~Segmenteur() {
    if (iterateur_ != nullptr) ubrk_close(iterateur_);
  }
  Segmenteur(const Segmenteur&) = delete;
  Segmenteur& operator=(const Segmenteur&) = delete;

  // Calls `visiter(fin)` with the byte offset of the end of each cluster,
  // in order, until it returns false.
  template <typename Visiteur>
  void parcourir(std::string_view texte, Visiteur&& visiter) {
    if (texte.empty()) return;
    if (iterateur_ == nullptr) {
      // Without ICU data every code point stands alone; still never
      // splits a UTF-8 sequence.
      std::int32_t i = 0;
      const auto n = static_cast<std::int32_t>(texte.size());
      while (i < n) {
        UChar32 c;
        U8_NEXT(texte.data(), i, n, c);
        (void)c;
        if (!visiter(static_cast<std::size_t>(i))) return;
      }
      return;
    }
    UErrorCode statut = U_ZERO_ERROR;
    UText local = UTEXT_INITIALIZER;
    UText* ut = utext_openUTF8(&local, texte.data(), static_cast<int64_t>(texte.size()), &statut);
    if (U_FAILURE(statut)) return;
    ubrk_setUText(iterateur_, ut, &statut);
    if (U_SUCCESS(statut)) {
      for (std::int32_t fin = ubrk_next(iterateur_); fin != UBRK_DONE; fin = ubrk_next(iterateur_)) {
        if (!visiter(static_cast<std::size_t>(fin))) break;
      }
    }
    // Leave the iterator on an empty text so that it keeps no pointer into
    // the caller's bytes.
    UText vide = UTEXT_INITIALIZER;
    UErrorCode statut_vide = U_ZERO_ERROR;
    UText* ut_vide = utext_openUTF8(&vide, "", 0, &statut_vide);
    ubrk_setUText(iterateur_, ut_vide, &statut_vide);
    utext_close(ut_vide);
    utext_close(ut);
  }

 private:
  UBreakIterator* iterateur_ = nullptr;
};

Segmenteur& segmenteur() {
  thread_local Segmenteur s;
  return s;
}

// Pure ASCII text: every byte is a cluster of its own, except a carriage
// return followed by a line feed.
template <typename Visiteur>
void parcourir_clusters(std::string_view texte, Visiteur&& visiter) {
  if (est_ascii(texte)) {
    for (std::size_t i = 0; i < texte.size();) {
      std::size_t fin = i + 1;
      if (texte[i] == '\r' && fin < texte.size() && texte[fin] == '\n') ++fin;
      if (!visiter(fin)) return;
      i = fin;
    }
    return;
  }
  segmenteur().parcourir(texte, visiter);
}

}  // namespace

std::string_view rogner_espaces(std::string_view texte) {
  const auto n = static_cast<std::int32_t>(texte.size());
  std::int32_t debut = 0;
  while (debut < n) {
    std::int32_t i = debut;
    UChar32 c;
    U8_NEXT(texte.data(), i, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    debut = i;
  }
  std::int32_t fin = n;
  while (fin > debut) {
    std::int32_t i = fin;
    UChar32 c;
    U8_PREV(texte.data(), 0, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    fin = i;
  }
  return texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut));
}

std::string en_minuscules(std::string_view texte) {
  if (est_ascii(texte)) {
    std::string r(texte);
    for (char& c : r) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
  }
  struct Fermeture {
    void operator()(UCaseMap* m) const { ucasemap_close(m); }
  };
  UErrorCode statut = U_ZERO_ERROR;
  thread_local std::unique_ptr<UCaseMap, Fermeture> carte(ucasemap_open("", 0, &statut));
  if (!carte) return std::string(texte);
  std::string r(texte.size() + 8, '\0');
  for (int essai = 0; essai < 2; ++essai) {
    statut = U_ZERO_ERROR;
    const std::int32_t longueur =
        ucasemap_utf8ToLower(carte.get(), r.data(), static_cast<std::int32_t>(r.size()), texte.data(),
                             static_cast<std::int32_t>(texte.size()), &statut);
    if (statut == U_BUFFER_OVERFLOW_ERROR) {
      r.assign(static_cast<std::size_t>(longueur), '\0');
      continue;
    }
    if (U_FAILURE(statut)) return std::string(texte);
    r.resize(static_cast<std::size_t>(longueur));
    return r;
  }
  return std::string(texte);
}

std::size_t compter_graphemes(std::string_view texte) {
  std::size_t n = 0;
  parcourir_clusters(texte, [&](std::size_t) {
    ++n;
    return true;
  });
  return n;
}

std::string_view sauter_graphemes(std::string_view texte, std::size_t n) {
  if (n == 0) return texte;
  std::size_t compte = 0;
  std::size_t position = texte.size();
  parcourir_clusters(texte, [&](std::size_t fin) {
    if (++compte == n) {
      position = fin;
      return false;
    }
    return true;
  });
  if (compte < n) return texte.substr(texte.size());
  return texte.substr(position);
}

}  // namespace orvath::coeur::claude_code
