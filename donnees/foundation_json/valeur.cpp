#include "donnees/foundation_json/valeur.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "donnees/foundation_json/arene.hpp"
#include "donnees/foundation_json/nombres.hpp"

namespace orvath::donnees {

static_assert(std::endian::native == std::endian::little, "node layout assumes little-endian");
static_assert(sizeof(Valeur) == 16);
static_assert(sizeof(Chaine) == 16);
static_assert(sizeof(EntreeObjet) == 32);

namespace {

// Block modes, in byte 1 of a value node and byte 0 of a key.
constexpr unsigned char mode_tas = 0;
constexpr unsigned char mode_arene = 1;
constexpr unsigned char mode_en_ligne = 2;  // + number of inline bytes

constexpr std::size_t en_ligne_valeur = 14;
constexpr std::size_t en_ligne_cle = 15;

std::uint64_t lire_u64(const unsigned char* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void ecrire_u64(unsigned char* p, std::uint64_t v) noexcept { std::memcpy(p, &v, 8); }

// 48-bit lengths in bytes 2 to 7.
std::uint64_t lire_longueur(const unsigned char* corps) noexcept {
  std::uint64_t v = 0;
  std::memcpy(&v, corps + 2, 6);
  return v;
}
void ecrire_longueur(unsigned char* corps, std::uint64_t n) noexcept { std::memcpy(corps + 2, &n, 6); }

template <typename T>
T* lire_pointeur(const unsigned char* corps) noexcept {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(lire_u64(corps + 8)));
}
void ecrire_pointeur(unsigned char* corps, const void* p) noexcept {
  ecrire_u64(corps + 8, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)));
}

void* allouer_tas(std::size_t n) {
  void* p = std::malloc(n);
  if (!p) throw std::bad_alloc();
  return p;
}

// Copies with a few wide moves for the short texts that make most of a
// document, memcpy beyond.
inline void copier_texte(char* o, const char* p, std::size_t n) noexcept {
  if (n > 64) {
    std::memcpy(o, p, n);
  } else if (n > 32) {
    char a[16], b[16], c[16], d[16];
    std::memcpy(a, p, 16);
    std::memcpy(b, p + 16, 16);
    std::memcpy(c, p + n - 32, 16);
    std::memcpy(d, p + n - 16, 16);
    std::memcpy(o, a, 16);
    std::memcpy(o + 16, b, 16);
    std::memcpy(o + n - 32, c, 16);
    std::memcpy(o + n - 16, d, 16);
  } else if (n >= 16) {
    char a[16], b[16];
    std::memcpy(a, p, 16);
    std::memcpy(b, p + n - 16, 16);
    std::memcpy(o, a, 16);
    std::memcpy(o + n - 16, b, 16);
  } else if (n >= 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    std::memcpy(o, &a, 8);
    std::memcpy(o + n - 8, &b, 8);
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    std::memcpy(o, &a, 4);
    std::memcpy(o + n - 4, &b, 4);
  } else if (n > 0) {
    o[0] = p[0];
    o[n / 2] = p[n / 2];
    o[n - 1] = p[n - 1];
  }
}

// Writes a node's 16 bytes with one store: a node is often read back at
// once as a whole (moved), and a wide load of narrower stores stalls.
inline void poser(unsigned char* corps, std::uint64_t a, std::uint64_t b) noexcept {
#if defined(__SSE2__)
  _mm_storeu_si128(reinterpret_cast<__m128i*>(corps),
                   _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a)));
#else
  std::memcpy(corps, &a, 8);
  std::memcpy(corps + 8, &b, 8);
#endif
}

// The n <= 15 bytes at p as two little-endian words (bytes 0-7, 8-15),
// zero past n, from a few overlapping loads.
inline void octets_courts(const char* p, std::size_t n, std::uint64_t& bas,
                          std::uint64_t& haut) noexcept {
  bas = haut = 0;
  if (n >= 8) {
    std::memcpy(&bas, p, 8);
    if (n > 8) {
      std::uint64_t fin;
      std::memcpy(&fin, p + n - 8, 8);
      haut = fin >> (8 * (16 - n));
    }
  } else if (n >= 4) {
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    bas = std::uint64_t{a} | (std::uint64_t{b} << (8 * (n - 4)));
  } else if (n > 0) {
    bas = std::uint64_t{static_cast<unsigned char>(p[0])} |
          (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << (8 * (n / 2))) |
          (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << (8 * (n - 1)));
  }
}

