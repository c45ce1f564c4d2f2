#include "coeur/app/messagerie/reponse_a_effacer.hpp"

#include <gtest/gtest.h>

namespace orvath::coeur::messagerie {
namespace {

TEST(ReponseAEffacer, ListesVidesEnFormeCanonique) {
  EXPECT_EQ(reponse_a_effacer_vide(), R"({"conversations":[],"messages":[],"notifications":[]})");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
