// The sample services the screens read the conversation list, the thread
// and the day planner through, over the state as the sample mode starts it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/fils_exemple.hpp"
#include "bureau/exemple/tests/mode_exemple_d_essai.hpp"
#include "bureau/tests/outils_essai.hpp"

namespace orvath::bureau::exemple {
namespace {

using namespace std::chrono_literals;
using essai::maintenant_d_essai;
using essai::ModeExemple;

class SourceExempleTest : public ::testing::Test {
 protected:
  std::uint64_t id_de(std::string_view nom) {
    std::lock_guard garde(mode.partage().verrou);
    return mode.conversation(nom).id;
  }
  CleDeFil fil_de(std::string_view nom) { return CleDeFil::conversation(id_de(nom)); }
  // A room by community and room name.
  CleDeFil salon(std::string_view communaute, std::string_view nom) {
    std::lock_guard garde(mode.partage().verrou);
    for (const CommunauteExemple& c : mode.partage().etat.communautes) {
      if (c.nom != communaute) continue;
      for (const SalonExemple& s : c.salons) {
        if (s.nom == nom) return CleDeFil::salon(c.id, s.id);
      }
    }
    throw std::runtime_error("pas de salon");
  }
  CleDeFil prive(std::string_view nom) {
    std::lock_guard garde(mode.partage().verrou);
    for (const PriveExemple& p : mode.partage().etat.prives) {
      if (p.nom == nom) return CleDeFil::membre(p.id);
    }
    throw std::runtime_error("pas de conversation privée");
  }
  const LigneDeConversation& ligne(const std::vector<LigneDeConversation>& l, std::string_view nom) {
    for (const auto& x : l) {
      if (x.nom == nom) return x;
    }
    throw std::runtime_error("pas de ligne");
  }
  template <class F>
  void changer(F&& f) {
    std::lock_guard garde(mode.partage().verrou);
    f(mode.partage().etat);
  }

  ModeExemple mode;
};

// ---- The conversation list ----

TEST_F(SourceExempleTest, LaListeEpingleesDAbordPuisLesPlusRecentes) {
  const auto l = mode.source().liste();
  ASSERT_EQ(l.size(), 14u);
  for (std::size_t i = 1; i < l.size(); ++i) {
    if (l[i - 1].epinglee == l[i].epinglee) {
      EXPECT_GE(l[i - 1].date, l[i].date) << l[i].nom;
    } else {
      EXPECT_TRUE(l[i - 1].epinglee) << l[i].nom;
    }
  }
  const auto& resto = ligne(l, "Resto du vendredi");
  EXPECT_TRUE(resto.groupe);
  EXPECT_FALSE(resto.portrait);
  EXPECT_EQ(resto.membres.size(), resto.portraits_des_membres.size());
  EXPECT_EQ(resto.non_lus, 2u);
  EXPECT_TRUE(resto.mention);
  const auto& odile = ligne(l, "Odile Vasseur");
  EXPECT_TRUE(odile.portrait);
  EXPECT_EQ(odile.apercu, "Vous : Avec plaisir ❤️");
  EXPECT_EQ(odile.non_lus, 0u);
  EXPECT_EQ(ligne(l, "Maëlle Perrin").apercu, "⏱ Message éphémère");
}

TEST_F(SourceExempleTest, NonLusEtMentionsSelonLeMarqueur) {
  const std::uint64_t yann = id_de("Yann Chevalier");
  // An own message and a notice after the marker count nothing; a mention
  // of the user in an own message still counts as a mention.
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.id != yann) continue;
      MessageExemple moi;
      moi.id = e.prochain_identifiant();
      moi.de_moi = true;
      moi.date = maintenant_d_essai;
      moi.contenu = ContenuTexte{"@moi"};
      moi.mentions = {{std::nullopt, 0, 4, true}};
      c.messages.push_back(moi);
      MessageExemple avis;
      avis.id = e.prochain_identifiant();
      avis.date = maintenant_d_essai;
      avis.contenu = ContenuAvis{"Yann a changé de numéro"};
      c.messages.push_back(avis);
    }
  });
  auto l = mode.source().liste();
  EXPECT_EQ(ligne(l, "Yann Chevalier").non_lus, 3u);
  EXPECT_TRUE(ligne(l, "Yann Chevalier").mention);

  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.id == yann) c.lus = c.messages.size() + 10;
    }
  });
  l = mode.source().liste();
  EXPECT_EQ(ligne(l, "Yann Chevalier").non_lus, 0u);
  EXPECT_FALSE(ligne(l, "Yann Chevalier").mention);
}

