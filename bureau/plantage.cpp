#include "bureau/plantage.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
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
// Set once a block has been written for the failure under way, so that the
// abort that ends it does not write a second one.
std::atomic<bool> g_rapport_fait{false};
std::terminate_handler g_terminate_precedent = nullptr;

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

std::string nom_du_fil() {
  if (const std::string_view nom = coeur::nom_du_fil_courant(); !nom.empty()) return std::string(nom);
  if (::syscall(SYS_gettid) == ::getpid()) return "main";
  char nom[32] = {};
  if (::pthread_getname_np(::pthread_self(), nom, sizeof nom) == 0 && nom[0] != '\0') return nom;
  return "(sans nom)";
}

std::string produit() {
  utsname systeme{};
  if (::uname(&systeme) != 0) return fmt::format("Orvath {}", coeur::version_du_programme);
  return fmt::format("Orvath {} ({} {})", coeur::version_du_programme, systeme.sysname, systeme.machine);
}

std::string demeler(const char* nom) {
  int statut = 0;
  std::unique_ptr<char, decltype(&std::free)> clair(abi::__cxa_demangle(nom, nullptr, nullptr, &statut), &std::free);
  return statut == 0 && clair ? std::string(clair.get()) : std::string(nom);
}

// The two frame sections of a block.
std::string pile_d_appels() {
  void* cadres[64];
  const int nombre = ::backtrace(cadres, 64);
  std::string trace = " trace :\n";
  std::string adresses = " adresses (module+décalage) :\n";
  for (int i = 0; i < nombre; ++i) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(cadres[i]);
    Dl_info info{};
    const bool connu = ::dladdr(cadres[i], &info) != 0;
    if (connu && info.dli_sname != nullptr) {
      trace += fmt::format("  {:>3}: {}+{:#x}\n", i, demeler(info.dli_sname),
                           adresse - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
    } else {
      trace += fmt::format("  {:>3}: {:#x}\n", i, adresse);
    }
    if (connu && info.dli_fname != nullptr) {
      adresses += fmt::format("  {:>3}: {}+{:#x}\n", i, info.dli_fname,
                              adresse - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    } else {
      adresses += fmt::format("  {:>3}: ?+{:#x}\n", i, adresse);
    }
  }
  return trace + adresses;
}

void rapport_aux_fichiers(std::string_view message, const LieuDePlantage& lieu) {
  const auto* fichiers = g_fichiers.load(std::memory_order_acquire);
  if (fichiers != nullptr && !fichiers->empty()) rapport_de_plantage(*fichiers, message, lieu);
}

std::string message_de_l_exception() {
  const std::exception_ptr exception = std::current_exception();
  if (!exception) return "terminate sans exception";
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "(message non textuel)";
  }
}

void sur_terminate() {
  if (!g_rapport_fait.exchange(true)) rapport_aux_fichiers(message_de_l_exception(), {});
  if (g_terminate_precedent != nullptr) g_terminate_precedent();
  std::abort();
}

const char* nom_du_signal(int numero) {
  switch (numero) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "?";
  }
}

void sur_signal(int numero, siginfo_t*, void*) {
  // Best effort: the process is going down anyway, and the block is worth
  // more than strict signal safety here.
  if (!g_rapport_fait.exchange(true)) {
    rapport_aux_fichiers(fmt::format("signal {} ({})", nom_du_signal(numero), ::strsignal(numero)), {});
  }
  // The handler was reset to the default action on entry: raising again
  // ends the process as the signal would have without the hook.
  ::raise(numero);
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

std::string entete_de_plantage(std::string_view horodatage, std::string_view message, const LieuDePlantage& lieu,
                               std::string_view fil) {
  return fmt::format("{} plantage : panique « {} » à {}:{}:{}, fil « {} », {}", horodatage, message,
                     lieu.fichier.empty() ? "?" : lieu.fichier, lieu.ligne, lieu.colonne, fil, produit());
}

void rapport_de_plantage(const std::vector<std::filesystem::path>& fichiers, std::string_view message,
                         const LieuDePlantage& lieu) {
  const std::string bloc = entete_de_plantage(horodatage_local(), message, lieu, nom_du_fil()) + "\n" + pile_d_appels();
  for (const std::filesystem::path& fichier : fichiers) {
    if (fichier.has_parent_path()) (void)coeur::creer_dossier_prive(fichier.parent_path());
    const int fd = ::open(fichier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    ecrire_tout(fd, bloc);
    ::close(fd);
  }
}

void installer_crochet_de_plantage() {
  g_terminate_precedent = std::set_terminate(&sur_terminate);

  static char pile_de_secours[64 * 1024];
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
  ecrire_tout(2, fmt::format("le fil « {} » a paniqué à {}:{}:{} :\n{}\n", nom_du_fil(), ou.fichier, ou.ligne,
                             ou.colonne, message));
  std::abort();
}

}  // namespace orvath::bureau
