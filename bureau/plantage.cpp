#include "bureau/plantage.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>

#include "coeur/dossier_prive.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/service_de_version.hpp"

namespace orvath::bureau {

namespace {

std::atomic<const std::vector<std::filesystem::path>*> g_fichiers{nullptr};
// Set once a record has been written for the failure under way, so that the
// abort that ends it does not write a second one.
std::atomic<bool> g_rapport_fait{false};
std::terminate_handler g_terminate_precedent = nullptr;

// Thread numbers, given on first use.
std::atomic<std::uint64_t> g_prochain_fil{1};
thread_local std::uint64_t t_numero_du_fil = 0;

std::uint64_t numero_du_fil() {
  if (t_numero_du_fil == 0) t_numero_du_fil = g_prochain_fil.fetch_add(1, std::memory_order_relaxed);
  return t_numero_du_fil;
}

bool est_le_premier_fil() { return ::syscall(SYS_gettid) == ::getpid(); }

void ecrire_tout(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (n == 0) return;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Text written into a fixed buffer without allocating (usable in a signal
// handler); what does not fit is dropped.
class Tampon {
 public:
  Tampon(char* debut, std::size_t capacite) : debut_(debut), capacite_(capacite) {}
  void texte(std::string_view s) {
    const std::size_t n = std::min(s.size(), capacite_ - taille_);
    std::memcpy(debut_ + taille_, s.data(), n);
    taille_ += n;
  }
  void decimal(std::uint64_t v, std::size_t largeur = 0) {
    char chiffres[24];
    std::size_t n = 0;
    do {
      chiffres[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    for (std::size_t i = n; i < largeur; ++i) texte(" ");
    while (n > 0) texte(std::string_view(&chiffres[--n], 1));
  }
  void hexa(std::uint64_t v) {
    char chiffres[16];
    std::size_t n = 0;
    do {
      chiffres[n++] = "0123456789abcdef"[v & 0xF];
      v >>= 4;
    } while (v != 0);
    texte("0x");
    while (n > 0) texte(std::string_view(&chiffres[--n], 1));
  }
  std::string_view vue() const { return {debut_, taille_}; }

 private:
  char* debut_;
  std::size_t capacite_;
  std::size_t taille_ = 0;
};

// "%Y-%m-%d %H:%M:%S" of seconds since 1970 in local time given as an
// offset, by civil-date arithmetic (no library call).
void ecrire_date(char (&sortie)[20], std::int64_t secondes) {
  std::int64_t jours = secondes / 86400;
  std::int64_t reste = secondes % 86400;
  if (reste < 0) reste += 86400, --jours;
  jours += 719468;
  const std::int64_t ere = (jours >= 0 ? jours : jours - 146096) / 146097;
  const std::int64_t jour_de_l_ere = jours - ere * 146097;
  const std::int64_t annee_de_l_ere = (jour_de_l_ere - jour_de_l_ere / 1460 + jour_de_l_ere / 36524 - jour_de_l_ere / 146096) / 365;
  std::int64_t annee = annee_de_l_ere + ere * 400;
  const std::int64_t jour_de_l_annee = jour_de_l_ere - (365 * annee_de_l_ere + annee_de_l_ere / 4 - annee_de_l_ere / 100);
  const std::int64_t mp = (5 * jour_de_l_annee + 2) / 153;
  const std::int64_t jour = jour_de_l_annee - (153 * mp + 2) / 5 + 1;
  const std::int64_t mois = mp < 10 ? mp + 3 : mp - 9;
  if (mois <= 2) ++annee;
  const auto chiffres = [&](std::size_t position, std::int64_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, v /= 10) sortie[position + n - 1 - i] = static_cast<char>('0' + v % 10);
  };
  std::memcpy(sortie, "0000-00-00 00:00:00", 20);
  chiffres(0, annee < 0 ? 0 : annee % 10000, 4);
  chiffres(5, mois, 2);
  chiffres(8, jour, 2);
  chiffres(11, reste / 3600, 2);
  chiffres(14, reste / 60 % 60, 2);
  chiffres(17, reste % 60, 2);
}

// ---- what the signal path prepares at installation ----

constexpr std::size_t descripteurs_max = 4;
int g_descripteurs[descripteurs_max];
std::atomic<std::size_t> g_nombre_de_descripteurs{0};
long g_decalage_horaire = 0;  // seconds east of UTC at installation

struct Module {
  std::uintptr_t debut = 0;
  std::uintptr_t fin = 0;
  std::uintptr_t base = 0;
  const char* nom = nullptr;  // file name, or null when the object has no path
};
constexpr std::size_t modules_max = 1024;
Module g_modules[modules_max];
std::size_t g_nombre_de_modules = 0;
char g_noms_des_modules[64 * 1024];
std::size_t g_noms_utilises = 0;
// The record of the signal path.
char g_tampon_du_signal[256 * 1024];

std::string_view nom_de_fichier(std::string_view chemin) {
  const std::size_t barre = chemin.find_last_of("/\\");
  return barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
}

const char* garder_nom(std::string_view nom) {
  if (nom.empty() || g_noms_utilises + nom.size() + 1 > sizeof g_noms_des_modules) return nullptr;
  char* copie = g_noms_des_modules + g_noms_utilises;
  std::memcpy(copie, nom.data(), nom.size());
  copie[nom.size()] = '\0';
  g_noms_utilises += nom.size() + 1;
  return copie;
}

int noter_module(dl_phdr_info* info, std::size_t, void*) {
  std::string_view chemin = info->dlpi_name != nullptr ? info->dlpi_name : "";
  char programme[4096];
  if (chemin.empty() && g_nombre_de_modules == 0) {
    // The program itself is the first object and has no name here.
    const ssize_t n = ::readlink("/proc/self/exe", programme, sizeof programme - 1);
    if (n > 0) chemin = std::string_view(programme, static_cast<std::size_t>(n));
  }
  const char* nom = garder_nom(nom_de_fichier(chemin));
  for (int i = 0; i < info->dlpi_phnum && g_nombre_de_modules < modules_max; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    Module& m = g_modules[g_nombre_de_modules++];
    m.debut = info->dlpi_addr + segment.p_vaddr;
    m.fin = m.debut + segment.p_memsz;
    m.base = info->dlpi_addr;
    m.nom = nom;
  }
  return 0;
}

// The loaded object of an address: its file name and load address.
struct Resolu {
  std::string_view nom;
  std::uintptr_t base = 0;
  bool connu = false;
};

Resolu resoudre_par_table(std::uintptr_t adresse) {
  for (std::size_t i = 0; i < g_nombre_de_modules; ++i) {
    const Module& m = g_modules[i];
    if (adresse >= m.debut && adresse < m.fin) {
      if (m.nom == nullptr) return {};
      return {m.nom, m.base, true};
    }
  }
  return {};
}

Resolu resoudre_par_dladdr(std::uintptr_t adresse) {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(adresse), &info) == 0 || info.dli_fname == nullptr ||
      info.dli_fname[0] == '\0') {
    // The program's own frames may come without a path: the table knows it.
    return resoudre_par_table(adresse);
  }
  return {nom_de_fichier(info.dli_fname), reinterpret_cast<std::uintptr_t>(info.dli_fbase), true};
}

// One record into `t`. `trace` holds the symbolic lines (joined by line
// feeds); when empty, the trace lists the bare addresses.
void composer(Tampon& t, std::string_view date, std::string_view message, std::string_view fichier,
              std::uint32_t ligne, std::uint32_t colonne, std::string_view fil, void* const* cadres, std::size_t nombre,
              std::string_view trace, Resolu (*resoudre)(std::uintptr_t)) {
  t.texte(date);
  t.texte(" plantage : panique « ");
  t.texte(message);
  t.texte(" » à ");
  t.texte(fichier.empty() ? "?" : fichier);
  t.texte(":");
  t.decimal(ligne);
  t.texte(":");
  t.decimal(colonne);
  t.texte(", fil « ");
  t.texte(fil);
  t.texte(" », Orvath ");
  t.texte(coeur::version_du_programme);
  t.texte(" (");
  t.texte(coeur::version_du_produit);
  t.texte(") (linux x86_64)\n");
  t.texte(date);
  t.texte(" trace :\n");
  if (!trace.empty()) {
    t.texte(trace);
  } else {
    for (std::size_t i = 0; i < nombre; ++i) {
      t.texte("  ");
      t.decimal(i, 3);
      t.texte(": ");
      t.hexa(reinterpret_cast<std::uintptr_t>(cadres[i]));
      if (i + 1 < nombre) t.texte("\n");
    }
  }
  t.texte("\n");
  t.texte(date);
  t.texte(" adresses (module+décalage) :\n");
  for (std::size_t i = 0; i < nombre; ++i) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(cadres[i]);
    t.texte("  ");
    t.decimal(i, 3);
    t.texte(": ");
    t.hexa(adresse);
    t.texte(" ");
    if (const Resolu r = resoudre(adresse); r.connu) {
      t.texte(r.nom);
      t.texte("+");
      t.hexa(adresse - r.base);
    } else {
      t.texte("?");
    }
    t.texte("\n");
  }
}

// ---- the allocating path (panics and uncaught exceptions) ----

std::string horodatage_local() {
  const std::time_t maintenant = std::time(nullptr);
  std::tm local{};
  char tampon[32] = {};
  if (::localtime_r(&maintenant, &local) == nullptr ||
      std::strftime(tampon, sizeof tampon, "%Y-%m-%d %H:%M:%S", &local) == 0) {
    return "0000-00-00 00:00:00";
  }
  return tampon;
}

std::string demeler(const char* nom) {
  int statut = 0;
  std::unique_ptr<char, decltype(&std::free)> clair(abi::__cxa_demangle(nom, nullptr, nullptr, &statut), &std::free);
  std::string texte = statut == 0 && clair ? std::string(clair.get()) : std::string(nom);
  if (texte.size() > 300) texte = texte.substr(0, 300) + "…";
  return texte;
}

std::string trace_symbolique(void* const* cadres, std::size_t nombre) {
  std::string trace;
  for (std::size_t i = 0; i < nombre; ++i) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(cadres[i]);
    Dl_info info{};
    trace += fmt::format("  {:>3}: {:#x}", i, adresse);
    if (::dladdr(cadres[i], &info) != 0 && info.dli_sname != nullptr) {
      trace += fmt::format(" {}+{:#x}", demeler(info.dli_sname), adresse - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
    }
    if (i + 1 < nombre) trace += '\n';
  }
  return trace;
}

void rapport_aux_fichiers(std::string_view message, const LieuDePlantage& lieu) {
  const auto* fichiers = g_fichiers.load(std::memory_order_acquire);
  if (fichiers != nullptr && !fichiers->empty()) rapport_de_plantage(*fichiers, message, lieu);
}

std::string message_de_l_exception() {
  const std::exception_ptr exception = std::current_exception();
  if (!exception) return "(message non textuel)";
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& texte) {
    return texte;
  } catch (const char* texte) {
    return texte != nullptr ? texte : "(message non textuel)";
  } catch (...) {
    return "(message non textuel)";
  }
}

void sur_terminate() {
  if (!g_rapport_fait.exchange(true)) rapport_aux_fichiers(message_de_l_exception(), {});
  if (g_terminate_precedent != nullptr) g_terminate_precedent();
  std::abort();
}

// ---- the signal path ----

const char* message_du_signal(int numero) {
  switch (numero) {
    case SIGSEGV: return "signal SIGSEGV (accès mémoire invalide)";
    case SIGBUS: return "signal SIGBUS (erreur de bus)";
    case SIGFPE: return "signal SIGFPE (erreur arithmétique)";
    case SIGILL: return "signal SIGILL (instruction illégale)";
    case SIGABRT: return "signal SIGABRT (abandon)";
    default: return "signal fatal";
  }
}

void sur_signal(int numero, siginfo_t*, void*) {
  const int erreur_sauvee = errno;
  if (!g_rapport_fait.exchange(true)) {
    void* cadres[cadres_max_de_plantage];
    const int nombre = ::backtrace(cadres, static_cast<int>(cadres_max_de_plantage));
    timespec maintenant{};
    ::clock_gettime(CLOCK_REALTIME, &maintenant);
    char date[20];
    ecrire_date(date, static_cast<std::int64_t>(maintenant.tv_sec) + g_decalage_horaire);
    char fil[48];
    Tampon nom(fil, sizeof fil);
    if (const std::string_view nomme = coeur::nom_du_fil_courant(); !nomme.empty()) {
      nom.texte(nomme.substr(0, sizeof fil));
    } else if (est_le_premier_fil()) {
      nom.texte("main");
    } else {
      nom.texte("ThreadId(");
      nom.decimal(numero_du_fil());
      nom.texte(")");
    }
    Tampon t(g_tampon_du_signal, sizeof g_tampon_du_signal);
    composer(t, std::string_view(date, 19), message_du_signal(numero), {}, 0, 0, nom.vue(), cadres,
             static_cast<std::size_t>(std::max(nombre, 0)), {}, &resoudre_par_table);
    const std::size_t n = g_nombre_de_descripteurs.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < n; ++i) ecrire_tout(g_descripteurs[i], t.vue());
  }
  errno = erreur_sauvee;
  // The handler was reset to the default action on entry: raising again
  // ends the process as the signal would have without the hook.
  ::raise(numero);
}