TEST_F(SourceExempleTest, LaSourdineRetireDuTotalPasDeLaLigne) {
  const std::uint64_t total = mode.source().non_lus();
  const std::uint64_t yann = id_de("Yann Chevalier");
  mode.source().mettre_en_sourdine(yann, true);
  EXPECT_EQ(mode.marques(), essai::Sujets{"messages"});
  EXPECT_EQ(mode.source().non_lus(), total - 3);
  EXPECT_EQ(ligne(mode.source().liste(), "Yann Chevalier").non_lus, 3u);
  // Again, or on an unknown conversation: nothing changes, nothing marked.
  mode.source().mettre_en_sourdine(yann, true);
  mode.source().epingler(999999, true);
  EXPECT_TRUE(mode.marques().empty());
  mode.source().epingler(yann, true);
  EXPECT_EQ(mode.marques(), essai::Sujets{"messages"});
  EXPECT_TRUE(ligne(mode.source().liste(), "Yann Chevalier").epinglee);
}

TEST_F(SourceExempleTest, SansMessageVisibleApresLesAutresDeSonGroupe) {
  const std::uint64_t jade = id_de("Jade Roche");
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.id != jade) continue;
      for (auto& m : c.messages) m.expiration = maintenant_d_essai;  // ended this second
    }
  });
  const auto l = mode.source().liste();
  EXPECT_EQ(ligne(l, "Jade Roche").apercu, "");
  EXPECT_EQ(ligne(l, "Jade Roche").date, 0);
  EXPECT_EQ(l.back().nom, "Jade Roche");
}

TEST_F(SourceExempleTest, MarquerLuUneFois) {
  const std::uint64_t yann = id_de("Yann Chevalier");
  mode.source().marquer_lu(yann);
  EXPECT_EQ(mode.marques(), (essai::Sujets{"messages", "messages.fil"}));
  EXPECT_EQ(ligne(mode.source().liste(), "Yann Chevalier").non_lus, 0u);
  mode.source().marquer_lu(yann);
  mode.source().marquer_lu(999999);
  EXPECT_TRUE(mode.marques().empty());
}

// ---- The thread: presentation and reading ----

TEST_F(SourceExempleTest, Presentations) {
  auto resto = mode.source().presentation(fil_de("Resto du vendredi"));
  EXPECT_EQ(resto.sous_titre, "3 membres · 2 en ligne");
  EXPECT_EQ(resto.noms_des_participants, (std::vector<std::string>{"Nina Rolland", "Éloi Marchand"}));
  EXPECT_FALSE(resto.lecture_seule);
  EXPECT_FALSE(resto.avatar);
  changer([](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (!c.groupe) c.en_ligne = false;
    }
  });
  EXPECT_EQ(mode.source().presentation(fil_de("Resto du vendredi")).sous_titre, "3 membres");
  EXPECT_EQ(mode.source().presentation(fil_de("Nina Rolland")).sous_titre, "Vu il y a 12 min");

  const auto general = mode.source().presentation(salon("Club photo de Paris", "général"));
  EXPECT_EQ(general.titre, "général");
  EXPECT_EQ(general.sous_titre, "Club photo de Paris · 3 membres · publique");
  EXPECT_EQ(general.invitation, "Écrire dans #général");
  EXPECT_TRUE(general.en_communaute);

  const auto noe = mode.source().presentation(prive("Noé"));
  EXPECT_EQ(noe.sous_titre, "Membre de vos communautés");
  EXPECT_EQ(noe.invitation, "Écrire à Noé");
  EXPECT_EQ(mode.source().presentation(prive("Yann")).sous_titre, "Joue à Échecs en ligne");

  const auto inconnu = mode.source().presentation(CleDeFil::conversation(999999));
  EXPECT_TRUE(inconnu.lecture_seule);
  EXPECT_EQ(inconnu.titre, "");
}

