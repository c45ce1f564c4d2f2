// Message media, mentions, free values and notification levels.

#include <limits>

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"
#include "coeur/app/communautes/media_communaute.hpp"
#include "coeur/app/communautes/mention_communaute.hpp"
#include "coeur/app/communautes/niveau_de_notification.hpp"
#include "coeur/app/communautes/profil_communautaire.hpp"
#include "coeur/app/communautes/valeur_libre.hpp"

namespace orvath::coeur::communautes {
namespace {

using essais::json;
constexpr auto ms = donnees::StrategieDate::MillisecondesDepuis1970;

// The field reader handed the value of entry "v" of `objet`.
template <typename Lecteur>
auto par_le_champ(std::string_view objet, Lecteur&& lire) {
  auto acces = donnees::acces_objet(json(objet), ms);
  EXPECT_TRUE(acces);
  EXPECT_EQ(acces->membre_suivant(), "v");
  return lire(*acces);
}

TEST(MediaCommunaute, Lectures) {
  auto nul = par_le_champ(R"({"v":null})", [](auto& a) { return lire_media_optionnel(a); });
  ASSERT_TRUE(nul);
  EXPECT_FALSE(*nul);

  auto photo = lire_media_optionnel(json(R"({"kind":"photo","body":""})"), ms);
  ASSERT_TRUE(photo && *photo);
  EXPECT_EQ(**photo, (MediaCommunaute{GenreDeMedia::Photo, {}, std::nullopt}));

  auto video = lire_media_optionnel(
      json(R"({"body":"AQI=","kind":{"video":null},"animated":false,"kind":"audio","x":1})"), ms);
  ASSERT_TRUE(video && *video);
  EXPECT_EQ(**video, (MediaCommunaute{GenreDeMedia::Video, {1, 2}, false}));
  EXPECT_EQ(essais::texte(ecrire_media(**video)), R"({"kind":"video","body":"AQI=","animated":false})");
  EXPECT_EQ(essais::texte(ecrire_media({GenreDeMedia::Fichier, {}, std::nullopt})),
            R"({"kind":"fichier","body":""})");

  struct Cas {
    std::string_view texte, erreur;
  };
  const Cas cas[] = {
      {R"({"kind":{"video":1,"photo":2},"body":""})", "une valeur d'énumération attendu, un objet trouvé"},
      {R"({"kind":{},"body":""})", "une valeur d'énumération attendu, un objet trouvé"},
      {R"({"kind":3,"body":""})", "une valeur d'énumération attendu, un nombre trouvé"},
      {R"({"kind":"image","body":""})",
       "unknown variant `image`, expected one of `photo`, `video`, `audio`, `fichier`"},
      {R"({"kind":"Photo","body":""})",
       "unknown variant `Photo`, expected one of `photo`, `video`, `audio`, `fichier`"},
      {R"({})", "missing field `kind`"},
      {R"({"kind":"photo"})", "missing field `body`"},
      {R"({"kind":"photo","body":"","animated":"non"})", "un booléen attendu, un texte trouvé"},
      {R"([])", "un objet attendu, une liste trouvé"},
  };
  for (const auto& c : cas) {
    auto r = lire_media_optionnel(json(c.texte), ms);
    ASSERT_FALSE(r) << c.texte;
    EXPECT_EQ(r.error().message(), c.erreur) << c.texte;
  }
  donnees::AccesObjet sans_valeur(donnees::Valeur::nouvel_objet(), ms);
  EXPECT_EQ(lire_media_optionnel(sans_valeur).error().message(), "valeur sans clé");
}

TEST(MentionCommunaute, Cibles) {
  struct Cas {
    std::string_view qui;
    std::optional<CibleDeMention> cible;  // nothing: the error "qui"
  };
  const Cas cas[] = {
      {"everyone", MentionDeTous{}},
      {"here", MentionDesPresents{}},
      {"role:1", MentionDeRole{1}},
      {"role:10000", MentionDeRole{10000}},
      {"role:+7", MentionDeRole{7}},
      {"role:0", std::nullopt},
      {"role:10001", std::nullopt},
      {"role:", std::nullopt},
      {"role:-3", std::nullopt},
      {"Here", MentionDeMembre{{0x1D, 0xEA, 0xDE}}},  // not "here": Base64
      {"", MentionDeMembre{{}}},
      {"AQID", MentionDeMembre{{1, 2, 3}}},
      {"tout le monde", std::nullopt},
  };
  for (const auto& c : cas) {
    auto r = lire_cible_de_mention(c.qui);
    if (c.cible) {
      ASSERT_TRUE(r) << c.qui;
      EXPECT_EQ(*r, *c.cible) << c.qui;
    } else {
      ASSERT_FALSE(r) << c.qui;
      EXPECT_EQ(r.error().message(), "qui");
    }
  }
  EXPECT_EQ(texte_de_cible(MentionDeRole{12}), "role:12");
  EXPECT_EQ(texte_de_cible(MentionDeMembre{{0xFB, 0xFF}}), "+/8=");
}

TEST(MentionCommunaute, Listes) {
  auto vide = lire_mentions(json("[]"), ms);
  ASSERT_TRUE(vide && *vide);
  EXPECT_TRUE((*vide)->empty());
  auto nul = par_le_champ(R"({"v":null})", [](auto& a) { return lire_mentions(a); });
  ASSERT_TRUE(nul);
  EXPECT_FALSE(*nul);

  auto lues = lire_mentions(
      json(R"([{"longueur":3,"debut":-1,"qui":"role:5","x":0},{"qui":"everyone","debut":0,"longueur":8}])"), ms);
  ASSERT_TRUE(lues && *lues) << lues.error().affichage();
  EXPECT_EQ((**lues)[0].debut, 18446744073709551615u);
  EXPECT_EQ(essais::texte(ecrire_mentions(**lues)),
            R"([{"qui":"role:5","debut":-1,"longueur":3},{"qui":"everyone","debut":0,"longueur":8}])");

  struct Cas {
    std::string_view texte, erreur;
  };
  const Cas cas[] = {
      {R"({})", "une liste attendu, un objet trouvé"},
      {R"([1])", "un objet attendu, un nombre trouvé"},
      {R"([{"debut":0,"longueur":1}])", "missing field `qui`"},
      {R"([{"longueur":1}])", "missing field `qui`"},
      {R"([{"qui":"here","longueur":1}])", "missing field `debut`"},
      {R"([{"qui":"here","debut":0}])", "missing field `longueur`"},
      {R"([{"qui":"here","debut":0,"longueur":1},{"qui":"role:0","debut":0,"longueur":1}])", "qui"},
      {R"([{"qui":"here","debut":0.5,"longueur":1}])", "Reel(0.5) n'est pas un entier"},
  };
  for (const auto& c : cas) {
    auto r = lire_mentions(json(c.texte), ms);
    ASSERT_FALSE(r) << c.texte;
    EXPECT_EQ(r.error().message(), c.erreur) << c.texte;
  }
}

TEST(ValeurLibre, NormaliseLesNombresEtGardeLaPremiereCle) {
  donnees::Valeur::Objet interieur;
  interieur.push_back({donnees::Chaine("r"), donnees::Valeur::reel32(0.5f)});
  interieur.push_back({donnees::Chaine("u"), donnees::Valeur::non_signe(5)});
  interieur.push_back({donnees::Chaine("u"), donnees::Valeur::non_signe(6)});
  interieur.push_back(
      {donnees::Chaine("g"), donnees::Valeur::non_signe(std::numeric_limits<std::uint64_t>::max())});
  donnees::Valeur::Liste liste;
  liste.push_back(donnees::Valeur(std::move(interieur)));
  liste.push_back(json(R"({"a":1,"a":2,"b":[null,true,"t",-3,2.5]})"));
  auto r = relire_valeur(donnees::Valeur(std::move(liste)), ms);
  ASSERT_TRUE(r);
  const auto& o = r->liste()[0].entrees();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].valeur.nombre(), donnees::Nombre::reel(0.5));
  EXPECT_EQ(o[1].valeur.nombre(), donnees::Nombre::entier(5));
  EXPECT_EQ(o[2].valeur.nombre(), donnees::Nombre::non_signe(18446744073709551615u));
  EXPECT_EQ(essais::texte(r->liste()[1]), R"({"a":1,"b":[null,true,"t",-3,2.5]})");
}

