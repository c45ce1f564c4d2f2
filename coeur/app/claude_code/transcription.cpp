#include "coeur/app/claude_code/transcription.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstddef>

#include "coeur/app/claude_code/texte_affiche.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "protocole/aleatoire.hpp"
#include "donnees/descripteur.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::Valeur;

// Reads from the current offset until the end of the file or `limite`
// bytes; interrupted reads are retried, any other error gives nothing.
// `attendu`, the length the file had, sizes the buffer; a file that grew
// since is read on by chunks up to the limit.
std::optional<std::string> lire_jusqu_a(int fd, std::uint64_t limite, std::uint64_t attendu) {
  std::string octets;
  octets.resize(static_cast<std::size_t>(std::min(limite, attendu)));
  std::size_t lus = 0;
  while (lus < octets.size()) {
    const ssize_t n = ::read(fd, octets.data() + lus, octets.size() - lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) {
      octets.resize(lus);
      return octets;
    }
    lus += static_cast<std::size_t>(n);
  }
  std::array<char, 65536> morceau;
  while (lus < limite) {
    const std::size_t voulu = static_cast<std::size_t>(std::min<std::uint64_t>(limite - lus, morceau.size()));
    const ssize_t n = ::read(fd, morceau.data(), voulu);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    octets.append(morceau.data(), static_cast<std::size_t>(n));
    lus += static_cast<std::size_t>(n);
  }
  return octets;
}

// The bytes of the file's last `limite` bytes (or first, from the start),
// with the offset they start at; nothing when the file does not open, a
// seek fails or a read fails.
struct Lecture {
  std::string octets;
  std::uint64_t debut = 0;
};

