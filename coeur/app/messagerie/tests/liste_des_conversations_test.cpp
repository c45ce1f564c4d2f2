// The conversation list and its answer "messages.conversations" (key order,
// previews, labels, counts, typing and mention marks, pin and mute), the
// date and mute texts across a change of summer time, the conversation
// settings requests, the typing table, and the sheets' documents about one
// message.
#include <gtest/gtest.h>

#include "coeur/app/commun/tests/outils_codecs.hpp"
#include "coeur/app/messagerie/documents_de_message.hpp"
#include "coeur/app/messagerie/ecritures.hpp"
#include "coeur/app/messagerie/liste_des_conversations.hpp"
#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {
namespace {

using protocole::ChampCanonique;
using namespace std::chrono_literals;

// Group documents of these tests: canonical (id, name, photo, member keys...).
class GroupesNommes final : public ServicesDeGroupes {
 public:
  static Octets document(const Identifiant16& id, std::string_view nom, const Octets& photo,
                         const std::vector<Octets>& membres) {
    std::vector<ChampCanonique> champs{ChampCanonique::octets(id), ChampCanonique::texte(nom),
                                       ChampCanonique::octets(photo)};
    for (const Octets& m : membres) champs.push_back(ChampCanonique::octets(m));
    return protocole::encoder_canonique(champs);
  }
  std::optional<Groupe> decoder_groupe(protocole::VueOctets document) const override {
    auto champs = protocole::decoder_champs(document, 3);
    if (!champs || (*champs)[0].size() != 16) return std::nullopt;
    Groupe g;
    std::copy((*champs)[0].begin(), (*champs)[0].end(), g.identifiant.begin());
    g.nom.assign((*champs)[1].begin(), (*champs)[1].end());
    g.photo.assign((*champs)[2].begin(), (*champs)[2].end());
    for (std::size_t i = 3; i < champs->size(); ++i) g.membres.push_back({Octets((*champs)[i].begin(), (*champs)[i].end()), {}, {}});
    return g;
  }
  void appliquer_message_groupe(EtatMessagerie&, const EnveloppeOuverte&) override {}
};

class Conversations : public essais::ContexteDEssai {
 protected:
  void SetUp() override {
    ouvrir();
    c->etat.services_de_groupes = &groupes;
  }
  std::string sur(const Identifiant16& id, std::string_view reste = "") const {
    return R"({"conversation":")" + donnees::uuid_en_texte(id) + "\"" + std::string(reste) + "}";
  }
  GroupesNommes groupes;
};

