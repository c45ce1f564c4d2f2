// Favourite GIFs: the file's exact form, its reader's errors and set-aside,
// the synced domain's export and import rules, and a file that cannot be
// read never being replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coeur/app/messagerie/gifs_favoris.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

using orvath::essais::DossierTemporaire;
using orvath::essais::ecrire_fichier;
using orvath::essais::lire_fichier;

std::vector<std::uint8_t> octets(std::string_view t) { return orvath::essais::octets_de(t); }

// A GIF whose addresses are https ones.
FicheGif fiche(std::string id) {
  return {id, "https://g.example/" + id + ".gif", "https://g.example/" + id + ".png", 200, 150};
}

std::string entree(std::string_view id, std::string_view gif, std::string_view apercu,
                   std::string_view added = "978307200000") {
  return std::string(R"({"added":)") + std::string(added) + R"(,"source":{"gif":")" +
         std::string(gif) + R"(","height":2,"id":")" + std::string(id) + R"(","preview":")" +
         std::string(apercu) + R"(","width":1}})";
}

struct Fixture {
  DossierTemporaire d;
  std::shared_ptr<donnees::Magasin> magasin = std::make_shared<donnees::Magasin>();
  std::shared_ptr<GifsFavoris> gifs =
      std::make_shared<GifsFavoris>(d / nom_fichier_gif_favoris, magasin);
  std::filesystem::path chemin() const { return d / nom_fichier_gif_favoris; }
};

TEST(FichierGifFavoris, EcritLesClesTrieesEtRelitALIdentique) {
  Fixture f;
  f.gifs->charge = true;
  f.gifs->favoris = FavorisGif{{"b/2", {fiche("b/2"), 0}}, {"a", {fiche("a"), 12.5}}};
  ASSERT_TRUE(enregistrer_gif_favoris(*f.gifs).has_value());
  const std::string attendu =
      R"({"a":{"added":978307212500,"source":{"gif":"https:\/\/g.example\/a.gif","height":150,)"
      R"("id":"a","preview":"https:\/\/g.example\/a.png","width":200}},)"
      R"("b\/2":{"added":978307200000,"source":{"gif":"https:\/\/g.example\/b\/2.gif",)"
      R"("height":150,"id":"b\/2","preview":"https:\/\/g.example\/b\/2.png","width":200}}})";
  EXPECT_EQ(lire_fichier(f.chemin()), attendu);

  auto relu = charger_sources(*f.magasin, f.chemin());
  ASSERT_TRUE(relu.has_value());
  ASSERT_TRUE(relu->has_value());
  EXPECT_EQ(**relu, *f.gifs->favoris);

  // The file read back and written again gives the same bytes.
  GifsFavoris autre(f.chemin(), f.magasin);
  ASSERT_TRUE(enregistrer_gif_favoris(autre).has_value());
  EXPECT_EQ(lire_fichier(f.chemin()), attendu);
}

TEST(FichierGifFavoris, LectureLibreDeLOrdreDesClesGardeLaPremiereRepetee) {
  Fixture f;
  ecrire_fichier(f.chemin(),
               R"({"z":{"source":{"width":3.0,"height":4,"preview":"p","gif":"g","id":"z","x":[]},)"
               R"("added":1000.0,"autre":null},"z":{"added":"x"}})");
  auto lu = charger_sources(*f.magasin, f.chemin());
  ASSERT_TRUE(lu.has_value() && lu->has_value());
  ASSERT_EQ((*lu)->size(), 1u);
  const FavoriGif& z = (*lu)->at("z");
  EXPECT_EQ(z.source, (FicheGif{"z", "g", "p", 3, 4}));
  EXPECT_DOUBLE_EQ(z.added, 1.0 - 978307200.0);
}

