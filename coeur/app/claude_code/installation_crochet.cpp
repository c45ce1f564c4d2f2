#include "coeur/app/claude_code/installation_crochet.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "coeur/app/claude_code/transcription.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/descripteur.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::Descripteur;

using donnees::Chaine;
using donnees::Valeur;

constexpr std::string_view nom_affiche = "~/.claude/settings.json";
constexpr std::string_view prefixe_des_copies = "settings.json.bak-";
constexpr mode_t mode_d_un_nouveau_fichier = 0600;

std::string erreur_systeme(int code) { return donnees::ErreurSysteme::depuis_errno(code).texte; }

bool liste_d_objets(const Valeur& v) {
  if (!v.est_liste()) return false;
  return std::all_of(v.liste().begin(), v.liste().end(), [](const Valeur& e) { return e.est_objet(); });
}

// Stores `valeur` under `cle`: every entry with that key removed, then one
// entry appended at the end; with nothing, only the removal.
void stocker(Valeur& objet, std::string_view cle, std::optional<Valeur> valeur) {
  Valeur::Objet entrees;
  entrees.reserve(objet.entrees().size() + 1);
  for (donnees::EntreeObjet& e : objet.entrees()) {
    if (e.cle != cle) entrees.push_back(std::move(e));
  }
  if (valeur) entrees.push_back(donnees::EntreeObjet{Chaine(cle), std::move(*valeur)});
  objet = Valeur(std::move(entrees));
}

bool est_notre_entree(const Valeur& entree) {
  const auto commande = membre_texte(entree, "command");
  return commande && est_notre_crochet(*commande);
}

// The program's own hook entries of one event's list of matcher groups.
std::vector<const Valeur*> nos_entrees(const Valeur& groupes) {
  std::vector<const Valeur*> r;
  if (!groupes.est_liste()) return r;
  for (const Valeur& g : groupes.liste()) {
    const Valeur* h = membre(g, "hooks");
    if (h == nullptr || !liste_d_objets(*h)) continue;
    for (const Valeur& e : h->liste()) {
      if (est_notre_entree(e)) r.push_back(&e);
    }
  }
  return r;
}

Valeur groupe_du_programme(std::string_view commande, std::uint64_t delai) {
  Valeur::Objet entree;
  entree.push_back({Chaine("type"), Valeur("command")});
  entree.push_back({Chaine("command"), Valeur(commande)});
  entree.push_back({Chaine("timeout"), Valeur::non_signe(delai)});
  Valeur::Liste crochets;
  crochets.emplace_back(std::move(entree));
  Valeur::Objet groupe;
  groupe.push_back({Chaine("hooks"), Valeur(std::move(crochets))});
  return Valeur(std::move(groupe));
}

std::expected<std::string, ErreurReglagesClaude> encoder(const Valeur& reglages) {
  auto texte = donnees::ecrire_valeur_texte(
      reglages, donnees::OptionsEcriture{.cles_triees = true, .barres_non_echappees = true, .indente = true});
  if (!texte) return std::unexpected(ErreurReglagesClaude{ErreurReglagesClaude::Genre::PasUnObjet, {}});
  texte->push_back('\n');
  return std::move(*texte);
}

// The number equals the integer: an integer kind, or a finite real of
// exactly that value.
bool vaut(const Valeur& v, std::uint64_t n) {
  if (!v.est_nombre()) return false;
  const donnees::Nombre nombre = v.nombre();
  switch (nombre.genre()) {
    case donnees::Nombre::Genre::Entier:
      return nombre.entier() >= 0 && static_cast<std::uint64_t>(nombre.entier()) == n;
    case donnees::Nombre::Genre::NonSigne:
      return nombre.non_signe() == n;
    case donnees::Nombre::Genre::Reel:
      return std::isfinite(nombre.reel()) && nombre.reel() == static_cast<double>(n);
    case donnees::Nombre::Genre::Reel32:
      return std::isfinite(nombre.reel32()) && static_cast<double>(nombre.reel32()) == static_cast<double>(n);
  }
  return false;
}

// --- Files -----------------------------------------------------------------

struct FichierLu {
  std::vector<std::uint8_t> octets;
  mode_t mode = mode_d_un_nouveau_fichier;
};

