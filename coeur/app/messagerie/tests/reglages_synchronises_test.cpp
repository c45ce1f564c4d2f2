// The synced domain "setting": which keys it takes, its export, and its
// import of personalisations and of the animation setting, with the
// contacts' nicknames that a removed personalisation had set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/app/messagerie/reglages_synchronises.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::OctetsUuid;
using orvath::essais::octets_de;
using orvath::essais::texte_de;

OctetsUuid id(std::uint8_t n) {
  OctetsUuid u;
  u.fill(n);
  return u;
}

std::string cle_de(std::uint8_t n) { return "contact:" + donnees::uuid_en_texte(id(n)); }

// The profile and directory as the domain sees them, in memory; the
// contacts are keyed by user identifier.
class ProfilDEssai final : public ProfilSynchronise {
 public:
  bool profil_charge() const override { return charge; }
  void charger_profil() override { charge = true; }
  Personnalisations& personnalisations() override { return persos; }
  std::string& animation_des_autres() override { return animation; }
  void enregistrer_profil() override { ++ecritures_profil; }
  donnees::Contact* contact_de(const OctetsUuid& user) override {
    auto it = contacts.find(user);
    return it == contacts.end() ? nullptr : &it->second;
  }
  void enregistrer_annuaire() override { ++ecritures_annuaire; }

  bool charge = false;
  Personnalisations persos;
  std::string animation = "partout";
  std::map<OctetsUuid, donnees::Contact> contacts;
  int ecritures_profil = 0;
  int ecritures_annuaire = 0;
};

void importer(ProfilDEssai& p, std::map<std::string, std::string> recus,
              std::vector<std::string> supprimes = {}) {
  pont::ChangementsRecus c;
  for (auto& [k, v] : recus) c.contenus[k] = octets_de(v);
  c.supprimes = std::move(supprimes);
  importer_reglages_synchronises(p, c);
}

TEST(DomaineReglage, ClesConcernees) {
  struct Cas {
    std::string_view cle;
    bool oui;
  };
  const Cas cas[] = {{"contact:", true},          {"contact:n'importe", true},
                     {"apparence-animer", true},  {"apparence", false},
                     {"apparence-animer2", false}, {"contact", false},
                     {"Contact:x", false},         {"", false}};
  DomaineReglage d(std::make_shared<ProfilDEssai>());
  for (const Cas& c : cas) EXPECT_EQ(d.concerne(c.cle), c.oui) << c.cle;
  EXPECT_EQ(d.nom(), "setting");
}

TEST(DomaineReglage, PretSelonLeProfilEtExport) {
  auto p = std::make_shared<ProfilDEssai>();
  DomaineReglage d(p);
  EXPECT_FALSE(d.pret());
  p->charge = true;
  EXPECT_TRUE(d.pret());
  p->persos[id(1)] = {id(1), "Zoé/1", std::vector<std::uint8_t>{1, 2, 3}};
  p->persos[id(2)] = {id(2), std::nullopt, std::nullopt};
  p->animation = "fiche";
  auto e = d.exporter();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(texte_de(e.at("apparence-animer")), "fiche");
  EXPECT_EQ(texte_de(e.at(cle_de(1))),
            R"({"name":"Zoé\/1","photo":"AQID","user":"01010101-0101-0101-0101-010101010101"})");
  EXPECT_EQ(texte_de(e.at(cle_de(2))), R"({"user":"02020202-0202-0202-0202-020202020202"})");
}

TEST(ImportReglages, PersonnalisationRangeeSousSonPropreUtilisateur) {
  ProfilDEssai p;
  const std::string autre = donnees::uuid_en_texte(id(9));
  importer(p, {{cle_de(1), R"({"user":")" + autre + R"(","name":"N","photo":null})"},
               {cle_de(2), R"({"name":"sans user"})"},
               {cle_de(3), "pas du json"},
               {"autre:" + donnees::uuid_en_texte(id(4)), R"({"user":")" + autre + R"("})"}});
  EXPECT_TRUE(p.charge);
  ASSERT_EQ(p.persos.size(), 1u);
  EXPECT_EQ(p.persos.at(id(9)), (PersonnalisationContact{id(9), "N", std::nullopt}));
  EXPECT_EQ(p.ecritures_profil, 1);
}

