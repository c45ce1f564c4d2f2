#include "coeur/app/claude_code/decoupage_shell.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvath::coeur::claude_code {

namespace {

bool est_chiffre_ascii(char c) { return c >= '0' && c <= '9'; }

// Carriage return, NUL and the other controls but tab and line feed: the
// shell reads them as word text while a screen hides or moves them, so a
// line holding one cannot be shown as what it runs.
bool est_controle_refuse(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

enum class Redirection { aucune, entree, sortie };

class Decoupeur {
 public:
  explicit Decoupeur(std::string_view texte) : texte_(texte) {}

  std::optional<CommandeDecoupee> decouper() {
    for (const char c : texte_) {
      if (est_controle_refuse(static_cast<unsigned char>(c))) return std::nullopt;
    }
    while (i_ < texte_.size()) {
      if (!pas()) return std::nullopt;
    }
    if (!finir_commande() || cible_marquee_) return std::nullopt;
    return std::move(resultat_);
  }

 private:
  // Handles the byte at i_ and moves past what it consumed; false refuses.
  bool pas() {
    const char c = texte_[i_];
    if (static_cast<unsigned char>(c) >= 0x80) {
      ajouter(c, false);
      ++i_;
      return true;
    }
    switch (c) {
      case ' ':
      case '\t':
        finir_mot();
        ++i_;
        return true;
      case '\n':
      case ';':
        ++i_;
        return finir_commande();
      case '!':
      case '$':
      case '(':
      case ')':
      case '\\':
      case '`':
      case '{':
      case '}':
        return false;
      case '"':
        return guillemets('"', "!$\\`");
      case '\'':
        return guillemets('\'', "");
      case '#':
      case '=':
        if (!mot_en_cours_) return false;
        ajouter(c, false);
        ++i_;
        return true;
      case '~':
        if (!mot_en_cours_ || mot_.ends_with(':') || mot_.ends_with('=')) return false;
        ajouter(c, false);
        ++i_;
        return true;
      case '&':
        return esperluette();
      case '|':
        ++i_;
        if (suivant_est('|') || suivant_est('&')) ++i_;
        return finir_commande();
      case '<':
      case '>':
        return chevron(c);
      case '*':
      case '?':
      case '[':
        ajouter(c, false);
        marque_ = true;
        ++i_;
        return true;
      default:
        ajouter(c, false);
        ++i_;
        return true;
    }
  }

  bool suivant_est(char c) const { return i_ < texte_.size() && texte_[i_] == c; }

  void ajouter(char c, bool entre_guillemets) {
    if (!mot_en_cours_) chiffres_seuls_ = true;
    mot_en_cours_ = true;
    mot_ += c;
    if (entre_guillemets || !est_chiffre_ascii(c)) chiffres_seuls_ = false;
  }

  // A quoted piece: the text up to the closing quote joins the word as it
  // is. Inside double quotes "!", "$", "\" and "`" would still act.
  bool guillemets(char guillemet, std::string_view interdits) {
    const std::size_t fermeture = texte_.find(guillemet, i_ + 1);
    if (fermeture == std::string_view::npos) return false;
    const std::string_view dedans = texte_.substr(i_ + 1, fermeture - i_ - 1);
    if (dedans.find_first_of(interdits) != std::string_view::npos) return false;
    if (!mot_en_cours_) chiffres_seuls_ = true;
    mot_en_cours_ = true;
    mot_ += dedans;
    chiffres_seuls_ = false;
    i_ = fermeture + 1;
    return true;
  }

  bool esperluette() {
    ++i_;
    if (suivant_est('>')) {
      // "&>" and "&>>": standard output and error to one target.
      finir_mot();
      if (redirection_ != Redirection::aucune) return false;
      redirection_ = Redirection::sortie;
      ++i_;
      if (suivant_est('>')) ++i_;
      return true;
    }
    if (suivant_est('&')) ++i_;
    return finir_commande();
  }

  bool chevron(char c) {
    if (mot_en_cours_ && chiffres_seuls_ && !mot_.empty()) {
      // A descriptor number ("2>"): not a word of the command.
      mot_.clear();
      mot_en_cours_ = false;
      marque_ = false;
    } else {
      finir_mot();
    }
    if (redirection_ != Redirection::aucune) return false;
    ++i_;
    if (c == '<') {
      // "<&", "<(", here-documents and "<>" are refused.
      if (suivant_est('&') || suivant_est('(') || suivant_est('<') || suivant_est('>')) return false;
      redirection_ = Redirection::entree;
      return true;
    }
    if (suivant_est('(')) return false;
    if (suivant_est('>') || suivant_est('|')) ++i_;
    if (!suivant_est('&')) {
      redirection_ = Redirection::sortie;
      return true;
    }
    // ">&n", ">&n-" and ">&-" duplicate, move or close a descriptor and
    // name no file. Any other word after ">&" would name a file, and the
    // shell reads ">&-5" as ">&-" followed by the word "5": both refused.
    ++i_;
    if (i_ >= texte_.size()) return false;
    if (texte_[i_] == '-') {
      ++i_;
    } else if (est_chiffre_ascii(texte_[i_])) {
      while (i_ < texte_.size() && est_chiffre_ascii(texte_[i_])) ++i_;
      if (suivant_est('-')) ++i_;
    } else {
      return false;
    }
    if (i_ == texte_.size()) return true;
    switch (texte_[i_]) {
      case ' ':
      case '\t':
      case '\n':
      case '&':
      case ';':
      case '<':
      case '>':
      case '|':
        return true;
      default:
        return false;
    }
  }

  void finir_mot() {
    if (!mot_en_cours_) return;
    if (redirection_ != Redirection::aucune) {
      auto& liste = redirection_ == Redirection::sortie ? resultat_.cibles_de_sortie : resultat_.cibles_d_entree;
      liste.push_back({std::move(mot_), resultat_.commandes.size()});
      if (marque_) cible_marquee_ = true;
    } else {
      if (marque_) motifs_.insert(mots_.size());
      mots_.push_back(std::move(mot_));
    }
    mot_.clear();
    mot_en_cours_ = false;
    marque_ = false;
    redirection_ = Redirection::aucune;
  }

  bool finir_commande() {
    finir_mot();
    if (redirection_ != Redirection::aucune) return false;
    if (!mots_.empty()) {
      resultat_.commandes.push_back(std::move(mots_));
      resultat_.motifs.push_back(std::move(motifs_));
      mots_.clear();
      motifs_.clear();
    }
    return true;
  }

  std::string_view texte_;
  std::size_t i_ = 0;
  std::string mot_;
  bool mot_en_cours_ = false;
  bool chiffres_seuls_ = false;
  bool marque_ = false;
  bool cible_marquee_ = false;
  Redirection redirection_ = Redirection::aucune;
  std::vector<std::string> mots_;
  std::set<std::size_t> motifs_;
  CommandeDecoupee resultat_;
};

}  // namespace

std::optional<CommandeDecoupee> decouper_commande_shell(std::string_view texte) {
  return Decoupeur(texte).decouper();
}

std::vector<std::string_view> couper_au_premier(std::string_view texte, char caractere) {
  const std::size_t debut = texte.find_first_not_of(caractere);
  if (debut == std::string_view::npos) return {};
  texte.remove_prefix(debut);
  const std::size_t coupure = texte.find(caractere);
  if (coupure == std::string_view::npos) return {texte};
  const std::string_view reste = texte.substr(coupure + 1);
  if (reste.empty()) return {texte.substr(0, coupure)};
  return {texte.substr(0, coupure), reste};
}

bool commence_par_un_chiffre(std::string_view texte) {
  if (texte.empty()) return false;
  std::int32_t i = 0;
  UChar32 c;
  U8_NEXT(texte.data(), i, static_cast<std::int32_t>(texte.size()), c);
  if (c < 0) return false;
  if (c >= '0' && c <= '9') return true;
  return c >= 0xB2 && u_getNumericValue(c) != U_NO_NUMERIC_VALUE;
}

}  // namespace orvath::coeur::claude_code
