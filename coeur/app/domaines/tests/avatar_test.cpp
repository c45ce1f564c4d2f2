// Avatar codes and pose tokens.
#include <gtest/gtest.h>

#include <string>

#include "coeur/app/domaines/avatar.hpp"

namespace orvath::coeur::domaines {
namespace {

TEST(CodeAvatar, LectureStricteEtEcriture) {
  EXPECT_EQ(lire_code_avatar("13r1129801006201"), avatar_par_defaut);
  EXPECT_EQ(ecrire_code_avatar(avatar_par_defaut), "13r1129801006201");
  EXPECT_EQ(ecrire_code_avatar(Avatar{}), "1000000000000000");
  for (const char* refuse : {"13R1129801006201", "13r112980100620", "13r11298010062010", "23r1129801006201",
                             "10z0000000000000", "1700000000000000"}) {
    EXPECT_FALSE(lire_code_avatar(refuse)) << refuse;
  }
  const auto haut = lire_code_avatar("10y0000000000000");
  ASSERT_TRUE(haut);
  EXPECT_EQ((*haut)[1], 34);
}

TEST(PoseAvatar, JetonsAliasCadragesEtRefus) {
  struct Cas {
    std::string texte;
    const char* expression;  // nullptr: no pose
  };
  const Cas cas[] = {
      {"  <pose:joie/13r1129801006201>\n", "joie"},
      {"<pose:salut/13R1129801006201>", "joie"},
      {"<pose:joie/buste/13r1129801006201>", "joie"},
      {"<pose:bof/pied/13r1129801006201>", "doute"},
      {"<pose:joie/dos/13r1129801006201>", nullptr},
      {"<pose:joie>", nullptr},
      {"<pose:inconnue/13r1129801006201>", nullptr},
      {"<pose:joie/13r1129801006201", nullptr},
      {"<pose:joie/2" + std::string(15, '0') + ">", nullptr},
      {"<pose:joie/" + std::string(48, '1') + ">", nullptr},  // over 60 characters
      {"dis <pose:joie/13r1129801006201>", nullptr},
  };
  for (const Cas& c : cas) {
    const auto pose = lire_pose_avatar(c.texte);
    if (!c.expression) {
      EXPECT_FALSE(pose) << c.texte;
      continue;
    }
    ASSERT_TRUE(pose) << c.texte;
    EXPECT_EQ(pose->expression->id, c.expression) << c.texte;
    EXPECT_EQ(pose->avatar, avatar_par_defaut) << c.texte;
  }
  // A digit beyond its part's options keeps the default of that part.
  const auto souple = lire_code_avatar_souple("1zzzzzzzzzzzzzzzzz");
  ASSERT_TRUE(souple);
  EXPECT_EQ((*souple)[1], 27);
  EXPECT_EQ(jeton_de_pose("rire", avatar_par_defaut), "<pose:rire/13r1129801006201>");
  EXPECT_EQ(lire_pose_avatar(jeton_de_pose("rire", avatar_par_defaut))->expression->emoji, "😂");
}

}  // namespace
}  // namespace orvath::coeur::domaines
