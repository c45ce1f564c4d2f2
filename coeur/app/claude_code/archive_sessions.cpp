#include "coeur/app/claude_code/archive_sessions.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <memory>
#include <unordered_map>

#include "coeur/app/claude_code/texte_affiche.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "coeur/app/claude_code/transcription.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::Valeur;

constexpr std::uint64_t tete_lue = 262'144;
constexpr std::uint64_t queue_lue = 524'288;
constexpr std::string_view dossier_des_copies = "/.claude/worktrees/";
constexpr std::string_view dossier_des_copies_windows = "\\.claude\\worktrees\\";

struct FermetureDossier {
  void operator()(DIR* d) const { ::closedir(d); }
};
using Dossier = std::unique_ptr<DIR, FermetureDossier>;

// The folder `nom` inside the open folder `parent` (or the path `nom`
// itself without a parent), opened for listing; null when it is not a
// folder or cannot be opened.
Dossier ouvrir_dossier(DIR* parent, const char* nom) {
  const int base = parent == nullptr ? AT_FDCWD : ::dirfd(parent);
  const int fd = ::openat(base, nom, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) ::close(fd);
  return Dossier(d);
}

// The entries of an open folder but "." and "..", in the listing's order;
// an entry that fails to be read ends the listing.
template <typename Visiteur>
void parcourir(DIR* d, Visiteur&& visiter) {
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(d);
    if (e == nullptr) return;
    const std::string_view nom = e->d_name;
    if (nom == "." || nom == "..") continue;
    visiter(e->d_name);
  }
}

// The extension is exactly "jsonl": the text after the last dot, a name
// whose only dot is its first character having none.
bool est_une_transcription(std::string_view nom) {
  const std::size_t point = nom.rfind('.');
  if (point == std::string_view::npos || point == 0) return false;
  return nom.substr(point + 1) == "jsonl";
}

std::string sans_extension(std::string_view nom) {
  const std::size_t point = nom.rfind('.');
  return std::string(point == std::string_view::npos || point == 0 ? nom : nom.substr(0, point));
}

// The project folder and the worktree's name of a working folder written
// with "/".
void placer_le_projet(SessionArchivee& s, std::string_view dossier) {
  const std::size_t p = dossier.find(dossier_des_copies);
  if (p == std::string_view::npos) {
    s.projet = std::string(dossier);
    s.copie.reset();
    return;
  }
  s.projet = std::string(dossier.substr(0, p));
  s.copie.reset();
  std::string_view reste = dossier.substr(p + dossier_des_copies.size());
  while (!reste.empty()) {
    const std::size_t barre = reste.find('/');
    const std::string_view morceau = reste.substr(0, barre);
    if (!morceau.empty()) {
      s.copie = std::string(morceau);
      return;
    }
    if (barre == std::string_view::npos) return;
    reste.remove_prefix(barre + 1);
  }
}

