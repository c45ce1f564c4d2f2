#pragma once

// Internal to the dialect: the arena that holds the blocks of a document
// read from text, and the construction of nodes inside it. Not for use
// outside foundation_json.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees::detail {

// A reference-counted bump allocator. Every node that holds one of its
// blocks holds one reference; the arena frees its memory when the last
// reference goes, on whichever thread that happens.
//
// While a document is being built, its nodes take no reference one by one:
// the count starts with a large bias that node releases cannot exhaust, and
// `valider` replaces the bias with the number of nodes made.
class Arene {
 public:
  // A new arena whose first piece has room for about `capacite` bytes; the
  // caller holds one reference.
  static Arene* creer(std::size_t capacite);

  // `n` bytes aligned on 8, never null (running out of memory ends the
  // program, as std::bad_alloc would).
  void* allouer(std::size_t n) {
    n = (n + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(fin_ - courant_) < n) nouveau_morceau(n);
    void* p = courant_;
    courant_ += n;
    return p;
  }

  // Counts a node made with one of this arena's blocks, during building.
  void compter_noeud() noexcept { ++noeuds_construits_; }
  // Ends building: from now on the count is exact.
  void valider() noexcept;

  // The bounds of the piece holding `bloc`, one of this arena's blocks.
  void morceau_de(std::uintptr_t bloc, std::uintptr_t& debut, std::uintptr_t& fin) const noexcept {
    for (const Morceau* m = morceaux_; m; m = m->suivant) {
      const auto d = reinterpret_cast<std::uintptr_t>(m);
      if (bloc >= d && bloc < d + m->taille) {
        debut = d;
        fin = d + m->taille;
        return;
      }
    }
  }

  void retenir() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }
  void relacher(std::uint64_t n = 1) noexcept {
    if (references_.fetch_sub(n, std::memory_order_acq_rel) == n) detruire();
  }

 private:
  struct Morceau {
    Morceau* suivant;
    std::size_t taille;
  };
  static constexpr std::uint64_t biais = std::uint64_t{1} << 62;

  Arene() = default;
  void nouveau_morceau(std::size_t n);
  void detruire() noexcept;

  std::atomic<std::uint64_t> references_{biais + 1};
  std::uint64_t noeuds_construits_ = 0;
  Morceau* morceaux_ = nullptr;
  char* courant_ = nullptr;
  char* fin_ = nullptr;
  std::size_t taille_suivante_ = 0;
};

// References released while a tree is destroyed, gathered by arena so that
// a whole document costs one atomic operation. A reference is counted only
// once the node no longer needs its block, and the count is handed back at
// the latest when the destruction ends.
//
// The arena of a block is written in the 8 bytes before it; to spare the
// walk a memory access per block, the bounds of the last piece met are
// kept, and a block inside them is counted at once.
struct Liberation {
  Arene* arene = nullptr;
  std::uint64_t nombre = 0;
  std::uintptr_t debut = 0;
  std::uintptr_t fin = 0;

  void compter_bloc(const void* bloc) noexcept {
    const auto b = reinterpret_cast<std::uintptr_t>(bloc);
    if (b >= debut && b < fin) {
      ++nombre;
      return;
    }
    Arene* a;
    std::memcpy(&a, static_cast<const char*>(bloc) - 8, sizeof a);
    if (a != arene) {
      rendre();
      arene = a;
    }
    a->morceau_de(b, debut, fin);
    ++nombre;
  }
  void rendre() noexcept {
    if (arene) arene->relacher(nombre);
    arene = nullptr;
    nombre = 0;
    debut = fin = 0;
  }
};

// Making nodes directly, for the text reader. Nodes placed in arena arrays
// are moved there bit for bit (a node is trivially relocatable): the
// source slots must then be forgotten, never destroyed.
class Construction {
 public:
  static Valeur texte(Arene& arene, const char* d, std::size_t n);
  static Valeur entier(std::int64_t n) noexcept;
  static Valeur non_signe(std::uint64_t n) noexcept;
  static Valeur reel(double r) noexcept;
  static Chaine cle(Arene& arene, const char* d, std::size_t n);
  // Moves `n` nodes starting at `elements` into a new arena list.
  static Valeur liste(Arene& arene, Valeur* elements, std::size_t n);
  static Valeur objet(Arene& arene, EntreeObjet* entrees, std::size_t n);
  // Turns a slot whose node was moved away bit for bit back into `Nul`
  // without releasing anything.
  static void oublier(Valeur& v) noexcept { v.corps_ = Valeur::Corps{}; }
  static void oublier(EntreeObjet& e) noexcept {
    e.valeur.corps_ = Valeur::Corps{};
    e.cle.vider();
  }
};

}  // namespace orvath::donnees::detail
