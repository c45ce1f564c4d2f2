// The community person announcement: who is sent the record, what is
// remembered in "personne-annoncee.json", and when a run does nothing.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/messagerie/annonce_de_personne.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace std::chrono_literals;
using Instant = std::chrono::steady_clock::time_point;

void lancer(boost::asio::awaitable<void> tache) {
  boost::asio::io_context contexte(1);
  boost::asio::co_spawn(contexte, std::move(tache), [](std::exception_ptr e) {
    if (e) std::rethrow_exception(e);
  });
  contexte.run();
}

protocole::Octets octets(std::uint8_t n, std::size_t taille = 32) { return protocole::Octets(taille, n); }

// Contacts 1 and 2, with two and one devices; the engine fails the devices
// listed in `echoues`.
struct Monde {
  orvath::essais::DossierTemporaire dossier;
  donnees::Magasin magasin;
  Instant instant = Instant{} + 10000s;
  std::vector<std::pair<std::string, std::vector<protocole::Octets>>> envois;
  std::vector<protocole::Octets> echoues;
  int signatures = 0;
  ServicesDAnnonce services;

  Monde() {
    services.communautes_pretes = true;
    services.contacts = {{octets(1), octets(11)}, {octets(2), octets(12)}};
    services.signer_personne = [this]() -> std::optional<PersonneSignee> {
      ++signatures;
      return PersonneSignee{octets(0x70, 200), "etiquette-1"};
    };
    services.appareils = [](const protocole::Empreinte& digest) {
      if (digest == protocole::empreinte(octets(1))) return std::vector<protocole::Octets>{octets(0xa1, 16), octets(0xa2, 16)};
      if (digest == protocole::empreinte(octets(2))) return std::vector<protocole::Octets>{octets(0xb1, 16)};
      return std::vector<protocole::Octets>{octets(0xc1, 16)};
    };
    services.envoyer = [this](EnvoiEnAttente envoi,
                              std::vector<protocole::Octets> appareils) -> boost::asio::awaitable<BilanDAnnonce> {
      EXPECT_EQ(envoi.contenu.genre, "communaute-personne");
      EXPECT_EQ(envoi.contenu.corps, octets(0x70, 200));
      envois.emplace_back(envoi.contenu.genre, appareils);
      BilanDAnnonce bilan;
      for (const auto& a : appareils) {
        if (std::find(echoues.begin(), echoues.end(), a) != echoues.end()) bilan.echoues.push_back(a);
      }
      co_return bilan;
    };
    services.maintenant = [this] { return instant; };
    services.maintenant_ms = [] { return std::int64_t{1'700'000'000'000}; };
    services.magasin = &magasin;
    services.dossier = dossier.chemin();
  }

  std::size_t appareils_envoyes() const {
    std::size_t n = 0;
    for (const auto& e : envois) n += e.second.size();
    return n;
  }

  std::map<std::string, std::string> fichier() {
    auto lu = magasin.lire_fichier(dossier / fichier_personne_annoncee);
    if (!lu.est_lu()) return {};
    return lire_annonces(lu.contenu).value_or(std::map<std::string, std::string>{});
  }
};

TEST(AnnonceDePersonne, TousAtteintsPuisPlusRien) {
  Monde monde;
  DerniereAnnonce derniere;
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_EQ(monde.envois.size(), 2u);
  EXPECT_EQ(monde.appareils_envoyes(), 3u);
  EXPECT_EQ(monde.fichier().size(), 3u);
  EXPECT_EQ(monde.fichier()[donnees::encoder_base64(octets(0xa1, 16))], "etiquette-1");
  EXPECT_FALSE(derniere.reprise);

  // Right after a complete run: nothing read, nothing sent.
  std::filesystem::remove(monde.dossier / fichier_personne_annoncee);
  monde.envois.clear();
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_TRUE(monde.envois.empty());
  EXPECT_FALSE(std::filesystem::exists(monde.dossier / fichier_personne_annoncee));
  EXPECT_EQ(monde.signatures, 1);
}

TEST(AnnonceDePersonne, AppareilInjoignableRepris600SecondesPlusTard) {
  Monde monde;
  monde.echoues = {octets(0xa2, 16)};
  DerniereAnnonce derniere;
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_EQ(monde.fichier().size(), 2u);
  ASSERT_TRUE(derniere.reprise);
  monde.envois.clear();
  monde.echoues.clear();
  monde.instant += 599s;
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_TRUE(monde.envois.empty());
  monde.instant += 1s;
  lancer(annoncer_personne(derniere, monde.services));
  ASSERT_EQ(monde.envois.size(), 1u);
  EXPECT_EQ(monde.envois[0].second, (std::vector<protocole::Octets>{octets(0xa2, 16)}));
  EXPECT_EQ(monde.fichier().size(), 3u);
  EXPECT_FALSE(derniere.reprise);
}