std::optional<SessionArchivee> resumer(const std::string& lu, std::string fichier, std::string_view nom) {
  const std::vector<Valeur> tete = lire_lignes_jsonl(lu, false, tete_lue);
  const std::vector<Valeur> queue = lire_lignes_jsonl(lu, true, queue_lue);

  std::optional<std::string> cwd;
  std::optional<std::string> copie;
  std::optional<std::string> branche;
  std::optional<std::string> premiers_mots;
  std::optional<std::string> titre_choisi;
  std::optional<std::string> nom_d_agent;
  std::optional<double> date;

  const auto noter_copie = [&](const Valeur& ligne) {
    if (auto c = membre_texte(ligne, "cwd"); c && c->find(dossier_des_copies) != std::string_view::npos) {
      copie = std::string(*c);
    }
  };
  for (const Valeur& ligne : tete) {
    if (!cwd) {
      if (auto c = membre_texte(ligne, "cwd")) cwd = std::string(*c);
    }
    noter_copie(ligne);
    if (!branche) {
      if (auto b = membre_texte(ligne, "gitBranch"); b && !b->empty()) branche = std::string(*b);
    }
    if (!premiers_mots && membre_texte(ligne, "type") == "user") premiers_mots = mots_de_l_utilisateur(ligne);
  }
  const bool cwd_de_tete = cwd.has_value();
  for (const Valeur& ligne : queue) {
    const auto type = membre_texte(ligne, "type");
    if (type == "custom-title") {
      if (auto t = membre_texte(ligne, "customTitle")) titre_choisi = std::string(*t);
    } else if (type == "agent-name") {
      if (auto t = membre_texte(ligne, "agentName")) nom_d_agent = std::string(*t);
    }
    if (!cwd_de_tete && !cwd) {
      if (auto c = membre_texte(ligne, "cwd")) cwd = std::string(*c);
    }
    noter_copie(ligne);
    if (auto b = membre_texte(ligne, "gitBranch"); b && !b->empty()) branche = std::string(*b);
    if (auto t = membre_texte(ligne, "timestamp")) {
      if (auto d = lire_horodatage(*t); d && (!date || *d > *date)) date = d;
    }
  }
  if (!cwd) return std::nullopt;

  SessionArchivee s;
  s.id = sans_extension(nom);
  s.fichier = std::move(fichier);
  s.cwd = *cwd;
  s.branche = std::move(branche);
  s.date = date.value_or(date_inconnue);
  placer_le_projet(s, copie ? *copie : *cwd);

  s.titre = "Session sans titre";
  for (const auto* candidat : {&titre_choisi, &nom_d_agent, &premiers_mots}) {
    if (!candidat->has_value()) continue;
    const std::string_view t = rogner_espaces(**candidat);
    if (t.empty()) continue;
    s.titre = couper_graphemes(t, 120);
    break;
  }
  return s;
}

// The modification time in seconds with its fraction; unknown when it
// cannot be had or lies before 1970.
double date_de_modification(const struct stat& e) {
  if (e.st_mtim.tv_sec < 0 || e.st_mtim.tv_nsec < 0 || e.st_mtim.tv_nsec >= 1'000'000'000) return date_inconnue;
  return static_cast<double>(e.st_mtim.tv_sec) + static_cast<double>(e.st_mtim.tv_nsec) / 1e9;
}

// The worktree of a session whose working folder is written in Windows
// form, from its working folder or else from the lines of its transcript.
std::optional<CopieDeTravail> copie_windows(const SessionArchivee& s, CachesDeLArchive& caches) {
  if (auto r = decouper_copie_windows(s.cwd)) return r;
  if (auto it = caches.chemins_examines.find(s.fichier); it != caches.chemins_examines.end() && it->second == s.taille) {
    return std::nullopt;
  }
  caches.chemins_examines[s.fichier] = s.taille;
  const std::vector<Valeur> tete = lire_lignes_jsonl(s.fichier, false, tete_lue);
  const std::vector<Valeur> queue = lire_lignes_jsonl(s.fichier, true, queue_lue);
  for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
    if (auto c = membre_texte(*it, "cwd")) {
      if (auto r = decouper_copie_windows(*c)) return r;
    }
  }
  for (auto it = tete.rbegin(); it != tete.rend(); ++it) {
    if (auto c = membre_texte(*it, "cwd")) {
      if (auto r = decouper_copie_windows(*c)) return r;
    }
  }
  return std::nullopt;
}

}  // namespace

std::int64_t cle_d_ordre_total(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  bits ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits;
}

std::optional<SessionArchivee> resumer_session(const std::string& chemin) {
  const std::size_t barre = chemin.rfind('/');
  const std::string_view nom = barre == std::string::npos ? std::string_view(chemin)
                                                          : std::string_view(chemin).substr(barre + 1);
  return resumer(chemin, utf8_avec_remplacement(chemin), nom);
}

