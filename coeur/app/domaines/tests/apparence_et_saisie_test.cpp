// The application appearance record with its backgrounds, and the emoji
// typing state.

#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"
#include "coeur/app/domaines/apparence_app.hpp"
#include "coeur/app/domaines/etat_de_saisie.hpp"

namespace orvath::coeur::domaines {
namespace {

using essais::json;
constexpr auto strategie = donnees::StrategieDate{};

TEST(ApparenceApp, Lectures) {
  auto sombre = lire_apparence_app(json(R"({"mode":"sombre"})"), strategie);
  ASSERT_TRUE(sombre && *sombre);
  EXPECT_EQ(**sombre, (ApparenceApp{ModeDApparence::Sombre, std::nullopt, std::nullopt, std::nullopt}));

  auto noir = lire_apparence_app(
      json(R"({"couleur":"bleu","mode":{"noir":null},"ambiance":null,"fonds":null,"mode":"clair","x":1})"),
      strategie);
  ASSERT_TRUE(noir && *noir);
  EXPECT_EQ(**noir, (ApparenceApp{ModeDApparence::Noir, "bleu", std::nullopt, std::nullopt}));

  auto nul = lire_apparence_app(json("null"), strategie);
  ASSERT_TRUE(nul);
  EXPECT_FALSE(*nul);

  auto avec_fonds = lire_apparence_app(
      json(R"({"mode":"systeme","fonds":{"messages":"uni","couleur":3.0,"voile":1,"communautes":7}})"),
      strategie);
  ASSERT_TRUE(avec_fonds && *avec_fonds);
  EXPECT_EQ((*avec_fonds)->fonds, (FondsApparence{"uni", 3, 1.0, "photo"}));

  const std::pair<std::string_view, std::string_view> cas[] = {
      {R"({"mode":"Sombre"})", "unknown variant `Sombre`, expected one of `systeme`, `clair`, `sombre`, `noir`"},
      {R"({"couleur":"bleu"})", "missing field `mode`"},
      {R"({"mode":{}})", "une valeur d'énumération attendu, un objet trouvé"},
      {R"({"mode":{"noir":1,"clair":2}})", "une valeur d'énumération attendu, un objet trouvé"},
      {R"({"mode":1})", "une valeur d'énumération attendu, un nombre trouvé"},
      {R"({"mode":"clair","couleur":5})", "un texte attendu, un nombre trouvé"},
      {R"({"mode":"clair","fonds":"photo"})", "les fonds ne sont pas un objet"},
      {R"(["clair"])", "un objet attendu, une liste trouvé"},
  };
  for (const auto& [texte, erreur] : cas) {
    auto r = lire_apparence_app(json(texte), strategie);
    ASSERT_FALSE(r) << texte;
    EXPECT_EQ(r.error().message(), erreur) << texte;
  }
  EXPECT_EQ(lire_apparence_app(std::nullopt, strategie).error().message(), "valeur sans clé");
}

TEST(ApparenceApp, FondsMembreParMembre) {
  struct Cas {
    std::string_view texte;
    FondsApparence fonds;
  };
  const Cas cas[] = {
      {"{}", {}},
      {R"({"couleur":-4,"voile":0.5})", {"ambiance", -4, 0.5, "photo"}},
      {R"({"couleur":18446744073709551615})", {}},
      {R"({"couleur":9223372036854775807})", {"ambiance", 9223372036854775807, 0.25, "photo"}},
      {R"({"couleur":2.5})", {}},
      {R"({"couleur":9.3e18})", {}},
      {R"({"couleur":-9.1e18})", {"ambiance", -9100000000000000000, 0.25, "photo"}},
      {R"({"couleur":"rouge","voile":"épais","messages":null})", {}},
      {R"({"communautes":"uni","communautes":"photo2"})", {"ambiance", 0, 0.25, "uni"}},
  };
  for (const auto& c : cas) {
    auto f = lire_fonds(json(c.texte));
    ASSERT_TRUE(f) << c.texte;
    EXPECT_EQ(*f, c.fonds) << c.texte;
  }
  EXPECT_EQ(lire_fonds(json("null")).error().message(), "les fonds ne sont pas un objet");
}

TEST(EtatDeSaisie, LecturesEtReponse) {
  auto vide = lire_etat_de_saisie(json("{}"), strategie);
  ASSERT_TRUE(vide && *vide);
  EXPECT_EQ(**vide, EtatDeSaisie{});
  auto nul = lire_etat_de_saisie(json("null"), strategie);
  ASSERT_TRUE(nul);
  EXPECT_FALSE(*nul);

  auto plein = lire_etat_de_saisie(
      json(R"~({"kept":3.0,"expected":"salut 🙂","last":{"trigger":":)","emoji":"🙂","start":6,)~"
           R"~("original":"salut :)","x":0},"autre":[]})~"),
      strategie);
  ASSERT_TRUE(plein && *plein) << plein.error().affichage();
  EXPECT_EQ((*plein)->kept, 3u);
  ASSERT_TRUE((*plein)->last);
  EXPECT_EQ((*plein)->last->start, 6u);
  donnees::ObjetEnConstruction reponse(strategie);
  ecrire_champ_etat_de_saisie(reponse, **plein);
  EXPECT_EQ(essais::texte(donnees::terminer_variante_structure(std::move(reponse))),
            R"~({"etat":{"last":{"start":6,"emoji":"🙂","original":"salut :)","trigger":":)"},)~"
            R"~("kept":3,"expected":"salut 🙂"}})~");
  donnees::ObjetEnConstruction sans_rien(strategie);
  ecrire_champ_etat_de_saisie(sans_rien, EtatDeSaisie{});
  EXPECT_EQ(essais::texte(donnees::terminer_variante_structure(std::move(sans_rien))), R"({"etat":{}})");

  const std::pair<std::string_view, std::string_view> cas[] = {
      {R"({"last":{"original":"a","start":0}})", "missing field `emoji`"},
      {R"({"last":{"emoji":"e","trigger":"t","original":"o"}})", "missing field `start`"},
      {R"({"last":{"start":-1,"emoji":"e","trigger":"t","original":"o"}})",
       "Entier(-1) n'est pas un entier positif"},
      {R"({"last":{"start":"0","emoji":"e","trigger":"t","original":"o"}})",
       "un entier attendu, un texte trouvé"},
      {R"({"last":[]})", "un objet attendu, une liste trouvé"},
      {R"({"kept":-2})", "Entier(-2) n'est pas un entier positif"},
      {R"({"expected":1})", "un texte attendu, un nombre trouvé"},
      {R"("etat")", "un objet attendu, un texte trouvé"},
  };
  for (const auto& [texte, erreur] : cas) {
    auto r = lire_etat_de_saisie(json(texte), strategie);
    ASSERT_FALSE(r) << texte;
    EXPECT_EQ(r.error().message(), erreur) << texte;
  }
  EXPECT_EQ(lire_etat_de_saisie(std::nullopt, strategie).error().message(), "valeur sans clé");
}

}  // namespace
}  // namespace orvath::coeur::domaines