// First word of a node: kind, mode, 48-bit length.
constexpr std::uint64_t tete(unsigned char genre, unsigned char mode, std::uint64_t longueur = 0) noexcept {
  return std::uint64_t{genre} | (std::uint64_t{mode} << 8) | (longueur << 16);
}

// The arena of an arena block: stored in the 8 bytes before it.
detail::Arene* arene_du_bloc(const void* bloc) noexcept {
  detail::Arene* a;
  std::memcpy(&a, static_cast<const char*>(bloc) - 8, sizeof a);
  return a;
}

// Heap array blocks: an 8-byte capacity, then the elements.
template <typename T>
T* allouer_tableau_tas(std::size_t capacite) {
  auto* bloc = static_cast<unsigned char*>(allouer_tas(8 + capacite * sizeof(T)));
  ecrire_u64(bloc, capacite);
  return reinterpret_cast<T*>(bloc + 8);
}
template <typename T>
std::size_t capacite_tas(const T* elements) noexcept {
  return lire_u64(reinterpret_cast<const unsigned char*>(elements) - 8);
}
template <typename T>
void liberer_tableau_tas(T* elements) noexcept {
  if (elements) std::free(reinterpret_cast<unsigned char*>(elements) - 8);
}

// A real's diagnostic form: shortest digits, at least one decimal digit,
// exponent form (as in 1e19, 1.5e-7) at magnitudes of 1e16 and more or
// below 1e-4.
template <typename Reel>
std::string affichage_reel(Reel v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  std::string s = std::signbit(v) ? "-" : "";
  if (v == 0) return s + "0.0";
  Reel a = std::fabs(v);
  ChiffresReel c = chiffres_les_plus_courts(a);
  std::string_view d(c.chiffres, static_cast<std::size_t>(c.nombre_de_chiffres));
  int n = c.nombre_de_chiffres;
  int e = c.exposant;
  if (a >= static_cast<Reel>(1e16) || a < static_cast<Reel>(1e-4)) {
    s += d.substr(0, 1);
    if (n > 1) {
      s += '.';
      s += d.substr(1);
    }
    return s + fmt::format("e{}", e);
  }
  if (e < 0) return s + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + std::string(d);
  if (e + 1 < n) {
    return s + std::string(d.substr(0, static_cast<std::size_t>(e + 1))) + "." +
           std::string(d.substr(static_cast<std::size_t>(e + 1)));
  }
  return s + std::string(d) + std::string(static_cast<std::size_t>(e + 1 - n), '0') + ".0";
}

}  // namespace

// ---------------------------------------------------------------- Nombre

double Nombre::en_reel() const noexcept {
  switch (genre()) {
    case Genre::Entier:
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Genre::NonSigne:
      return static_cast<double>(std::get<std::uint64_t>(v_));
    case Genre::Reel:
      return std::get<double>(v_);
    case Genre::Reel32:
      return static_cast<double>(std::get<float>(v_));
  }
  return 0;
}

std::string Nombre::affichage() const {
  switch (genre()) {
    case Genre::Entier:
      return fmt::format("Entier({})", entier());
    case Genre::NonSigne:
      return fmt::format("NonSigne({})", non_signe());
    case Genre::Reel:
      return "Reel(" + affichage_reel(reel()) + ")";
    case Genre::Reel32:
      return "Reel32(" + affichage_reel(reel32()) + ")";
  }
  return {};
}

bool operator==(const Nombre& a, const Nombre& b) noexcept {
  if (a.genre() != b.genre()) return false;
  switch (a.genre()) {
    case Nombre::Genre::Entier:
      return a.entier() == b.entier();
    case Nombre::Genre::NonSigne:
      return a.non_signe() == b.non_signe();
    case Nombre::Genre::Reel:
      return std::bit_cast<std::uint64_t>(a.reel()) == std::bit_cast<std::uint64_t>(b.reel());
    case Nombre::Genre::Reel32:
      return std::bit_cast<std::uint32_t>(a.reel32()) ==
             std::bit_cast<std::uint32_t>(b.reel32());
  }
  return false;
}

// ---------------------------------------------------------------- Chaine

