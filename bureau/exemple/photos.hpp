#pragma once
// The sample photos: landscapes painted in the tint of a colour at an
// aspect ratio, as PNG bytes kept for the whole run, and the same photo
// written once as a file for the answers that must carry a path.
//
//   auto octets = photo_exemple(0x4A7FB5, 9, 16);          // 480 x 640
//   auto chemin = fichier_photo_exemple(0x4A7FB5, 9, 16);  // ".../photo-4a7fb5-9x16.png"
//
// The files lie in the folder "expressions" of the sample mode's private
// folder (dossier_exemple.hpp); each is written to a new temporary name of
// that folder (created exclusively) and renamed into place, so a writer
// killed half-way leaves no file under the final name and blocks nobody.
// Safe from any thread: the files' lock is taken before the cache's, never
// the reverse, and painting happens outside the cache's lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "bureau/composants/image_partagee.hpp"
#include "bureau/instance.hpp"

namespace orvath::bureau::exemple {

// 480 wide; height = hauteur x 480 / largeur (a ratio of 0 counts 1),
// raised to 120 and limited to 640.
std::pair<std::uint32_t, std::uint32_t> taille_de_photo(std::uint32_t largeur, std::uint32_t hauteur) noexcept;

// The RGBA pixels of the photo (the size above, top row first).
std::vector<std::uint8_t> peindre_photo(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur);

// The PNG bytes, painted on first use; none when encoding fails.
ImagePartagee photo_exemple(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur);

// "photo-" + the tint in six lower-case hexadecimal digits + "-" + ratio
// "{largeur}x{hauteur}" + ".png".
std::string nom_de_fichier_photo(std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur);

// The photo's file, written on first use; none when the folder or the file
// cannot be made. A plain file of that name is answered as it is; anything
// else there (a link, for one) is replaced by the photo, never followed.
std::optional<std::filesystem::path> fichier_photo_exemple(
    std::uint32_t teinte, std::uint32_t largeur, std::uint32_t hauteur,
    const EnvironnementDInstance& environnement = environnement_d_instance());

}  // namespace orvath::bureau::exemple
