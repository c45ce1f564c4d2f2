#include "coeur/fil/alimenter_tube.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace orvath::coeur {

namespace {

// Keeps SIGPIPE away from the process while this thread writes: blocked on
// this thread, a SIGPIPE raised by our own write stays pending here and is
// taken back before the mask is restored.
class SansSigpipe {
 public:
  SansSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t deja;
    sigpending(&deja);
    deja_en_attente_ = sigismember(&deja, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &ancien_);
  }
  ~SansSigpipe() {
    if (!deja_en_attente_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &ancien_, nullptr);
  }

 private:
  sigset_t pipe_{};
  sigset_t ancien_{};
  bool deja_en_attente_ = false;
};

}  // namespace

std::expected<void, ErreurDEcriture> alimenter_tube(int descripteur, std::vector<unsigned char> octets) {
  std::expected<void, ErreurDEcriture> issue;
  {
    SansSigpipe garde;
    std::size_t ecrits = 0;
    while (ecrits < octets.size()) {
      const ssize_t n = ::write(descripteur, octets.data() + ecrits, octets.size() - ecrits);
      if (n < 0) {
        if (errno == EINTR) continue;
        const std::error_code code(errno, std::system_category());
        issue = std::unexpected(ErreurDEcriture{code, code.message()});
        break;
      }
      if (n == 0) {
        issue = std::unexpected(
            ErreurDEcriture{std::make_error_code(std::errc::io_error), "failed to write whole buffer"});
        break;
      }
      ecrits += static_cast<std::size_t>(n);
    }
  }
  ::close(descripteur);
  octets.clear();
  octets.shrink_to_fit();
  return issue;
}

}  // namespace orvath::coeur