TEST(FichierGifFavoris, FichierIndecodableMisDeCoteAvecSaLigneDeJournal) {
  struct Cas {
    std::string_view texte;
    std::string_view erreur;
  };
  const Cas cas[] = {
      {"[]", "un objet attendu, une liste trouvé"},
      {R"({"a":[]})", "un objet attendu, une liste trouvé"},
      {R"({"a":{"source":{"id":"a","gif":"g","preview":"p","width":1,"height":2}}})",
       "missing field `added`"},
      {R"({"a":{"added":1}})", "missing field `source`"},
      {R"({"a":{"added":1,"source":{"gif":"g","preview":"p","width":1,"height":2}}})",
       "missing field `id`"},
      {R"({"a":{"added":1,"source":{"id":"a","gif":"g","preview":"p","width":1}}})",
       "missing field `height`"},
      {R"({"a":{"added":"hier","source":{}}})", "une date : un nombre attendu"},
      {R"({"a":{"added":1,"source":{"id":7}}})", "un texte attendu, un nombre trouvé"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    Fixture f;
    ecrire_fichier(f.chemin(), c.texte);
    auto lu = charger_sources(*f.magasin, f.chemin());
    ASSERT_FALSE(lu.has_value());
    EXPECT_EQ(lu.error(), EchecDesFavoris::Indecodable);
    ASSERT_FALSE(f.magasin->journal().empty());
    EXPECT_EQ(f.magasin->journal().back(),
              "gif-favoris.json n'a pas pu être décodé : " + std::string(c.erreur));
    EXPECT_FALSE(std::filesystem::exists(f.chemin()));
    EXPECT_EQ(lire_fichier(f.d / "gif-favoris.json.illisible"), c.texte);
  }
}

TEST(FichierGifFavoris, TaillesNegativesRefusees) {
  auto v = donnees::lire_valeur_octets(
      std::string_view(R"({"id":"a","gif":"g","preview":"p","width":-1,"height":2})"));
  ASSERT_TRUE(v.has_value());
  auto lu = lire_fiche_gif_stockee(std::move(*v), donnees::StrategieDate::MillisecondesDepuis1970);
  ASSERT_FALSE(lu.has_value());
  EXPECT_EQ(lu.error().message(), "Entier(-1) n'est pas un entier positif");
}

TEST(FicheGifArgument, ClesDeRequeteEtPremierChampManquant) {
  auto lire = [](std::string_view t) {
    auto v = donnees::lire_valeur_octets(t);
    EXPECT_TRUE(v.has_value());
    return lire_fiche_gif(std::move(*v));
  };
  auto ok = lire(R"({"hauteur":5,"largeur":4.0,"apercu":"p","gif":"g","id":"i","preview":"x"})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (FicheGif{"i", "g", "p", 4, 5}));
  EXPECT_EQ(lire(R"({"id":"i","gif":"g","preview":"p","width":4,"height":5})").error().message(),
            "missing field `apercu`");
  EXPECT_EQ(lire(R"({"gif":"g"})").error().message(), "missing field `id`");
  EXPECT_EQ(lire(R"("i")").error().message(), "un objet attendu, un texte trouvé");
}

TEST(DomaineGifFavori, ExporteChaqueFavoriSeulSansChargerLEtat) {
  Fixture f;
  ecrire_fichier(f.chemin(), "{" + std::string(R"("k":)") +
                               entree("k", "https://a/k", "https://a/p", "1000") + "}");
  DomaineGifFavori domaine(f.gifs);
  EXPECT_EQ(domaine.nom(), "gif-favori");
  EXPECT_TRUE(domaine.pret());
  EXPECT_TRUE(domaine.concerne("n'importe"));
  auto entrees = domaine.exporter();
  ASSERT_EQ(entrees.size(), 1u);
  const auto& o = entrees.at("k");
  EXPECT_EQ(std::string(o.begin(), o.end()), entree("k", "https:\\/\\/a\\/k", "https:\\/\\/a\\/p", "1000"));
  EXPECT_FALSE(f.gifs->charge);
  EXPECT_FALSE(f.gifs->favoris.has_value());
}

TEST(DomaineGifFavori, ImportNeGardeQueLesEntreesSures) {
  Fixture f;
  DomaineGifFavori domaine(f.gifs);
  pont::ChangementsRecus c;
  c.contenus["autre"] = octets(entree("k", "https://a/k", "https://a/p"));   // key is not the id
  c.contenus["h"] = octets(entree("h", "https://a/h", "http://a/p"));        // plain http preview
  c.contenus["g"] = octets(entree("g", "http://a/g", "https://a/p"));        // plain http gif
  c.contenus["x"] = octets(R"({"added":1})");                               // does not read
  c.contenus["y"] = octets("{");                                             // does not parse
  domaine.appliquer(c);
  EXPECT_TRUE(f.gifs->charge);
  EXPECT_TRUE(f.gifs->favoris->empty());
  EXPECT_FALSE(std::filesystem::exists(f.chemin()));  // nothing changed: nothing written

  c.contenus["k"] = octets(entree("k", "https://a/k", "https://a/p"));
  domaine.appliquer(c);
  ASSERT_EQ(f.gifs->favoris->size(), 1u);
  EXPECT_EQ(f.gifs->favoris->at("k").source, (FicheGif{"k", "https://a/k", "https://a/p", 1, 2}));
  EXPECT_DOUBLE_EQ(f.gifs->favoris->at("k").added, 0.0);
  ASSERT_TRUE(std::filesystem::exists(f.chemin()));

  // The same favourite again, and the deletion of an absent key: no write.
  std::filesystem::remove(f.chemin());
  c.supprimes = {"absent"};
  domaine.appliquer(c);
  EXPECT_FALSE(std::filesystem::exists(f.chemin()));

  // A newer date replaces the favourite; a deletion removes it.
  pont::ChangementsRecus plus_tard;
  plus_tard.contenus["k"] = octets(entree("k", "https://a/k", "https://a/p", "978307201000"));
  domaine.appliquer(plus_tard);
  EXPECT_DOUBLE_EQ(f.gifs->favoris->at("k").added, 1.0);
  pont::ChangementsRecus suppression;
  suppression.supprimes = {"k"};
  domaine.appliquer(suppression);
  EXPECT_TRUE(f.gifs->favoris->empty());
  EXPECT_EQ(lire_fichier(f.chemin()), "{}");
}

TEST(DomaineGifFavori, FichierIllisibleJamaisRemplace) {
  Fixture f;
  // A folder where the file should be: it exists but cannot be read.
  std::filesystem::create_directory(f.chemin());
  DomaineGifFavori domaine(f.gifs);
  EXPECT_TRUE(domaine.exporter().empty());
  pont::ChangementsRecus c;
  c.contenus["k"] = octets(entree("k", "https://a/k", "https://a/p"));
  domaine.appliquer(c);
  EXPECT_FALSE(f.gifs->charge);
  EXPECT_FALSE(f.gifs->favoris.has_value());
  EXPECT_FALSE(enregistrer_gif_favoris(*f.gifs).has_value());
  EXPECT_TRUE(std::filesystem::is_directory(f.chemin()));
}

TEST(DomaineGifFavori, FichierIndecodableDonneUnEtatVideEtEstRemplace) {
  Fixture f;
  ecrire_fichier(f.chemin(), "[1]");
  DomaineGifFavori domaine(f.gifs);
  pont::ChangementsRecus c;
  c.contenus["k"] = octets(entree("k", "https://a/k", "https://a/p"));
  domaine.appliquer(c);
  EXPECT_EQ(lire_fichier(f.d / "gif-favoris.json.illisible"), "[1]");
  EXPECT_EQ(lire_fichier(f.chemin()),
            "{\"k\":" + entree("k", "https:\\/\\/a\\/k", "https:\\/\\/a\\/p") + "}");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
