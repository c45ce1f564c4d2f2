// The rows of community threads: content kinds, events, actions, delivery
// states, mention spans, durations, reactions and file labels, as tables
// over one room whose messages the test writes.

#include <gtest/gtest.h>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/documents_de_fil.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/tests/service_d_essai.hpp"
#include "coeur/app/messagerie/corps_de_messages.hpp"

namespace orvath::bureau {
namespace {

using essai::cle32;
using essai::id16;
using essai::octets;

constexpr std::int64_t maintenant = 1'800'000'000'000;

// A file descriptor of `taille` bytes, well formed.
protocole::DescripteurPiece piece_de(std::uint64_t taille) {
  protocole::DescripteurPiece p{};
  p.taille = taille;
  p.morceaux = protocole::nombre_de_morceaux(taille);
  return p;
}

class DocumentsDeFil : public ::testing::Test {
 protected:
  DocumentsDeFil() {
    contexte->service_communautes = service;
    contexte->maintenant_ms = [] { return maintenant; };
    Communaute c;
    c.nom = "Randonnée";
    c.cle_de_membre = octets(moi);
    c.mes_roles = {7};
    c.salons.push_back({salon, "général", 2, false, std::nullopt, 0, 0});
    service->communautes[communaute] = c;
    service->noms[octets(moi)] = "Moi";
    service->noms[octets(nina)] = "Nina";
    service->noms[octets(paul)] = "Paul";
  }

  MessageDuFil message(std::uint8_t n, const CleMembre& auteur, std::string texte = "bonjour") {
    MessageDuFil m;
    m.id = Octets(16, n);
    m.auteur = octets(auteur);
    m.texte = std::move(texte);
    m.ordre = n;
    m.date_ms = maintenant - 1000;
    return m;
  }

  std::vector<LigneDeFil> lignes(std::vector<MessageDuFil> messages) {
    service->salons[{communaute, salon}] = std::move(messages);
    return construire_lignes_de_fil(contexte, communaute, salon, std::nullopt);
  }
  LigneDeFil ligne(MessageDuFil m) { return lignes({std::move(m)}).at(0); }