std::optional<Lecture> lire_morceau(const std::string& chemin, bool depuis_la_fin, std::uint64_t limite) {
  const donnees::Descripteur f(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (!f.valide()) return std::nullopt;
  const off_t fin = ::lseek(f.fd(), 0, SEEK_END);
  const std::uint64_t longueur = fin < 0 ? 0 : static_cast<std::uint64_t>(fin);
  std::uint64_t debut = 0;
  if (depuis_la_fin && longueur > limite) debut = longueur - limite;
  if (::lseek(f.fd(), static_cast<off_t>(debut), SEEK_SET) < 0) return std::nullopt;
  auto octets = lire_jusqu_a(f.fd(), limite, longueur - debut);
  if (!octets) return std::nullopt;
  return Lecture{std::move(*octets), debut};
}

std::optional<double> date_de_ligne(const Valeur& ligne) {
  if (auto t = membre_texte(ligne, "timestamp")) return lire_horodatage(*t);
  return std::nullopt;
}

// The content as texts of its text parts: a text as itself; an array whose
// elements are all objects: the "text" texts of its "text" parts joined by
// line feeds; anything else: empty.
std::string texte_du_contenu(const Valeur* contenu) {
  if (contenu == nullptr) return {};
  if (contenu->est_texte()) return std::string(contenu->texte());
  if (!contenu->est_liste()) return {};
  for (const Valeur& e : contenu->liste()) {
    if (!e.est_objet()) return {};
  }
  std::string r;
  bool premier = true;
  for (const Valeur& e : contenu->liste()) {
    if (membre_texte(e, "type") != "text") continue;
    auto t = membre_texte(e, "text");
    if (!t) continue;
    if (!premier) r.push_back('\n');
    r.append(*t);
    premier = false;
  }
  return r;
}

bool liste_d_objets(const Valeur* v) {
  if (v == nullptr || !v->est_liste()) return false;
  for (const Valeur& e : v->liste()) {
    if (!e.est_objet()) return false;
  }
  return true;
}

std::string id_de_partie(std::string_view id_ligne, std::size_t index) {
  std::string r(id_ligne);
  r.push_back('#');
  std::array<char, 24> chiffres{};
  auto [fin, ec] = std::to_chars(chiffres.data(), chiffres.data() + chiffres.size(), index);
  (void)ec;
  r.append(chiffres.data(), fin);
  return r;
}

std::string uuid_aleatoire() {
  donnees::OctetsUuid octets{};
  protocole::tirer_octets(octets);
  octets[6] = static_cast<std::uint8_t>((octets[6] & 0x0f) | 0x40);
  octets[8] = static_cast<std::uint8_t>((octets[8] & 0x3f) | 0x80);
  return donnees::uuid_en_texte(octets);
}

// A run of ASCII digits as a number; nothing for an empty run or another byte.
std::optional<std::int64_t> chiffres(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const donnees::Valeur* membre(const donnees::Valeur& objet, std::string_view cle) {
  if (!objet.est_objet()) return nullptr;
  const auto entrees = objet.entrees();
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it) {
    if (it->cle == cle) return &it->valeur;
  }
  return nullptr;
}

std::optional<std::string_view> membre_texte(const donnees::Valeur& objet, std::string_view cle) {
  const Valeur* v = membre(objet, cle);
  if (v == nullptr || !v->est_texte()) return std::nullopt;
  return v->texte();
}

bool membre_vrai(const donnees::Valeur& objet, std::string_view cle) {
  const Valeur* v = membre(objet, cle);
  return v != nullptr && v->est_booleen() && v->booleen();
}

std::vector<donnees::Valeur> lire_lignes_jsonl(const std::string& chemin, bool depuis_la_fin,
                                                std::uint64_t limite) {
  std::vector<Valeur> lignes;
  auto lecture = lire_morceau(chemin, depuis_la_fin, limite);
  if (!lecture) return lignes;
  const std::string_view octets = lecture->octets;

  std::vector<std::string_view> morceaux;
  std::size_t i = 0;
  while (i < octets.size()) {
    std::size_t fin = octets.find('\n', i);
    if (fin == std::string_view::npos) fin = octets.size();
    if (fin > i) morceaux.push_back(octets.substr(i, fin - i));
    i = fin + 1;
  }
  std::size_t premier = 0;
  std::size_t dernier = morceaux.size();
  if (depuis_la_fin && lecture->debut > 0 && !morceaux.empty()) premier = 1;
  if (!depuis_la_fin && octets.size() == limite && !octets.empty() && octets.back() != '\n' && dernier > premier) {
    --dernier;
  }
  lignes.reserve(dernier - premier);
  for (std::size_t k = premier; k < dernier; ++k) {
    auto valeur = donnees::lire_valeur_octets(morceaux[k]);
    if (valeur && valeur->est_objet()) lignes.push_back(std::move(*valeur));
  }
  return lignes;
}

ConversationLue lire_conversation(const std::string& chemin, std::uint64_t limite) {
  ConversationLue lue;
  struct stat etat {};
  if (::stat(chemin.c_str(), &etat) == 0 && etat.st_size >= 0) {
    lue.tronquee = static_cast<std::uint64_t>(etat.st_size) > limite;
  }
  const auto lignes = lire_lignes_jsonl(chemin, true, limite);
  lue.entrees = entrees_de_conversation(lignes);
  return lue;
}

std::vector<EntreeConversation> entrees_de_conversation(std::span<const donnees::Valeur> lignes) {
  std::vector<EntreeConversation> entrees;
  for (const Valeur& ligne : lignes) {
    if (membre_vrai(ligne, "isSidechain") || membre_vrai(ligne, "isMeta")) continue;
    const auto type = membre_texte(ligne, "type");
    const bool utilisateur = type == "user";
    if (!utilisateur && type != "assistant") continue;
    const Valeur* message = membre(ligne, "message");
    if (message == nullptr || !message->est_objet()) continue;

    const auto uuid = membre_texte(ligne, "uuid");
    const std::string id = uuid ? std::string(*uuid) : uuid_aleatoire();
    const std::optional<double> date = date_de_ligne(ligne);
    const Valeur* contenu = membre(*message, "content");

    if (utilisateur) {
      if (auto mots = mots_de_l_utilisateur(ligne)) entrees.emplace_back(EntreeUtilisateur{id, date, std::move(*mots)});
      if (!liste_d_objets(contenu)) continue;
      const auto parties = contenu->liste();
      for (std::size_t k = 0; k < parties.size(); ++k) {
        if (membre_texte(parties[k], "type") != "tool_result") continue;
        const std::string texte = texte_du_contenu(membre(parties[k], "content"));
        const Valeur* erreur = membre(parties[k], "is_error");
        entrees.emplace_back(EntreeResultat{id_de_partie(id, k), couper_graphemes(texte, 400),
                                            erreur != nullptr && erreur->est_booleen() && erreur->booleen()});
      }
      continue;
    }

    if (!liste_d_objets(contenu)) continue;
    const auto parties = contenu->liste();
    for (std::size_t k = 0; k < parties.size(); ++k) {
      const auto genre = membre_texte(parties[k], "type");
      if (genre == "text") {
        const auto texte = membre_texte(parties[k], "text");
        if (texte && !rogner_espaces(*texte).empty()) {
          entrees.emplace_back(EntreeClaude{id_de_partie(id, k), date, std::string(*texte)});
        }
      } else if (genre == "tool_use") {
        const auto nom = membre_texte(parties[k], "name");
        const Valeur* entree = membre(parties[k], "input");
        entrees.emplace_back(EntreeOutil{id_de_partie(id, k), nom ? std::string(*nom) : std::string("outil"),
                                         entree != nullptr && entree->est_objet() ? detail_d_outil(*entree)
                                                                                  : std::string()});
      }
    }
  }
  return entrees;
}

std::optional<std::string> mots_de_l_utilisateur(const donnees::Valeur& ligne) {
  if (membre_vrai(ligne, "isMeta") || membre_vrai(ligne, "isCompactSummary")) return std::nullopt;
  const Valeur* message = membre(ligne, "message");
  if (message == nullptr || !message->est_objet()) return std::nullopt;
  const std::string contenu = texte_du_contenu(membre(*message, "content"));
  const std::string_view mots = rogner_espaces(contenu);
  if (mots.empty()) return std::nullopt;
  for (std::string_view prefixe : {"<command-", "<local-command", "<system-reminder>", "[Request interrupted"}) {
    if (mots.starts_with(prefixe)) return std::nullopt;
  }
  return std::string(mots);
}

std::string detail_d_outil(const donnees::Valeur& entree) {
  for (std::string_view cle :
       {"file_path", "command", "pattern", "path", "url", "query", "description", "prompt", "subject"}) {
    const auto valeur = membre_texte(entree, cle);
    if (!valeur || valeur->empty()) continue;
    std::string_view ligne = *valeur;
    std::size_t i = 0;
    while (i <= valeur->size()) {
      std::size_t fin = valeur->find('\n', i);
      if (fin == std::string_view::npos) fin = valeur->size();
      if (fin > i) {
        ligne = valeur->substr(i, fin - i);
        break;
      }
      i = fin + 1;
    }
    return couper_graphemes(ligne, 200);
  }
  return {};
}

std::optional<double> lire_horodatage(std::string_view t) {
  if (t.size() <= 19) return std::nullopt;
  if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
  const auto annee = chiffres(t.substr(0, 4));
  const auto mois = chiffres(t.substr(5, 2));
  const auto jour = chiffres(t.substr(8, 2));
  const auto heure = chiffres(t.substr(11, 2));
  const auto minute = chiffres(t.substr(14, 2));
  const auto seconde = chiffres(t.substr(17, 2));
  if (!annee || !mois || !jour || !heure || !minute || !seconde) return std::nullopt;
  if (*mois < 1 || *mois > 12 || *jour < 1 || *jour > 31 || *heure >= 24 || *minute >= 60 || *seconde >= 61) {
    return std::nullopt;
  }
  std::size_t i = 19;
  double fraction = 0;
  if (t[i] == '.') {
    std::size_t j = i + 1;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    if (j == i + 1) return std::nullopt;
    std::string decimal = "0.";
    decimal.append(t.substr(i + 1, j - i - 1));
    auto [fin, ec] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), fraction);
    if (ec != std::errc() || fin != decimal.data() + decimal.size()) return std::nullopt;
    i = j;
  }
  const std::string_view zone = t.substr(i);
  std::int64_t correction = 0;
  if (zone == "Z") {
    correction = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    const auto h = chiffres(zone.substr(1, 2));
    const auto m = chiffres(zone.substr(4, 2));
    if (!h || !m) return std::nullopt;
    correction = *h * 3600 + *m * 60;
    if (zone[0] == '+') correction = -correction;
  } else {
    return std::nullopt;
  }
  const std::int64_t jours = donnees::jours_depuis_1970(*annee, *mois, *jour);
  const std::int64_t secondes = jours * 86400 + *heure * 3600 + *minute * 60 + *seconde + correction;
  return static_cast<double>(secondes) + fraction;
}