TEST(NiveauDeNotification, Lectures) {
  struct Cas {
    std::string_view texte;
    std::optional<NiveauDeNotification> niveau;
    std::string_view erreur;
  };
  const Cas cas[] = {
      {R"("tout")", NiveauDeNotification::Tout, ""},
      {R"("mentions")", NiveauDeNotification::Mentions, ""},
      {R"({"rien":{}})", NiveauDeNotification::Rien, ""},
      {R"("Tout")", std::nullopt, "unknown variant `Tout`, expected one of `tout`, `mentions`, `rien`"},
      {R"({"rien":1,"tout":2})", std::nullopt, "une valeur d'énumération attendu, un objet trouvé"},
      {"2", std::nullopt, "une valeur d'énumération attendu, un nombre trouvé"},
      {"null", std::nullopt, "une valeur d'énumération attendu, null trouvé"},
  };
  for (const auto& c : cas) {
    auto r = lire_niveau_de_notification(json(c.texte));
    if (c.niveau) {
      ASSERT_TRUE(r) << c.texte;
      EXPECT_EQ(*r, *c.niveau);
      EXPECT_EQ(lire_niveau_de_notification(donnees::Valeur(nom_du_niveau(*r))), *r);
    } else {
      ASSERT_FALSE(r) << c.texte;
      EXPECT_EQ(r.error().message(), c.erreur);
    }
  }
}

TEST(ProfilCommunautaire, TexteCompactDeLApparence) {
  commun::ApparenceDeProfil a;
  a.v = 1;
  a.plaque = commun::Ornement{"lune", 2};
  EXPECT_EQ(profil_communautaire_json(a).value(), R"({"v":1,"couleurs":null,"plaque":"lune@2"})");
}

}  // namespace
}  // namespace orvath::coeur::communautes
