// The messaging view: entries, details and every kind of message item,
// with the edge cases of the thread's items as a table.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"
#include "coeur/app/messagerie/vue_messagerie.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace std::chrono_literals;

class Vue : public essais::ContexteDEssai {
 protected:
  void SetUp() override {
    ouvrir();
    services.poignee = [this](const Identifiant16& id) {
      return poignees.try_emplace(id, poignees.size() + 1).first->second;
    };
    services.image = [this](std::string_view cle, std::span<const std::uint8_t> source) {
      ++images_enregistrees;
      return std::make_shared<const ImageDuBureau>(ImageDuBureau{std::string(cle), Octets(source.begin(), source.end())});
    };
    services.decalage = 3600;
  }
  VueMessagerie vue(const VueMessagerie* tenue = nullptr) { return vue_messagerie(*c, services, tenue); }
  const DetailDeConversation& detail(const VueMessagerie& v) { return v.details.at(poignees.at(conversation)); }
  const BulleDeMessage& item(const VueMessagerie& v, const MessageStocke& m) {
    for (const BulleDeMessage& b : detail(v).messages) {
      if (b.poignee == poignees.at(m.id)) return b;
    }
    throw std::runtime_error("pas d'élément");
  }
  MessageStocke stocker(std::uint8_t n, void (*changer)(MessageStocke&), double age = 60,
                        std::optional<Identifiant16> auteur = std::nullopt) {
    MessageStocke m;
    m.id = Identifiant16{0x4D, n};
    m.conversation = conversation;
    m.author = auteur.value_or(auteur_zoe);
    m.sent_at = maintenant() - age;
    changer(m);
    c->etat.historique.enregistrer_message(m);
    return m;
  }

  std::map<Identifiant16, Poignee> poignees;
  int images_enregistrees = 0;
  ServicesDeLaVue services;
};