std::expected<FichierLu, int> lire_fichier(const std::string& chemin) {
  Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.fd() < 0) return std::unexpected(errno);
  struct stat etat {};
  if (::fstat(fd.fd(), &etat) != 0) return std::unexpected(errno);
  FichierLu lu;
  lu.mode = etat.st_mode & 07777;
  std::array<std::uint8_t, 65536> tampon;
  for (;;) {
    const ssize_t n = ::read(fd.fd(), tampon.data(), tampon.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) break;
    lu.octets.insert(lu.octets.end(), tampon.begin(), tampon.begin() + n);
  }
  return lu;
}

// Writes everything to `fd`, gives it `mode` and flushes it to disk.
int ecrire_tout(int fd, std::span<const std::uint8_t> octets, mode_t mode) {
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    ecrits += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) return errno;
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

void vider_le_dossier(const std::string& dossier) { donnees::ecrire_fichier_durable(dossier); }

// Replaces the file whole: a new file of the same folder, written with the
// mode, flushed, then renamed over the path; the folder is flushed last. On
// failure the former file is untouched and the new one removed.
std::expected<void, std::string> remplacer_fichier(const std::string& chemin, std::string_view texte,
                                                   mode_t mode) {
  const std::string dossier = dossier_parent(chemin);
  const std::string nom = dernier_composant(chemin);
  const std::span<const std::uint8_t> octets(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size());
  for (int essai = 0; essai < 16; ++essai) {
    const std::string temporaire =
        joindre_chemin(dossier, fmt::format(".{}.{}-{:016x}.tmp", nom, ::getpid(), donnees::tirage_systeme()));
    Descripteur fd(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.fd() < 0) {
      if (errno == EEXIST) continue;
      return std::unexpected(erreur_systeme(errno));
    }
    int code = ecrire_tout(fd.fd(), octets, mode);
    if (code == 0 && fd.fermer() != 0) code = errno;
    if (code == 0 && ::rename(temporaire.c_str(), chemin.c_str()) != 0) code = errno;
    if (code != 0) {
      ::unlink(temporaire.c_str());
      return std::unexpected(erreur_systeme(code));
    }
    vider_le_dossier(dossier);
    return {};
  }
  return std::unexpected(erreur_systeme(EEXIST));
}

// A civil date and time of the proleptic Gregorian calendar.
struct DateCivile {
  std::int64_t annee;
  unsigned mois, jour, heure, minute;
};

DateCivile date_civile(std::int64_t secondes) {
  std::int64_t jours = secondes / 86400;
  std::int64_t reste = secondes % 86400;
  if (reste < 0) {
    reste += 86400;
    --jours;
  }
  // Days to civil date (era of 400 years, years beginning in March).
  const std::int64_t z = jours + 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t jde = z - ere * 146097;
  const std::int64_t ade = (jde - jde / 1460 + jde / 36524 - jde / 146096) / 365;
  const std::int64_t jda = jde - (365 * ade + ade / 4 - ade / 100);
  const std::int64_t mp = (5 * jda + 2) / 153;
  const auto jour = static_cast<unsigned>(jda - (153 * mp + 2) / 5 + 1);
  const auto mois = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t annee = ade + ere * 400 + (mois <= 2 ? 1 : 0);
  return {annee, mois, jour, static_cast<unsigned>(reste / 3600), static_cast<unsigned>(reste % 3600 / 60)};
}

std::int64_t secondes_entieres(double t) {
  if (!std::isfinite(t)) return 0;
  const double f = std::floor(t);
  if (f >= 9.2e18) return INT64_MAX / 2;
  if (f <= -9.2e18) return INT64_MIN / 2;
  return static_cast<std::int64_t>(f);
}

// Copies the content into a new backup file of the folder with the mode;
// gives its name. An existing name is never overwritten: "-2", "-3"... are
// tried in turn.
std::expected<std::string, std::string> faire_la_copie(const std::string& dossier, std::span<const std::uint8_t> octets,
                                                       mode_t mode, std::int64_t instant) {
  const DateCivile d = date_civile(instant);
  const std::string base =
      fmt::format("{}{:04}{:02}{:02}-{:02}{:02}", prefixe_des_copies, d.annee, d.mois, d.jour, d.heure, d.minute);
  for (unsigned n = 1;; ++n) {
    const std::string nom = n == 1 ? base : fmt::format("{}-{}", base, n);
    const std::string chemin = joindre_chemin(dossier, nom);
    Descripteur fd(::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.fd() < 0) {
      if (errno == EEXIST && n < 100000) continue;
      return std::unexpected(erreur_systeme(errno));
    }
    int code = ecrire_tout(fd.fd(), octets, mode);
    if (code == 0 && fd.fermer() != 0) code = errno;
    if (code != 0) {
      ::unlink(chemin.c_str());
      return std::unexpected(erreur_systeme(code));
    }
    return nom;
  }
}

