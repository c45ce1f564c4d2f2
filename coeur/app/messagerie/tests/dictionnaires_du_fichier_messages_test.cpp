// The flat dictionaries of "messages.json" and the flat date dictionaries
// of the messaging state files: levels, repeated keys, ranges and errors.
#include <gtest/gtest.h>

#include <string>

#include "coeur/app/messagerie/dates_a_plat.hpp"
#include "coeur/app/messagerie/dictionnaires_du_fichier_messages.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::StrategieDate;
constexpr auto ms1970 = StrategieDate::MillisecondesDepuis1970;

const char* const K1 = "11111111-2222-3333-4444-555555555555";
const char* const K2 = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

donnees::Valeur valeur(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return std::move(*v);
}

std::string q(const char* k) { return std::string("\"") + k + "\""; }

// Reads the single member "x" of {"x": texte} through `lire`.
template <typename F>
auto par_lecteur(std::string_view texte, F&& lire) {
  auto acces = donnees::acces_objet(valeur("{\"x\":" + std::string(texte) + "}"), ms1970);
  EXPECT_TRUE(acces.has_value());
  EXPECT_TRUE(acces->membre_suivant().has_value());
  return lire(*acces);
}

TEST(DictionnairesDuFichierMessages, DatesParUuidDernierEcritGardeLaPremierePlace) {
  auto d = lire_dates_par_uuid(
      valeur("[" + q(K1) + ",1000," + q(K2) + ",2000,\"11111111-2222-3333-4444-555555555555\",3000]"),
      ms1970);
  ASSERT_TRUE(d.has_value()) << d.error().message();
  ASSERT_EQ(d->size(), 2u);
  EXPECT_EQ(donnees::uuid_en_texte(d->at(0).first), K1);
  EXPECT_DOUBLE_EQ(d->at(0).second, 3.0 - 978307200.0);
  EXPECT_DOUBLE_EQ(d->at(1).second, 2.0 - 978307200.0);
  // The same identifier in lower and upper case is one key.
  auto casse = lire_dates_par_uuid(
      valeur(R"(["aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee",1,)" + q(K2) + ",1700000000000]"), ms1970);
  ASSERT_TRUE(casse.has_value());
  ASSERT_EQ(casse->size(), 1u);
  EXPECT_DOUBLE_EQ(casse->at(0).second, 1700000000.0 - 978307200.0);
}

TEST(DictionnairesDuFichierMessages, ImbriqueesEtJournalFontLeTourALOctetPres) {
  const std::string lus = "[" + q(K1) + ",[" + q(K2) + ",1700000000000]," + q(K2) + ",[]]";
  auto d = par_lecteur(lus, [](auto& a) { return lire_dates_par_uuid_imbriquees(a); });
  ASSERT_TRUE(d.has_value()) << d.error().message();
  ASSERT_EQ(d->size(), 2u);
  EXPECT_TRUE(d->at(1).second.empty());
  auto ecrit = dates_par_uuid_imbriquees_en_valeur(*d, ms1970);
  ASSERT_TRUE(ecrit.has_value());
  EXPECT_EQ(*donnees::ecrire_valeur_texte(*ecrit), lus);

  const std::string journal = "[" + q(K1) + ",[" + q(K2) +
                              R"(,[{"upTo":1700000000000,"at":1700000002000},{"upTo":1699999999000,"at":1700000001000},)"
                              R"({"upTo":1699999999000,"at":1700000001000}]]])";
  auto j = par_lecteur(journal, [](auto& a) { return lire_journal_d_accuses(a); });
  ASSERT_TRUE(j.has_value()) << j.error().message();
  const auto& accuses = j->at(0).second.at(0).second;
  ASSERT_EQ(accuses.size(), 3u);  // neither merged nor deduplicated
  EXPECT_DOUBLE_EQ(accuses[0].up_to, 1700000000.0 - 978307200.0);
  auto jv = journal_d_accuses_en_valeur(*j, ms1970);
  ASSERT_TRUE(jv.has_value());
  EXPECT_EQ(*donnees::ecrire_valeur_texte(*jv), journal);
  // A range with an unknown key reads and drops it.
  auto note = par_lecteur("[" + q(K1) + ",[" + q(K2) + R"(,[{"upTo":1,"at":2,"note":3}]]])",
                          [](auto& a) { return lire_journal_d_accuses(a); });
  ASSERT_TRUE(note.has_value());
}

