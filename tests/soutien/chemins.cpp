#include "tests/soutien/chemins.hpp"

// Defined by the source that the build generates.
namespace orvath::essais::configure {
extern const char* const racine;
extern const char* const vecteurs;
extern const char* const pairs;
extern const char* const outils;
extern const char* const construction;
extern const char* const programme_orvath;
extern const char* const programme_crochet;
}  // namespace orvath::essais::configure

namespace orvath::essais {

const std::string& racine() {
  static const std::string s = configure::racine;
  return s;
}
const std::string& vecteurs() {
  static const std::string s = configure::vecteurs;
  return s;
}
const std::string& pairs() {
  static const std::string s = configure::pairs;
  return s;
}
const std::string& outils() {
  static const std::string s = configure::outils;
  return s;
}
const std::string& construction() {
  static const std::string s = configure::construction;
  return s;
}
const std::string& programme_orvath() {
  static const std::string s = configure::programme_orvath;
  return s;
}
const std::string& programme_crochet() {
  static const std::string s = configure::programme_crochet;
  return s;
}

}  // namespace orvath::essais