void Chaine::initialiser(std::string_view t) {
  if (t.size() <= en_ligne_cle) {
    std::uint64_t bas, haut;
    octets_courts(t.data(), t.size(), bas, haut);
    poser(corps_.octets, (mode_en_ligne + t.size()) | (bas << 8), (bas >> 56) | (haut << 8));
    return;
  }
  auto* bloc = static_cast<char*>(allouer_tas(t.size()));
  std::memcpy(bloc, t.data(), t.size());
  poser(corps_.octets, mode_tas | (std::uint64_t{t.size()} << 16),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bloc)));
}

void Chaine::liberer() noexcept {
  detail::Liberation l;
  liberer_dans(l);
  l.rendre();
}

void Chaine::liberer_dans(detail::Liberation& l) noexcept {
  const unsigned char mode = corps_.octets[0];
  if (mode == mode_tas) {
    std::free(lire_pointeur<char>(corps_.octets));
  } else if (mode == mode_arene) {
    l.compter_bloc(lire_pointeur<char>(corps_.octets));
  }
}


Chaine& Chaine::operator=(const Chaine& autre) {
  if (this != &autre) {
    Chaine copie(autre);
    *this = std::move(copie);
  }
  return *this;
}

Chaine& Chaine::operator=(Chaine&& autre) noexcept {
  if (this != &autre) {
    liberer();
    corps_ = autre.corps_;
    autre.vider();
  }
  return *this;
}

// ---------------------------------------------------------------- Valeur

Valeur::Valeur(bool b) noexcept {
  poser(corps_.octets, tete(static_cast<unsigned char>(Genre::Booleen), 0), b ? 1 : 0);
}

Valeur::Valeur(Nombre n) noexcept {
  std::uint64_t bits = 0;
  switch (n.genre()) {
    case Nombre::Genre::Entier:
      bits = static_cast<std::uint64_t>(n.entier());
      break;
    case Nombre::Genre::NonSigne:
      bits = n.non_signe();
      break;
    case Nombre::Genre::Reel:
      bits = std::bit_cast<std::uint64_t>(n.reel());
      break;
    case Nombre::Genre::Reel32:
      bits = std::bit_cast<std::uint32_t>(n.reel32());
      break;
  }
  poser(corps_.octets,
        tete(static_cast<unsigned char>(Genre::Nombre), static_cast<unsigned char>(n.genre())), bits);
}

Valeur::Valeur(std::string_view t) {
  constexpr auto texte = static_cast<unsigned char>(Genre::Texte);
  if (t.size() <= en_ligne_valeur) {
    std::uint64_t bas, haut;
    octets_courts(t.data(), t.size(), bas, haut);
    poser(corps_.octets,
          tete(texte, static_cast<unsigned char>(mode_en_ligne + t.size())) | (bas << 16),
          (bas >> 48) | (haut << 16));
    return;
  }
  auto* bloc = static_cast<char*>(allouer_tas(t.size()));
  std::memcpy(bloc, t.data(), t.size());
  poser(corps_.octets, tete(texte, mode_tas, t.size()),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bloc)));
}

namespace {

// Moves the elements of a building vector into a new heap array.
template <typename T>
T* deplacer_dans_tas(std::vector<T>& source) {
  if (source.empty()) return nullptr;
  T* elements = allouer_tableau_tas<T>(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) new (elements + i) T(std::move(source[i]));
  return elements;
}

}  // namespace

Valeur::Valeur(Liste l) {
  corps_ = Corps{};
  corps_.octets[0] = static_cast<unsigned char>(Genre::Liste);
  corps_.octets[1] = mode_tas;
  ecrire_longueur(corps_.octets, l.size());
  ecrire_pointeur(corps_.octets, deplacer_dans_tas(l));
}

Valeur::Valeur(Objet o) {
  corps_ = Corps{};
  corps_.octets[0] = static_cast<unsigned char>(Genre::Objet);
  corps_.octets[1] = mode_tas;
  ecrire_longueur(corps_.octets, o.size());
  ecrire_pointeur(corps_.octets, deplacer_dans_tas(o));
}