TEST(ImportReglages, AnimationSeulementSurUnTexteExact) {
  struct Cas {
    std::optional<std::string> recu;
    bool supprime;
    std::string_view attendu;
  };
  const Cas cas[] = {
      {"jamais", false, "jamais"},
      {"Partout", false, "fiche"},  // any other text leaves the setting
      {"fiche\n", false, "fiche"},
      {"fiche", true, "fiche"},     // a received entry wins over its deletion
      {std::nullopt, true, "partout"},
      {std::nullopt, false, "fiche"},
      {std::string("\xff\xfe"), false, "fiche"},
  };
  for (const Cas& c : cas) {
    ProfilDEssai p;
    p.animation = "fiche";
    std::map<std::string, std::string> recus;
    if (c.recu) recus["apparence-animer"] = *c.recu;
    importer(p, recus, c.supprime ? std::vector<std::string>{"apparence-animer"} : std::vector<std::string>{});
    EXPECT_EQ(p.animation, c.attendu) << c.recu.value_or("(rien)") << " " << c.supprime;
  }
}

TEST(ImportReglages, SuppressionsApresReceptionsEtClesInvalides) {
  ProfilDEssai p;
  p.persos[id(1)] = {id(1), "Un", std::nullopt};
  p.persos[id(2)] = {id(2), "Deux", std::nullopt};
  importer(p, {{cle_de(3), R"({"user":")" + donnees::uuid_en_texte(id(3)) + R"(","name":"Trois"})"}},
           {cle_de(3), "contact:pas-un-uuid", "contact:", "01010101-0101-0101-0101-010101010101",
            "contact:02020202-0202-0202-0202-02020202020"});
  // The deletion of 3 wins over its reception; the keys that name no UUID
  // (or not under "contact:") change nothing.
  ASSERT_EQ(p.persos.size(), 2u);
  EXPECT_TRUE(p.persos.contains(id(1)));
  EXPECT_TRUE(p.persos.contains(id(2)));
  importer(p, {}, {"contact:02020202-0202-0202-0202-020202020202"});
  EXPECT_FALSE(p.persos.contains(id(2)));
}

TEST(ImportReglages, SurnomPoseParUnePersonnalisationRetireAvecElle) {
  ProfilDEssai p;
  p.persos[id(1)] = {id(1), "Maman", std::nullopt};
  p.persos[id(2)] = {id(2), "Papa", std::nullopt};
  p.persos[id(3)] = {id(3), "Tata", std::nullopt};
  p.contacts[id(1)].nickname = "Maman";        // set by the personalisation
  p.contacts[id(2)].nickname = "Papa chéri";   // renamed since: kept
  p.contacts[id(3)].nickname = "Tata";         // personalisation kept: kept
  importer(p, {}, {cle_de(1), cle_de(2)});
  EXPECT_FALSE(p.contacts[id(1)].nickname.has_value());
  EXPECT_EQ(p.contacts[id(2)].nickname, "Papa chéri");
  EXPECT_EQ(p.contacts[id(3)].nickname, "Tata");
  EXPECT_EQ(p.ecritures_annuaire, 1);

  // A personalisation whose name goes while the record stays also lets the
  // nickname go.
  importer(p, {{cle_de(3), R"({"user":")" + donnees::uuid_en_texte(id(3)) + R"("})"}});
  EXPECT_FALSE(p.contacts[id(3)].nickname.has_value());
  EXPECT_EQ(p.ecritures_annuaire, 2);
}

TEST(Personnalisation, RelectureEtErreurs) {
  const std::string texte =
      R"({"user":"0a0a0a0a-0a0a-0a0a-0a0a-0a0a0a0a0a0a","name":"x","photo":"AQ==","z":1})";
  auto v = donnees::lire_valeur_octets(std::string_view(texte));
  ASSERT_TRUE(v.has_value());
  auto p = lire_personnalisation(std::move(*v), {});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p, (PersonnalisationContact{id(10), "x", std::vector<std::uint8_t>{1}}));
  const std::pair<std::string_view, std::string_view> erreurs[] = {
      {R"({"name":"x"})", "missing field `user`"},
      {R"({"user":"x"})", "UUID invalide : x"},
      {R"({"user":"0a0a0a0a-0a0a-0a0a-0a0a-0a0a0a0a0a0a","photo":"A"})", "base64 invalide : A"},
      {R"([])", "un objet attendu, une liste trouvé"},
  };
  for (const auto& [t, e] : erreurs) {
    auto val = donnees::lire_valeur_octets(t);
    ASSERT_TRUE(val.has_value());
    auto r = lire_personnalisation(std::move(*val), {});
    ASSERT_FALSE(r.has_value()) << t;
    EXPECT_EQ(r.error().message(), e);
  }
}

}  // namespace
}  // namespace orvath::coeur::messagerie
