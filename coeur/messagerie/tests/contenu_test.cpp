// The send content and its canonical record: round trips, refusals, and
// the supplement that carries the attached blob and the label.

#include <gtest/gtest.h>

#include "coeur/messagerie/contenu.hpp"

namespace orvath::coeur::messagerie {
namespace {

using protocole::ChampCanonique;
using protocole::Octets;

Envoi exemple() {
  Envoi e = nouvel_envoi("texte", Octets(32, 3), Octets{1, 2, 3}, {.horloge_ms = [] { return std::uint64_t{1234}; }});
  return e;
}

TEST(Contenu, NouvelEnvoiEtAllerRetourEnSeptChamps) {
  const Envoi a = exemple();
  const Envoi b = exemple();
  EXPECT_EQ(a.id.size(), 16u);
  EXPECT_NE(a.id, b.id) << "chaque envoi a son propre identifiant";
  EXPECT_EQ(a.heure, 1234u);
  const Octets octets = encoder_envoi(a);
  EXPECT_TRUE(protocole::decoder_canonique(octets, 7)) << "sans annexe ni étiquette : sept champs exactement";
  EXPECT_EQ(decoder_envoi(octets), a);
}

TEST(Contenu, ChampsRefuses) {
  const Envoi base = exemple();
  const auto avec = [&](auto changer) {
    Envoi e = base;
    changer(e);
    return encoder_envoi(e);
  };
  const Octets heure7 = [&] {
    const Octets sept(7, 0);
    return protocole::encoder_canonique({ChampCanonique::texte("texte"), ChampCanonique::octets(base.id),
                                         ChampCanonique::octets(base.destination), ChampCanonique::octets(sept),
                                         ChampCanonique::octets(base.donnees), ChampCanonique::octets({}),
                                         ChampCanonique::octets({})});
  }();
  const Octets six = protocole::encoder_canonique(
      {ChampCanonique::texte("texte"), ChampCanonique::octets(base.id), ChampCanonique::octets(base.destination),
       ChampCanonique::entier(1), ChampCanonique::octets(base.donnees), ChampCanonique::octets({})});
  const std::pair<const char*, Octets> cas[] = {
      {"destination de 20 octets", avec([](Envoi& e) { e.destination.resize(20); })},
      {"identifiant de 15 octets", avec([](Envoi& e) { e.id.resize(15); })},
      {"référence de 8 octets", avec([](Envoi& e) { e.reference.resize(8); })},
      {"seconde référence de 17 octets", avec([](Envoi& e) { e.reference_seconde.resize(17); })},
      {"genre qui n'est pas de l'UTF-8", avec([](Envoi& e) { e.genre = "\xff"; })},
      {"heure de 7 octets", heure7},
      {"six champs", six},
  };
  for (const auto& [nom, octets] : cas) EXPECT_FALSE(decoder_envoi(octets)) << nom;

  // Nine fields: the ninth is ignored.
  Envoi e = base;
  e.annexe = Octets{9, 9};
  const Octets neuf = protocole::encoder_canonique(
      {ChampCanonique::texte(e.genre), ChampCanonique::octets(e.id), ChampCanonique::octets(e.destination),
       ChampCanonique::entier(e.heure), ChampCanonique::octets(e.donnees), ChampCanonique::octets({}),
       ChampCanonique::octets({}), ChampCanonique::octets(e.annexe), ChampCanonique::texte("en trop")});
  EXPECT_EQ(decoder_envoi(neuf), e);
}

TEST(Contenu, Supplement) {
  const Octets enveloppe_de_champ = protocole::encoder_canonique({ChampCanonique::octets(Octets{5, 6, 7})});
  const Octets zeros_enveloppes = protocole::encoder_canonique({ChampCanonique::octets(Octets(4, 0))});
  const std::string soixante_cinq(65, 'a');
  struct Cas {
    const char* nom;
    Octets annexe;
    std::string etiquette;
    Octets annexe_relue;
    std::string etiquette_relue;
  };
  const Cas cas[] = {
      {"étiquette seule", {}, "gif", {}, "gif"},
      {"champ encodé avec étiquette", enveloppe_de_champ, "gif", enveloppe_de_champ, "gif"},
      {"champ encodé sans étiquette", enveloppe_de_champ, "", enveloppe_de_champ, ""},
      {"champ de quatre zéros avec étiquette", zeros_enveloppes, "gif", {}, "gif"},
      {"octets bruts sans étiquette", Octets{1, 2, 3}, "", Octets{1, 2, 3}, ""},
      {"octets bruts avec étiquette", Octets{1, 2, 3}, "gif", {}, "gif"},
      {"étiquette de 65 caractères", {}, soixante_cinq, {}, ""},
      {"étiquette de 64 caractères accentués", {}, [] { std::string s; for (int i = 0; i < 64; ++i) s += "é"; return s; }(), {},
       [] { std::string s; for (int i = 0; i < 64; ++i) s += "é"; return s; }()},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Envoi e = exemple();
    e.annexe = c.annexe;
    e.etiquette = c.etiquette;
    auto lu = decoder_envoi(encoder_envoi(e));
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->annexe, c.annexe_relue);
    EXPECT_EQ(lu->etiquette, c.etiquette_relue);
  }
  EXPECT_EQ(encoder_supplement({}, "gif"),
            protocole::encoder_canonique({ChampCanonique::octets(Octets(4, 0)), ChampCanonique::texte("gif")}));
  EXPECT_TRUE(encoder_supplement({}, "").empty());
  EXPECT_EQ(decoder_supplement(Octets{0, 0, 0, 9, 1}).first, (Octets{0, 0, 0, 9, 1}));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
