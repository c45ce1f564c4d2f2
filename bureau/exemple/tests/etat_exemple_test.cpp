// The sample state as built: its conversations, communities and counters,
// the message builders, the members, the settings and status lines.

#include <gtest/gtest.h>

#include <set>

#include "bureau/exemple/construire_etat_exemple.hpp"
#include "bureau/exemple/membre_exemple.hpp"
#include "bureau/exemple/messages_exemple.hpp"
#include "bureau/exemple/reglages_exemple.hpp"

namespace orvath::bureau::exemple {
namespace {

constexpr std::int64_t maintenant = 1'800'000'000;

const EtatExemple& etat() {
  static const EtatExemple e = construire_etat_exemple(maintenant);
  return e;
}

const ConversationExemple& conversation(const EtatExemple& e, std::string_view nom) {
  for (const auto& c : e.conversations) {
    if (c.nom == nom) return c;
  }
  ADD_FAILURE() << nom;
  return e.conversations.front();
}

std::string texte_de(const MessageExemple& m) {
  if (auto* t = std::get_if<ContenuTexte>(&m.contenu)) return t->texte;
  if (auto* t = std::get_if<ContenuGrandEmoji>(&m.contenu)) return t->texte;
  return apercu_du_message(m.contenu);
}

// Every identifier of the state, in no particular order.
std::vector<std::uint64_t> identifiants(const EtatExemple& e) {
  std::vector<std::uint64_t> ids;
  auto messages = [&](const std::vector<MessageExemple>& l) {
    for (const auto& m : l) ids.push_back(m.id);
  };
  for (const auto& c : e.conversations) {
    ids.push_back(c.id);
    messages(c.messages);
  }
  for (const auto& s : e.stories) ids.push_back(s.id);
  for (const auto& c : e.communautes) {
    ids.push_back(c.id);
    for (const auto& s : c.salons) {
      ids.push_back(s.id);
      messages(s.messages);
    }
    for (const auto& g : c.groupes) {
      for (const auto& m : g.membres) ids.push_back(m.id);
    }
  }
  for (const auto& p : e.prives) {
    ids.push_back(p.id);
    messages(p.messages);
  }
  for (const auto& a : e.appareils) ids.push_back(a.id);
  for (const auto& n : e.notes) ids.push_back(n.id);
  for (const auto& d : e.documents) ids.push_back(d.id);
  for (const auto& s : e.espaces) ids.push_back(s.id);
  for (const auto& p : e.projets) ids.push_back(p.id);
  for (const auto& d : e.demandes) ids.push_back(d.id);
  return ids;
}

// Unread as the lists count it: after `lus`, visible, not own, no notice.
std::uint64_t non_lus(const std::vector<MessageExemple>& l, std::uint64_t lus) {
  std::uint64_t n = 0;
  for (std::size_t i = std::min<std::size_t>(lus, l.size()); i < l.size(); ++i) {
    if (l[i].visible(maintenant) && !l[i].de_moi && !l[i].est_avis()) ++n;
  }
  return n;
}

TEST(EtatExemple, IdentifiantsUniquesEtCompteur) {
  const auto ids = identifiants(etat());
  const std::set<std::uint64_t> uniques(ids.begin(), ids.end());
  EXPECT_EQ(uniques.size(), ids.size()) << "no two items share an identifier";
  EXPECT_EQ(*uniques.rbegin(), etat().compteur);
  EXPECT_EQ(*uniques.begin(), 1u);
  EXPECT_EQ(uniques.size(), etat().compteur) << "every identifier taken is used";
}

TEST(EtatExemple, DeuxConstructionsNeDifferentQueParLesDates) {
  const EtatExemple plus_tard = construire_etat_exemple(maintenant + 1000);
  EXPECT_EQ(identifiants(plus_tard), identifiants(etat()));
  ASSERT_EQ(plus_tard.conversations.size(), etat().conversations.size());
  for (std::size_t c = 0; c < plus_tard.conversations.size(); ++c) {
    const auto& a = etat().conversations[c].messages;
    const auto& b = plus_tard.conversations[c].messages;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(b[i].date - a[i].date, 1000);
      EXPECT_EQ(texte_de(b[i]), texte_de(a[i]));
      EXPECT_EQ(b[i].expiration.has_value(), a[i].expiration.has_value());
    }
  }
}

TEST(EtatExemple, ConversationsDansLOrdre) {
  const char* noms[] = {"Odile Vasseur", "Resto du vendredi", "Foot du dimanche", "Yann Chevalier", "Nina Rolland",
                        "Éloi Marchand", "Maëlle Perrin", "Enzo Guérin", "Romane Colin", "Axel Masson",
                        "Jade Roche", "Rémi Lacroix", "Anaïs Fabre", "Quentin Brunet"};
  ASSERT_EQ(etat().conversations.size(), std::size(noms));
  for (std::size_t i = 0; i < std::size(noms); ++i) EXPECT_EQ(etat().conversations[i].nom, noms[i]);
  for (const auto& c : etat().conversations) {
    EXPECT_TRUE(std::ranges::is_sorted(c.messages, {}, &MessageExemple::date)) << c.nom;
    EXPECT_TRUE(c.ecrivent.empty());
    EXPECT_FALSE(c.ephemere);
  }
}

TEST(EtatExemple, LeFilDOdile) {
  const auto& odile = conversation(etat(), "Odile Vasseur");
  ASSERT_EQ(odile.messages.size(), 315u);
  EXPECT_EQ(texte_de(odile.messages.front()), "Message d'avant n° 1");
  EXPECT_EQ(odile.messages.front().date, maintenant - 3040 * 60);
  for (int n = 1; n <= 300; ++n) {
    EXPECT_EQ(odile.messages[n - 1].de_moi, n % 3 == 0) << n;
    EXPECT_EQ(odile.messages[n - 1].auteur, n % 3 == 0 ? "Vous" : "Odile Vasseur");
  }
  EXPECT_EQ(odile.lus, 315u);
  EXPECT_TRUE(odile.epinglee && odile.en_ligne);
  // The replies at the end: the user's own quoted message reads "Vous".
  const auto& dernier = odile.messages.back();
  EXPECT_EQ(texte_de(dernier), "Avec plaisir ❤️");
  ASSERT_TRUE(dernier.reponse);
  EXPECT_EQ(dernier.reponse->auteur, "Odile Vasseur");
  EXPECT_EQ(dernier.reponse->apercu, "Parfait, merci !");
  const auto& pain = odile.messages[303];
  EXPECT_EQ(texte_de(pain), "Je prends le pain en passant");
  EXPECT_TRUE(pain.modifie);
  ASSERT_EQ(pain.reactions.size(), 1u);
  EXPECT_EQ(pain.reactions[0].par, std::vector<std::string>{"Odile Vasseur"});
  EXPECT_EQ(odile.messages[309].contenu.index(), 1u) << "😂👍 is large emoji";
  EXPECT_EQ(std::get<ContenuFichier>(odile.messages[311].contenu).nom, "Devis cuisine 2026.pdf");
}

TEST(EtatExemple, NonLusEtDrapeaux) {
  const auto& resto = conversation(etat(), "Resto du vendredi");
  EXPECT_TRUE(resto.groupe);
  EXPECT_EQ(non_lus(resto.messages, resto.lus), 2u);
  EXPECT_TRUE(std::ranges::any_of(resto.messages.begin() + 3, resto.messages.end(),
                                  [](const MessageExemple& m) { return m.me_mentionne; }));
  const auto& mention = resto.messages[3];
  ASSERT_EQ(mention.mentions.size(), 2u);
  const std::string t = texte_de(mention);
  EXPECT_EQ(t.substr(mention.mentions[0].debut, mention.mentions[0].fin - mention.mentions[0].debut), "@Aurélien");
  EXPECT_TRUE(mention.mentions[0].moi);
  EXPECT_EQ(t.substr(mention.mentions[1].debut, mention.mentions[1].fin - mention.mentions[1].debut),
            "@Éloi Marchand");
  EXPECT_FALSE(mention.mentions[1].moi);
  ASSERT_TRUE(resto.messages[4].reponse);
  EXPECT_EQ(resto.messages[4].reponse->id, mention.id);

  const auto& yann = conversation(etat(), "Yann Chevalier");
  EXPECT_EQ(non_lus(yann.messages, yann.lus), 3u);
  const auto& maelle = conversation(etat(), "Maëlle Perrin");
  EXPECT_EQ(non_lus(maelle.messages, maelle.lus), 2u);
  EXPECT_EQ(maelle.messages.back().expiration, maintenant + 58 * 60);
  EXPECT_EQ(maelle.messages.back().date, maintenant - 120);
  const auto& nina = conversation(etat(), "Nina Rolland");
  EXPECT_EQ(non_lus(nina.messages, nina.lus), 1u);
  EXPECT_TRUE(nina.epinglee && nina.en_ligne);
  EXPECT_TRUE(conversation(etat(), "Éloi Marchand").en_ligne);
  const auto& foot = conversation(etat(), "Foot du dimanche");
  EXPECT_TRUE(foot.epinglee && foot.sourdine && foot.groupe);
  EXPECT_EQ(non_lus(foot.messages, foot.lus), 0u);
  const auto& quentin = conversation(etat(), "Quentin Brunet");
  EXPECT_EQ(texte_de(quentin.messages.front()).size(), 1959u);
  EXPECT_EQ(non_lus(quentin.messages, quentin.lus), 0u);
}

TEST(EtatExemple, CommunauteDeRandonnee) {
  const auto& rando = etat().communautes.at(0);
  EXPECT_EQ(rando.nom, "Randonnée en Île-de-France");
  const auto& general = rando.salons.at(0);
  ASSERT_EQ(general.messages.size(), 230u);
  EXPECT_EQ(general.messages.front().date, maintenant - 4000 * 60);
  int propres = 0;
  for (const auto& m : general.messages) {
    if (m.de_moi) {
      ++propres;
      EXPECT_EQ(m.auteur, "Aurel");
    }
  }
  EXPECT_EQ(propres, 25);
  for (int j = 0; j < 200; ++j) {
    EXPECT_EQ(general.messages[j].date, maintenant - (4000 - 15 * j) * 60);
    EXPECT_EQ(general.messages[j].auteur, general.messages[j % 10].auteur);
  }
  const auto& dernier = general.messages.back();
  EXPECT_EQ(dernier.actions, std::vector<std::string>{"saluer"});
  EXPECT_TRUE(dernier.est_avis());
  const auto propre = std::ranges::find_if(general.messages.rbegin(), general.messages.rend(),
                                           [](const MessageExemple& m) { return m.de_moi; });
  EXPECT_EQ(propre->remise, remise::pas_envoye);
  EXPECT_EQ(non_lus(general.messages, general.lus), 9u);
  // Odile's "@everyone" quotes the user's file.
  const auto everyone = std::ranges::find_if(general.messages, [](const MessageExemple& m) {
    return texte_de(m).starts_with("@everyone Départ");
  });
  ASSERT_TRUE(everyone->reponse);
  EXPECT_EQ(everyone->reponse->auteur, "Vous");
  EXPECT_EQ(everyone->reponse->apercu, "📄 Programme de la sortie.pdf");
  EXPECT_EQ(everyone->couleur_auteur, 0x2E86DEu);
  // The emoji codes were replaced by their tokens.
  const auto feu = std::ranges::find_if(general.messages, [](const MessageExemple& m) {
    return texte_de(m).starts_with("Bonjour à tous");
  });
  EXPECT_EQ(texte_de(*feu).find(" :feu:"), std::string::npos);
  EXPECT_NE(texte_de(*feu).find("<:feu:5ubm5ubm5ubm5ubm5ubm5g>"), std::string::npos) << texte_de(*feu);

  const auto& photos = rando.salons.at(2);
  EXPECT_EQ(photos.mode_lent, 30u);
  EXPECT_EQ(non_lus(photos.messages, photos.lus), 2u);
  EXPECT_EQ(non_lus(rando.salons.at(3).messages, rando.salons.at(3).lus), 18u);
  EXPECT_EQ(rando.salons.at(4).presents.size(), 4u);
  EXPECT_TRUE(rando.salons.at(5).presents.empty());
  ASSERT_EQ(rando.groupes.size(), 2u);
  EXPECT_EQ(rando.groupes[0].membres.size(), 3u);
  EXPECT_EQ(rando.groupes[1].membres.size(), 9u);
  EXPECT_EQ(rando.salon_courant, general.id);
  // The community draws 271 identifiers from the counter, the first two
  // being the community's and "général"'s.
  const std::uint64_t premier = rando.id;
  EXPECT_EQ(general.id, premier + 1);
  EXPECT_EQ(rando.groupes[1].membres.back().id, premier + 270);

  const auto& club = etat().communautes.at(1);
  EXPECT_EQ(club.nom, "Club photo de Paris");
  EXPECT_EQ(club.id, premier + 271);
  EXPECT_EQ(non_lus(club.salons[0].messages, club.salons[0].lus), 1u);
}

TEST(EtatExemple, ConversationsPriveesDesCommunautes) {
  ASSERT_EQ(etat().prives.size(), 9u);
  const std::pair<const char*, std::uint64_t> attendus[] = {{"Yann", 2}, {"Nina", 1}, {"Salomé", 0},
                                                             {"Odile", 0}, {"Noé", 3},  {"Lou", 0},
                                                             {"Gabin", 0}, {"Timéo", 0}, {"Éloi", 0}};
  for (std::size_t i = 0; i < 9; ++i) {
    const auto& p = etat().prives[i];
    EXPECT_EQ(p.nom, attendus[i].first);
    EXPECT_EQ(non_lus(p.messages, p.lus), attendus[i].second) << p.nom;
    for (const auto& m : p.messages) EXPECT_EQ(m.de_moi, m.auteur == "Aurel");
  }
}

TEST(EtatExemple, IdentiteEtListes) {
  const auto& e = etat();
  EXPECT_EQ(e.prenom, "Aurélien");
  EXPECT_EQ(e.pseudo, "Aurel");
  EXPECT_EQ(e.empreinte.size(), 29u);
  EXPECT_EQ(e.stories.size(), 3u);
  EXPECT_EQ(e.appareils.size(), 3u);
  EXPECT_EQ(e.echange_assistant.size(), 5u);
  EXPECT_EQ(e.echange_assistant[1].texte.size(), 149u);
  EXPECT_EQ(e.notes.size(), 7u);
  EXPECT_EQ(e.documents.size(), 4u);
  EXPECT_EQ(e.documents[0].date, maintenant - 9 * 86400);
  EXPECT_EQ(e.projets.size(), 3u);
  EXPECT_EQ(e.projets[1].changements, "\u22124");
  EXPECT_EQ(e.demandes.at(0).commande.size(), 30u);
  EXPECT_TRUE(e.taches.empty());
}

TEST(ReglagesExemple, QuaranteDeuxClesTypees) {
  const auto r = reglages_exemple();
  EXPECT_EQ(r.size(), 42u);
  EXPECT_EQ(r.at("apparence.couleur"), ValeurDeReglage(std::int64_t{-1}));
  EXPECT_EQ(r.at("veyla.vitesse"), ValeurDeReglage(1.0));
  EXPECT_TRUE(std::holds_alternative<double>(r.at("veyla.vitesse")));
  EXPECT_EQ(r.at("communautes.pseudo"), r.at("communautes.nom_affiche"));
  EXPECT_FALSE(r.contains("veyla.forme"));
  const auto s = statuts_exemple();
  EXPECT_EQ(s.size(), 19u);
  EXPECT_EQ(s.at("veyla.memoire"), "4");
  EXPECT_EQ(s.at("synchronisation.appareils"), "3");
  EXPECT_TRUE(s.at("apropos.relais").ends_with(".invalid")) << "no relay address is built in";
  EXPECT_NE(s.at("synchronisation.probleme").find("iPad"), std::string::npos);
}

TEST(MessagesExemple, GrandsEmoji) {
  const std::pair<std::string_view, bool> cas[] = {
      {"😂👍", true}, {"❤️", true}, {" 🙌 ", true}, {"Oui, merci beaucoup ! 🎁", false},
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", true}, {"😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀", false},
      {"   ", false}, {"", false}, {"👨‍👩‍👧", true}, {"a😀", false}};
  for (const auto& [texte, attendu] : cas) EXPECT_EQ(est_grand_emoji(texte), attendu) << texte;
}

TEST(MessagesExemple, Reactions) {
  EXPECT_EQ(reaction_exemple("🙌", 2, false).par, (std::vector<std::string>{"Odile Vasseur", "Éloi Marchand"}));
  EXPECT_EQ(reaction_exemple("😂", 1, true).par, std::vector<std::string>{"Vous"});
  EXPECT_EQ(reaction_exemple("🔥", 2, true).par, (std::vector<std::string>{"Vous", "Odile Vasseur"}));
  EXPECT_EQ(reaction_exemple("🔥", 5, true).nombre, 5u);
}

TEST(MessagesExemple, ConversationPriveeEtTri) {
  EtatExemple e;
  FabriqueExemple f{e, maintenant};
  const LigneExemple lignes[] = {{10, false, "a"}, {8, false, "b"}, {8, false, "c"}};
  const auto non_lue = conversation_privee_exemple(f, "Lou", lignes, true);
  EXPECT_EQ(non_lus(non_lue.messages, non_lue.lus), 3u);
  EXPECT_EQ(non_lue.id, 4u) << "after its messages";
  EXPECT_EQ(texte_de(non_lue.messages[1]), "b") << "equal dates keep their order";
  EXPECT_EQ(texte_de(non_lue.messages[2]), "c");
  const auto lue = conversation_privee_exemple(f, "Lou", lignes, false);
  EXPECT_EQ(non_lus(lue.messages, lue.lus), 0u);
  std::vector<MessageExemple> l;
  const auto& aurel = message_texte_exemple(f, l, "Aurel", "salut", 1);
  EXPECT_TRUE(aurel.de_moi);
  EXPECT_EQ(aurel.auteur, "Aurel");
  EXPECT_EQ(aurel.portrait, personne_exemple("Vous"));
  EXPECT_EQ(aurel.remise, remise::lu);
  EXPECT_FALSE(message_texte_exemple(f, l, "aurel", "salut", 1).de_moi);
  EXPECT_EQ(date_a_l_age(100, std::nan("")), 100);
  EXPECT_EQ(date_a_l_age(0, 1e300), -std::numeric_limits<std::int64_t>::max()) << "saturated";
  EXPECT_EQ(date_a_l_age(-10, 1e300), std::numeric_limits<std::int64_t>::min());
}

TEST(MembreExemple, PresencesEtDerniereVue) {
  EtatExemple e;
  struct Cas {
    std::string_view nom;
    bool connecte;
    std::uint8_t presence;
    std::optional<std::string> vu;
  };
  const Cas cas[] = {{"Salomé", true, 1, std::nullopt},          {"Noé", true, 2, std::nullopt},
                     {"Maëlle", false, 4, "Vu il y a 5 min"},   {"Maëlle", true, 0, std::nullopt},
                     {"Timéo", false, 4, "Vu hier à 22h10"},    {"Lou", false, 4, std::nullopt}};
  std::uint64_t attendu = 0;
  for (const Cas& c : cas) {
    const MembreExemple m = membre_exemple(e, c.nom, std::nullopt, std::nullopt, c.connecte);
    EXPECT_EQ(m.presence, c.presence) << c.nom;
    EXPECT_EQ(m.vu, c.vu) << c.nom;
    EXPECT_EQ(m.id, ++attendu) << "one identifier a member";
  }
  EXPECT_EQ(e.compteur, std::size(cas));
  const MembreExemple aurel = membre_exemple(e, "Aurel", std::nullopt, 0x15805D, true);
  EXPECT_TRUE(aurel.est_moi);
  ASSERT_TRUE(aurel.apparence) << "the user's built-in theme";
  EXPECT_TRUE(aurel.apparence->plaque);
  EXPECT_EQ(aurel.couleur_nom, 0x15805Du);
  EXPECT_EQ(aurel.badge.genre, 2);
  EXPECT_FALSE(membre_exemple(e, "Lou", std::nullopt, std::nullopt, true).apparence);
  EXPECT_TRUE(membre_exemple(e, "Odile", std::nullopt, std::nullopt, true).est_odile);
}

}  // namespace
}  // namespace orvath::bureau::exemple