// A name made by `faire_la_copie`: the prefix, eight digits, "-", four
// digits, then optionally "-" and a counter.
std::optional<unsigned long> compteur_de_copie(std::string_view nom) {
  if (!nom.starts_with(prefixe_des_copies)) return std::nullopt;
  nom.remove_prefix(prefixe_des_copies.size());
  const auto chiffres = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (nom.size() < 13 || !chiffres(nom.substr(0, 8)) || nom[8] != '-' || !chiffres(nom.substr(9, 4))) {
    return std::nullopt;
  }
  if (nom.size() == 13) return 1;
  if (nom[13] != '-' || !chiffres(nom.substr(14)) || nom.size() > 24) return std::nullopt;
  return std::strtoul(std::string(nom.substr(14)).c_str(), nullptr, 10);
}

// Keeps the newest `copies_gardees` backups of the folder (by modification
// time, then name and counter) and removes the others. Failures are
// ignored: a copy left over only takes room.
void elaguer_les_copies(const std::string& dossier) {
  struct Copie {
    std::string nom;
    std::int64_t secondes;
    long nanosecondes;
    unsigned long compteur;
  };
  std::vector<Copie> copies;
  DIR* d = ::opendir(dossier.c_str());
  if (d == nullptr) return;
  std::unique_ptr<DIR, int (*)(DIR*)> garde(d, ::closedir);
  for (const dirent* e = ::readdir(d); e != nullptr; e = ::readdir(d)) {
    const auto compteur = compteur_de_copie(e->d_name);
    if (!compteur) continue;
    struct stat etat {};
    if (::fstatat(::dirfd(d), e->d_name, &etat, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(etat.st_mode)) continue;
    copies.push_back({e->d_name, etat.st_mtim.tv_sec, etat.st_mtim.tv_nsec, *compteur});
  }
  if (copies.size() <= copies_gardees) return;
  std::sort(copies.begin(), copies.end(), [](const Copie& a, const Copie& b) {
    if (a.secondes != b.secondes) return a.secondes > b.secondes;
    if (a.nanosecondes != b.nanosecondes) return a.nanosecondes > b.nanosecondes;
    const std::string_view da = std::string_view(a.nom).substr(0, prefixe_des_copies.size() + 13);
    const std::string_view db = std::string_view(b.nom).substr(0, prefixe_des_copies.size() + 13);
    if (da != db) return da > db;
    return a.compteur > b.compteur;
  });
  for (std::size_t i = copies_gardees; i < copies.size(); ++i) {
    ::unlinkat(::dirfd(d), copies[i].nom.c_str(), 0);
  }
}

// The steps shared by linking and unlinking: read, compose, make the
// folder, back up, write.
template <typename Composer>
std::expected<std::optional<std::string>, std::string> modifier_reglages(std::string_view maison,
                                                                         std::int64_t decalage,
                                                                         const HorlogeMurale& horloge,
                                                                         Composer&& composer) {
  const std::string chemin = chemin_des_reglages_claude(maison);
  std::optional<FichierLu> actuel;
  struct stat etat {};
  if (::stat(chemin.c_str(), &etat) == 0) {
    auto lu = lire_fichier(chemin);
    if (!lu) return std::unexpected(fmt::format("{} ne se lit pas : {}", nom_affiche, erreur_systeme(lu.error())));
    actuel = std::move(*lu);
  }
  std::optional<std::span<const std::uint8_t>> contenu;
  if (actuel) contenu = std::span<const std::uint8_t>(actuel->octets);
  std::expected<std::string, ErreurReglagesClaude> texte = composer(contenu);
  if (!texte) return std::unexpected(texte.error().texte());

  const std::string dossier = dossier_parent(chemin);
  if (auto r = donnees::creer_dossiers(dossier); !r) return std::unexpected(r.error().texte);

  std::optional<std::string> copie;
  if (actuel) {
    const std::int64_t instant = secondes_entieres(horloge()) + decalage;
    auto nom = faire_la_copie(dossier, actuel->octets, actuel->mode, instant);
    if (!nom) return std::unexpected(nom.error());
    copie = std::move(*nom);
  }
  if (auto r = remplacer_fichier(chemin, *texte, actuel ? actuel->mode : mode_d_un_nouveau_fichier); !r) {
    return std::unexpected(r.error());
  }
  if (copie) elaguer_les_copies(dossier);
  return copie;
}

}  // namespace