Valeur::Valeur(const Valeur& autre) {
  corps_ = autre.corps_;
  switch (autre.genre()) {
    case Genre::Texte:
      if (autre.corps_.octets[1] < mode_en_ligne) {
        const std::string_view t = autre.texte();
        auto* bloc = static_cast<char*>(allouer_tas(t.size()));
        std::memcpy(bloc, t.data(), t.size());
        corps_.octets[1] = mode_tas;
        ecrire_pointeur(corps_.octets, bloc);
      }
      break;
    case Genre::Liste:
    case Genre::Objet: {
      // Copies always go to the heap: a copy is independent of the
      // document that the source came from.
      const std::size_t n = lire_longueur(autre.corps_.octets);
      corps_.octets[1] = mode_tas;
      if (n == 0) {
        ecrire_pointeur(corps_.octets, nullptr);
        break;
      }
      if (autre.est_liste()) {
        Valeur* elements = allouer_tableau_tas<Valeur>(n);
        const Valeur* source = autre.elements_de<Valeur>().data();
        std::size_t i = 0;
        try {
          for (; i < n; ++i) new (elements + i) Valeur(source[i]);
        } catch (...) {
          while (i > 0) elements[--i].~Valeur();
          liberer_tableau_tas(elements);
          throw;
        }
        ecrire_pointeur(corps_.octets, elements);
      } else {
        EntreeObjet* entrees = allouer_tableau_tas<EntreeObjet>(n);
        const EntreeObjet* source = autre.elements_de<EntreeObjet>().data();
        std::size_t i = 0;
        try {
          for (; i < n; ++i) new (entrees + i) EntreeObjet(source[i]);
        } catch (...) {
          while (i > 0) entrees[--i].~EntreeObjet();
          liberer_tableau_tas(entrees);
          throw;
        }
        ecrire_pointeur(corps_.octets, entrees);
      }
      break;
    }
    default:
      break;
  }
}

Valeur& Valeur::operator=(const Valeur& autre) {
  if (this != &autre) {
    Valeur copie(autre);
    *this = std::move(copie);
  }
  return *this;
}

Valeur& Valeur::operator=(Valeur&& autre) noexcept {
  if (this != &autre) {
    // The source may be a child of this value: detach it first.
    Corps pris = autre.corps_;
    autre.corps_ = Corps{};
    if (corps_.octets[0] >= static_cast<unsigned char>(Genre::Texte)) liberer();
    corps_ = pris;
  }
  return *this;
}


void Valeur::liberer() noexcept {
  detail::Liberation l;
  liberer_dans(l);
  l.rendre();
  corps_ = Corps{};
}

// Releases the node's blocks and its children's, without resetting the
// node (its owner is going away or resets it). Texts, the most common
// children, are handled in the loops without a call.
void Valeur::liberer_dans(detail::Liberation& l) noexcept {
  constexpr auto texte = static_cast<unsigned char>(Genre::Texte);
  auto liberer_enfant = [&l](Valeur& e) {
    const unsigned char g = e.corps_.octets[0];
    if (g < texte) return;
    if (g == texte) {
      const unsigned char m = e.corps_.octets[1];
      if (m == mode_arene) {
        l.compter_bloc(lire_pointeur<char>(e.corps_.octets));
      } else if (m == mode_tas) {
        std::free(lire_pointeur<char>(e.corps_.octets));
      }
      return;
    }
    e.liberer_dans(l);
  };
  const unsigned char mode = corps_.octets[1];
  switch (genre()) {
    case Genre::Texte:
      if (mode == mode_tas) {
        std::free(lire_pointeur<char>(corps_.octets));
      } else if (mode == mode_arene) {
        l.compter_bloc(lire_pointeur<char>(corps_.octets));
      }
      break;
    case Genre::Liste: {
      auto elements = elements_de<Valeur>();
      for (auto& e : elements) liberer_enfant(e);
      if (mode == mode_tas) {
        liberer_tableau_tas(elements.data());
      } else {
        l.compter_bloc(elements.data());
      }
      break;
    }
    case Genre::Objet: {
      auto entrees = elements_de<EntreeObjet>();
      for (auto& e : entrees) {
        if (e.cle.corps_.octets[0] < mode_en_ligne) e.cle.liberer_dans(l);
        liberer_enfant(e.valeur);
      }
      if (mode == mode_tas) {
        liberer_tableau_tas(entrees.data());
      } else {
        l.compter_bloc(entrees.data());
      }
      break;
    }
    default:
      break;
  }
}

