// The account directory: its keys and their order, reading back, the
// reader's errors, and its backup in the vault (written once per change,
// retried after a refusal, read back at opening).
#include <gtest/gtest.h>

#include "coeur/app/messagerie/annuaire_du_coffre.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

std::vector<std::string> cles_de(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(protocole::octets_du_texte(texte));
  std::vector<std::string> cles;
  for (const auto& entree : v->entrees()) cles.emplace_back(entree.cle.vue());
  return cles;
}

Annuaire complet() {
  Annuaire a;
  a.devices = {{1}, {2}, {3}};
  a.card = {"Zoé", "Martin", Octets{4}, "Atelier"};
  Contact c;
  c.identity = {5};
  c.name = "Paul";
  c.tokenToThem = {6};
  c.tokenFromThem = {7};
  c.added = 12.5;
  a.contacts.push_back(c);
  a.blocked = {{8}};
  a.selfToken = Octets{9};
  EntreeDeGroupe g;
  g.signe = {{10}, {11}, {12}, {13}};
  g.invited = {{14}};
  g.pending = true;
  g.inviter = Octets{15};
  g.memberSince = std::vector<std::pair<std::string, double>>{{"m", 3.5}};
  a.groups.push_back(g);
  a.groupToken = Octets{16};
  a.peerDevices = {{Octets(32, 17), {{18}, {19}, {20}}}};
  a.legacyUser = donnees::OctetsUuid{21};
  a.blockedPeople = {Octets(32, 22)};
  a.peerTokens = {{{23}, {24}}};
  a.peerPhotos = {{{25}, {26}}};
  a.peerThemes = {{{27}, {28}}};
  a.deviceTags = PairesDOctets{{{29}, {30}}};
  a.removedDevices = {{31}};
  a.deleted = true;
  a.activity = {{{32}, -5}};
  a.stamps = {{"z", 1}, {"a", 2}};
  a.removedContacts = {{{33}, 7}};
  a.primaryDevice = Octets{34};
  return a;
}

TEST(Annuaire, ClesDansLOrdre) {
  const auto minimal = ecrire_annuaire(Annuaire{});
  ASSERT_TRUE(minimal);
  EXPECT_EQ(cles_de(*minimal),
            (std::vector<std::string>{"v", "devices", "card", "contacts", "blocked", "groups", "peerDevices",
                                      "blockedPeople", "peerTokens", "peerPhotos", "peerThemes", "removedDevices",
                                      "deleted", "activity", "stamps", "removedContacts"}));
  EXPECT_EQ(*minimal,
            R"({"v":1,"devices":{"list":"","classical":"","quantum":""},"card":{"firstName":"","lastName":""},)"
            R"("contacts":[],"blocked":[],"groups":[],"peerDevices":[],"blockedPeople":[],"peerTokens":[],)"
            R"("peerPhotos":[],"peerThemes":[],"removedDevices":[],"deleted":false,"activity":[],"stamps":{},)"
            R"("removedContacts":[]})");
  Annuaire etiquettes;
  etiquettes.deviceTags = PairesDOctets{};
  EXPECT_NE(ecrire_annuaire(etiquettes)->find(R"("deviceTags":[])"), std::string::npos);
  const auto texte = ecrire_annuaire(complet());
  ASSERT_TRUE(texte);
  const auto cles = cles_de(*texte);
  ASSERT_EQ(cles.size(), 21u);
  EXPECT_EQ(cles.back(), "primaryDevice");
  EXPECT_NE(texte->find(R"("legacyUser":"15000000-0000-0000-0000-000000000000")"), std::string::npos);
  EXPECT_NE(texte->find(R"("stamps":{"z":1,"a":2})"), std::string::npos);
  EXPECT_NE(texte->find(R"("memberSince":{"m":3.5})"), std::string::npos);
}

TEST(Annuaire, AllerRetourEtVersionParDefaut) {
  const Annuaire a = complet();
  const auto texte = ecrire_annuaire(a);
  auto relu = lire_enregistrement(protocole::octets_du_texte(*texte));
  ASSERT_TRUE(relu) << relu.error().affichage();
  EXPECT_EQ(*relu, a);
  auto sans_v = lire_enregistrement(protocole::octets_du_texte(
      R"({"devices":{"list":"","classical":"","quantum":""},"card":{"firstName":"a","lastName":"b"},"inconnu":[1]})"));
  ASSERT_TRUE(sans_v);
  EXPECT_EQ(sans_v->v, 1);
  EXPECT_FALSE(sans_v->deleted);
}

TEST(Annuaire, ErreursDeLecture) {
  struct Cas {
    const char* texte;
    const char* erreur;
  };
  const Cas cas[] = {
      {"[]", "un objet attendu, une liste trouvé"},
      {R"({"card":{"firstName":"","lastName":""}})", "missing field `devices`"},
      {R"({"devices":{"list":"","classical":"","quantum":""}})", "missing field `card`"},
      {R"({"devices":{"list":"","classical":"","quantum":""},"card":{"firstName":""}})", "missing field `lastName`"},
      {R"({"devices":{"list":"","classical":"","quantum":""},"card":{"firstName":"","lastName":""},"groups":[{}]})",
       "missing field `signed`"},
      {R"({"devices":{"list":"","classical":"","quantum":""},"card":{"firstName":"","lastName":""},"peerTokens":["AQ=="]})",
       "dictionnaire à plat : une clé sans valeur"},
  };
  for (const Cas& c : cas) {
    auto lu = lire_enregistrement(protocole::octets_du_texte(c.texte));
    ASSERT_FALSE(lu) << c.texte;
    EXPECT_EQ(lu.error().message(), c.erreur) << c.texte;
  }
}

TEST(Annuaire, SauvegardeDansLeCoffre) {
  orvath::essais::DossierTemporaire dossier;
  auto hote = std::make_shared<essais::HoteDeTest>();
  Annuaire a = complet();
  {
    DisqueMessagerie disque(dossier.chemin(), std::make_shared<donnees::Magasin>(), hote);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lire_annuaire_du_coffre(disque)));
    ASSERT_TRUE(sauvegarder_annuaire(disque, a));
    hote->coffre.clear();
    EXPECT_TRUE(sauvegarder_annuaire(disque, a));
    EXPECT_TRUE(hote->coffre.empty()) << "unchanged: not written again";
    a.contacts.front().name = "Pierre";
    hote->ecriture_en_panne = true;
    EXPECT_FALSE(sauvegarder_annuaire(disque, a));
    ASSERT_EQ(hote->lignes.size(), 1u);
    EXPECT_EQ(hote->lignes[0], "backup n'a pas pu être écrit dans le coffre : coffre plein");
    hote->ecriture_en_panne = false;
    EXPECT_TRUE(sauvegarder_annuaire(disque, a)) << "the next save tries again";
    auto relu = lire_annuaire_du_coffre(disque);
    ASSERT_TRUE(std::holds_alternative<Annuaire>(relu));
    EXPECT_EQ(std::get<Annuaire>(relu), a);
  }
  // A new run writes its first save even when the vault holds the same.
  hote->coffre["backup"] = "ancien";
  DisqueMessagerie disque(dossier.chemin(), std::make_shared<donnees::Magasin>(), hote);
  EXPECT_TRUE(std::holds_alternative<AnnuaireIllisible>(lire_annuaire_du_coffre(disque)));
  EXPECT_NE(hote->lignes.back().find("backup n'a pas pu être décodé : "), std::string::npos);
  ASSERT_TRUE(sauvegarder_annuaire(disque, a));
  EXPECT_NE(hote->coffre["backup"], "ancien");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