std::string ErreurReglagesClaude::texte() const {
  switch (genre) {
    case Genre::Forme:
      return fmt::format("Dans {}, « {} » n'a pas la forme attendue. Je n'y ai pas touché.", nom_affiche, cle);
    case Genre::Invalide:
      return fmt::format("{} n'est pas un JSON valide. Corrigez-le, puis réessayez : je n'y ai pas touché.",
                         nom_affiche);
    case Genre::PasUnObjet:
      break;
  }
  return fmt::format("{} ne contient pas un objet JSON. Je n'y ai pas touché.", nom_affiche);
}

std::string_view texte_de_l_etat(EtatDuLien::Genre genre) {
  switch (genre) {
    case EtatDuLien::Genre::Relie:
      return "relie";
    case EtatDuLien::Genre::AutreCopie:
      return "autreCopie";
    case EtatDuLien::Genre::Perime:
      return "perime";
    case EtatDuLien::Genre::NonRelie:
      break;
  }
  return "nonRelie";
}

std::string citer_pour_le_shell(std::string_view chemin) {
  const bool simple = std::all_of(chemin.begin(), chemin.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '/' || c == '_';
  });
  if (simple) return std::string(chemin);
  std::string r = "'";
  for (char c : chemin) {
    if (c == '\'') {
      r.append("'\\''");
    } else {
      r.push_back(c);
    }
  }
  r.push_back('\'');
  return r;
}

bool est_notre_crochet(std::string_view commande) {
  const auto a_retirer = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '"' || c == '\'';
  };
  while (!commande.empty() && a_retirer(commande.front())) commande.remove_prefix(1);
  while (!commande.empty() && a_retirer(commande.back())) commande.remove_suffix(1);
  for (std::string_view nom : noms_du_programme_crochet) {
    if (commande.size() > nom.size() && commande.ends_with(nom) && commande[commande.size() - nom.size() - 1] == '/') {
      return true;
    }
  }
  return false;
}

std::string chemin_des_reglages_claude(std::string_view maison) {
  const std::string chemin = std::string(maison) + "/.claude/settings.json";
  std::string resolu = chemin;
  struct stat etat {};
  bool trouve = false;
  if (::lstat(chemin.c_str(), &etat) == 0) {
    if (char* reel = ::realpath(chemin.c_str(), nullptr)) {
      resolu = reel;
      std::free(reel);
      trouve = true;
    }
  }
  if (!trouve) {
    const std::string dossier = std::string(maison) + "/.claude";
    if (char* reel = ::realpath(dossier.c_str(), nullptr)) {
      resolu = joindre_chemin(reel, "settings.json");
      std::free(reel);
    }
  }
  return normaliser_absolu(resolu);
}

std::expected<donnees::Valeur, ErreurReglagesClaude> lire_reglages_claude(
    std::optional<std::span<const std::uint8_t>> contenu) {
  if (!contenu) return Valeur::nouvel_objet();
  const std::string_view brut(reinterpret_cast<const char*>(contenu->data()), contenu->size());
  if (rogner_espaces(utf8_avec_remplacement(brut)).empty()) return Valeur::nouvel_objet();
  // The bytes themselves are read, not their lossy decoding: a file that is
  // not UTF-8 is refused rather than rewritten with its bytes replaced.
  auto valeur = donnees::lire_valeur_octets(*contenu);
  if (!valeur) return std::unexpected(ErreurReglagesClaude{ErreurReglagesClaude::Genre::Invalide, {}});
  if (!valeur->est_objet()) return std::unexpected(ErreurReglagesClaude{ErreurReglagesClaude::Genre::PasUnObjet, {}});
  if (const Valeur* crochets = membre(*valeur, "hooks")) {
    if (!crochets->est_objet()) {
      return std::unexpected(ErreurReglagesClaude{ErreurReglagesClaude::Genre::Forme, "hooks"});
    }
    for (const donnees::EntreeObjet& e : crochets->entrees()) {
      if (!liste_d_objets(e.valeur)) {
        return std::unexpected(
            ErreurReglagesClaude{ErreurReglagesClaude::Genre::Forme, "hooks." + std::string(e.cle.vue())});
      }
    }
  }
  return std::move(*valeur);
}