std::string_view Valeur::nom_du_genre() const noexcept {
  switch (genre()) {
    case Genre::Nul: return "null";
    case Genre::Booleen: return "un booléen";
    case Genre::Nombre: return "un nombre";
    case Genre::Texte: return "un texte";
    case Genre::Liste: return "une liste";
    case Genre::Objet: return "un objet";
  }
  return {};
}


template <typename T>
void Valeur::ajouter_element(T element) {
  const std::size_t n = lire_longueur(corps_.octets);
  T* elements = lire_pointeur<T>(corps_.octets);
  const bool tas = corps_.octets[1] == mode_tas;
  if (!tas || !elements || capacite_tas(elements) == n) {
    // A new heap array: the old elements are moved over bit for bit, the
    // old block released (an arena block keeps its elements' own blocks).
    const std::size_t capacite = n < 4 ? 4 : n * 2;
    T* nouveaux = allouer_tableau_tas<T>(capacite);
    if (n) std::memcpy(static_cast<void*>(nouveaux), static_cast<const void*>(elements), n * sizeof(T));
    if (tas) {
      liberer_tableau_tas(elements);
    } else {
      arene_du_bloc(elements)->relacher();
    }
    elements = nouveaux;
    corps_.octets[1] = mode_tas;
    ecrire_pointeur(corps_.octets, elements);
  }
  new (elements + n) T(std::move(element));
  ecrire_longueur(corps_.octets, n + 1);
}

void Valeur::ajouter(Valeur element) {
  assert(est_liste());
  ajouter_element<Valeur>(std::move(element));
}

void Valeur::ajouter_entree(Chaine cle, Valeur valeur) {
  assert(est_objet());
  ajouter_element<EntreeObjet>(EntreeObjet{std::move(cle), std::move(valeur)});
}

bool operator==(const Valeur& a, const Valeur& b) noexcept {
  if (a.genre() != b.genre()) return false;
  switch (a.genre()) {
    case Valeur::Genre::Nul:
      return true;
    case Valeur::Genre::Booleen:
      return a.booleen() == b.booleen();
    case Valeur::Genre::Nombre:
      return a.nombre() == b.nombre();
    case Valeur::Genre::Texte:
      return a.texte() == b.texte();
    case Valeur::Genre::Liste: {
      auto x = a.liste();
      auto y = b.liste();
      return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
    case Valeur::Genre::Objet: {
      auto x = a.entrees();
      auto y = b.entrees();
      return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
  }
  return false;
}

Valeur envelopper_variante(std::optional<std::string_view> variante, Valeur valeur) {
  if (!variante) return valeur;
  Valeur::Objet o;
  o.push_back(EntreeObjet{Chaine(*variante), std::move(valeur)});
  return Valeur(std::move(o));
}

// ---------------------------------------------------------------- Arene

namespace detail {

Arene* Arene::creer(std::size_t capacite) {
  auto* a = new Arene();
  a->taille_suivante_ = capacite < 4096 ? 4096 : capacite;
  return a;
}

void Arene::nouveau_morceau(std::size_t n) {
  std::size_t taille = taille_suivante_;
  if (taille < n + sizeof(Morceau)) taille = n + sizeof(Morceau);
  auto* m = static_cast<Morceau*>(allouer_tas(taille));
  m->suivant = morceaux_;
  m->taille = taille;
  morceaux_ = m;
  courant_ = reinterpret_cast<char*>(m) + sizeof(Morceau);
  fin_ = reinterpret_cast<char*>(m) + taille;
  // Later pieces grow, so that a document read with a poor first guess
  // still takes few pieces.
  taille_suivante_ = taille * 2;
}

void Arene::valider() noexcept {
  // The count now holds biais + 1 - (nodes released so far); it must hold
  // 1 + (nodes made) - (nodes released).
  references_.fetch_sub(biais - noeuds_construits_, std::memory_order_acq_rel);
  noeuds_construits_ = 0;
}

void Arene::detruire() noexcept {
  Morceau* m = morceaux_;
  while (m) {
    Morceau* suivant = m->suivant;
    std::free(m);
    m = suivant;
  }
  delete this;
}

Valeur Construction::texte(Arene& arene, const char* d, std::size_t n) {
  if (n <= en_ligne_valeur) {
    std::uint64_t bas, haut;
    octets_courts(d, n, bas, haut);
    Valeur v;
    poser(v.corps_.octets,
          tete(static_cast<unsigned char>(Valeur::Genre::Texte),
               static_cast<unsigned char>(mode_en_ligne + n)) |
              (bas << 16),
          (bas >> 48) | (haut << 16));
    return v;
  }
  auto* bloc = static_cast<char*>(arene.allouer(8 + n));
  Arene* a = &arene;
  std::memcpy(bloc, &a, 8);
  copier_texte(bloc + 8, d, n);
  arene.compter_noeud();
  Valeur v;
  poser(v.corps_.octets, tete(static_cast<unsigned char>(Valeur::Genre::Texte), mode_arene, n),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bloc + 8)));
  return v;
}

Chaine Construction::cle(Arene& arene, const char* d, std::size_t n) {
  if (n <= en_ligne_cle) {
    std::uint64_t bas, haut;
    octets_courts(d, n, bas, haut);
    Chaine c;
    poser(c.corps_.octets, (mode_en_ligne + n) | (bas << 8), (bas >> 56) | (haut << 8));
    return c;
  }
  auto* bloc = static_cast<char*>(arene.allouer(8 + n));
  Arene* a = &arene;
  std::memcpy(bloc, &a, 8);
  copier_texte(bloc + 8, d, n);
  arene.compter_noeud();
  Chaine c;
  poser(c.corps_.octets, mode_arene | (std::uint64_t{n} << 16),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bloc + 8)));
  return c;
}

