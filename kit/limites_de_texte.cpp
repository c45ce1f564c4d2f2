#include "kit/limites_de_texte.hpp"

#include <unicode/brkiter.h>
#include <unicode/rbbi.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace orvath::kit {

namespace {

// ICU's word rules, less its two departures from the Unicode rules (a
// colon does not join letters there, and "@" counts as a letter): a colon
// joins letters ("a:b" is one word) and "@" stands alone, as UAX #29 says.
icu::BreakIterator* nouveau_decoupeur_de_mots(UErrorCode& statut) {
  std::unique_ptr<icu::BreakIterator> base(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), statut));
  auto* fondee = dynamic_cast<icu::RuleBasedBreakIterator*>(base.get());
  if (U_FAILURE(statut) || !fondee) return base.release();
  std::string regles;
  fondee->getRules().toUTF8String(regles);
  auto remplacer = [&](std::string_view de, std::string_view par) {
    const auto i = regles.find(de);
    if (i != std::string::npos) regles.replace(i, de.size(), par);
  };
  remplacer("$MidLetter=[\\p{Word_Break=MidLetter}-[\\:\\uFE55\\uFF1A]]", "$MidLetter=[\\p{Word_Break=MidLetter}]");
  remplacer("$ALetter=[\\p{Word_Break=ALetter}@]", "$ALetter=[\\p{Word_Break=ALetter}]");
  UParseError erreur{};
  UErrorCode s2 = U_ZERO_ERROR;
  auto propre = std::make_unique<icu::RuleBasedBreakIterator>(icu::UnicodeString::fromUTF8(regles), erreur, s2);
  if (U_FAILURE(s2)) return base.release();
  return propre.release();
}

struct FermeUText {
  void operator()(UText* t) const { utext_close(t); }
};

// One iterator of each kind a thread, set on the text for one call.
class Segmentation {
 public:
  Segmentation(std::string_view texte, bool mots) {
    UErrorCode statut = U_ZERO_ERROR;
    texte_.reset(utext_openUTF8(nullptr, texte.data(), static_cast<std::int64_t>(texte.size()), &statut));
    thread_local std::unique_ptr<icu::BreakIterator> de_graphemes, de_mots;
    auto& it = mots ? de_mots : de_graphemes;
    if (!it && U_SUCCESS(statut)) {
      it.reset(mots ? nouveau_decoupeur_de_mots(statut)
                    : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), statut));
      if (U_FAILURE(statut)) it.reset();
    }
    if (it && U_SUCCESS(statut)) {
      it->setText(texte_.get(), statut);
      if (U_SUCCESS(statut)) iterateur_ = it.get();
    }
  }
  icu::BreakIterator* operator->() const { return iterateur_; }
  explicit operator bool() const { return iterateur_ != nullptr; }

 private:
  std::unique_ptr<UText, FermeUText> texte_;
  icu::BreakIterator* iterateur_ = nullptr;
};

bool contient_lettre_ou_chiffre(std::string_view t, std::size_t debut, std::size_t fin) {
  auto i = static_cast<std::int32_t>(debut);
  const auto n = static_cast<std::int32_t>(fin);
  const auto* o = reinterpret_cast<const std::uint8_t*>(t.data());
  while (i < n) {
    UChar32 c;
    U8_NEXT(o, i, n, c);
    if (c < 0) continue;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE)
      return true;
  }
  return false;
}

std::vector<std::size_t> limites(std::string_view texte, bool mots) {
  std::vector<std::size_t> r{0};
  Segmentation s(texte, mots);
  if (s)
    for (std::int32_t b = s->next(); b != icu::BreakIterator::DONE; b = s->next())
      if (static_cast<std::size_t>(b) != r.back()) r.push_back(static_cast<std::size_t>(b));
  if (r.back() != texte.size()) r.push_back(texte.size());
  return r;
}

}  // namespace

std::size_t next_grapheme(std::string_view texte, std::size_t offset) {
  if (offset >= texte.size()) return texte.size();
  Segmentation s(texte, false);
  if (!s) return texte.size();
  const std::int32_t b = s->following(static_cast<std::int32_t>(offset));
  return b == icu::BreakIterator::DONE ? texte.size() : static_cast<std::size_t>(b);
}

std::size_t previous_grapheme(std::string_view texte, std::size_t offset) {
  if (offset == 0) return 0;
  Segmentation s(texte, false);
  if (!s) return 0;
  const std::int32_t b = s->preceding(static_cast<std::int32_t>(std::min(offset, texte.size())));
  return b == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(b);
}

std::size_t next_word(std::string_view texte, std::size_t offset) {
  if (offset >= texte.size()) return texte.size();
  Segmentation s(texte, true);
  if (!s) return texte.size();
  std::int32_t fin = s->following(static_cast<std::int32_t>(offset));
  std::int32_t debut = fin == icu::BreakIterator::DONE ? icu::BreakIterator::DONE : s->previous();
  if (debut != icu::BreakIterator::DONE) s->next();
  while (fin != icu::BreakIterator::DONE) {
    if (contient_lettre_ou_chiffre(texte, static_cast<std::size_t>(std::max(debut, 0)), static_cast<std::size_t>(fin)))
      return static_cast<std::size_t>(fin);
    debut = fin;
    fin = s->next();
  }
  return texte.size();
}

std::size_t previous_word(std::string_view texte, std::size_t offset) {
  if (offset == 0) return 0;
  Segmentation s(texte, true);
  if (!s) return 0;
  std::int32_t debut = s->preceding(static_cast<std::int32_t>(std::min(offset, texte.size())));
  std::int32_t fin = debut == icu::BreakIterator::DONE ? icu::BreakIterator::DONE : s->next();
  if (fin != icu::BreakIterator::DONE) s->previous();
  while (debut != icu::BreakIterator::DONE) {
    const std::size_t f = fin == icu::BreakIterator::DONE ? texte.size() : static_cast<std::size_t>(fin);
    if (contient_lettre_ou_chiffre(texte, static_cast<std::size_t>(debut), f)) return static_cast<std::size_t>(debut);
    fin = debut;
    debut = s->previous();
  }
  return 0;
}

std::vector<std::size_t> grapheme_boundaries(std::string_view texte) { return limites(texte, false); }
std::vector<std::size_t> word_boundaries(std::string_view texte) { return limites(texte, true); }

}  // namespace orvath::kit
