// Values read from text share one arena per document: their parts must
// behave as independently owned values all the same. Parts moved out live
// on after the document, copies are independent, lists and objects read
// from text grow and change in place, and parts released on other threads
// free the document exactly once (checked by the sanitizers).

#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {
namespace {

const std::string document =
    R"({"un texte assez long pour un bloc":"une valeur assez longue pour un bloc",)"
    R"("liste":["element long numero un ......","element long numero deux .....",3],)"
    R"("objet":{"cle longue de plus de quinze":{"x":"encore un texte assez long"}}})";

std::string texte_de(const Valeur& v) { return ecrire_valeur_texte(v).value(); }

TEST(ValeurLue, PartiesDeplaceesSurviventAuDocument) {
  Valeur liste, cle_et_valeur;
  std::string cle;
  {
    Valeur doc = lire_valeur_octets(document).value();
    liste = std::move(doc.entrees()[1].valeur);
    cle = std::string(doc.entrees()[0].cle.vue());
    EntreeObjet e = std::move(doc.entrees()[2]);
    cle_et_valeur = std::move(e.valeur);
    EXPECT_TRUE(doc.entrees()[1].valeur.est_nul());  // moved from
  }
  EXPECT_EQ(texte_de(liste),
            R"(["element long numero un ......","element long numero deux .....",3])");
  EXPECT_EQ(texte_de(cle_et_valeur),
            R"({"cle longue de plus de quinze":{"x":"encore un texte assez long"}})");
  EXPECT_EQ(cle, "un texte assez long pour un bloc");
}

TEST(ValeurLue, CopiesIndependantes) {
  Valeur copie;
  {
    Valeur doc = lire_valeur_octets(document).value();
    copie = doc;
    doc.entrees()[1].valeur.liste()[0] = Valeur::entier(1);
    EXPECT_NE(copie, doc);
  }
  EXPECT_EQ(texte_de(copie), texte_de(lire_valeur_octets(document).value()));
}

TEST(ValeurLue, ListesEtObjetsLusGrandissent) {
  Valeur doc = lire_valeur_octets(document).value();
  Valeur& liste = doc.entrees()[1].valeur;
  for (int i = 0; i < 100; ++i) liste.ajouter(Valeur("un texte ajouté bien plus long que quinze"));
  liste.liste()[1] = Valeur::entier(-1);
  doc.ajouter_entree("nouvelle cle assez longue", Valeur::reel(0.5));
  Valeur::Objet o = {{"a", Valeur()}};
  doc.entrees()[2].valeur.ajouter_entree("b", Valeur(std::move(o)));
  ASSERT_EQ(liste.liste().size(), 103u);
  EXPECT_EQ(liste.liste()[0].texte(), "element long numero un ......");
  EXPECT_EQ(liste.liste()[1], Valeur::entier(-1));
  EXPECT_EQ(liste.liste()[102].texte(), "un texte ajouté bien plus long que quinze");
  auto relu = lire_valeur_octets(texte_de(doc)).value();
  EXPECT_EQ(relu, doc);
  EXPECT_EQ(relu.entrees()[3].cle, "nouvelle cle assez longue");
}

TEST(ValeurLue, PartiesRelacheesSurPlusieursFils) {
  std::string grand = "[";
  for (int i = 0; i < 2000; ++i) {
    if (i) grand += ',';
    grand += R"({"identifiant":"A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6","n":)" + std::to_string(i) + "}";
  }
  grand += "]";
  for (int tour = 0; tour < 20; ++tour) {
    Valeur doc = lire_valeur_octets(grand).value();
    std::vector<Valeur> parts;
    for (auto& e : doc.liste()) parts.push_back(std::move(e));
    doc = Valeur();
    std::vector<std::thread> fils;
    const std::size_t par_fil = parts.size() / 4;
    for (std::size_t f = 0; f < 4; ++f) {
      std::vector<Valeur> lot(std::make_move_iterator(parts.begin() + static_cast<std::ptrdiff_t>(f * par_fil)),
                              std::make_move_iterator(parts.begin() + static_cast<std::ptrdiff_t>((f + 1) * par_fil)));
      fils.emplace_back([lot = std::move(lot)]() mutable {
        for (const auto& v : lot) ASSERT_EQ(v.entrees()[0].valeur.texte().size(), 36u);
        lot.clear();
      });
    }
    for (auto& f : fils) f.join();
  }
}

// UTF-8 in texts: random byte strings, valid or not, placed at every
// offset of a document so that the sixteen-byte steps of the reader cut
// them everywhere; the verdict and the fault's position must be those of a
// plain sequence-by-sequence check.
bool utf8_reference(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t c;
    std::size_t n;
    if (b < 0x80) { ++i; continue; }
    if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; }
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto s_k = static_cast<unsigned char>(s[i + k]);
      if ((s_k & 0xC0) != 0x80) return false;
      c = (c << 6) | (s_k & 0x3F);
    }
    const std::uint32_t minimum = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

TEST(ValeurLue, Utf8ValideOuNonPartout) {
  static const std::string morceaux[] = {
      "a", "texte ", "\xC3\xA9", "\xC3\xA0", "\xE2\x82\xAC", "\xE2\x80\x99", "\xF0\x9F\x98\x80",
      "\xC3", "\x80", "\xBF", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80", "\xFF", "\xE2\x82", "\xF0\x9F\x98"};
  std::mt19937 alea(5);
  int refuses = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string t;
    const auto n = alea() % 40;
    for (std::size_t k = 0; k < n; ++k) {
      // Mostly valid pieces, so that documents are accepted often too.
      const std::size_t choix = alea() % 10 < 8 ? alea() % 7 : alea() % std::size(morceaux);
      t += morceaux[choix];
    }
    const std::string avant(alea() % 20, ' ');
    const std::string doc = "[" + avant + "\"" + t + "\",\"" + std::string(alea() % 40, 'z') + "\"]";
    auto v = lire_valeur_octets(doc);
    if (utf8_reference(t)) {
      ASSERT_TRUE(v.has_value()) << v.error().affichage();
      EXPECT_EQ(v->liste()[0].texte(), t);
    } else {
      ++refuses;
      ASSERT_FALSE(v.has_value());
      const std::size_t apres_guillemet = 1 + avant.size() + 1 + t.size() + 1;
      EXPECT_EQ(v.error().message(), "UTF-8 invalide (octet " + std::to_string(apres_guillemet) + ")");
    }
  }
  EXPECT_GT(refuses, 400);
  EXPECT_LT(refuses, 3600);
}

}  // namespace
}  // namespace orvath::donnees
