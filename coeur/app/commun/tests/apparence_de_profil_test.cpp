// The written form of the profile appearance record.

#include "coeur/app/commun/apparence_de_profil.hpp"

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"

namespace orvath::coeur::commun {
namespace {

std::string ecrit(const ApparenceDeProfil& a) {
  auto v = ecrire_apparence_de_profil(donnees::StrategieDate::MillisecondesDepuis1970, a);
  EXPECT_TRUE(v);
  return v ? essais::texte(*v) : std::string();
}

TEST(ApparenceDeProfil, FormesEcrites) {
  ApparenceDeProfil version_seule;
  version_seule.v = 1;
  EXPECT_EQ(ecrit(version_seule), R"({"v":1,"couleurs":null})");

  ApparenceDeProfil complete;
  complete.v = 2;
  complete.couleurs = std::vector<std::string>{"#ff0000", "#00ff00", "#ff0000"};
  complete.decoration = Ornement{"givre", 3};
  complete.effet = Ornement{"neige", -12};
  complete.plaque = Ornement{"aurore/nuit", 0};
  complete.pseudo = StylePseudo{PoliceDePseudo::PlexMono, std::vector<std::string>{"#123456"},
                                EffetDePseudo::Lueur};
  EXPECT_EQ(ecrit(complete),
            R"({"v":2,"couleurs":["#ff0000","#00ff00","#ff0000"],"decoration":"givre@3",)"
            R"("effet":"neige@-12","plaque":"aurore\/nuit@0",)"
            R"("pseudo":{"police":"plex-mono","couleurs":["#123456"],"effet":"lueur"}})");

  ApparenceDeProfil style_seul;
  style_seul.couleurs = std::vector<std::string>{};
  style_seul.pseudo = StylePseudo{};
  EXPECT_EQ(ecrit(style_seul), R"({"v":0,"couleurs":[],"pseudo":{"couleurs":null}})");
}

TEST(ApparenceDeProfil, NomsDesPolicesEtDesEffets) {
  const std::pair<PoliceDePseudo, std::string_view> polices[] = {
      {PoliceDePseudo::Plex, "plex"},         {PoliceDePseudo::PlexMono, "plex-mono"},
      {PoliceDePseudo::Serif, "serif"},       {PoliceDePseudo::Ronde, "ronde"},
      {PoliceDePseudo::Manuscrite, "manuscrite"}, {PoliceDePseudo::Pixel, "pixel"},
      {PoliceDePseudo::Etroite, "etroite"},   {PoliceDePseudo::Grasse, "grasse"}};
  for (const auto& [p, nom] : polices) EXPECT_EQ(nom_de_police(p), nom);
  const std::pair<EffetDePseudo, std::string_view> effets[] = {{EffetDePseudo::Aucun, "aucun"},
                                                                {EffetDePseudo::Reflet, "reflet"},
                                                                {EffetDePseudo::Lueur, "lueur"},
                                                                {EffetDePseudo::Contour, "contour"}};
  for (const auto& [e, nom] : effets) EXPECT_EQ(nom_d_effet(e), nom);
}

}  // namespace
}  // namespace orvath::coeur::commun