TEST_F(SourceExempleTest, PagesAvantLAncre) {
  const CleDeFil odile = fil_de("Odile Vasseur");
  const auto tout = mode.source().lignes(odile, std::nullopt, 1000).lignes;
  ASSERT_EQ(tout.size(), 315u);
  struct Cas {
    std::optional<std::size_t> ancre;  // a position in the thread
    std::uint64_t nombre;
    std::size_t debut, fin;
    bool plus_anciens;
  };
  const Cas cas[] = {
      {std::nullopt, 60, 255, 315, true}, {std::nullopt, 315, 0, 315, false}, {std::nullopt, 400, 0, 315, false},
      {100, 60, 40, 100, true},           {30, 60, 0, 30, false},             {60, 60, 0, 60, false},
      {61, 60, 1, 61, true},              {100, 0, 100, 100, true},           {0, 60, 0, 0, false},
  };
  for (const Cas& c : cas) {
    const std::optional<Poignee> ancre = c.ancre ? std::optional<Poignee>(tout[*c.ancre].poignee) : std::nullopt;
    const PageDuFil page = mode.source().lignes(odile, ancre, c.nombre);
    ASSERT_EQ(page.lignes.size(), c.fin - c.debut) << c.nombre;
    if (!page.lignes.empty()) {
      EXPECT_EQ(page.lignes.front().poignee, tout[c.debut].poignee);
      EXPECT_EQ(page.lignes.back().poignee, tout[c.fin - 1].poignee);
    }
    EXPECT_EQ(page.plus_anciens, c.plus_anciens) << c.nombre;
  }
  // An anchor that is not in the thread: the newest rows.
  EXPECT_EQ(mode.source().lignes(odile, 999999, 5).lignes.back().poignee, tout.back().poignee);
  EXPECT_TRUE(mode.source().lignes(CleDeFil::conversation(999999), std::nullopt, 5).lignes.empty());
}

TEST_F(SourceExempleTest, PremierNonLuSauteLesMiensEtLesEphemeresFinis) {
  const CleDeFil yann = fil_de("Yann Chevalier");
  std::uint64_t attendu = 0;
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.nom != "Yann Chevalier") continue;
      const std::size_t debut = c.lus;
      c.messages[debut].expiration = maintenant_d_essai;  // ended
      c.messages[debut + 1].de_moi = true;
      attendu = c.messages[debut + 2].id;
    }
  });
  EXPECT_EQ(mode.source().premier_non_lu(yann), attendu);
  mode.source().ouvrir(yann);
  EXPECT_FALSE(mode.source().premier_non_lu(yann));
}

TEST_F(SourceExempleTest, CandidatsDeMention) {
  const auto groupe = mode.source().candidats_de_mention(fil_de("Resto du vendredi"));
  ASSERT_EQ(groupe.size(), 2u);
  EXPECT_EQ(groupe[0].libelle, "Nina Rolland");
  EXPECT_FALSE(groupe[0].est_un_groupe);
  EXPECT_TRUE(mode.source().candidats_de_mention(fil_de("Nina Rolland")).empty());
  const auto club = mode.source().candidats_de_mention(salon("Club photo de Paris", "général"));
  ASSERT_EQ(club.size(), 1u);
  EXPECT_EQ(club[0].libelle, "everyone");
  EXPECT_TRUE(club[0].est_un_groupe);
  EXPECT_TRUE(mode.source().candidats_de_mention(prive("Noé")).empty());
}