donnees::Valeur nettoyer_crochets(donnees::Valeur crochets) {
  if (!crochets.est_objet()) return crochets;
  Valeur::Objet resultat;
  for (donnees::EntreeObjet& e : crochets.entrees()) {
    if (!liste_d_objets(e.valeur)) {
      resultat.push_back(std::move(e));
      continue;
    }
    Valeur::Liste groupes;
    for (Valeur& g : e.valeur.liste()) {
      const Valeur* h = membre(g, "hooks");
      if (h == nullptr || !liste_d_objets(*h)) {
        groupes.push_back(std::move(g));
        continue;
      }
      Valeur::Liste restants;
      bool retire = false;
      for (const Valeur& entree : h->liste()) {
        if (est_notre_entree(entree)) {
          retire = true;
        } else {
          restants.push_back(entree);
        }
      }
      if (!retire) {
        groupes.push_back(std::move(g));
        continue;
      }
      if (restants.empty()) continue;
      Valeur groupe = std::move(g);
      stocker(groupe, "hooks", Valeur(std::move(restants)));
      groupes.push_back(std::move(groupe));
    }
    if (groupes.empty()) continue;
    resultat.push_back(donnees::EntreeObjet{std::move(e.cle), Valeur(std::move(groupes))});
  }
  return Valeur(std::move(resultat));
}

std::expected<std::string, ErreurReglagesClaude> composer_reglages_avec_crochets(
    std::optional<std::span<const std::uint8_t>> contenu, std::string_view commande) {
  auto reglages = lire_reglages_claude(contenu);
  if (!reglages) return std::unexpected(reglages.error());
  const Valeur* existants = membre(*reglages, "hooks");
  Valeur crochets = nettoyer_crochets(existants != nullptr ? *existants : Valeur::nouvel_objet());
  for (const EvenementDuCrochet& evenement : evenements_du_crochet) {
    const Valeur* restants = membre(crochets, evenement.nom);
    Valeur liste = restants != nullptr && restants->est_liste() ? *restants : Valeur::nouvelle_liste();
    liste.ajouter(groupe_du_programme(commande, evenement.delai));
    stocker(crochets, evenement.nom, std::move(liste));
  }
  stocker(*reglages, "hooks", std::move(crochets));
  return encoder(*reglages);
}

std::expected<std::optional<std::string>, std::string> installer_crochets(std::string_view maison,
                                                                          std::string_view programme,
                                                                          std::int64_t decalage,
                                                                          const HorlogeMurale& horloge) {
  const std::string commande = citer_pour_le_shell(programme);
  return modifier_reglages(maison, decalage, horloge, [&](std::optional<std::span<const std::uint8_t>> contenu) {
    return composer_reglages_avec_crochets(contenu, commande);
  });
}

std::expected<std::optional<std::string>, std::string> retirer_crochets(std::string_view maison,
                                                                        std::int64_t decalage,
                                                                        const HorlogeMurale& horloge) {
  return modifier_reglages(
      maison, decalage, horloge,
      [](std::optional<std::span<const std::uint8_t>> contenu) -> std::expected<std::string, ErreurReglagesClaude> {
        auto reglages = lire_reglages_claude(contenu);
        if (!reglages) return std::unexpected(reglages.error());
        if (const Valeur* existants = membre(*reglages, "hooks")) {
          Valeur crochets = nettoyer_crochets(*existants);
          const bool vide = crochets.entrees().empty();
          stocker(*reglages, "hooks", vide ? std::nullopt : std::optional<Valeur>(std::move(crochets)));
        }
        return encoder(*reglages);
      });
}