TEST_F(Conversations, DocumentDesConversationsOrdreDesClesEtContenu) {
  essais::CompteDEssai leo(3), ines(4);
  c->etat.annuaire.contacts.push_back(leo.contact({essais::CompteDEssai::appareil(0x31)}, {}, {}, "Léo"));
  const Identifiant16 groupe{0x47, 0x52};
  EntreeDeGroupe g;
  g.signe.state = GroupesNommes::document(groupe, "Randonneurs", Octets{1, 2, 3}, {moi.blob, zoe.blob, ines.blob});
  c->etat.annuaire.groups.push_back(g);
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  const IndexDesIdentites index = index_des_identites(c->etat);
  const Identifiant16 auteur_ines = identifiant_auteur(index, ines.empreinte);

  // Zoé: my old message, then hers mentioning me, unread (mine never
  // counts); she is typing.
  recu(1, maintenant() - 86400 * 3, moi_auteur, "Bonjour");
  MessageStocke mention;
  mention.id = Identifiant16{0x4D, 2};
  mention.conversation = conversation;
  mention.author = auteur_zoe;
  mention.text = "@Moi regarde <:chat:BwcHBwcHBwcHBwcHBwcHBw>";
  mention.sent_at = maintenant() - 1800;
  mention.mentions = std::vector<Mention>{{communautes::MentionDeMembre{Octets(moi_auteur.begin(), moi_auteur.end())}, 0, 4}};
  c->etat.historique.enregistrer_message(mention);
  c->etat.ecritures[conversation][auteur_zoe] = monotone - 4s;
  // The group: a photo of Inès, yesterday.
  MessageStocke photo;
  photo.id = Identifiant16{0x4D, 3};
  photo.conversation = groupe;
  photo.author = auteur_ines;
  photo.photo = Octets{0xFF};
  photo.sent_at = maintenant() - 86400;
  c->etat.historique.enregistrer_message(photo);

  EXPECT_EQ(requete("messages.epingler", sur(conversation, R"(,"oui":true)")), "{}");
  EXPECT_EQ(requete("messages.sourdine", sur(groupe, R"(,"duree":"24h")")), "{}");
  EXPECT_EQ(requete("messages.couperMentions", sur(groupe, R"(,"oui":true)")), "{}");

  const std::string z = donnees::uuid_en_texte(conversation);
  const std::string gr = donnees::uuid_en_texte(groupe);
  const std::string attendu =
      R"([{"id":")" + z + R"(","titre":"Zoé","groupe":false,"ferme":false,"membres":[")" + donnees::uuid_en_texte(auteur_zoe) +
      R"("],"dernier":{"id":"4D020000-0000-0000-0000-000000000000","texte":"@Moi regarde :chat:","date":1767223800000,)"
      R"("quand":"00:30","deMoi":false,"photo":false,"supprime":false},"nonLus":1,"ecrit":true,"epinglee":true,)"
      R"("sourdine":false,"couperMentions":false,"mention":true},)"
      R"({"id":")" + gr + R"(","titre":"Randonneurs","groupe":true,"ferme":false,"membres":[")" +
      donnees::uuid_en_texte(auteur_zoe) + R"(",")" + donnees::uuid_en_texte(auteur_ines) +
      R"("],"dernier":{"id":"4D030000-0000-0000-0000-000000000000","texte":"📷 Photo","date":1767139200000,)"
      R"("quand":"Hier","deMoi":false,"photo":true,"supprime":false},"nonLus":1,"ecrit":false,"epinglee":false,)"
      R"("sourdine":true,"sourdineTexte":"En sourdine jusqu'à demain 1:00","couperMentions":true,"mention":false,"photo":"AQID"},)"
      R"({"id":")" + donnees::uuid_en_texte(identifiant_conversation(index, leo.empreinte)) +
      R"(","titre":"Léo","groupe":false,"ferme":false,"membres":[")" +
      donnees::uuid_en_texte(identifiant_auteur(index, leo.empreinte)) +
      R"("],"nonLus":0,"ecrit":false,"epinglee":false,"sourdine":false,"couperMentions":false,"mention":false}])";
  EXPECT_EQ(requete("messages.conversations"), attendu);
  EXPECT_EQ(requete("messages.nonLus"), R"({"nonLus":2})");

  // Half a second later Zoé's signal is 4.5 s old: she no longer types.
  monotone += 500ms;
  EXPECT_EQ(requete("messages.conversations").find(R"("ecrit":true)"), std::string::npos);
  // Read: no unread, no mention.
  EXPECT_EQ(requete("messages.ouvrir", sur(conversation)), "{}");
  const auto apres = liste_conversations(*c, 3600);
  EXPECT_EQ(apres[0].non_lus, 0u);
  EXPECT_FALSE(apres[0].mention);
}

TEST_F(Conversations, GroupeADeuxEtConversationEffaceeHorsDeLaListe) {
  const Identifiant16 a_deux{0x47, 2};
  EntreeDeGroupe g;
  g.signe.state = GroupesNommes::document(a_deux, "Nous deux", {}, {moi.blob, zoe.blob});
  c->etat.annuaire.groups.push_back(g);
  const Identifiant16 en_attente{0x47, 3};
  EntreeDeGroupe p;
  p.signe.state = GroupesNommes::document(en_attente, "Invité", {}, {moi.blob, zoe.blob, essais::CompteDEssai(5).blob});
  p.pending = true;
  c->etat.annuaire.groups.push_back(p);
  c->etat.historique.retirer_du_fil(conversation, maintenant() - 10);
  EXPECT_EQ(requete("messages.conversations"), "[]");
  // Listed once a message of the group is in the history.
  MessageStocke m;
  m.id = Identifiant16{0x4D, 9};
  m.conversation = a_deux;
  m.author = auteur_zoe;
  m.text = "coucou";
  m.sent_at = maintenant();
  c->etat.historique.enregistrer_message(m);
  const auto liste = liste_conversations(*c, 0);
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0].titre, "Nous deux");
  EXPECT_EQ(groupes_a_deux(c->etat).size(), 1u);
  EXPECT_EQ(groupes_a_deux(c->etat)[0].seul_autre, auteur_zoe);
}