int ouvrir_fichier_de_plantage(const std::filesystem::path& fichier) {
  if (fichier.has_parent_path()) (void)coeur::creer_dossier_prive(fichier.parent_path());
  return ::open(fichier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

std::vector<std::filesystem::path> liste_de_plantage(const std::optional<std::filesystem::path>& journal_du_programme,
                                                     const std::optional<std::string>& fichier_journal) {
  std::vector<std::filesystem::path> liste;
  if (journal_du_programme) liste.push_back(*journal_du_programme);
  if (fichier_journal) liste.emplace_back(*fichier_journal);
  return liste;
}

bool fixer_fichiers_de_plantage(std::vector<std::filesystem::path> fichiers) {
  auto nouvelle = std::make_unique<const std::vector<std::filesystem::path>>(std::move(fichiers));
  const std::vector<std::filesystem::path>* attendu = nullptr;
  if (!g_fichiers.compare_exchange_strong(attendu, nouvelle.get(), std::memory_order_acq_rel)) return false;
  (void)nouvelle.release();  // kept for the life of the process
  return true;
}

const std::vector<std::filesystem::path>* fichiers_de_plantage() { return g_fichiers.load(std::memory_order_acquire); }

std::string preparer_message_de_plantage(std::string_view message) {
  std::string texte(message);
  if ((texte.find("byte index ") != std::string::npos || texte.starts_with("begin <= end"))) {
    if (const std::size_t accent = texte.find('`'); accent != std::string::npos) texte.resize(accent);
  }
  // Characters counted by their first byte (not a continuation byte).
  std::size_t caracteres = 0;
  for (std::size_t i = 0; i < texte.size(); ++i) {
    if ((static_cast<unsigned char>(texte[i]) & 0xC0u) == 0x80u) continue;
    if (caracteres == caracteres_max_du_message) {
      texte.resize(i);
      texte += "…";
      break;
    }
    ++caracteres;
  }
  for (char& c : texte)
    if (c == '\n' || c == '\r') c = ' ';
  return texte;
}

std::string nom_du_fil_pour_plantage() {
  if (const std::string_view nom = coeur::nom_du_fil_courant(); !nom.empty()) return std::string(nom);
  if (est_le_premier_fil()) return "main";
  return fmt::format("ThreadId({})", numero_du_fil());
}

std::string entete_de_plantage(std::string_view horodatage, std::string_view message, const LieuDePlantage& lieu,
                               std::string_view fil) {
  std::string tampon(4096 + message.size(), '\0');
  Tampon t(tampon.data(), tampon.size());
  composer(t, horodatage, message, lieu.fichier, lieu.ligne, lieu.colonne, fil, nullptr, 0, {}, &resoudre_par_table);
  const std::string_view bloc = t.vue();
  return std::string(bloc.substr(0, bloc.find('\n')));
}

void rapport_de_plantage(const std::vector<std::filesystem::path>& fichiers, std::string_view message,
                         const LieuDePlantage& lieu) {
  void* cadres[cadres_max_de_plantage];
  const int nombre = ::backtrace(cadres, static_cast<int>(cadres_max_de_plantage));
  const auto n = static_cast<std::size_t>(std::max(nombre, 0));
  const std::string prepare = preparer_message_de_plantage(message);
  const std::string trace = trace_symbolique(cadres, n);
  std::string tampon(8192 + prepare.size() + trace.size() + n * 400, '\0');
  Tampon t(tampon.data(), tampon.size());
  composer(t, horodatage_local(), prepare, lieu.fichier, lieu.ligne, lieu.colonne, nom_du_fil_pour_plantage(), cadres,
           n, trace, &resoudre_par_dladdr);
  for (const std::filesystem::path& fichier : fichiers) {
    const int fd = ouvrir_fichier_de_plantage(fichier);
    if (fd < 0) continue;
    ecrire_tout(fd, t.vue());
    ::close(fd);
  }
}

void installer_crochet_de_plantage() {
  g_terminate_precedent = std::set_terminate(&sur_terminate);

  // What the signal path must not do itself: load the unwinder, read the
  // time zone, list the loaded objects, open the files.
  void* echauffement[2];
  (void)::backtrace(echauffement, 2);
  ::tzset();
  const std::time_t maintenant = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&maintenant, &local) != nullptr) g_decalage_horaire = local.tm_gmtoff;
  if (g_nombre_de_modules == 0) ::dl_iterate_phdr(&noter_module, nullptr);
  if (const auto* fichiers = g_fichiers.load(std::memory_order_acquire);
      fichiers != nullptr && g_nombre_de_descripteurs.load() == 0) {
    std::size_t n = 0;
    for (const auto& fichier : *fichiers) {
      if (n == descripteurs_max) break;
      const int fd = ouvrir_fichier_de_plantage(fichier);
      if (fd >= 0) g_descripteurs[n++] = fd;
    }
    g_nombre_de_descripteurs.store(n, std::memory_order_release);
  }

  static char pile_de_secours[256 * 1024];
  stack_t pile{};
  pile.ss_sp = pile_de_secours;
  pile.ss_size = sizeof pile_de_secours;
  ::sigaltstack(&pile, nullptr);

  struct sigaction action{};
  action.sa_sigaction = &sur_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGABRT, &action, nullptr);
#ifndef __SANITIZE_ADDRESS__
  // Under the address sanitizer its own handlers report these better.
  for (const int numero : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(numero, &action, nullptr);
#endif
}

void paniquer(std::string_view message, std::source_location lieu) noexcept {
  const LieuDePlantage ou{lieu.file_name(), lieu.line(), lieu.column()};
  if (!g_rapport_fait.exchange(true)) rapport_aux_fichiers(message, ou);
  ecrire_tout(2, fmt::format("le fil « {} » a paniqué à {}:{}:{} :\n{}\n", nom_du_fil_pour_plantage(), ou.fichier,
                             ou.ligne, ou.colonne, message));
  std::abort();
}

}  // namespace orvath::bureau
