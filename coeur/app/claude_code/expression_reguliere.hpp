#pragma once

// A compiled regular expression of the supervision's rules: Perl syntax,
// matched on the bytes of the text (no UTF mode: "\s", "\d" and "\b" are
// the ASCII classes, as the shell's own separators are). Compiled once,
// then only read: one value may be searched from several threads.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

class ExpressionReguliere {
 public:
  // The compiled expression, or the French text of the compile error.
  static std::expected<ExpressionReguliere, std::string> compiler(std::string_view source);

  // The expression matches somewhere in the text.
  bool trouve(std::string_view texte) const;

  // The text of capture group `groupe` of the first match; nothing without
  // a match or when the group took no part in it.
  std::optional<std::string_view> groupe_du_premier(std::string_view texte, int groupe) const;

 private:
  struct Code;
  explicit ExpressionReguliere(std::shared_ptr<const Code> code) : code_(std::move(code)) {}
  std::shared_ptr<const Code> code_;
};

}  // namespace orvath::coeur::claude_code