TEST(TextesDeDate, LibellesEtSourdineAvecLeDecalageDuMoment) {
  ORVATH_EXIGER_FUSEAUX();
  using coeur::essais::unix_utc;
  const auto depuis_2001 = [](double unix) { return unix - 978307200.0; };
  // Sunday 31 March 2024 at noon in Paris: summer time (UTC+2) since 01:00 UTC.
  const double maintenant = depuis_2001(unix_utc(2024, 3, 31, 10, 0, 0));
  const std::int64_t decalage = coeur::essais::decalage_du_fuseau("Europe/Paris", unix_utc(2024, 3, 31, 10, 0, 0));
  ASSERT_EQ(decalage, 7200);
  ASSERT_EQ(coeur::essais::decalage_du_fuseau("Europe/Paris", unix_utc(2024, 3, 30, 22, 30, 0)), 3600);
  struct Cas {
    double date;
    std::string quand;
  };
  const Cas dates[] = {
      // Written at 23:30 winter time, shown with today's offset: 00:30 today.
      {depuis_2001(unix_utc(2024, 3, 30, 22, 30, 0)), "00:30"},
      {depuis_2001(unix_utc(2024, 3, 30, 21, 59, 0)), "Hier"},
      {depuis_2001(unix_utc(2024, 3, 29, 22, 0, 0)), "Hier"},
      {depuis_2001(unix_utc(2024, 3, 25, 22, 0, 0)), "mardi"},
      {depuis_2001(unix_utc(2024, 3, 24, 21, 59, 0)), "24/03/2024"},
      {depuis_2001(unix_utc(2024, 4, 1, 9, 0, 0)), "lundi"},
  };
  for (const Cas& c : dates) EXPECT_EQ(libelle_de_date(c.date, decalage, maintenant), c.quand) << c.date;
  EXPECT_EQ(libelle_de_date(depuis_2001(unix_utc(2024, 3, 5, 12, 0, 0)), decalage, maintenant), "05/03/2024");

  const Cas sourdines[] = {
      {depuis_2001(unix_utc(2024, 3, 31, 7, 5, 0)), "En sourdine jusqu'à 9:05"},
      {depuis_2001(unix_utc(2024, 4, 1, 16, 30, 0)), "En sourdine jusqu'à demain 18:30"},
      {depuis_2001(unix_utc(2024, 4, 3, 5, 0, 0)), "En sourdine jusqu'au 3 avr. 7:00"},
      {depuis_2001(unix_utc(2025, 3, 3, 6, 0, 0)), "En sourdine jusqu'au 3 mars 8:00"},
      {limite_sourdine_sans_fin, "En sourdine"},
      {sourdine_sans_fin, "En sourdine"},
  };
  for (const Cas& c : sourdines) EXPECT_EQ(texte_de_sourdine(c.date, decalage, maintenant), c.quand) << c.date;
}

TEST_F(Conversations, ReglagesDesConversationsParLesRequetes) {
  const std::filesystem::path fichier = dossier.chemin() / "conversations-reglages.json";
  const std::string z = donnees::uuid_en_texte(conversation);
  const auto contenu = [&] { return essais::lire_fichier(fichier); };

  EXPECT_EQ(requete("messages.epingler", sur(conversation, R"(,"oui":true)")), "{}");
  const std::string epingle = contenu();
  EXPECT_EQ(epingle, R"([")" + z + R"(",{"pinned":)" + std::to_string(static_cast<std::int64_t>(maintenant())) + "}]");
  avancer(60);
  EXPECT_EQ(requete("messages.epingler", sur(conversation, R"(,"oui":true)")), "{}");  // keeps the first date
  EXPECT_EQ(contenu(), epingle);
  EXPECT_EQ(c->domaines_a_renvoyer, (std::set<std::string, std::less<>>{"conversation-setting"}));

  EXPECT_EQ(requete("messages.couperMentions", sur(conversation, R"(,"oui":true)")), "{}");
  EXPECT_EQ(requete("messages.epingler", sur(conversation, R"(,"oui":false)")), "{}");
  EXPECT_EQ(contenu(), R"([")" + z + R"(",{"muteMentions":true}])");
  // Unmuting also unmutes the mentions: the entry goes.
  EXPECT_EQ(requete("messages.sourdine", sur(conversation)), "{}");
  EXPECT_EQ(contenu(), "[]");

  // "toujours" twice writes once; an unknown word unmutes.
  EXPECT_EQ(requete("messages.sourdine", sur(conversation, R"(,"duree":"toujours")")), "{}");
  EXPECT_EQ(contenu(), R"([")" + z + R"(",{"mutedUntil":31525372800}])");
  std::filesystem::remove(fichier);
  EXPECT_EQ(requete("messages.sourdine", sur(conversation, R"(,"duree":"toujours")")), "{}");
  EXPECT_FALSE(std::filesystem::exists(fichier));
  EXPECT_EQ(requete("messages.sourdine", sur(conversation, R"(,"duree":"2h")")), "{}");
  EXPECT_EQ(contenu(), "[]");
  std::filesystem::remove(fichier);
  EXPECT_EQ(requete("messages.couperMentions", sur(conversation, R"(,"oui":false)")), "{}");
  EXPECT_FALSE(std::filesystem::exists(fichier));

  // Any conversation id gets its entry; the mute texts follow the settings.
  const Identifiant16 inconnue{0x99};
  EXPECT_EQ(requete("messages.sourdine", sur(inconnue, R"(,"duree":"15m")")), "{}");
  EXPECT_EQ(contenu(), R"([")" + donnees::uuid_en_texte(inconnue) + R"(",{"mutedUntil":)" +
                           std::to_string(static_cast<std::int64_t>(maintenant() + 900)) + "}]");
  EXPECT_EQ(requete("messages.sourdine", R"({"conversation":"x"})"), R"({"erreur":"lecture JSON : UUID invalide : x"})");
  EXPECT_EQ(requete("messages.epingler", sur(conversation)), R"({"erreur":"lecture JSON : missing field `oui`"})");
}

