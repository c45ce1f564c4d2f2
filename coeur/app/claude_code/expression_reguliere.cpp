#include "coeur/app/claude_code/expression_reguliere.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <fmt/format.h>

namespace orvath::coeur::claude_code {

struct ExpressionReguliere::Code {
  pcre2_code* code = nullptr;
  ~Code() { pcre2_code_free(code); }
};

namespace {

// One match block per thread, large enough for every expression of the
// rules; creating one per search would cost an allocation each time.
pcre2_match_data* bloc_de_correspondance() {
  struct Bloc {
    pcre2_match_data* donnees = pcre2_match_data_create(32, nullptr);
    ~Bloc() { pcre2_match_data_free(donnees); }
  };
  thread_local Bloc bloc;
  return bloc.donnees;
}

}  // namespace

std::expected<ExpressionReguliere, std::string> ExpressionReguliere::compiler(std::string_view source) {
  int erreur = 0;
  PCRE2_SIZE position = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), 0, &erreur,
                                   &position, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(erreur, message, sizeof message);
    return std::unexpected(fmt::format("expression régulière invalide à l'octet {} ({})", position,
                                       reinterpret_cast<const char*>(message)));
  }
  // The compiled machine code only speeds the search up; without it the
  // interpreter gives the same matches.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto partage = std::make_shared<Code>();
  partage->code = code;
  return ExpressionReguliere(std::move(partage));
}

bool ExpressionReguliere::trouve(std::string_view texte) const {
  const int r = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), 0, 0,
                            bloc_de_correspondance(), nullptr);
  return r >= 0;
}

std::optional<std::string_view> ExpressionReguliere::groupe_du_premier(std::string_view texte, int groupe) const {
  pcre2_match_data* bloc = bloc_de_correspondance();
  const int r =
      pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(texte.data()), texte.size(), 0, 0, bloc, nullptr);
  if (r <= groupe) return std::nullopt;
  const PCRE2_SIZE* vecteur = pcre2_get_ovector_pointer(bloc);
  const PCRE2_SIZE debut = vecteur[2 * groupe];
  const PCRE2_SIZE fin = vecteur[2 * groupe + 1];
  if (debut == PCRE2_UNSET || fin < debut) return std::nullopt;
  return texte.substr(debut, fin - debut);
}

}  // namespace orvath::coeur::claude_code