EtatDuLien etat_des_crochets(std::string_view maison, std::string_view programme) {
  const std::string chemin = chemin_des_reglages_claude(maison);
  std::optional<FichierLu> lu;
  if (auto r = lire_fichier(chemin)) lu = std::move(*r);
  std::optional<std::span<const std::uint8_t>> contenu;
  if (lu) contenu = std::span<const std::uint8_t>(lu->octets);
  const auto reglages = lire_reglages_claude(contenu);
  if (!reglages) return {};
  const Valeur* crochets = membre(*reglages, "hooks");
  if (crochets == nullptr || !crochets->est_objet()) return {};

  std::set<std::string_view> cles;
  for (const donnees::EntreeObjet& e : crochets->entrees()) cles.insert(e.cle.vue());
  std::vector<std::string_view> commandes;
  for (std::string_view cle : cles) {
    for (const Valeur* e : nos_entrees(*membre(*crochets, cle))) {
      if (auto c = membre_texte(*e, "command")) commandes.push_back(*c);
    }
  }
  if (commandes.empty()) return {};
  const std::string commande = citer_pour_le_shell(programme);
  // The other copy is named by the first command that is not this copy's.
  for (std::string_view c : commandes) {
    if (c != commande) return EtatDuLien{EtatDuLien::Genre::AutreCopie, std::string(c)};
  }
  for (const EvenementDuCrochet& evenement : evenements_du_crochet) {
    const Valeur* groupes = membre(*crochets, evenement.nom);
    if (groupes == nullptr) return EtatDuLien{EtatDuLien::Genre::Perime, {}};
    const auto entrees = nos_entrees(*groupes);
    const bool present = std::any_of(entrees.begin(), entrees.end(), [&](const Valeur* e) {
      const Valeur* delai = membre(*e, "timeout");
      return delai != nullptr && vaut(*delai, evenement.delai);
    });
    if (!present) return EtatDuLien{EtatDuLien::Genre::Perime, {}};
  }
  return EtatDuLien{EtatDuLien::Genre::Relie, {}};
}

donnees::Valeur ecrire_etat_du_lien(const EtatDuLien& etat, std::string_view commande) {
  Valeur::Objet o;
  o.push_back({Chaine("etat"), Valeur(texte_de_l_etat(etat.genre))});
  if (etat.genre == EtatDuLien::Genre::AutreCopie) o.push_back({Chaine("autre"), Valeur(etat.autre)});
  o.push_back({Chaine("commande"), Valeur(commande)});
  Valeur::Liste evenements;
  for (const EvenementDuCrochet& e : evenements_du_crochet) evenements.emplace_back(e.nom);
  o.push_back({Chaine("evenements"), Valeur(std::move(evenements))});
  o.push_back({Chaine("fichier"), Valeur(nom_affiche)});
  return Valeur(std::move(o));
}

void relier_au_demarrage(std::string_view maison, std::string_view programme, const HorlogeMurale& horloge) {
  const EtatDuLien etat = etat_des_crochets(maison, programme);
  if (etat.genre != EtatDuLien::Genre::AutreCopie) return;
  std::string ancien = etat.autre;
  if (ancien.size() > 1 && ancien.front() == '\'' && ancien.back() == '\'') {
    const std::string_view dedans = std::string_view(ancien).substr(1, ancien.size() - 2);
    std::string r;
    for (std::size_t i = 0; i < dedans.size();) {
      if (dedans.substr(i).starts_with("'\\''")) {
        r.push_back('\'');
        i += 4;
      } else {
        r.push_back(dedans[i]);
        ++i;
      }
    }
    ancien = std::move(r);
  }
  struct stat e {};
  const std::string nouveau(programme);
  if (::stat(ancien.c_str(), &e) == 0 || ::stat(nouveau.c_str(), &e) != 0) return;
  (void)installer_crochets(maison, programme, 0, horloge);
}

std::string chemin_du_programme_crochet(std::string_view programme_du_bureau) {
  const std::string dossier = dossier_parent(programme_du_bureau);
  const std::string installe = joindre_chemin(dossier, nom_du_programme_crochet);
  const auto executable = [](const std::string& chemin) {
    struct stat e {};
    return ::stat(chemin.c_str(), &e) == 0 && S_ISREG(e.st_mode) && (e.st_mode & 0111) != 0;
  };
  if (executable(installe)) return installe;
  const std::string construit =
      joindre_chemin(joindre_chemin(dossier_parent(dossier), "hook"), nom_du_programme_crochet);
  if (executable(construit)) return construit;
  return installe;
}

std::string chemin_du_programme_courant() {
  std::array<char, PATH_MAX + 1> tampon{};
  const ssize_t n = ::readlink("/proc/self/exe", tampon.data(), PATH_MAX);
  if (n <= 0) return {};
  return utf8_avec_remplacement(std::string_view(tampon.data(), static_cast<std::size_t>(n)));
}

}  // namespace orvath::coeur::claude_code