TEST_F(Conversations, PersonnesQuiEcrivent) {
  const Identifiant16 a{1}, b{2};
  c->etat.ecritures[conversation][b] = monotone - 4490ms;
  c->etat.ecritures[conversation][a] = monotone - 1s;
  EXPECT_EQ(personnes_qui_ecrivent(c->etat, conversation, monotone), (std::vector<Identifiant16>{a, b}));
  EXPECT_EQ(personnes_qui_ecrivent(c->etat, conversation, monotone + 10ms), (std::vector<Identifiant16>{a}));
  const Identifiant16 muette{7};
  EXPECT_TRUE(personnes_qui_ecrivent(c->etat, muette, monotone).empty());
  EXPECT_TRUE(c->etat.ecritures.contains(muette));
  const auto carte = conversations_ou_l_on_ecrit(c->etat, monotone + 4s);
  EXPECT_EQ(carte.size(), 0u);
  EXPECT_TRUE(c->etat.ecritures.at(conversation).empty());
}

TEST_F(Conversations, DetailDesReactionsEtDetailsDUnMessage) {
  const Identifiant16 moi_auteur = c->etat.mon_identifiant_auteur();
  const MessageStocke m = recu(1, maintenant() - 60, moi_auteur, "On se retrouve ?");
  HistoriqueDesMessages& h = c->etat.historique;
  h.appliquer_reaction("👍", m.id, Identifiant16{0x03});
  h.appliquer_reaction("🔥", m.id, auteur_zoe);
  h.appliquer_reaction("❤️", m.id, Identifiant16{0x01});
  h.reagir("❓", m.id, moi_auteur);
  const std::string id = donnees::uuid_en_texte(m.id);
  EXPECT_EQ(requete("messages.reactionsDetail", R"({"message":")" + id + R"("})"),
            R"([{"personne":")" + donnees::uuid_en_texte(moi_auteur) + R"(","nom":"Vous","emoji":"❓","moi":true},)"
            R"({"personne":"01000000-0000-0000-0000-000000000000","nom":"Quelqu'un","emoji":"❤️","moi":false},)"
            R"({"personne":"03000000-0000-0000-0000-000000000000","nom":"Quelqu'un","emoji":"👍","moi":false},)"
            R"({"personne":")" + donnees::uuid_en_texte(auteur_zoe) + R"(","nom":"Zoé","emoji":"🔥","moi":false}])");
  EXPECT_EQ(requete("messages.reactionValide", R"({"emoji":"🔥"})"), R"({"valide":true})");
  EXPECT_EQ(requete("messages.reactionValide", R"({"emoji":"ok"})"), R"({"valide":false})");

  // Deposited, received and read by Zoé, then edited; times in local time.
  h.noter_date_message(m.id, m.sent_at + 1);
  h.noter_remise_par_personne(conversation, auteur_zoe, m.sent_at, m.sent_at + 2);
  h.noter_date_par_personne(conversation, auteur_zoe, m.sent_at, m.sent_at + 30);
  EXPECT_EQ(requete("messages.details", R"({"message":")" + id + R"("})"),
            R"({"texte":"On se retrouve ?","etat":"Lu","ecrit":"00:59:00","depose":"00:59:01",)"
            R"("destinataires":[{"nom":"Zoé","recu":"00:59:02","lu":"00:59:30"}]})");
  const MessageStocke sien = recu(2, maintenant() - 86400 * 2);
  EXPECT_EQ(requete("messages.details", R"({"message":")" + donnees::uuid_en_texte(sien.id) + R"("})"),
            R"({"erreur":"Introuvable."})");
}

}  // namespace
}  // namespace orvath::coeur::messagerie
