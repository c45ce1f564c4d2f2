#pragma once

#include <cstddef>
#include <new>

namespace orvath::cadriciel::cadre {

// Blocks of one size kept for reuse by the thread that freed them: the
// elements of a view are built and dropped at every frame, by the
// thousand and all of the same few sizes, more than the general
// allocator's small caches hold. A freed block goes back on its thread's
// list (up to `octets_gardes` bytes), the next element of that size takes
// it. Under the address sanitizer blocks go straight back to the system
// so that a use after free is still caught.
template <std::size_t Taille>
class ReserveDeBlocs {
 public:
  static constexpr std::size_t octets_gardes = std::size_t{8} << 20;

  static void* prendre() {
#ifndef __SANITIZE_ADDRESS__
    Liste& l = liste();
    if (l.tete) {
      Bloc* b = l.tete;
      l.tete = b->suivant;
      --l.nombre;
      return b;
    }
#endif
    return ::operator new(Taille);
  }

  static void rendre(void* p) {
#ifndef __SANITIZE_ADDRESS__
    Liste& l = liste();
    if (l.nombre < octets_gardes / Taille) {
      auto* b = ::new (p) Bloc;
      b->suivant = l.tete;
      l.tete = b;
      ++l.nombre;
      return;
    }
#endif
    ::operator delete(p);
  }

 private:
  static_assert(Taille >= sizeof(void*));
  struct Bloc {
    Bloc* suivant = nullptr;
  };
  struct Liste {
    Bloc* tete = nullptr;
    std::size_t nombre = 0;
    Liste() = default;
    Liste(const Liste&) = delete;
    Liste& operator=(const Liste&) = delete;
    ~Liste() {
      while (tete) {
        Bloc* b = tete;
        tete = b->suivant;
        ::operator delete(b);
      }
    }
  };
  static Liste& liste() {
    thread_local Liste l;
    return l;
  }
};

}  // namespace orvath::cadriciel::cadre