  std::shared_ptr<essai::ServiceDEssai> service = std::make_shared<essai::ServiceDEssai>();
  std::shared_ptr<ContexteDuCoeur> contexte = std::make_shared<ContexteDuCoeur>();
  Identifiant communaute = id16(1);
  Identifiant salon = id16(2);
  CleMembre moi = cle32(0xA0);
  CleMembre nina = cle32(0xB0);
  CleMembre paul = cle32(0xC0);
};

TEST_F(DocumentsDeFil, UnMessageSupprimeNeGardeQueSaCitationSesReactionsEtSonEtat) {
  auto cite = message(1, nina, "avant");
  auto m = message(2, nina, "@Moi salut");
  m.supprime = true;
  m.cite = cite.id;
  m.mentions.push_back({coeur::MentionDeTous{}, 0, 4});
  m.reactions = {{octets(paul), "👍"}};
  const auto l = lignes({cite, m}).at(1);
  EXPECT_TRUE(std::holds_alternative<ContenuSupprime>(l.contenu));
  EXPECT_TRUE(l.mentions.empty());
  EXPECT_TRUE(l.actions.empty());
  EXPECT_FALSE(l.me_mentionne);
  ASSERT_TRUE(l.citation);
  EXPECT_EQ(l.citation->apercu, "avant");
  EXPECT_EQ(l.reactions.size(), 1u);
  EXPECT_EQ(l.etat_d_envoi, etat_d_envoi::aucun);
}

TEST_F(DocumentsDeFil, EvenementsEtDeparts) {
  struct Cas {
    std::string genre;
    bool de_moi;
    std::string phrase;
  };
  const Cas cas[] = {
      {"arrivee", false, "Nina a rejoint la communauté. Bienvenue !"},
      {"arrivee", true, "Vous avez rejoint la communauté."},
      {"ami-demande", false, "Nina propose d'être ami·es."},
      {"ami-retire", true, "Vous avez retiré votre demande d'ami·e."},
      {"depart", false, "Nina a quitté la communauté."},
      {"n'importe quoi", true, "Vous avez quitté la communauté."},
  };
  for (const Cas& c : cas) {
    auto m = message(1, c.de_moi ? moi : nina);
    m.systeme = c.genre;
    const auto l = ligne(m);
    ASSERT_TRUE(std::holds_alternative<ContenuAvis>(l.contenu)) << c.genre;
    EXPECT_EQ(std::get<ContenuAvis>(l.contenu).texte, c.phrase);
  }
}

TEST_F(DocumentsDeFil, SaluerUneArriveeDeMoinsDeSeptJours) {
  struct Cas {
    std::int64_t age_ms;
    bool prive;
    bool offert;
  };
  const Cas cas[] = {{604'799'999, false, true}, {604'800'000, false, false}, {1000, true, false}};
  for (const Cas& c : cas) {
    auto m = message(1, nina);
    m.systeme = "arrivee";
    m.date_ms = maintenant - c.age_ms;
    service->salons[{communaute, salon}] = {m};
    service->prives[nina] = {m};
    const auto l = c.prive ? construire_lignes_de_fil(contexte, communaute_des_prives, std::nullopt, nina).at(0)
                           : construire_lignes_de_fil(contexte, communaute, salon, std::nullopt).at(0);
    const bool saluer = std::find(l.actions.begin(), l.actions.end(), "saluer") != l.actions.end();
    EXPECT_EQ(saluer, c.offert) << c.age_ms;
  }
}

TEST_F(DocumentsDeFil, EtatsDEnvoiEtActionsDUnEnvoiEnAttente) {
  auto en_attente = message(1, moi);
  en_attente.ordre = ordre_en_attente;
  auto en_echec = en_attente;
  en_echec.echec = "Hors ligne";
  auto envoye = message(3, moi);
  auto autre = message(4, nina);
  const auto l = lignes({en_attente, en_echec, envoye, autre});
  EXPECT_EQ(l[0].etat_d_envoi, 0);
  EXPECT_EQ(l[1].etat_d_envoi, 4);
  EXPECT_EQ(l[2].etat_d_envoi, 1);
  EXPECT_EQ(l[3].etat_d_envoi, 255);
  EXPECT_EQ(l[0].actions, (std::vector<std::string>{"repondre", "copier"}));
  EXPECT_EQ(l[2].actions, (std::vector<std::string>{"repondre", "copier", "transferer", "modifier", "supprimer"}));
  EXPECT_EQ(l[3].actions, (std::vector<std::string>{"repondre", "copier", "transferer", "signaler"}));
}

TEST_F(DocumentsDeFil, LesMentionsComptentLesUnitesUtf16) {
  // "😀 @Moi" : the emoji counts 2 units (4 bytes), the space 1.
  auto m = message(1, nina, "😀 @Moi et @Role");
  m.mentions.push_back({coeur::MentionDeMembre{moi}, 3, 4});
  m.mentions.push_back({coeur::MentionDeRole{9}, 11, 5});
  m.mentions.push_back({coeur::MentionDeRole{7}, 11, 50});
  const auto l = ligne(m);
  ASSERT_EQ(l.mentions.size(), 3u);
  EXPECT_EQ(l.mentions[0].debut, 5u);
  EXPECT_EQ(l.mentions[0].fin, 9u);
  EXPECT_TRUE(l.mentions[0].me_vise);
  EXPECT_FALSE(l.mentions[1].me_vise);
  EXPECT_EQ(l.mentions[2].fin, m.texte.size());
  EXPECT_TRUE(l.mentions[2].me_vise);
  EXPECT_TRUE(l.me_mentionne);
}

TEST_F(DocumentsDeFil, DureesDesVideosEtDesMessagesVocaux) {
  struct Cas {
    GenreDeMediaDuFil genre;
    std::uint64_t ms;
    std::uint32_t secondes;
  };
  const Cas cas[] = {{GenreDeMediaDuFil::Video, 59'999, 59},
                     {GenreDeMediaDuFil::Audio, 1'499, 1},
                     {GenreDeMediaDuFil::Audio, 1'500, 2}};
  for (const Cas& c : cas) {
    auto m = message(1, nina, "");
    m.genre_de_media = c.genre;
    if (c.genre == GenreDeMediaDuFil::Video) {
      coeur::messagerie::CorpsVideo v;
      v.duree_ms = c.ms;
      v.largeur = 640;
      v.hauteur = 480;
      v.piece = piece_de(1500);
      m.corps_de_media = coeur::messagerie::encoder_corps_video(v);
      const auto l = ligne(m);
      ASSERT_TRUE(std::holds_alternative<ContenuVideo>(l.contenu));
      EXPECT_EQ(std::get<ContenuVideo>(l.contenu).duree, c.secondes);
      EXPECT_EQ(std::get<ContenuVideo>(l.contenu).taille, "1,5 Ko");
    } else {
      coeur::messagerie::CorpsAudio a;
      a.duree_ms = c.ms;
      a.onde = {1, 2, 3};
      a.piece = piece_de(100);
      m.corps_de_media = coeur::messagerie::encoder_corps_audio(a);
      const auto l = ligne(m);
      ASSERT_TRUE(std::holds_alternative<ContenuVocal>(l.contenu));
      EXPECT_EQ(std::get<ContenuVocal>(l.contenu).duree, c.secondes) << c.ms;
      EXPECT_EQ(std::get<ContenuVocal>(l.contenu).onde, (std::vector<std::uint8_t>{1, 2, 3}));
    }
  }
}

TEST_F(DocumentsDeFil, ReactionsRangeesAvecVousEnTete) {
  auto m = message(1, nina);
  // Reactors in key order: Moi (A0), Nina (B0), Paul (C0), then two more.
  service->noms[Octets(32, 0xD0)] = "Zoé";
  service->noms[Octets(32, 0xE0)] = "Léa";
  m.reactions = {{octets(moi), "👍"}, {octets(nina), "😀"}, {octets(paul), "👍"},
                 {Octets(32, 0xD0), "❤️"}, {Octets(32, 0xE0), "😀"}};
  m.reactions.insert(m.reactions.begin() + 2, {Octets(32, 0xB5), "👍"});
  const auto l = ligne(m);
  ASSERT_EQ(l.reactions.size(), 3u);
  EXPECT_EQ(l.reactions[0].emoji, "❤️");
  EXPECT_EQ(l.reactions[1].emoji, "👍");
  EXPECT_EQ(l.reactions[2].emoji, "😀");
  EXPECT_EQ(l.reactions[1].nombre, 3u);
  EXPECT_TRUE(l.reactions[1].de_moi);
  EXPECT_EQ(l.reactions[1].noms.front(), "Vous");
  EXPECT_EQ(l.reactions[2].noms, (std::vector<std::string>{"Nina", "Léa"}));
}

TEST_F(DocumentsDeFil, EtiquettesDesFichiersEtDuMultiplicateur) {
  struct Cas {
    std::string nom;
    std::string etiquette;
  };
  for (const Cas& c : {Cas{"rapport.pdf", "PDF"}, Cas{"notes", "Fichier"}, Cas{"archive.tar.gz", "GZ"}}) {
    auto m = message(1, nina, "");
    m.genre_de_media = GenreDeMediaDuFil::Fichier;
    coeur::messagerie::CorpsFichier f;
    f.nom = c.nom;
    f.type = "application/octet-stream";
    f.piece = piece_de(12);
    m.corps_de_media = coeur::messagerie::encoder_corps_fichier(f);
    const auto l = ligne(m);
    ASSERT_TRUE(std::holds_alternative<ContenuFichier>(l.contenu)) << c.nom;
    EXPECT_EQ(std::get<ContenuFichier>(l.contenu).genre, c.etiquette);
    EXPECT_EQ(std::get<ContenuFichier>(l.contenu).nom, c.nom);
  }
  EXPECT_EQ(etiquette_de_multiplicateur(1.5), "× 1,5");
  EXPECT_EQ(etiquette_de_multiplicateur(2.0), "× 2,0");
}

TEST_F(DocumentsDeFil, PhotoDeLargeurNulleEtCorpsIlisible) {
  auto m = message(1, nina, "");
  coeur::messagerie::CorpsPhoto p;
  p.largeur = 0;
  p.hauteur = 300;
  p.vignette = {9, 9};
  m.corps_de_media = coeur::messagerie::encoder_corps_photo(p);
  auto casse = message(2, nina, "");
  casse.corps_de_media = Octets{1, 2, 3};
  const auto l = lignes({m, casse});
  ASSERT_TRUE(std::holds_alternative<ContenuPhoto>(l[0].contenu));
  EXPECT_EQ(std::get<ContenuPhoto>(l[0].contenu).largeur, 1u);
  EXPECT_EQ(std::get<ContenuPhoto>(l[0].contenu).hauteur, 300u);
  ASSERT_TRUE(contexte->medias_affiches->image(l[0].poignee));
  EXPECT_EQ(*contexte->medias_affiches->image(l[0].poignee), (std::vector<std::uint8_t>{9, 9}));
  ASSERT_TRUE(std::holds_alternative<ContenuTexte>(l[1].contenu));
  EXPECT_EQ(std::get<ContenuTexte>(l[1].contenu).texte, "📷 Photo");
}

TEST_F(DocumentsDeFil, AuteursCouleursEtDroitsSansFiche) {
  service->couleurs[octets(nina)] = 0x1FF0000;
  auto m = message(1, nina);
  m.integration = "webhook";
  auto l = ligne(m);
  EXPECT_EQ(l.auteur, "Nina");
  EXPECT_EQ(l.a_une_couleur, 1u);
  EXPECT_EQ(l.couleur, 0xFF0000u);
  EXPECT_EQ(l.badge, "INTÉGRATION");
  // Without the community's record nothing is mine and no right holds.
  service->communautes.clear();
  l = ligne(message(2, moi));
  EXPECT_FALSE(l.de_moi);
  EXPECT_EQ(l.actions, (std::vector<std::string>{"copier", "transferer", "signaler"}));
}

TEST_F(DocumentsDeFil, ReessayerUnEnvoiRemetLEssaiANeuf) {
  EnvoiEnAttente e;
  e.id = Octets(16, 5);
  e.tentatives = 4;
  e.echec = "Hors ligne";
  service->envois = {e};
  reessayer_envoi_communaute(*service, Octets(16, 5), 978'307'200'000 + 12'500);
  ASSERT_EQ(service->envois.size(), 1u);
  EXPECT_FALSE(service->envois[0].echec);
  EXPECT_EQ(service->envois[0].tentatives, 0u);
  EXPECT_DOUBLE_EQ(service->envois[0].cree, 12.5);
  EXPECT_DOUBLE_EQ(service->envois[0].prochain, 12.5);
  EXPECT_EQ(service->noms_des_actions().back(), "sujet");
}

}  // namespace
}  // namespace orvath::bureau