std::optional<std::string> dernier_texte_assistant(const std::string& chemin) {
  constexpr std::uint64_t fenetre = 1'000'000;
  auto lecture = lire_morceau(chemin, true, fenetre);
  if (!lecture) return std::nullopt;
  const std::string texte = utf8_avec_remplacement(lecture->octets);
  const std::string_view vue = texte;

  std::size_t fin = vue.size();
  for (;;) {
    const std::size_t p = fin == 0 ? std::string_view::npos : vue.rfind('\n', fin - 1);
    const std::size_t debut = p == std::string_view::npos ? 0 : p + 1;
    const std::string_view morceau = vue.substr(debut, fin - debut);
    if (morceau.find("\"assistant\"") != std::string_view::npos) {
      auto valeur = donnees::lire_valeur_octets(morceau);
      if (valeur && valeur->est_objet() && membre_texte(*valeur, "type") == "assistant" &&
          !membre_vrai(*valeur, "isSidechain")) {
        const Valeur* message = membre(*valeur, "message");
        if (message != nullptr && message->est_objet()) {
          const std::string contenu = texte_du_contenu(membre(*message, "content"));
          const std::string_view mots = rogner_espaces(contenu);
          if (!mots.empty()) return std::string(mots);
        }
      }
    }
    if (p == std::string_view::npos) break;
    fin = p;
  }
  return std::nullopt;
}

}  // namespace orvath::coeur::claude_code
