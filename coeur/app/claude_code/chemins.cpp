#include "coeur/app/claude_code/chemins.hpp"

#include "coeur/app/claude_code/texte_unicode.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include <array>
#include <cerrno>
#include <string_view>
#include <unordered_map>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

namespace orvath::coeur::claude_code {

namespace {

bool commence_par(std::string_view texte, std::string_view debut) {
  return texte.substr(0, debut.size()) == debut;
}

// Calls `f` with every part of the path between "/", empty parts included.
template <typename F>
void pour_chaque_partie(std::string_view chemin, F&& f) {
  std::size_t debut = 0;
  while (true) {
    const std::size_t fin = chemin.find('/', debut);
    if (fin == std::string_view::npos) {
      f(chemin.substr(debut));
      return;
    }
    f(chemin.substr(debut, fin - debut));
    debut = fin + 1;
  }
}

bool existe_sans_suivre(const std::string& chemin) {
  struct stat s;
  return ::lstat(chemin.c_str(), &s) == 0;
}

bool est_un_lien(const std::string& chemin) {
  struct stat s;
  return ::lstat(chemin.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

std::optional<std::string> chemin_reel(const std::string& chemin) {
  struct Liberation {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Liberation> r(::realpath(chemin.c_str(), nullptr));
  if (!r) return std::nullopt;
  return std::string(r.get());
}

std::optional<std::string> cible_du_lien(const std::string& chemin) {
  std::string tampon(256, '\0');
  while (true) {
    const ssize_t n = ::readlink(chemin.c_str(), tampon.data(), tampon.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < tampon.size()) {
      tampon.resize(static_cast<std::size_t>(n));
      return tampon;
    }
    if (tampon.size() >= 1 << 16) return std::nullopt;
    tampon.resize(tampon.size() * 2);
  }
}

// The parent used by the resolution: never empty, "/" stays "/".
std::string parent_ou_racine(std::string_view chemin) {
  std::string p = dossier_parent(chemin);
  if (p.empty()) return "/";
  return p;
}

std::string forme_de_comparaison(std::string_view chemin) {
  return en_minuscules(unifier_separateurs(chemin));
}

enum class Sonde {
  sans_lien,  // the path exists and no part of it is a symbolic link
  absent,     // a part is missing (or not a folder), with no link before it
  doute,      // a link on the way, or an answer that says nothing sure
};

// The resolutions and probes made in the current scope of this thread.
struct Memoire {
  std::unordered_map<std::string, std::vector<EtapeDeChemin>> etapes;
  std::unordered_map<std::string, Sonde> sondes;
};
thread_local Memoire* memoire_active = nullptr;

// The name the kernel gives to an open descriptor: the canonical path of
// what it designates.
std::optional<std::string> nom_du_descripteur(int fd) {
  std::array<char, 32> lien{};
  const int n = std::snprintf(lien.data(), lien.size(), "/proc/self/fd/%d", fd);
  if (n <= 0 || static_cast<std::size_t>(n) >= lien.size()) return std::nullopt;
  return cible_du_lien(lien.data());
}

// Where the kernel has it, one call opens the path refusing every link on
// the way (missing on old kernels or under a filter: then never asked
// again).
std::atomic<bool> sans_openat2{false};

Sonde sonder_sans_lien(const std::string& chemin) {
  if (!sans_openat2.load(std::memory_order_relaxed)) {
    open_how comment{};
    comment.flags = O_PATH | O_CLOEXEC;
    comment.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, chemin.c_str(), &comment, sizeof comment);
    if (fd >= 0) {
      ::close(static_cast<int>(fd));
      return Sonde::sans_lien;
    }
    if (errno == ENOENT || errno == ENOTDIR) return Sonde::absent;
    if (errno != ENOSYS && errno != EPERM) return Sonde::doute;
    sans_openat2.store(true, std::memory_order_relaxed);
  }
  // Without it: open following the links, and compare the canonical name
  // the kernel gives the descriptor with the path.
  const int fd = ::open(chemin.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return Sonde::doute;
    // Missing, or a link whose target is missing: only the first is sure.
    return existe_sans_suivre(chemin) ? Sonde::doute : Sonde::absent;
  }
  const std::optional<std::string> nom = nom_du_descripteur(fd);
  ::close(fd);
  return nom && *nom == chemin ? Sonde::sans_lien : Sonde::doute;
}

// The probe of an absolute normal path, answered once per scope. A path
// without links has no link in any of its folders either.
Sonde sonder(const std::string& chemin) {
  if (memoire_active == nullptr) return sonder_sans_lien(chemin);
  if (const auto it = memoire_active->sondes.find(chemin); it != memoire_active->sondes.end()) return it->second;
  const Sonde sonde = sonder_sans_lien(chemin);
  memoire_active->sondes.emplace(chemin, sonde);
  if (sonde == Sonde::sans_lien) {
    for (std::size_t barre = chemin.rfind('/'); barre != std::string::npos && barre > 0;
         barre = chemin.rfind('/', barre - 1)) {
      memoire_active->sondes.emplace(chemin.substr(0, barre), Sonde::sans_lien);
    }
  }
  return sonde;
}

// The walk of an absolute path without "..", when no part of it is a
// symbolic link: every step is then the lexical prefix, reached without a
// link, which is what the part-by-part resolution gives. The longest
// existing prefix is probed once; on a link or any doubt nothing is given
// and the caller walks part by part.
std::optional<std::vector<EtapeDeChemin>> etapes_sans_lien(const std::vector<std::string_view>& parties) {
  // The absolute path of the first n parts.
  const auto prefixe_de = [&](std::size_t n) {
    std::string r(1, '/');
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) r.push_back('/');
      r.append(parties[i]);
    }
    return r;
  };
  for (std::size_t existantes = parties.size();; --existantes) {
    const Sonde sonde = sonder(prefixe_de(existantes));
    if (sonde == Sonde::doute || (sonde == Sonde::absent && existantes == 0)) return std::nullopt;
    if (sonde == Sonde::sans_lien) break;
  }
  std::vector<EtapeDeChemin> etapes;
  etapes.reserve(parties.size());
  std::string courant;
  for (const std::string_view partie : parties) {
    courant += '/';
    courant += partie;
    etapes.push_back({courant, false});
  }
  return etapes;
}

std::vector<EtapeDeChemin> etapes_partie_par_partie(std::string_view chemin) {
  std::vector<EtapeDeChemin> etapes;
  std::string courant = "/";
  // The current folder is its own resolution: it exists without a link on
  // the way, or is missing below such a folder. Then so is its parent, and
  // a part joined to it needs only a probe.
  bool exact = true;
  // The current folder is known to be missing: so is every part below it,
  // which resolves to itself without a probe. (A resolution per part would
  // walk up to the nearest existing folder each time: a command line
  // naming a path of some thousands of parts took minutes.)
  bool manquant = false;
  pour_chaque_partie(chemin, [&](std::string_view partie) {
    if (partie.empty() || partie == ".") return;
    if (partie == "..") {
      courant = parent_ou_racine(courant);
      manquant = false;
      etapes.push_back({courant, false});
      return;
    }
    std::string joint = joindre_chemin(courant, partie);
    if (manquant) {
      etapes.push_back({joint, false});
      courant = std::move(joint);
      return;
    }
    if (exact) {
      const Sonde sonde = sonder(joint);
      if (sonde != Sonde::doute) {
        manquant = sonde == Sonde::absent;
        etapes.push_back({joint, false});
        courant = std::move(joint);
        return;
      }
    }
    exact = false;
    std::string r = resoudre_liens(joint, 0);
    const bool par_un_lien = r != joint;
    manquant = !existe_sans_suivre(r);
    etapes.push_back({r, par_un_lien});
    courant = std::move(r);
  });
  return etapes;
}

std::vector<EtapeDeChemin> calculer_etapes(std::string_view chemin) {
  std::vector<std::string_view> parties;
  bool remonte = false;
  pour_chaque_partie(chemin, [&](std::string_view partie) {
    if (partie.empty() || partie == ".") return;
    if (partie == "..") remonte = true;
    parties.push_back(partie);
  });
  if (!remonte) {
    if (auto etapes = etapes_sans_lien(parties)) return std::move(*etapes);
  }
  return etapes_partie_par_partie(chemin);
}

}  // namespace

PorteeDeResolution::PorteeDeResolution() {
  if (memoire_active == nullptr) {
    memoire_active = new Memoire;
    proprietaire_ = true;
  }
}

PorteeDeResolution::~PorteeDeResolution() {
  if (proprietaire_) {
    delete memoire_active;
    memoire_active = nullptr;
  }
}

std::string joindre_chemin(std::string_view dossier, std::string_view nom) {
  if (dossier.empty()) return std::string(nom);
  std::string r(dossier);
  if (r.back() != '/') r += '/';
  r += nom;
  return r;
}

std::string dossier_parent(std::string_view chemin) {
  while (!chemin.empty() && chemin.back() == '/') chemin.remove_suffix(1);
  const std::size_t dernier = chemin.rfind('/');
  if (dernier == std::string_view::npos) return {};
  if (dernier == 0) return "/";
  return std::string(chemin.substr(0, dernier));
}

std::string unifier_separateurs(std::string_view chemin) {
  std::string r(chemin);
  for (char& c : r) {
    if (c == '\\') c = '/';
  }
  if (r.size() >= 2 && r.back() == '/') r.pop_back();
  return r;
}

std::string normaliser_absolu(std::string_view chemin) {
  std::vector<std::string_view> gardees;
  pour_chaque_partie(chemin, [&](std::string_view partie) {
    if (partie.empty() || partie == ".") return;
    if (partie == "..") {
      if (!gardees.empty()) gardees.pop_back();
      return;
    }
    gardees.push_back(partie);
  });
  std::string r = "/";
  for (std::size_t i = 0; i < gardees.size(); ++i) {
    if (i > 0) r += '/';
    r += gardees[i];
  }
  return r;
}

std::string normaliser_relatif(std::string_view chemin) {
  if (commence_par(chemin, "/")) return normaliser_absolu(chemin);
  std::string r;
  pour_chaque_partie(chemin, [&](std::string_view partie) {
    if (partie.empty() || partie == ".") return;
    if (!r.empty()) r += '/';
    r += partie;
  });
  return r;
}

std::string dernier_composant(std::string_view chemin) {
  if (chemin.empty()) return {};
  std::string_view sans_fin = chemin;
  while (!sans_fin.empty() && sans_fin.back() == '/') sans_fin.remove_suffix(1);
  if (sans_fin.empty()) return "/";
  const std::size_t dernier = sans_fin.rfind('/');
  if (dernier == std::string_view::npos) return std::string(sans_fin);
  return std::string(sans_fin.substr(dernier + 1));
}

std::string canoniser_ou_garder(std::string_view chemin) {
  const std::string texte(chemin);
  if (auto reel = chemin_reel(texte)) return normaliser_absolu(*reel);
  if (auto parent = chemin_reel(parent_ou_racine(texte))) {
    return normaliser_absolu(joindre_chemin(*parent, dernier_composant(texte)));
  }
  return normaliser_absolu(texte);
}

std::string resoudre_liens(std::string_view chemin, int profondeur) {
  std::string q = normaliser_absolu(chemin);
  std::deque<std::string> manquantes;
  while (q != "/" && !existe_sans_suivre(q)) {
    manquantes.push_front(dernier_composant(q));
    q = parent_ou_racine(q);
  }
  std::string base = canoniser_ou_garder(q);
  if (profondeur < 16 && est_un_lien(base)) {
    if (auto cible = cible_du_lien(base)) {
      const std::string absolue =
          commence_par(*cible, "/") ? *cible : joindre_chemin(parent_ou_racine(base), *cible);
      base = resoudre_liens(absolue, profondeur + 1);
    }
  }
  for (const std::string& partie : manquantes) base = joindre_chemin(base, partie);
  return normaliser_absolu(base);
}

std::vector<EtapeDeChemin> resoudre_etapes(std::string_view chemin) {
  if (memoire_active == nullptr) return calculer_etapes(chemin);
  const std::string cle(chemin);
  if (const auto it = memoire_active->etapes.find(cle); it != memoire_active->etapes.end()) return it->second;
  std::vector<EtapeDeChemin> etapes = calculer_etapes(chemin);
  memoire_active->etapes.emplace(cle, etapes);
  return etapes;
}

std::string resoudre_chemin(std::string_view chemin) {
  if (!commence_par(chemin, "/")) return normaliser_relatif(chemin);
  std::vector<EtapeDeChemin> etapes = resoudre_etapes(chemin);
  if (etapes.empty()) return "/";
  return std::move(etapes.back().dossier);
}

bool est_dans(std::string_view a, std::string_view b) {
  if (a.empty() || a == "/" || a == b) return true;
  return b.size() > a.size() && commence_par(b, a) && b[a.size()] == '/';
}

bool est_sous(std::string_view a, std::string_view b) {
  if (b.empty() || b == "/") return false;
  if (a == b) return true;
  return a.size() > b.size() && commence_par(a, b) && a[b.size()] == '/';
}

bool est_dans_une_liste(std::string_view chemin, std::span<const std::string> dossiers) {
  const std::string p = forme_de_comparaison(chemin);
  for (const std::string& dossier : dossiers) {
    const std::string d = forme_de_comparaison(dossier);
    if (p == d || (p.size() > d.size() && commence_par(p, d) && p[d.size()] == '/')) return true;
  }
  return false;
}

bool contient_le_dossier(std::string_view dossier, std::string_view chemin) {
  const std::string d = forme_de_comparaison(dossier);
  if (d.empty() || d == "/") return true;
  std::vector<std::string_view> parties;
  pour_chaque_partie(d, [&](std::string_view partie) {
    if (!partie.empty()) parties.push_back(partie);
  });
  if (parties.size() < 2) return true;
  if (parties.size() == 2 && parties[0].ends_with(':')) return true;
  const std::string p = forme_de_comparaison(chemin);
  if (p.empty()) return false;
  return p == d || (p.size() > d.size() && commence_par(p, d) && p[d.size()] == '/');
}

bool commence_par_un_lecteur_windows(std::string_view texte) {
  if (texte.size() < 3) return false;
  const char l = texte[0];
  const bool lettre = (l >= 'A' && l <= 'Z') || (l >= 'a' && l <= 'z');
  return lettre && texte[1] == ':' && (texte[2] == '\\' || texte[2] == '/');
}

bool commence_par_un_chemin_windows(std::string_view texte) {
  return commence_par_un_lecteur_windows(texte) || commence_par(texte, "\\\\");
}

std::string chemin_de_l_outil(std::string_view detail, std::string_view maison, std::string_view projet) {
  const std::string_view t = rogner_espaces(detail);
  std::string texte;
  if (commence_par(t, "~/")) {
    texte = std::string(maison);
    texte += t.substr(1);
  } else {
    texte = std::string(t);
  }
  if (!commence_par(texte, "/") && !commence_par_un_chemin_windows(texte)) {
    std::string joint(projet);
    joint += '/';
    joint += texte;
    texte = std::move(joint);
  }
  return resoudre_chemin(texte);
}

std::string cle_de_dossier(std::string_view chemin) {
  std::string r = resoudre_chemin(rogner_espaces(chemin));
  for (char& c : r) {
    if (c == '\\') c = '/';
  }
  if (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

}  // namespace orvath::coeur::claude_code