TEST(FormeAnimee, LaPlusProcheEnRapport) {
  const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t> cas[] = {
      {220, 220, 220, 220}, {1600, 900, 240, 135}, {800, 600, 240, 180}, {600, 800, 180, 240},
      {1600, 1000, 240, 150}, {760, 1000, 190, 250}, {700, 1000, 180, 240}, {500, 0, 240, 135}, {0, 500, 180, 240},
  };
  for (const auto& [l, h, lf, hf] : cas) EXPECT_EQ(forme_animee(l, h), std::make_pair(lf, hf)) << l << "x" << h;
}

// ---- The thread: sending ----

TEST_F(SourceExempleTest, EnvoyerUnMotRogne) {
  const CleDeFil foot = fil_de("Foot du dimanche");
  mode.marques();
  auto id = mode.source().envoyer(foot, essai::texte(" \u00A0 Salut\n"));
  ASSERT_TRUE(id) << id.error();
  const auto dernier = mode.source().lignes(foot, std::nullopt, 1).lignes.back();
  EXPECT_EQ(dernier.poignee, *id);
  EXPECT_EQ(std::get<ContenuTexte>(dernier.contenu).texte, "Salut");
  EXPECT_TRUE(dernier.de_moi);
  EXPECT_EQ(dernier.auteur, "Vous");
  EXPECT_EQ(dernier.etat_d_envoi, etat_d_envoi::envoye);
  EXPECT_EQ(dernier.date, maintenant_d_essai);
  EXPECT_EQ(mode.marques(), (essai::Sujets{"messages", "messages.fil"}));

  EXPECT_EQ(mode.source().envoyer(foot, essai::texte(" \t\u3000 ")).error(), "Le message est vide.");
  EXPECT_TRUE(mode.marques().empty());

  ASSERT_TRUE(mode.source().envoyer(foot, essai::texte("😂👍")));
  EXPECT_EQ(mode.source().lignes(foot, std::nullopt, 1).lignes.back().contenu.index(), 1u);

  // A thread that is gone: the identifier is taken, nothing else changes.
  mode.marques();
  std::uint64_t compteur = 0;
  changer([&](EtatExemple& e) { compteur = e.compteur; });
  EXPECT_EQ(mode.source().envoyer(CleDeFil::conversation(999999), essai::texte("Allô ?")), compteur + 1);
  ASSERT_TRUE(mode.source().envoyer_audio(CleDeFil::membre(999999), essai::vocal("", 1)));
  changer([&](EtatExemple& e) { EXPECT_EQ(e.compteur, compteur + 2); });
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(SourceExempleTest, PiecesPuisTexteLaCitationSurLaPremiere) {
  const CleDeFil foot = fil_de("Foot du dimanche");
  const auto cite = mode.source().lignes(foot, std::nullopt, 1).lignes.back();
  MessageDuComposeur m = essai::texte("Voilà");
  m.reponse = cite.poignee;
  MentionSaisie mention;
  mention.cle = "Yann";
  mention.fin = 5;
  m.mentions = {mention};
  m.pieces = {essai::piece("photo.jpg", "2 Mo", 0), essai::piece("devis.pdf", "80 Ko", 2),
              essai::piece("film.mp4", "9 Mo", 7)};
  auto id = mode.source().envoyer(foot, std::move(m));
  ASSERT_TRUE(id);
  const auto l = mode.source().lignes(foot, std::nullopt, 4).lignes;
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(std::get<ContenuPhoto>(l[0].contenu), (ContenuPhoto{1600, 1200, 0x6B8FB5, false, std::nullopt}));
  ASSERT_TRUE(l[0].citation);
  EXPECT_EQ(l[0].poignee_citee, cite.poignee);
  EXPECT_EQ(std::get<ContenuFichier>(l[1].contenu).genre, "Document");
  EXPECT_EQ(std::get<ContenuFichier>(l[1].contenu).nom, "devis.pdf");
  EXPECT_EQ(std::get<ContenuVideo>(l[2].contenu).duree, 30u);
  EXPECT_EQ(std::get<ContenuTexte>(l[3].contenu).texte, "Voilà");
  EXPECT_FALSE(l[3].citation);
  ASSERT_EQ(l[3].mentions.size(), 1u);
  EXPECT_EQ(l[3].mentions[0].libelle, "Yann");
  EXPECT_EQ(*id, l[3].poignee);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(l[i].poignee, l[i - 1].poignee + 1);
}

TEST_F(SourceExempleTest, LesMessagesEphemeresDUneConversationQuiEfface) {
  const CleDeFil jade = fil_de("Jade Roche");
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.nom == "Jade Roche") c.ephemere = 3600;
    }
  });
  ASSERT_TRUE(mode.source().envoyer(jade, essai::texte("Secret")));
  ASSERT_TRUE(mode.source().envoyer_audio(jade, essai::vocal("", 2)));
  std::lock_guard garde(mode.partage().verrou);
  const auto& messages = mode.conversation("Jade Roche").messages;
  EXPECT_EQ(messages[messages.size() - 2].expiration, maintenant_d_essai + 3600);
  EXPECT_FALSE(messages.back().expiration) << "a voice message never";
}