std::vector<GroupeDeSessions> grouper_sessions(std::vector<SessionArchivee> sessions) {
  std::vector<GroupeDeSessions> groupes;
  std::unordered_map<std::string, std::size_t> index;
  for (SessionArchivee& s : sessions) {
    auto [it, nouveau] = index.try_emplace(s.projet, groupes.size());
    if (nouveau) groupes.push_back(GroupeDeSessions{s.projet, {}});
    groupes[it->second].sessions.push_back(std::move(s));
  }
  for (GroupeDeSessions& g : groupes) {
    std::stable_sort(g.sessions.begin(), g.sessions.end(), [](const SessionArchivee& a, const SessionArchivee& b) {
      return cle_d_ordre_total(a.date) > cle_d_ordre_total(b.date);
    });
  }
  std::stable_sort(groupes.begin(), groupes.end(), [](const GroupeDeSessions& a, const GroupeDeSessions& b) {
    return cle_d_ordre_total(a.sessions.front().date) > cle_d_ordre_total(b.sessions.front().date);
  });
  return groupes;
}

std::optional<CopieDeTravail> decouper_copie_windows(std::string_view chemin) {
  const std::size_t p = chemin.find(dossier_des_copies_windows);
  if (p == std::string_view::npos) return std::nullopt;
  CopieDeTravail r{std::string(chemin.substr(0, p)), std::nullopt};
  std::string_view reste = chemin.substr(p + dossier_des_copies_windows.size());
  while (!reste.empty()) {
    const std::size_t s = reste.find_first_of("\\/");
    const std::string_view morceau = reste.substr(0, s);
    if (!morceau.empty()) {
      r.copie = std::string(morceau);
      break;
    }
    if (s == std::string_view::npos) break;
    reste.remove_prefix(s + 1);
  }
  return r;
}

bool precede_parmi_les_sessions_vivantes(double activite_a, std::string_view id_a, double activite_b,
                                         std::string_view id_b) {
  const std::int64_t a = cle_d_ordre_total(activite_a);
  const std::int64_t b = cle_d_ordre_total(activite_b);
  if (a != b) return a > b;
  return id_a > id_b;
}

ArchiveDesSessions parcourir_archive(const std::string& dossier_projets, CachesDeLArchive caches) {
  ArchiveDesSessions archive;
  Dossier racine = ouvrir_dossier(nullptr, dossier_projets.c_str());
  if (!racine) {
    archive.caches = std::move(caches);
    return archive;
  }

  std::vector<SessionArchivee> sessions;
  parcourir(racine.get(), [&](const char* projet) {
    Dossier d = ouvrir_dossier(racine.get(), projet);
    if (!d) return;
    const std::string prefixe = dossier_projets + "/" + projet + "/";
    parcourir(d.get(), [&](const char* nom) {
      if (!est_une_transcription(nom)) return;
      const std::string chemin = prefixe + nom;
      std::string fichier = utf8_avec_remplacement(chemin);

      struct stat etat {};
      const bool mesure = ::fstatat(::dirfd(d.get()), nom, &etat, 0) == 0;
      const std::uint64_t taille = mesure && etat.st_size > 0 ? static_cast<std::uint64_t>(etat.st_size) : 0;

      if (auto it = caches.resumes_connus.find(fichier); it != caches.resumes_connus.end() && it->second.taille == taille) {
        sessions.push_back(it->second);
        return;
      }
      auto resume = resumer(chemin, fichier, nom);
      if (!resume) return;
      resume->taille = taille;
      if (resume->date == date_inconnue) resume->date = mesure ? date_de_modification(etat) : date_inconnue;
      caches.resumes_connus.insert_or_assign(fichier, *resume);
      sessions.push_back(std::move(*resume));
    });
  });

  archive.groupes = grouper_sessions(std::move(sessions));

  bool change = false;
  for (GroupeDeSessions& g : archive.groupes) {
    for (SessionArchivee& s : g.sessions) {
      if (s.copie || s.cwd.find('\\') == std::string::npos) continue;
      auto r = copie_windows(s, caches);
      if (!r) continue;
      s.projet = std::move(r->projet);
      s.copie = std::move(r->copie);
      caches.resumes_connus.insert_or_assign(s.fichier, s);
      change = true;
    }
  }
  if (change) {
    std::vector<SessionArchivee> toutes;
    for (GroupeDeSessions& g : archive.groupes) {
      for (SessionArchivee& s : g.sessions) toutes.push_back(std::move(s));
    }
    archive.groupes = grouper_sessions(std::move(toutes));
  }
  archive.caches = std::move(caches);
  return archive;
}

}  // namespace orvath::coeur::claude_code