TEST_F(Vue, ContenuDesElementsParGenre) {
  struct Cas {
    const char* quoi;
    void (*changer)(MessageStocke&);
    ContenuDeBulle attendu;
  };
  const Cas cas[] = {
      {"supprimé", [](MessageStocke& m) { m.deleted = true; m.photo = Octets{1}; }, bulle::Supprime{}},
      {"éphémère ouvert mais non expiré",
       [](MessageStocke& m) { m.ephemeral = MediaEphemere{true, 5, 1.0, false, {}, {}}; m.file = ReferenceDePiece{}; },
       bulle::Ephemere{true, 5, true}},
      {"éphémère sans durée", [](MessageStocke& m) { m.ephemeral = MediaEphemere{false, -3, {}, {}, {}, {}}; },
       bulle::Ephemere{false, 0, false}},
      {"vidéo de 12,9 s", [](MessageStocke& m) { m.video = DescriptionVideo{12.9}; m.file = ReferenceDePiece{"a", 1, 1500, 0, 0, {}, {}, {}}; m.text = "Regarde"; },
       bulle::Video{12, "1,5 Ko", "Regarde"}},
      {"vidéo sans pièce", [](MessageStocke& m) { m.video = DescriptionVideo{-1}; m.text = "  "; },
       bulle::Video{0, "0 octets", std::nullopt}},
      {"fichier sans nom final", [](MessageStocke& m) { m.document = DescriptionDocument{"dossier/", "x"}; },
       bulle::Fichier{"Fichier", "dossier/", "0 octets", std::nullopt}},
      {"fichier", [](MessageStocke& m) { m.document = DescriptionDocument{"a/b/plan.pdf", "application/pdf"}; m.text = "le plan"; },
       bulle::Fichier{"plan.pdf", "a/b/plan.pdf", "0 octets", "le plan"}},
      {"audio de 12,5 s", [](MessageStocke& m) { m.audio = DescriptionAudio{12.5, Octets{1, 9}}; },
       bulle::Audio{13, Octets{1, 9}, std::nullopt}},
      {"position expirée", [](MessageStocke& m) { m.location = PartagePosition{m.sent_at + 10, std::nullopt, PointPosition{1, 2, 3, m.sent_at}}; },
       bulle::Position{"Position", "Partage terminé", false, 0, 0}},
      {"position en direct",
       [](MessageStocke& m) { m.location = PartagePosition{std::nullopt, std::nullopt, PointPosition{48.5, 2.25, 3, m.sent_at + 30}}; },
       bulle::Position{"Position en direct", "Mise à jour à l'instant · Sans limite de durée", true, 48.5, 2.25}},
      {"appel entrant sans réponse", [](MessageStocke& m) { m.call = AppelStocke{false, false, IssueAppel::SansReponse, {}, {}}; },
       bulle::Appel{true, false, ""}},
      {"appel sortant sans réponse", [](MessageStocke& m) { m.call = AppelStocke{true, true, IssueAppel::SansReponse, {}, {}}; },
       bulle::Appel{false, true, ""}},
      {"appel refusé", [](MessageStocke& m) { m.call = AppelStocke{false, false, IssueAppel::Refuse, {}, {}}; },
       bulle::Appel{false, false, ""}},
      {"appel terminé", [](MessageStocke& m) { m.call = AppelStocke{false, true, IssueAppel::Termine, 75.0, {}}; },
       bulle::Appel{false, false, "1 min"}},
      {"photo sans dimensions", [](MessageStocke& m) { m.photo = Octets{1}; m.text = "la mer"; },
       bulle::Photo{4, 3, {142, 142, 147}, false, "la mer"}},
      {"photo animée", [](MessageStocke& m) { m.file = ReferenceDePiece{"b", 1, 9, 0, 600, {}, {}, {}}; m.animated = true; },
       bulle::Photo{1, 600, {142, 142, 147}, true, std::nullopt}},
      {"GIF", [](MessageStocke& m) { m.file = ReferenceDePiece{"c", 1, 9, 10, 20, {}, {}, {}}; m.gif = DescriptionGif{"g", "u", "p", 0, 5}; m.text = "drôle"; },
       bulle::Gif{FicheGif{"g", "u", "p", 0, 5}, 10, 20}},
      {"emojis", [](MessageStocke& m) { m.text = "😂 😂"; }, bulle::Emojis{"😂 😂"}},
      {"lien", [](MessageStocke& m) { m.text = "vu https://a.fr"; m.link = ApercuLienStocke{"https://a.fr", "T", "R", "S", {}}; },
       bulle::Lien{"vu https://a.fr", "https://a.fr", "T", "R", "S"}},
      {"pose d'avatar", [](MessageStocke& m) { m.text = "<pose:joie/13r1129801006201>"; }, bulle::Texte{"<pose:joie/13r1129801006201>"}},
      {"texte avec jeton", [](MessageStocke& m) { m.text = "x <:chat:BwcHBwcHBwcHBwcHBwcHBw>"; }, bulle::Texte{"x :chat:"}},
  };
  std::vector<MessageStocke> messages;
  std::uint8_t n = 0;
  for (const Cas& c_ : cas) messages.push_back(stocker(++n, c_.changer));
  const VueMessagerie v = vue();
  for (std::size_t i = 0; i < std::size(cas); ++i) EXPECT_EQ(item(v, messages[i]).contenu, cas[i].attendu) << cas[i].quoi;
  // Photos give their thumbnail and their local file; a GIF neither.
  const Poignee photo = poignees.at(messages[14].id);
  EXPECT_EQ(*v.vignettes.at(photo), Octets{1});
  EXPECT_FALSE(v.vignettes.contains(poignees.at(messages[16].id)));
  std::filesystem::create_directories(dossier.chemin() / "Photos");
  std::ofstream(dossier.chemin() / "Photos" / "b") << "x";
  const VueMessagerie ensuite = vue(&v);
  EXPECT_EQ(ensuite.vignettes.at(photo).get(), v.vignettes.at(photo).get()) << "shared with the held view";
  EXPECT_EQ(ensuite.chemins_des_pieces.at(poignees.at(messages[15].id)), dossier.chemin() / "Photos" / "b");
}