TEST(DictionnairesDuFichierMessages, Erreurs) {
  struct Cas {
    int lecteur;  // 0 dates, 1 nested, 2 log
    std::string texte;
    std::string erreur;
  };
  const Cas cas[] = {
      {0, "[" + q(K1) + "]", "dictionnaire à plat : une clé sans valeur"},
      {0, "[\"pas-un-uuid\"]", "UUID invalide : pas-un-uuid"},
      {0, "[5,1]", "un texte attendu, un nombre trouvé"},
      {0, "{}", "une liste attendu, un objet trouvé"},
      {0, "[" + q(K1) + ",\"hier\"]", "une date : un nombre attendu"},
      {1, "[" + q(K1) + ",3]", "une liste attendu, un nombre trouvé"},
      {2, "[" + q(K1) + ",[" + q(K2) + R"(,[{"at":1}]]])", "missing field `upTo`"},
      {2, "[" + q(K1) + ",[" + q(K2) + R"(,[{"upTo":1}]]])", "missing field `at`"},
      {2, "[" + q(K1) + ",[" + q(K2) + R"(,[{}]]])", "missing field `upTo`"},
      {2, "[" + q(K1) + ",[" + q(K2) + R"(,[1]]])", "un objet attendu, un nombre trouvé"},
      {2, "[" + q(K1) + ",[" + q(K2) + R"(,{}]])", "une liste attendu, un objet trouvé"},
  };
  for (const auto& c : cas) {
    std::string message;
    if (c.lecteur == 0) {
      auto r = lire_dates_par_uuid(valeur(c.texte), ms1970);
      ASSERT_FALSE(r.has_value()) << c.texte;
      message = r.error().message();
    } else if (c.lecteur == 1) {
      auto r = lire_dates_par_uuid_imbriquees(valeur(c.texte), ms1970);
      ASSERT_FALSE(r.has_value()) << c.texte;
      message = r.error().message();
    } else {
      auto r = lire_journal_d_accuses(valeur(c.texte), ms1970);
      ASSERT_FALSE(r.has_value()) << c.texte;
      message = r.error().message();
    }
    EXPECT_EQ(message, c.erreur) << c.texte;
  }
  for (const char* vide : {"[]"}) {
    EXPECT_TRUE(lire_dates_par_uuid(valeur(vide), ms1970)->empty());
    EXPECT_TRUE(lire_dates_par_uuid_imbriquees(valeur(vide), ms1970)->empty());
    EXPECT_TRUE(lire_journal_d_accuses(valeur(vide), ms1970)->empty());
  }
}

TEST(DatesAPlat, ClesOctetsEtRangs) {
  auto vide = par_lecteur("[]", [](auto& a) { return lire_dates_par_cle(a); });
  ASSERT_TRUE(vide.has_value());
  EXPECT_TRUE(vide->empty());

  auto cles = par_lecteur(R"(["AQI=",10,"AQI=",20])", [](auto& a) { return lire_dates_par_cle(a); });
  ASSERT_TRUE(cles.has_value()) << cles.error().message();
  ASSERT_EQ(cles->size(), 1u);
  EXPECT_DOUBLE_EQ(cles->at(std::string("\x01\x02", 2)), 0.02 - 978307200.0);

  auto rangs = par_lecteur("[5,978307200000,-1,978307200000,3.0,978307200000]",
                           [](auto& a) { return lire_dates_par_rang(a); });
  ASSERT_TRUE(rangs.has_value()) << rangs.error().message();
  EXPECT_EQ(rangs->size(), 3u);
  EXPECT_DOUBLE_EQ(rangs->at(5), 0.0);
  EXPECT_DOUBLE_EQ(rangs->at(-1), 0.0);
  EXPECT_DOUBLE_EQ(rangs->at(3), 0.0);

  struct Cas {
    bool rang;
    const char* texte;
    const char* erreur;
  };
  const Cas cas[] = {
      {false, R"(["AQI=",1,"AQI="])", "dictionnaire à plat : une clé sans valeur"},
      {false, R"(["A",1])", "base64 invalide : A"},
      {false, "[1,1]", "un texte attendu, un nombre trouvé"},
      {false, "{}", "une liste attendu, un objet trouvé"},
      {true, "[2.5,0.0]", "Reel(2.5) n'est pas un entier"},
      {true, "[\"5\",0.0]", "un entier attendu, un texte trouvé"},
      {true, "[5,\"0\"]", "une date : un nombre attendu"},
  };
  for (const auto& c : cas) {
    std::string message = "(lu sans erreur)";
    if (c.rang) {
      auto r = par_lecteur(c.texte, [](auto& a) { return lire_dates_par_rang(a); });
      if (!r) message = r.error().message();
    } else {
      auto r = par_lecteur(c.texte, [](auto& a) { return lire_dates_par_cle(a); });
      if (!r) message = r.error().message();
    }
    EXPECT_EQ(message, c.erreur) << c.texte;
  }
}

}  // namespace
}  // namespace orvath::coeur::messagerie
