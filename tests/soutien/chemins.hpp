#pragma once
// The folders and programs that tests read, fixed when the build is
// configured. They reach the tests through one source that the build
// generates (tests/soutien/CMakeLists.txt) rather than through compile
// definitions, so that every other test object is the same in every clone
// (and comes from the compiler cache).
//
//   const auto fichier = essais::vecteurs() + "/wycheproof/mlkem_1024_test.json";

#include <string>

namespace orvath::essais {

// The clone's root.
const std::string& racine();
// The known-answer vectors (the shared "vectors" folder beside the clone,
// unless the build names another).
const std::string& vecteurs();
// The npm test peers (scripts/installer-pairs): "node_modules" inside.
const std::string& pairs();
// The npm build tools (scripts/installer-outils): the IBM Plex fonts.
const std::string& outils();
// The build folder.
const std::string& construction();
// The built programs.
const std::string& programme_orvath();
const std::string& programme_crochet();
// The test driver (tests/pilote).
const std::string& programme_pilote();

}  // namespace orvath::essais
