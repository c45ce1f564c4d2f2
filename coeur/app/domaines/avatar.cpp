#include "coeur/app/domaines/avatar.hpp"

#include <array>
#include <utility>

#include "coeur/app/commun/texte.hpp"

namespace orvath::coeur::domaines {

namespace {

constexpr std::array<ExpressionAvatar, 14> expressions = {{
    {"joie", "Joie", "😊", "default", "default", "smile"},
    {"rire", "Fou rire", "😂", "happy", "raisedExcited", "screamOpen"},
    {"clin", "Clin d'œil", "😉", "wink", "raisedExcited", "twinkle"},
    {"coeur", "Coup de cœur", "😍", "hearts", "raisedExcited", "smile"},
    {"surprise", "Surprise", "😮", "surprised", "raisedExcited", "concerned"},
    {"tristesse", "Tristesse", "😢", "cry", "sadConcerned", "sad"},
    {"colere", "Colère", "😠", "squint", "angry", "grimace"},
    {"doute", "Doute", "🤨", "side", "upDown", "serious"},
    {"lassitude", "Lassitude", "🙄", "eyeRoll", "flatNatural", "disbelief"},
    {"nausee", "Nausée", "🤢", "xDizzy", "sadConcerned", "vomit"},
    {"grimace", "Grimace", "😜", "winkWacky", "raisedExcited", "tongue"},
    {"miam", "Miam", "😋", "happy", "raisedExcited", "eating"},
    {"sommeil", "Sommeil", "😴", "closed", "default", "default"},
    {"inquietude", "Inquiétude", "😟", "default", "sadConcerned", "concerned"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> alias = {{
    {"bof", "doute"},
    {"reflexion", "doute"},
    {"salut", "joie"},
    {"danse", "joie"},
    {"calin", "joie"},
    {"pouce", "clin"},
    {"saut", "rire"},
    {"victoire", "rire"},
}};

constexpr std::string_view chiffres = "0123456789abcdefghijklmnopqrstuvwxyz";

int valeur_de_chiffre(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The number of Unicode characters of UTF-8 text (continuation bytes not
// counted).
std::size_t nombre_de_caracteres(std::string_view texte) {
  std::size_t n = 0;
  for (const unsigned char c : texte) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

const ExpressionAvatar* expressions_de_l_avatar(std::string_view id) {
  for (const ExpressionAvatar& e : expressions) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

std::optional<Avatar> lire_code_avatar(std::string_view code) {
  if (code.size() != 1 + parties_d_avatar || code[0] != '1') return std::nullopt;
  Avatar a{};
  for (std::size_t i = 0; i < parties_d_avatar; ++i) {
    const int v = valeur_de_chiffre(code[i + 1]);
    if (v < 0 || v >= options_par_partie[i]) return std::nullopt;
    a[i] = static_cast<std::uint8_t>(v);
  }
  return a;
}

std::optional<Avatar> lire_code_avatar_souple(std::string_view code) {
  const std::size_t caracteres = nombre_de_caracteres(code);
  if (caracteres < 16 || caracteres > 24 || code[0] != '1') return std::nullopt;
  Avatar a = avatar_par_defaut;
  for (std::size_t i = 0; i < parties_d_avatar; ++i) {
    char c = code[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const int v = valeur_de_chiffre(c);
    if (v < 0) return std::nullopt;
    if (v < options_par_partie[i]) a[i] = static_cast<std::uint8_t>(v);
  }
  return a;
}

std::string ecrire_code_avatar(const Avatar& avatar) {
  std::string code = "1";
  for (const std::uint8_t v : avatar) code.push_back(chiffres[v % chiffres.size()]);
  return code;
}

std::optional<PoseAvatar> lire_pose_avatar(std::string_view texte) {
  if (texte.find("<pose:") == std::string_view::npos) return std::nullopt;
  const std::string_view t = commun::rogner_espaces(texte);
  constexpr std::string_view debut = "<pose:";
  if (!t.starts_with(debut) || !t.ends_with('>') || nombre_de_caracteres(t) > 60) return std::nullopt;
  std::string_view interieur = t.substr(debut.size(), t.size() - debut.size() - 1);
  std::array<std::string_view, 3> morceaux;
  std::size_t n = 0;
  for (;;) {
    const auto barre = interieur.find('/');
    if (n == morceaux.size()) return std::nullopt;
    morceaux[n++] = interieur.substr(0, barre);
    if (barre == std::string_view::npos) break;
    interieur.remove_prefix(barre + 1);
  }
  if (n != 2 && n != 3) return std::nullopt;
  if (n == 3 && morceaux[1] != "visage" && morceaux[1] != "buste" && morceaux[1] != "pied") return std::nullopt;
  const ExpressionAvatar* expression = expressions_de_l_avatar(morceaux[0]);
  if (!expression) {
    for (const auto& [nom, vers] : alias) {
      if (nom == morceaux[0]) expression = expressions_de_l_avatar(vers);
    }
  }
  if (!expression) return std::nullopt;
  const auto avatar = lire_code_avatar_souple(morceaux[n - 1]);
  if (!avatar) return std::nullopt;
  return PoseAvatar{*avatar, expression};
}

std::string jeton_de_pose(std::string_view expression, const Avatar& avatar) {
  return "<pose:" + std::string(expression) + "/" + ecrire_code_avatar(avatar) + ">";
}

}  // namespace orvath::coeur::domaines