Valeur Construction::entier(std::int64_t n) noexcept {
  Valeur v;
  poser(v.corps_.octets,
        tete(static_cast<unsigned char>(Valeur::Genre::Nombre),
             static_cast<unsigned char>(Nombre::Genre::Entier)),
        static_cast<std::uint64_t>(n));
  return v;
}

Valeur Construction::non_signe(std::uint64_t n) noexcept {
  Valeur v;
  poser(v.corps_.octets,
        tete(static_cast<unsigned char>(Valeur::Genre::Nombre),
             static_cast<unsigned char>(Nombre::Genre::NonSigne)),
        n);
  return v;
}

Valeur Construction::reel(double r) noexcept {
  Valeur v;
  poser(v.corps_.octets,
        tete(static_cast<unsigned char>(Valeur::Genre::Nombre),
             static_cast<unsigned char>(Nombre::Genre::Reel)),
        std::bit_cast<std::uint64_t>(r));
  return v;
}

namespace {

template <typename T>
T* tableau_arene(Arene& arene, T* source, std::size_t n) {
  auto* bloc = static_cast<char*>(arene.allouer(8 + n * sizeof(T)));
  Arene* a = &arene;
  std::memcpy(bloc, &a, 8);
  T* elements = reinterpret_cast<T*>(bloc + 8);
  std::memcpy(static_cast<void*>(elements), static_cast<const void*>(source), n * sizeof(T));
  arene.compter_noeud();
  return elements;
}

}  // namespace

Valeur Construction::liste(Arene& arene, Valeur* elements, std::size_t n) {
  Valeur v;
  v.corps_.octets[0] = static_cast<unsigned char>(Valeur::Genre::Liste);
  if (n == 0) {
    v.corps_.octets[1] = mode_tas;
    return v;
  }
  Valeur* places = tableau_arene(arene, elements, n);
  for (std::size_t i = 0; i < n; ++i) oublier(elements[i]);
  poser(v.corps_.octets, tete(static_cast<unsigned char>(Valeur::Genre::Liste), mode_arene, n),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(places)));
  return v;
}

Valeur Construction::objet(Arene& arene, EntreeObjet* entrees, std::size_t n) {
  Valeur v;
  v.corps_.octets[0] = static_cast<unsigned char>(Valeur::Genre::Objet);
  if (n == 0) {
    v.corps_.octets[1] = mode_tas;
    return v;
  }
  EntreeObjet* places = tableau_arene(arene, entrees, n);
  for (std::size_t i = 0; i < n; ++i) oublier(entrees[i]);
  poser(v.corps_.octets, tete(static_cast<unsigned char>(Valeur::Genre::Objet), mode_arene, n),
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(places)));
  return v;
}

}  // namespace detail

}  // namespace orvath::donnees