TEST_F(SourceExempleTest, ModeLent) {
  const CleDeFil general = salon("Club photo de Paris", "général");
  struct Cas {
    std::uint32_t lent;
    std::int64_t age;  // of the user's last message, seconds
    std::optional<std::string> erreur;
  };
  const Cas cas[] = {
      {60, 45, "Mode lent : vous pourrez écrire de nouveau dans 15 s."},
      {120, 30, "Mode lent : vous pourrez écrire de nouveau dans 1 min 30 s."},
      {3700, 100, "Mode lent : vous pourrez écrire de nouveau dans 1 h."},
      {3700, -50, "Mode lent : vous pourrez écrire de nouveau dans 1 h 1 min."},
      {60, 60, std::nullopt},
      {0, 1, std::nullopt},
  };
  for (const Cas& c : cas) {
    changer([&](EtatExemple& e) {
      SalonExemple& s = e.communautes[1].salons[0];
      s.mode_lent = c.lent;
      MessageExemple m;
      m.id = e.prochain_identifiant();
      m.de_moi = true;
      m.date = maintenant_d_essai - c.age;
      s.messages.push_back(m);
    });
    mode.marques();
    auto envoi = mode.source().envoyer(general, essai::texte("Encore"));
    if (c.erreur) {
      EXPECT_EQ(envoi.error(), *c.erreur);
      EXPECT_TRUE(mode.marques().empty());
    } else {
      EXPECT_TRUE(envoi);
      EXPECT_EQ(mode.marques(), (essai::Sujets{"communautes", "communautes.fil"}));
    }
  }
}

TEST_F(SourceExempleTest, UneSeuleReactionParMessage) {
  const CleDeFil odile = fil_de("Odile Vasseur");
  const Poignee m = mode.source().lignes(odile, std::nullopt, 1).lignes.back().poignee;
  auto reactions = [&] {
    for (const auto& l : mode.source().lignes(odile, std::nullopt, 1).lignes) return l.reactions;
    return std::vector<GroupeDeReactions>{};
  };
  mode.source().reagir(odile, m, "😂");
  ASSERT_EQ(reactions().size(), 1u);
  EXPECT_EQ(reactions()[0], (GroupeDeReactions{"😂", {"Vous"}, 1, true}));
  mode.source().reagir(odile, m, "❤️");
  ASSERT_EQ(reactions().size(), 1u);
  EXPECT_EQ(reactions()[0].emoji, "❤️");
  mode.marques();
  mode.source().reagir(odile, m, "❤️");
  EXPECT_TRUE(reactions().empty());
  EXPECT_EQ(mode.marques(), (essai::Sujets{"messages", "messages.fil"}));
  mode.source().reagir(odile, 999999, "❤️");
  EXPECT_TRUE(mode.marques().empty());
}

