#include "hook/lecteur_json.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <system_error>
#include <utility>

#include "hook/utf8.hpp"

namespace orvath::hook {

namespace {

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

int valeur_hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps, for each key, only its last member. Small objects are checked
// pairwise; large ones through a sorted index, so that a hostile object
// with many members costs O(n log n) and not O(n^2).
void garder_derniere_valeur(Objet& objet) {
  const std::size_t n = objet.size();
  if (n < 2) return;
  std::vector<bool> garde(n, true);
  bool doublon = false;
  if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (objet[i].cle == objet[j].cle) {
          garde[i] = false;
          doublon = true;
          break;
        }
      }
    }
  } else {
    std::vector<std::size_t> ordre(n);
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
      return objet[a].cle < objet[b].cle;
    });
    for (std::size_t k = 0; k + 1 < n; ++k) {
      if (objet[ordre[k]].cle == objet[ordre[k + 1]].cle) {
        garde[ordre[k]] = false;  // stable: the later member follows
        doublon = true;
      }
    }
  }
  if (!doublon) return;
  std::size_t ecrit = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (garde[i]) {
      if (ecrit != i) objet[ecrit] = std::move(objet[i]);
      ++ecrit;
    }
  }
  objet.resize(ecrit);
}

class Lecteur {
 public:
  explicit Lecteur(std::string_view texte) : t_(texte) {}

  std::expected<Valeur, ErreurJson> lire_document() {
    sauter_blancs();
    Valeur v;
    if (!lire_valeur(v, 0)) return std::unexpected(std::move(erreur_));
    sauter_blancs();
    if (p_ != t_.size()) {
      echouer("du texte suit la valeur");
      return std::unexpected(std::move(erreur_));
    }
    return v;
  }

 private:
  bool echouer(const char* message) {
    erreur_ = ErreurJson{message, p_};
    return false;
  }

