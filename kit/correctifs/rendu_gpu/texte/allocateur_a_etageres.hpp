#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvath::kit::rendu_gpu {

struct RectangleAlloue {
  std::uint32_t id = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t largeur = 0;
  std::int32_t hauteur = 0;
};

// A rectangle allocator of the bucketed shelf kind over one texture:
// horizontal shelves stacked from the top, their heights rounded up to a
// bucket so that rectangles of close heights share a shelf, free spans of a
// shelf merged back on release, and a shelf that empties given back (the
// topmost one to the free height, the others to any height that fits).
// Alignment 1 x 1, one column.
class AllocateurAEtageres {
 public:
  // Sides below 65,535 pixels.
  AllocateurAEtageres(std::int32_t largeur, std::int32_t hauteur);

  // A rectangle of at least l x h; nothing when l or h is 0, too large, or
  // no room is left.
  std::optional<RectangleAlloue> allouer(std::int32_t l, std::int32_t h);
  // Gives back an allocation by id; an unknown id is ignored.
  void liberer(std::uint32_t id);

  bool vide() const { return allocations_.empty(); }
  std::size_t nombre_d_allocations() const { return allocations_.size(); }

 private:
  struct Plage {
    std::int32_t x;
    std::int32_t largeur;
  };
  struct Etagere {
    std::int32_t y;
    std::int32_t hauteur;
    std::vector<Plage> libres;  // sorted by x, never adjacent
    std::uint32_t occupees = 0;
  };
  struct Emplacement {
    std::size_t etagere;
    std::int32_t x;
    std::int32_t largeur;
  };

  static std::int32_t seau(std::int32_t h);
  std::optional<RectangleAlloue> placer(std::size_t etagere, std::int32_t l);

  std::int32_t largeur_;
  std::int32_t hauteur_;
  std::int32_t haut_libre_ = 0;  // first y not covered by a shelf
  std::vector<Etagere> etageres_;
  std::unordered_map<std::uint32_t, Emplacement> allocations_;
  std::uint32_t prochain_id_ = 1;
};

}  // namespace orvath::kit::rendu_gpu
