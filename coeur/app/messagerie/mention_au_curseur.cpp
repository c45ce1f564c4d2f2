#include "coeur/app/messagerie/mention_au_curseur.hpp"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace orvath::coeur::messagerie {

namespace {

constexpr std::uint64_t regard_max = 33;

std::u16string en_utf16(std::string_view texte) {
  std::u16string u;
  u.reserve(texte.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto n = static_cast<std::int32_t>(texte.size());
  for (std::int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) c = 0xFFFD;
    if (c > 0xFFFF) {
      u.push_back(static_cast<char16_t>(U16_LEAD(c)));
      u.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      u.push_back(static_cast<char16_t>(c));
    }
  }
  return u;
}

std::string en_utf8(std::u16string_view u) {
  std::string s;
  s.reserve(u.size());
  for (std::size_t i = 0; i < u.size();) {
    UChar32 c = u[i++];
    if (U16_IS_LEAD(c) && i < u.size() && U16_IS_TRAIL(u[i])) c = U16_GET_SUPPLEMENTARY(c, u[i++]);
    if (U_IS_SURROGATE(c)) c = 0xFFFD;
    std::uint8_t t[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(t, n, c);
    s.append(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
  }
  return s;
}

bool ouvre_une_mention(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'(' || c == u'\u00A0';
}

}  // namespace

std::optional<RequeteDeMention> mention_au_curseur(std::string_view texte, std::uint64_t curseur,
                                                   const std::vector<MentionPlacee>& placees) {
  const std::u16string u = en_utf16(texte);
  const std::uint64_t c = std::min<std::uint64_t>(curseur, u.size());
  std::optional<std::uint64_t> arobase;
  for (std::uint64_t i = c; i > 0 && c - i < regard_max; --i) {
    const char16_t x = u[i - 1];
    if (x == u'\n' || x == u'\r') return std::nullopt;
    if (x == u'@') {
      arobase = i - 1;
      break;
    }
  }
  if (!arobase) return std::nullopt;
  const std::uint64_t a = *arobase;
  if (a > 0 && !ouvre_une_mention(u[a - 1])) return std::nullopt;
  for (const MentionPlacee& p : placees) {
    if (a >= p.debut && a < p.debut + p.longueur) return std::nullopt;
  }
  const std::u16string_view requete = std::u16string_view(u).substr(a + 1, c - a - 1);
  if (requete.starts_with(u' ') || requete.find(u"  ") != std::u16string_view::npos) return std::nullopt;
  return RequeteDeMention{en_utf8(requete), a, c};
}

TexteAvecMention inserer_mention(const std::optional<std::string>& cle, std::string_view nom, std::uint64_t debut,
                                 std::uint64_t fin, std::string_view texte, const std::vector<MentionPlacee>& placees) {
  const std::u16string u = en_utf16(texte);
  fin = std::min<std::uint64_t>(fin, u.size());
  debut = std::min(debut, fin);
  std::u16string mention;
  if (cle == "here") {
    mention = u"@here";
  } else if (cle == "everyone") {
    mention = u"@everyone";
  } else {
    mention = u"@" + en_utf16(nom);
    std::replace(mention.begin(), mention.end(), u'\n', u' ');
  }
  const std::u16string_view apres = std::u16string_view(u).substr(fin);
  const bool espace = !apres.starts_with(u' ');
  std::u16string nouveau = u.substr(0, debut) + mention + (espace ? u" " : u"") + std::u16string(apres);

  const std::int64_t ecart = static_cast<std::int64_t>(mention.size() + (espace ? 1 : 0)) -
                             static_cast<std::int64_t>(fin - debut);
  TexteAvecMention r;
  for (const MentionPlacee& p : placees) {
    const std::uint64_t p_fin = p.debut + p.longueur;
    if (p_fin <= debut) {
      r.mentions.push_back(p);
    } else if (p.debut >= fin) {
      MentionPlacee decalee = p;
      decalee.debut = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.debut) + ecart);
      r.mentions.push_back(decalee);
    }
  }
  r.mentions.push_back({cle, debut, mention.size()});
  std::stable_sort(r.mentions.begin(), r.mentions.end(),
                   [](const MentionPlacee& a, const MentionPlacee& b) { return a.debut < b.debut; });
  r.curseur = debut + mention.size() + 1;
  r.texte = en_utf8(nouveau);
  return r;
}

}  // namespace orvath::coeur::messagerie