TEST_F(Vue, AuteursReactionsMentionsReponsesEtActions) {
  const Identifiant16 moi = c->etat.mon_identifiant_auteur();
  const Identifiant16 inconnu{0x66};
  const MessageStocke sien = stocker(1, [](MessageStocke&) {});
  MessageStocke avec_mention = stocker(2, [](MessageStocke& m) { m.text = "😀 @Moi"; }, 50);
  avec_mention.mentions = std::vector<Mention>{{communautes::MentionDeMembre{Octets(moi.begin(), moi.end())}, 3, 4}};
  c->etat.historique.enregistrer_message(avec_mention);
  const MessageStocke d_un_inconnu = stocker(3, [](MessageStocke& m) { m.text = "qui ?"; }, 40, inconnu);
  MessageStocke reponse = stocker(4, [](MessageStocke& m) { m.text = "réponse"; }, 899, moi);
  reponse.reply_to = avec_mention.id;
  c->etat.historique.enregistrer_message(reponse);
  const MessageStocke trop_vieux = stocker(5, [](MessageStocke& m) { m.text = "ancien"; }, 901, moi);
  for (const Identifiant16& p : {Identifiant16{0x01}, moi, auteur_zoe}) c->etat.historique.appliquer_reaction("👍", sien.id, p);
  c->etat.historique.appliquer_reaction("❤️", sien.id, inconnu);

  const VueMessagerie v = vue();
  const BulleDeMessage& b = item(v, sien);
  EXPECT_EQ(b.auteur, "Zoé");
  EXPECT_FALSE(b.mien);
  // Without text, attachment or special part: reply and report only.
  EXPECT_EQ(b.actions, (std::vector<std::string_view>{"repondre", "signaler"}));
  ASSERT_EQ(b.reactions.size(), 2u);
  EXPECT_EQ(b.reactions[0], (ReactionDeBulle{"❤️", 1, false, {"Inconnu"}}));
  EXPECT_EQ(b.reactions[1].emoji, "👍");
  EXPECT_EQ(b.reactions[1].nombre, 3u);
  EXPECT_TRUE(b.reactions[1].moi);
  EXPECT_EQ(b.reactions[1].noms.front(), "Vous");

  const BulleDeMessage& m = item(v, avec_mention);
  EXPECT_EQ(m.mentions, (std::vector<PorteeDeMention>{{5, 9}}));  // after a 4-byte, 2-unit emoji
  EXPECT_TRUE(m.mentions_me_visent);
  EXPECT_TRUE(m.me_mentionne);
  EXPECT_EQ(item(v, d_un_inconnu).auteur, "Inconnu");

  const BulleDeMessage& r = item(v, reponse);
  ASSERT_TRUE(r.reponse);
  EXPECT_EQ(r.reponse->poignee, poignees.at(avec_mention.id));
  EXPECT_EQ(r.reponse->auteur, "Zoé");
  EXPECT_EQ(r.reponse->apercu, "😀 @Moi");
  EXPECT_EQ(r.etat, EtatDeRemise::Envoye);
  EXPECT_EQ(r.actions.back(), "supprimer");
  EXPECT_NE(std::find(r.actions.begin(), r.actions.end(), "modifier"), r.actions.end()) << "899 s: editable";
  const BulleDeMessage& t = item(v, trop_vieux);
  EXPECT_EQ(std::find(t.actions.begin(), t.actions.end(), "modifier"), t.actions.end()) << "901 s: no longer";
  EXPECT_FALSE(t.me_mentionne);

  // Without read mark, the first message of another is the first unread.
  EXPECT_EQ(detail(v).premier_non_lu, poignees.at(sien.id));
  c->etat.historique.noter_date_par_personne(conversation, moi, avec_mention.sent_at, maintenant());
  EXPECT_EQ(detail(vue()).premier_non_lu, poignees.at(d_un_inconnu.id));
}