TEST_F(SourceExempleTest, ModifierEtSupprimerSesPropresMessages) {
  const CleDeFil odile = fil_de("Odile Vasseur");
  const auto l = mode.source().lignes(odile, std::nullopt, 1000).lignes;
  const auto a_moi = std::ranges::find_if(l, [](const LigneDeFil& x) { return x.de_moi && !x.reactions.empty(); });
  const auto a_elle = std::ranges::find_if(l, [](const LigneDeFil& x) { return !x.de_moi; });
  ASSERT_NE(a_moi, l.end());
  EXPECT_EQ(mode.source().modifier(odile, a_elle->poignee, "x").error(), "On ne modifie que ses propres messages.");
  EXPECT_EQ(mode.source().supprimer(odile, a_elle->poignee).error(), "On ne supprime que ses propres messages.");
  EXPECT_EQ(mode.source().modifier(CleDeFil::conversation(999999), 1, "x").error(), "Ce fil n'existe plus.");
  EXPECT_TRUE(mode.marques().empty());
  ASSERT_TRUE(mode.source().modifier(odile, a_moi->poignee, "Corrigé"));
  ASSERT_TRUE(mode.source().supprimer(odile, a_moi->poignee));
  for (const auto& x : mode.source().lignes(odile, std::nullopt, 1000).lignes) {
    if (x.poignee != a_moi->poignee) continue;
    EXPECT_TRUE(std::holds_alternative<ContenuSupprime>(x.contenu));
    EXPECT_TRUE(x.modifie);
    EXPECT_TRUE(x.reactions.empty());
    EXPECT_FALSE(x.citation);
  }
}

TEST_F(SourceExempleTest, ReessayerEtRetirerUnEnvoi) {
  const CleDeFil foot = fil_de("Foot du dimanche");
  auto id = mode.source().envoyer(foot, essai::texte("Raté"));
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.nom == "Foot du dimanche") c.messages.back().remise = remise::pas_envoye;
    }
  });
  mode.marques();
  mode.source().reessayer(foot, *id);
  EXPECT_EQ(mode.source().lignes(foot, std::nullopt, 1).lignes.back().etat_d_envoi, etat_d_envoi::envoye);
  EXPECT_FALSE(mode.marques().empty());
  mode.source().reessayer(foot, *id);  // already sent
  EXPECT_TRUE(mode.marques().empty());
  std::uint64_t lus = 0, taille = 0;
  mode.source().retirer_envoi(foot, *id);
  changer([&](EtatExemple& e) {
    for (auto& c : e.conversations) {
      if (c.nom != "Foot du dimanche") continue;
      lus = c.lus;
      taille = c.messages.size();
    }
  });
  EXPECT_EQ(lus, taille);
  EXPECT_NE(mode.source().lignes(foot, std::nullopt, 1).lignes.back().poignee, *id);
}

