// The two small exports of the personal domains: the story audience entry
// "public" and the profile entry "moi" merged into the received bytes.
#include <gtest/gtest.h>

#include "coeur/app/messagerie/audience_story.hpp"
#include "coeur/app/messagerie/profil_synchro.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

using orvath::essais::octets_de;
using orvath::essais::texte_de;

TEST(AudienceStory, ExportSelonLaDateEtLaListe) {
  struct Cas {
    AudienceStory audience;
    std::optional<std::string_view> attendu;
  };
  const std::vector<std::vector<std::uint8_t>> numeros = {{0xfb, 0xff}, {}};
  const Cas cas[] = {
      {{false, 10.0, std::nullopt}, std::nullopt},
      {{true, aucune_date_de_changement, std::nullopt}, std::nullopt},
      {{true, aucune_date_de_changement - 1, std::nullopt}, std::nullopt},
      {{true, aucune_date_de_changement + 0.5, std::nullopt},
       R"({"all":true,"changed":-63114076799.5,"numbers":[]})"},
      {{true, 10.0, numeros}, R"({"all":false,"changed":10,"numbers":["+\/8=",""]})"},
      {{true, 10.0, std::vector<std::vector<std::uint8_t>>{}}, R"({"all":false,"changed":10,"numbers":[]})"},
      {{true, std::numeric_limits<double>::infinity(), std::nullopt}, std::nullopt},
  };
  for (const Cas& c : cas) {
    auto e = exporter_audience_story(c.audience);
    if (!c.attendu) {
      EXPECT_TRUE(e.empty()) << c.audience.changed;
      continue;
    }
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(texte_de(e.at("public")), *c.attendu);
  }
}

TEST(ProfilSynchro, FusionDansLesOctetsRecus) {
  const auto nouveaux = octets_de(R"({"name":"Léa","user":"U","photo":"a/b"})");
  // Members only the received value has are kept; the new ones win.
  EXPECT_EQ(texte_de(fusionner_profil_recu(nouveaux, octets_de(R"({"zz":{"b":1,"a":[1.5]},"name":"Old"})"))),
            R"({"name":"Léa","photo":"a\/b","user":"U","zz":{"a":[1.5],"b":1}})");
  // Either side not an object: the new bytes as they are.
  EXPECT_EQ(texte_de(fusionner_profil_recu(nouveaux, octets_de("[1]"))), texte_de(nouveaux));
  EXPECT_EQ(texte_de(fusionner_profil_recu(nouveaux, octets_de("{"))), texte_de(nouveaux));
  EXPECT_EQ(texte_de(fusionner_profil_recu(octets_de("3"), octets_de("{}"))), "3");

  EXPECT_TRUE(exporter_profil_synchro(std::nullopt, octets_de("{}")).empty());
  auto seul = exporter_profil_synchro(nouveaux, std::nullopt);
  ASSERT_EQ(seul.size(), 1u);
  EXPECT_EQ(seul.at("moi"), nouveaux);
  EXPECT_EQ(texte_de(exporter_profil_synchro(nouveaux, octets_de(R"({"x":true})")).at("moi")),
            R"({"name":"Léa","photo":"a\/b","user":"U","x":true})");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