TEST_F(Vue, EtatsDeRemiseDeMesMessages) {
  const Identifiant16 moi = c->etat.mon_identifiant_auteur();
  HistoriqueDesMessages& h = c->etat.historique;
  const MessageStocke lu = stocker(1, [](MessageStocke&) {}, 100, moi);
  const MessageStocke remis = stocker(2, [](MessageStocke&) {}, 90, moi);
  const MessageStocke ancien = stocker(3, [](MessageStocke&) {}, 2592001, moi);
  const MessageStocke envoye = stocker(4, [](MessageStocke&) {}, 80, moi);
  EXPECT_EQ(etat_de_remise(h, ancien, moi, false, maintenant()), EtatDeRemise::Echoue);
  EXPECT_EQ(etat_de_remise(h, ancien, moi, true, maintenant()), EtatDeRemise::EnAttente);
  h.noter_date_par_personne(conversation, auteur_zoe, lu.sent_at - 0.0005, maintenant());
  h.noter_remise_par_personne(conversation, auteur_zoe, remis.sent_at, maintenant());
  EXPECT_EQ(etat_de_remise(h, lu, moi, false, maintenant()), EtatDeRemise::Lu);
  EXPECT_EQ(etat_de_remise(h, remis, moi, true, maintenant()), EtatDeRemise::Remis);
  EXPECT_EQ(etat_de_remise(h, envoye, moi, true, maintenant()), EtatDeRemise::EnAttente);
  EXPECT_EQ(etat_de_remise(h, envoye, moi, false, maintenant()), EtatDeRemise::Envoye);
}

TEST_F(Vue, EntreesSousTitresEtOrdre) {
  essais::CompteDEssai leo(3);
  c->etat.annuaire.contacts.push_back(leo.contact({essais::CompteDEssai::appareil(0x31)}, {}, {}, ""));
  const Identifiant16 moi = c->etat.mon_identifiant_auteur();
  stocker(1, [](MessageStocke& m) { m.text = "Message supprimé"; m.deleted = false; }, 30, moi);
  c->etat.avatars_par_auteur[auteur_zoe] = "13r1129801006201";
  const IndexDesIdentites index = index_des_identites(c->etat);
  const Identifiant16 leo_conversation = identifiant_conversation(index, leo.empreinte);
  EXPECT_EQ(executer(traiter_requete_messagerie(*c, "messages.epingler",
                                                R"({"conversation":")" + donnees::uuid_en_texte(leo_conversation) +
                                                    R"(","oui":true})"))
                .comme_reponse()
                ->texte,
            "{}");
  services.libelle_presence = [&](const Octets& personne) -> std::optional<std::string> {
    if (personne == zoe.empreinte) return "en ligne";
    return std::nullopt;
  };
  services.nombre_en_ligne = [&](const Identifiant16& id) -> std::uint64_t { return id == conversation ? 1 : 0; };
  const VueMessagerie v = vue();
  ASSERT_EQ(v.entrees.size(), 2u);
  // Pinned first even without a message; then Zoé's.
  EXPECT_EQ(v.entrees[0].titre, "Sans nom");
  EXPECT_TRUE(v.entrees[0].epinglee);
  EXPECT_EQ(v.entrees[0].derniere_date, 0);
  EXPECT_EQ(v.entrees[0].apercu, "");
  EXPECT_EQ(v.entrees[0].noms_des_membres, (std::vector<std::string>{"Sans nom"}));
  EXPECT_EQ(v.entrees[1].apercu, "Vous : Message supprimé");
  EXPECT_TRUE(v.entrees[1].en_ligne);
  ASSERT_TRUE(v.entrees[1].image);
  EXPECT_EQ(v.entrees[1].image->cle, "personne-" + [&] {
    std::string t;
    for (std::uint8_t o : auteur_zoe) t += fmt::format("{:02x}", o);
    return t;
  }());
  EXPECT_EQ(detail(v).sous_titre, "En ligne");
  EXPECT_EQ(v.details.at(poignees.at(leo_conversation)).sous_titre, "Messagerie sécurisée");
  EXPECT_EQ(detail(v).texte_fixe, "Message");

  // A typing person shows by name in the detail.
  c->etat.ecritures[conversation][auteur_zoe] = monotone - 1s;
  EXPECT_EQ(detail(vue()).noms_qui_ecrivent, (std::vector<std::string>{"Zoé"}));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