TEST_F(SourceExempleTest, MessagesVocauxEtFichierEnregistre) {
  const CleDeFil foot = fil_de("Foot du dimanche");
  auto depot = dossier_de_depot();
  ASSERT_TRUE(depot) << depot.error();
  const auto enregistrement = *depot / fmt::format("vocal-essai-{}.ogg", ::getpid());
  bureau::essai::ecrire_fichier(enregistrement, "ogg");
  bureau::essai::DossierTemporaire ailleurs;
  const auto dehors = ailleurs.chemin() / "vocal.ogg";
  bureau::essai::ecrire_fichier(dehors, "ogg");

  const std::pair<double, std::uint32_t> durees[] = {{4.5, 5},  {4.49, 4}, {-3, 0}, {std::nan(""), 0},
                                                     {1e12, std::numeric_limits<std::uint32_t>::max()}};
  for (const auto& [duree, attendue] : durees) {
    ASSERT_TRUE(mode.source().envoyer_audio(
        foot, essai::vocal(enregistrement.string(), duree, {1, 2, 3}, 1)));
    const auto l = mode.source().lignes(foot, std::nullopt, 1).lignes.back();
    EXPECT_EQ(std::get<ContenuVocal>(l.contenu).duree, attendue) << duree;
    EXPECT_EQ(std::get<ContenuVocal>(l.contenu).onde, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(l.citation);
  }
  EXPECT_FALSE(std::filesystem::exists(enregistrement));
  ASSERT_TRUE(mode.source().envoyer_audio(foot, essai::vocal(dehors.string(), 1)));
  EXPECT_TRUE(std::filesystem::exists(dehors)) << "a file outside the staging folder stays";
}

TEST_F(SourceExempleTest, ArgumentsDuFil) {
  EXPECT_FALSE(mode.source().arguments_du_fil(CleDeFil::conversation(3)));
  EXPECT_EQ(donnees::ecrire_json_compact(*mode.source().arguments_du_fil(CleDeFil::salon(4, 5))),
            R"({"communaute":"ex4","salon":"ex5"})");
  EXPECT_EQ(donnees::ecrire_json_compact(*mode.source().arguments_du_fil(CleDeFil::membre(9))),
            R"({"communaute":"ex0","membre":"ex9"})");
}

TEST_F(SourceExempleTest, ImagesDesMedias) {
  std::uint64_t photo = 0, texte = 0;
  changer([&](EtatExemple& e) {
    for (const auto& c : e.conversations) {
      for (const auto& m : c.messages) {
        if (photo == 0 && std::holds_alternative<ContenuPhoto>(m.contenu)) photo = m.id;
        if (texte == 0 && std::holds_alternative<ContenuTexte>(m.contenu)) texte = m.id;
      }
    }
  });
  ASSERT_NE(photo, 0u);
  EXPECT_TRUE(mode.source().image_affichee(photo));
  EXPECT_FALSE(mode.source().image_affichee(texte));
  EXPECT_FALSE(mode.source().image_affichee(id_de("Odile Vasseur"))) << "a conversation is no message";
}

// ---- The day planner ----

TEST_F(SourceExempleTest, LeJourSemeUneFoisPuisDeNouveauQuandIlEstVide) {
  std::uint64_t compteur = 0;
  changer([&](EtatExemple& e) { compteur = e.compteur; });
  const auto taches = mode.source().apercu();
  ASSERT_EQ(taches.size(), 4u);
  EXPECT_EQ(taches[0], (LigneRappel{compteur + 1, "Payer la cantine", "Aujourd'hui, 18 h", false}));
  EXPECT_EQ(taches[3], (LigneRappel{compteur + 4, "Arroser les plantes", "Fait par Odile", true}));
  changer([&](EtatExemple& e) {
    EXPECT_EQ(e.compteur, compteur + 8);
    EXPECT_EQ(e.taches.size(), 8u);
  });
  EXPECT_EQ(mode.source().apercu().size(), 4u);
  mode.source().ajouter_rappel("Acheter du pain");
  EXPECT_EQ(mode.marques(), essai::Sujets{"jour"});
  auto apres = mode.source().apercu();
  ASSERT_EQ(apres.size(), 5u);
  EXPECT_EQ(apres.back().poignee, compteur + 9);
  mode.source().basculer(apres.back().poignee, false);
  EXPECT_TRUE(mode.source().apercu().back().fait);
  mode.source().basculer(apres.back().poignee, false);
  EXPECT_FALSE(mode.source().apercu().back().fait);
  mode.marques();
  mode.source().basculer(999999, false);
  EXPECT_TRUE(mode.marques().empty());

  changer([](EtatExemple& e) { e.taches.clear(); });
  const auto nouvelles = mode.source().apercu();
  ASSERT_EQ(nouvelles.size(), 4u);
  EXPECT_EQ(nouvelles[0].poignee, compteur + 10);
}

}  // namespace
}  // namespace orvath::bureau::exemple