  void sauter_blancs() {
    while (p_ < t_.size()) {
      const char c = t_[p_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++p_;
    }
  }

  bool lire_mot(std::string_view mot) {
    if (t_.substr(p_, mot.size()) != mot) return echouer("valeur inconnue");
    p_ += mot.size();
    return true;
  }

  // `niveaux`: how many arrays and objects enclose the value.
  bool lire_valeur(Valeur& v, std::size_t niveaux) {
    if (p_ >= t_.size()) return echouer("fin du texte inattendue");
    switch (t_[p_]) {
      case '{': {
        if (niveaux >= profondeur_json_maximale) return echouer("trop de niveaux imbriqués");
        Objet objet;
        if (!lire_objet(objet, niveaux + 1)) return false;
        v.contenu = std::move(objet);
        return true;
      }
      case '[': {
        if (niveaux >= profondeur_json_maximale) return echouer("trop de niveaux imbriqués");
        Tableau tableau;
        if (!lire_tableau(tableau, niveaux + 1)) return false;
        v.contenu = std::move(tableau);
        return true;
      }
      case '"': {
        std::string texte;
        if (!lire_texte(texte)) return false;
        v.contenu = std::move(texte);
        return true;
      }
      case 't':
        v.contenu = true;
        return lire_mot("true");
      case 'f':
        v.contenu = false;
        return lire_mot("false");
      case 'n':
        v.contenu = nullptr;
        return lire_mot("null");
      default:
        return lire_nombre(v);
    }
  }

  bool lire_objet(Objet& objet, std::size_t niveaux) {
    ++p_;  // '{'
    sauter_blancs();
    if (p_ < t_.size() && t_[p_] == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      sauter_blancs();
      if (p_ >= t_.size() || t_[p_] != '"') return echouer("une clé entre guillemets est attendue");
      Membre m;
      if (!lire_texte(m.cle)) return false;
      sauter_blancs();
      if (p_ >= t_.size() || t_[p_] != ':') return echouer("« : » est attendu");
      ++p_;
      sauter_blancs();
      if (!lire_valeur(m.valeur, niveaux)) return false;
      objet.push_back(std::move(m));
      sauter_blancs();
      if (p_ >= t_.size()) return echouer("fin du texte dans un objet");
      if (t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (t_[p_] == '}') {
        ++p_;
        garder_derniere_valeur(objet);
        return true;
      }
      return echouer("« , » ou « } » est attendu");
    }
  }

  bool lire_tableau(Tableau& tableau, std::size_t niveaux) {
    ++p_;  // '['
    sauter_blancs();
    if (p_ < t_.size() && t_[p_] == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      sauter_blancs();
      Valeur v;
      if (!lire_valeur(v, niveaux)) return false;
      tableau.push_back(std::move(v));
      sauter_blancs();
      if (p_ >= t_.size()) return echouer("fin du texte dans un tableau");
      if (t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (t_[p_] == ']') {
        ++p_;
        return true;
      }
      return echouer("« , » ou « ] » est attendu");
    }
  }

  bool lire_quatre_hexa(std::uint32_t& u) {
    if (t_.size() - p_ < 4) return echouer("échappement \\u incomplet");
    u = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = valeur_hexa(t_[p_ + k]);
      if (h < 0) return echouer("échappement \\u invalide");
      u = (u << 4) | static_cast<std::uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  bool lire_texte(std::string& sortie) {
    ++p_;  // '"'
    std::size_t debut = p_;
    for (;;) {
      if (p_ >= t_.size()) return echouer("texte sans guillemet de fin");
      const auto c = static_cast<unsigned char>(t_[p_]);
      if (c == '"') {
        sortie.append(t_.substr(debut, p_ - debut));
        ++p_;
        return true;
      }
      if (c < 0x20) return echouer("caractère de contrôle dans un texte");
      if (c >= 0x80) {
        const std::size_t n = longueur_utf8_valide(t_, p_);
        if (n == 0) return echouer("texte qui n'est pas de l'UTF-8 valide");
        p_ += n;
        continue;
      }
      if (c != '\\') {
        ++p_;
        continue;
      }
      sortie.append(t_.substr(debut, p_ - debut));
      ++p_;
      if (p_ >= t_.size()) return echouer("échappement incomplet");
      const char e = t_[p_++];
      switch (e) {
        case '"': sortie.push_back('"'); break;
        case '\\': sortie.push_back('\\'); break;
        case '/': sortie.push_back('/'); break;
        case 'b': sortie.push_back('\b'); break;
        case 'f': sortie.push_back('\f'); break;
        case 'n': sortie.push_back('\n'); break;
        case 'r': sortie.push_back('\r'); break;
        case 't': sortie.push_back('\t'); break;
        case 'u': {
          std::uint32_t u = 0;
          if (!lire_quatre_hexa(u)) return false;
          if (u >= 0xDC00 && u <= 0xDFFF) return echouer("demi-code de fin isolé");
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (t_.substr(p_, 2) != "\\u") return echouer("demi-code de tête isolé");
            p_ += 2;
            std::uint32_t bas = 0;
            if (!lire_quatre_hexa(bas)) return false;
            if (bas < 0xDC00 || bas > 0xDFFF) return echouer("demi-code de tête isolé");
            u = 0x10000 + ((u - 0xD800) << 10) + (bas - 0xDC00);
          }
          ajouter_scalaire(sortie, u);
          break;
        }
        default:
          --p_;
          return echouer("échappement inconnu");
      }
      debut = p_;
    }
  }

  bool lire_nombre(Valeur& v) {
    const std::size_t debut = p_;
    const bool negatif = t_[p_] == '-';
    if (negatif) ++p_;
    if (p_ >= t_.size() || !est_chiffre(t_[p_])) return echouer("valeur inconnue");
    const std::size_t debut_entier = p_;
    if (t_[p_] == '0') {
      ++p_;
    } else {
      while (p_ < t_.size() && est_chiffre(t_[p_])) ++p_;
    }
    const std::size_t fin_entier = p_;
    bool entier = true;
    std::size_t debut_fraction = p_;
    std::size_t fin_fraction = p_;
    if (p_ < t_.size() && t_[p_] == '.') {
      ++p_;
      debut_fraction = p_;
      if (p_ >= t_.size() || !est_chiffre(t_[p_])) return echouer("chiffre attendu après le point");
      while (p_ < t_.size() && est_chiffre(t_[p_])) ++p_;
      fin_fraction = p_;
      entier = false;
    }
    std::int64_t exposant = 0;
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      ++p_;
      bool exposant_negatif = false;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) {
        exposant_negatif = t_[p_] == '-';
        ++p_;
      }
      if (p_ >= t_.size() || !est_chiffre(t_[p_])) return echouer("chiffre attendu dans l'exposant");
      while (p_ < t_.size() && est_chiffre(t_[p_])) {
        // Saturated: only its sign and rough size matter beyond this.
        if (exposant < 1'000'000'000) exposant = exposant * 10 + (t_[p_] - '0');
        ++p_;
      }
      if (exposant_negatif) exposant = -exposant;
      entier = false;
    }
    const std::string_view jeton = t_.substr(debut, p_ - debut);

    if (entier) {
      std::uint64_t grandeur = 0;
      const char* premier = t_.data() + debut_entier;
      const char* dernier = t_.data() + fin_entier;
      const auto [fin, ec] = std::from_chars(premier, dernier, grandeur);
      if (ec == std::errc{} && fin == dernier) {
        if (!negatif) {
          v.contenu = grandeur;
          return true;
        }
        constexpr std::uint64_t grandeur_minimale = std::uint64_t{1} << 63;
        if (grandeur != 0 && grandeur <= grandeur_minimale) {
          // Two's complement: -(2^63) is reached without overflow.
          v.contenu = static_cast<std::int64_t>(~grandeur + 1);
          return true;
        }
      }
      // Too large for a 64-bit integer, or "-0": read as a float.
    }

    double reel = 0;
    const auto [fin, ec] = std::from_chars(jeton.data(), jeton.data() + jeton.size(), reel,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
      // Out of range either way: tell overflow from underflow by the decimal
      // exponent of the first significant digit.
      std::int64_t premier_significatif = -1;
      std::int64_t rang = 0;
      for (std::size_t i = debut_entier; i < fin_entier && premier_significatif < 0; ++i, ++rang) {
        if (t_[i] != '0') premier_significatif = rang;
      }
      for (std::size_t i = debut_fraction; i < fin_fraction && premier_significatif < 0; ++i, ++rang) {
        if (t_[i] != '0') premier_significatif = rang;
      }
      const auto chiffres_entiers = static_cast<std::int64_t>(fin_entier - debut_entier);
      const std::int64_t ordre = chiffres_entiers - 1 - premier_significatif + exposant;
      if (premier_significatif >= 0 && ordre >= 0) return echouer("nombre trop grand");
      v.contenu = negatif ? -0.0 : 0.0;
      return true;
    }
    if (ec != std::errc{} || fin != jeton.data() + jeton.size()) return echouer("nombre illisible");
    v.contenu = reel;
    return true;
  }

  std::string_view t_;
  std::size_t p_ = 0;
  ErreurJson erreur_;
};

}  // namespace

std::expected<Valeur, ErreurJson> lire_json(std::string_view texte) {
  return Lecteur(texte).lire_document();
}

}  // namespace orvath::hook