TEST(AnnonceDePersonne, NouveauContactEtPairExclu) {
  Monde monde;
  DerniereAnnonce derniere;
  lancer(annoncer_personne(derniere, monde.services));
  monde.envois.clear();
  // A new contact changes the digest: only its device is sent anything.
  monde.services.contacts.push_back({octets(3), octets(13)});
  lancer(annoncer_personne(derniere, monde.services));
  ASSERT_EQ(monde.envois.size(), 1u);
  EXPECT_EQ(monde.envois[0].second, (std::vector<protocole::Octets>{octets(0xc1, 16)}));
  // Excluding a peer changes the digest too, and it is sent nothing.
  const auto avant = empreinte_des_destinataires(monde.services.contacts, {});
  monde.services.pairs_exclus = {protocole::empreinte(octets(3))};
  EXPECT_NE(empreinte_des_destinataires(monde.services.contacts, monde.services.pairs_exclus), avant);
  monde.envois.clear();
  // The contact's device now lacks the tag again, as after a new record.
  derniere.annonces->erase(donnees::encoder_base64(octets(0xc1, 16)));
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_TRUE(monde.envois.empty());
}

TEST(AnnonceDePersonne, FichierIllisibleMisDeCoteEtToutReannonce) {
  Monde monde;
  monde.dossier.ecrire(fichier_personne_annoncee,
                       R"({")" + donnees::encoder_base64(octets(0xa1, 16)) + R"(":"etiquette-1","x":3})");
  DerniereAnnonce derniere;
  lancer(annoncer_personne(derniere, monde.services));
  EXPECT_EQ(monde.appareils_envoyes(), 3u);
  EXPECT_TRUE(std::filesystem::exists(monde.dossier / "personne-annoncee.json.illisible"));
  const auto journal = monde.magasin.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_TRUE(journal.back().starts_with("personne-annoncee.json n'a pas pu être décodé : ")) << journal.back();
}

TEST(AnnonceDePersonne, AppareilsDejaAnnoncesEtConditionsDArret) {
  Monde monde;
  // Contact 1's devices already hold the tag (the first value of a repeated
  // key counts); after a restart only contact 2 is sent the record.
  const auto a1 = donnees::encoder_base64(octets(0xa1, 16));
  const auto a2 = donnees::encoder_base64(octets(0xa2, 16));
  monde.dossier.ecrire(fichier_personne_annoncee, R"({")" + a1 + R"(":"etiquette-1",")" + a2 +
                                                      R"(":"etiquette-1",")" + a1 + R"(":"vieille"})");
  DerniereAnnonce derniere;
  lancer(annoncer_personne(derniere, monde.services));
  ASSERT_EQ(monde.envois.size(), 1u);
  EXPECT_EQ(monde.envois[0].second, (std::vector<protocole::Octets>{octets(0xb1, 16)}));
  // The file is written back in key order, each key once.
  auto lu = monde.magasin.lire_fichier(monde.dossier / fichier_personne_annoncee);
  const std::string texte(lu.contenu.begin(), lu.contenu.end());
  EXPECT_EQ(texte.find("vieille"), std::string::npos);

  // Communities not ready, or no person keys: nothing at all.
  Monde autre;
  autre.services.communautes_pretes = false;
  DerniereAnnonce vide;
  lancer(annoncer_personne(vide, autre.services));
  EXPECT_TRUE(autre.envois.empty());
  autre.services.communautes_pretes = true;
  autre.services.signer_personne = [] { return std::optional<PersonneSignee>(); };
  lancer(annoncer_personne(vide, autre.services));
  EXPECT_TRUE(autre.envois.empty());
  EXPECT_FALSE(vide.empreinte);
}

TEST(AnnoncesLues, ObjetDeTextesSeulement) {
  EXPECT_TRUE(lire_annonces(protocole::octets_du_texte("{}")));
  EXPECT_FALSE(lire_annonces(protocole::octets_du_texte("[]")));
  EXPECT_FALSE(lire_annonces(protocole::octets_du_texte(R"({"a":null})")));
  EXPECT_FALSE(lire_annonces(protocole::octets_du_texte("{")));
  const std::map<std::string, std::string> annonces{{"b", "2"}, {"a", "1"}};
  const auto ecrit = ecrire_annonces(annonces);
  EXPECT_EQ(std::string(ecrit.begin(), ecrit.end()), R"({"a":"1","b":"2"})");
  EXPECT_EQ(lire_annonces(ecrit), annonces);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
