// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/requetes_messagerie.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/messagerie/affichage_des_messages.hpp"
#include "coeur/app/messagerie/arguments_de_requete.hpp"
#include "coeur/app/messagerie/avis_de_conversation.hpp"
#include "coeur/app/messagerie/documents_de_message.hpp"
#include "coeur/app/messagerie/liste_des_conversations.hpp"
#include "coeur/app/messagerie/modifications_de_l_historique.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/noms_de_fichiers.hpp"
#include "coeur/app/messagerie/page_du_fil.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur::messagerie {

using donnees::ObjetEnConstruction;
using donnees::Valeur;

std::string message_d_erreur(const ErreurMessagerie& erreur) {
  return std::visit(
      [](const auto& e) -> std::string {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ErreurMessagerie::Plateforme>) {
          return e.texte.empty() ? std::string("Plateforme") : e.texte;
        } else if constexpr (std::is_same_v<T, ErreurMessagerie::Introuvable>) {
          return "Introuvable.";
        } else if constexpr (std::is_same_v<T, ErreurMessagerie::Relais>) {
          return "Relais(" + std::string(relais::nom_du_genre(e.erreur.genre)) + ")";
        } else if constexpr (std::is_same_v<T, ErreurMessagerie::Moteur>) {
          return "Moteur(" + e.erreur + ")";
        } else if constexpr (std::is_same_v<T, ErreurMessagerie::Identite>) {
          return "Identite";
        } else {
          return "Verrouillee";
        }
      },
      erreur.valeur);
}

std::vector<Identifiant16> fiche_groupe(const EtatMessagerie& etat, const Identifiant16& conversation) {
  const auto pair = pair_de_conversation(etat, conversation);
  if (!pair) return {};
  const IndexDesIdentites index = index_des_identites(etat);
  if (pair->size() == 32) return {identifiant_auteur(index, *pair)};
  std::vector<Identifiant16> membres;
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    if (etat.identifiant_du_groupe(g.signe.state) != *pair) continue;
    if (auto groupe = etat.decoder_groupe(g.signe.state)) {
      for (const MembreDeGroupe& m : groupe->membres) {
        const Octets empreinte = empreinte_identite(m.identite);
        if (empreinte != etat.identite_propre()) membres.push_back(identifiant_auteur(index, empreinte));
      }
    }
    break;
  }
  return membres;
}

namespace {

Identifiant16 uuid_v4() {
  Identifiant16 id;
  protocole::tirer_octets(id);
  id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);
  id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
  return id;
}

}  // namespace

boost::asio::awaitable<std::expected<std::optional<Identifiant16>, ErreurMessagerie>> ecrire_message(
    ContexteMessagerie& c, ArgumentsEcriture a) {
  using Resultat = std::expected<std::optional<Identifiant16>, ErreurMessagerie>;
  if (!pair_de_conversation(c.etat, a.conversation)) co_return Resultat(std::unexpected(ErreurMessagerie{ErreurMessagerie::Introuvable{}}));
  const std::vector<MentionDeRequete> mentions = mentions_de_membres(a.mentions, fiche_groupe(c.etat, a.conversation));
  auto [texte, stockees] = preparer_texte_et_mentions(a.texte, mentions);
  if (texte.empty()) co_return Resultat(std::nullopt);

  MessageStocke m;
  if (a.identite_client && !c.etat.historique.trouver_message(a.identite_client->first)) {
    m.id = a.identite_client->first;
    m.sent_at = a.identite_client->second;
  } else {
    m.id = uuid_v4();
    m.sent_at = static_cast<double>(maintenant_ms(c.etat)) / 1000.0 - 978307200.0;
  }
  m.conversation = a.conversation;
  m.author = c.etat.mon_identifiant_auteur();
  m.text = std::move(texte);
  m.reply_to = a.reponse;
  if (!stockees.empty()) m.mentions = std::move(stockees);
  auto prepare = c.etat.historique.appliquer_effacement(std::move(m));
  if (!prepare) co_return Resultat(std::nullopt);
  const Identifiant16 id = prepare->id;
  const double date = prepare->sent_at;
  c.etat.historique.enregistrer_message(*prepare);
  c.etat.historique.noter_date_par_personne(a.conversation, c.etat.mon_identifiant_auteur(), date, c.maintenant());
  planifier_enregistrement(c);
  if (const MessageStocke* stocke = c.etat.historique.trouver_message(id)) co_await expedier_message(c, *stocke);
  co_return Resultat(id);
}

// --- The thread document ------------------------------------------------------------

namespace {

// The names of the authors of one document: "Vous" for me, each contact's
// display name, "Inconnu" for anybody else; the contacts' ids are derived
// once per document.
class NomsDAuteurs {
 public:
  NomsDAuteurs(const EtatMessagerie& etat, const IndexDesIdentites& index) : moi_(index.mon_auteur) {
    for (const Contact& c : etat.annuaire.contacts) {
      noms_.try_emplace(identifiant_auteur(index, empreinte_identite(c.identity)), nom_du_contact(etat, index, c));
    }
  }
  std::string operator()(const Identifiant16& auteur) const {
    if (auteur == moi_) return "Vous";
    const auto it = noms_.find(auteur);
    return it == noms_.end() ? std::string("Inconnu") : it->second;
  }

 private:
  Identifiant16 moi_;
  TableParId<std::string> noms_;
};

// The byte offset of a UTF-16 position in UTF-8 text (the end when beyond).
std::size_t octet_de_l_unite(std::string_view texte, std::uint64_t unite) {
  std::uint64_t u = 0;
  std::size_t i = 0;
  while (i < texte.size() && u < unite) {
    const auto b = static_cast<unsigned char>(texte[i]);
    const std::size_t longueur = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    u += longueur == 4 ? 2 : 1;
    i = std::min(texte.size(), i + longueur);
  }
  return i;
}

std::string_view genre_de_bulle(const MessageStocke& m) {
  if (m.deleted) return "supprime";
  if (m.ephemeral) return "ephemere";
  if (m.video) return "video";
  if (m.document) return "fichier";
  if (m.audio) return "audio";
  if (m.location) return "position";
  if (m.call) return "appel";
  if (m.photo || m.file) return m.gif ? "gif" : "photo";
  if (!m.text.empty() && communautes::que_des_emojis(m.text)) return "emoji";
  if (m.link) return "lien";
  return "texte";
}

Valeur textes(const std::vector<std::string>& liste) { return donnees::ecrire_liste_de_textes(liste); }

}  // namespace

std::string document_du_fil(const ContexteMessagerie& c, const Identifiant16& conversation, std::uint64_t nombre,
                            std::optional<Identifiant16> avant) {
  const EtatMessagerie& etat = c.etat;
  const HistoriqueDesMessages& h = etat.historique;
  const IndexDesIdentites index = index_des_identites(etat);
  const Identifiant16 moi = index.mon_auteur;
  const double maintenant = c.maintenant();
  const bool ouverte = !conversation_fermee(c, conversation);
  const PageDuFil page = page_du_fil(h, conversation, nombre, avant);
  const NomsDAuteurs nom_d_auteur(etat, index);

  Valeur::Liste bulles;
  for (const GroupeDuFil& g : page.groupes) {
    const MessageStocke& m = g.message;
    const bool mien = m.author == moi;
    ObjetEnConstruction b(donnees::StrategieDate::SecondesDepuis2001);
    donnees::ecrire_champ_texte(b, "id", donnees::uuid_en_texte(m.id));
    donnees::ecrire_champ_texte(b, "texte", m.text);
    donnees::ecrire_champ_booleen(b, "moi", mien);
    if (mien) {
      const bool parti = h.stored.contains(m.id) || std::find(c.suivi->partis.begin(), c.suivi->partis.end(), m.id) !=
                                                        c.suivi->partis.end();
      donnees::ecrire_champ_texte(b, "etat", mot_de_livraison(etat_de_livraison(h, m, moi, parti, maintenant)));
    }
    donnees::ecrire_champ_texte(b, "auteur", nom_d_auteur(m.author));
    donnees::ecrire_champ_entier(b, "date", static_cast<std::int64_t>(std::floor(m.sent_at + 978307200.0)));
    donnees::ecrire_champ_texte(b, "genre", genre_de_bulle(m));
    donnees::ecrire_champ_booleen(b, "supprime", m.deleted);
    donnees::ecrire_champ_booleen(b, "ecart", g.ecart);
    donnees::ecrire_champ_booleen(b, "debutDeSerie", g.debut_de_serie);
    donnees::ecrire_champ_booleen(b, "finDeSerie", g.fin_de_serie);
    if (!g.messages_du_groupe.empty()) {
      std::vector<std::string> ids;
      for (const MessageStocke& membre : g.messages_du_groupe) ids.push_back(donnees::uuid_en_texte(membre.id));
      donnees::ecrire_champ_valeur(b, "groupe", textes(ids));
    }
    if (m.reply_to) {
      const MessageStocke* cite = h.trouver_message(*m.reply_to);
      const auto* ids = h.fil(conversation);
      if (cite && cite->conversation == conversation && ids &&
          std::find(ids->begin(), ids->end(), cite->id) != ids->end()) {
        ObjetEnConstruction r(donnees::StrategieDate::SecondesDepuis2001);
        donnees::ecrire_champ_texte(r, "id", donnees::uuid_en_texte(cite->id));
        donnees::ecrire_champ_texte(r, "auteur", nom_d_auteur(cite->author));
        donnees::ecrire_champ_texte(r, "texte", cite->deleted ? std::string("Message supprimé") : cite->text);
        donnees::ecrire_champ_valeur(b, "reponse", donnees::terminer_variante_structure(std::move(r)));
      }
    }
    Valeur::Liste portees;
    bool me_mentionne = false;
    if (m.mentions) {
      for (const Mention& mention : *m.mentions) {
        ObjetEnConstruction p(donnees::StrategieDate::SecondesDepuis2001);
        const std::size_t debut = octet_de_l_unite(m.text, mention.debut);
        donnees::ecrire_champ_entier(p, "debut", static_cast<std::int64_t>(debut));
        donnees::ecrire_champ_entier(p, "fin",
                                     static_cast<std::int64_t>(octet_de_l_unite(m.text, mention.debut + mention.longueur)));
        portees.push_back(donnees::terminer_variante_structure(std::move(p)));
        if (const auto* membre = std::get_if<communautes::MentionDeMembre>(&mention.qui)) {
          if (std::equal(membre->membre.begin(), membre->membre.end(), moi.begin(), moi.end())) me_mentionne = true;
        }
      }
    }
    donnees::ecrire_champ_valeur(b, "mentions", Valeur(std::move(portees)));
    donnees::ecrire_champ_booleen(b, "mentionneMoi", !mien && !m.deleted && me_mentionne);
    std::map<std::string, std::vector<Identifiant16>> par_emoji;
    for (const auto& [personne, emoji] : h.reactions_du_message(m.id)) par_emoji[emoji].push_back(personne);
    // One line per emoji, the most chosen first, equal counts in emoji order.
    std::vector<std::pair<const std::string*, std::vector<Identifiant16>*>> lignes;
    for (auto& [emoji, personnes] : par_emoji) lignes.emplace_back(&emoji, &personnes);
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const auto& a, const auto& b) { return a.second->size() > b.second->size(); });
    Valeur::Liste reactions;
    for (auto& [emoji, personnes] : lignes) {
      std::sort(personnes->begin(), personnes->end());
      const bool de_moi = std::find(personnes->begin(), personnes->end(), moi) != personnes->end();
      std::vector<std::string> noms;
      if (de_moi) noms.emplace_back("Vous");
      for (const Identifiant16& p : *personnes) {
        if (p != moi) noms.push_back(nom_d_auteur(p));
      }
      ObjetEnConstruction r(donnees::StrategieDate::SecondesDepuis2001);
      donnees::ecrire_champ_texte(r, "emoji", *emoji);
      donnees::ecrire_champ_entier(r, "nombre", static_cast<std::int64_t>(personnes->size()));
      donnees::ecrire_champ_booleen(r, "moi", de_moi);
      donnees::ecrire_champ_valeur(r, "noms", textes(noms));
      reactions.push_back(donnees::terminer_variante_structure(std::move(r)));
    }
    donnees::ecrire_champ_valeur(b, "reactions", Valeur(std::move(reactions)));
    const bool modifiable = peut_modifier(h, m, moi, maintenant);
    const auto actions = actions_du_message(m, mien, ouverte, modifiable);
    donnees::ecrire_champ_valeur(b, "actions", textes(std::vector<std::string>(actions.begin(), actions.end())));
    bulles.push_back(donnees::terminer_variante_structure(std::move(b)));
  }
  ObjetEnConstruction document(donnees::StrategieDate::SecondesDepuis2001);
  donnees::ecrire_champ_valeur(document, "bulles", Valeur(std::move(bulles)));
  donnees::ecrire_champ_booleen(document, "plusAncien", page.plus_ancien);
  auto texte = donnees::ecrire_valeur_texte(donnees::terminer_variante_structure(std::move(document)));
  return texte ? std::move(*texte) : std::string(R"({"bulles":[],"plusAncien":false})");
}

// --- The dispatcher -------------------------------------------------------------------------

namespace {

pont::ReponseDePont vide_et_messages() { return pont::ReponseDePont::reponse("{}", {"messages"}); }

pont::ReponseDePont selon(const ResultatDAvis& r) {
  if (!r) return pont::ReponseDePont::erreur(message_d_erreur(r.error()));
  return vide_et_messages();
}

std::vector<MentionDeRequete> ou_aucune(std::optional<std::vector<MentionDeRequete>> m) {
  return m ? std::move(*m) : std::vector<MentionDeRequete>{};
}

}  // namespace

boost::asio::awaitable<pont::ReponseDePont> traiter_requete_messagerie(ContexteMessagerie& c, std::string_view nom,
                                                                      std::string_view arguments,
                                                                      std::int64_t decalage) {
  if (nom == "messages.envoyer") {
    auto lu = lire_arguments_envoi(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    ArgumentsEcriture a;
    a.conversation = lu->conversation;
    a.texte = std::move(lu->texte);
    if (lu->mentions) a.mentions = std::move(*lu->mentions);
    a.reponse = lu->reponse;
    a.sans_apercu = lu->sans_apercu.value_or(false);
    if (lu->montre_id && lu->montre_a) a.identite_client = std::pair{*lu->montre_id, *lu->montre_a / 1000.0 - 978307200.0};
    auto ecrit = co_await ecrire_message(c, std::move(a));
    if (!ecrit) co_return pont::ReponseDePont::erreur(message_d_erreur(ecrit.error()));
    co_await appliquer_element_synchro(c);
    if (!*ecrit) co_return pont::reponse_vide();
    co_return pont::ReponseDePont::reponse(R"({"id":")" + donnees::uuid_en_texte(**ecrit) + R"("})", {"messages"});
  }
  if (nom == "messages.fil") {
    auto lu = lire_arguments_fil(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return pont::ReponseDePont::reponse(
        document_du_fil(c, lu->conversation, lu->nombre.value_or(groupes_par_page), lu->avant));
  }
  if (nom == "messages.conversations") {
    co_return pont::ReponseDePont::reponse(document_des_conversations(liste_conversations(c, decalage)));
  }
  if (nom == "messages.nonLus") {
    std::vector<Identifiant16> conversations;
    for (const auto& entree : c.etat.historique.fils) conversations.push_back(entree.first);
    const std::uint64_t n = total_non_lus(conversations, c.etat.historique, c.etat.mon_identifiant_auteur());
    co_return pont::ReponseDePont::reponse(R"({"nonLus":)" + std::to_string(n) + "}");
  }
  if (nom == "messages.ouvrir") {
    auto lu = lire_arguments_conversation_facultative(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    if (!lu->conversation) co_return pont::reponse_vide();
    co_return selon(co_await envoyer_lu(c, *lu->conversation));
  }
  if (nom == "messages.reagir") {
    auto lu = lire_arguments_changement(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return selon(co_await envoyer_reaction(c, lu->emoji.value_or(""), lu->message));
  }
  if (nom == "messages.reactionValide") {
    auto lu = lire_arguments_emoji(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return pont::ReponseDePont::reponse(est_emoji_seul(lu->emoji) ? R"({"valide":true})" : R"({"valide":false})");
  }
  if (nom == "messages.reactionsDetail") {
    auto lu = lire_arguments_message(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    auto document = document_du_detail_des_reactions(c, lu->message);
    if (!document) co_return pont::ReponseDePont::erreur(message_d_erreur(document.error()));
    co_return pont::ReponseDePont::reponse(std::move(*document));
  }
  if (nom == "messages.details") {
    auto lu = lire_arguments_message(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    auto document = document_des_details(c, lu->message, decalage);
    if (!document) co_return pont::ReponseDePont::erreur(message_d_erreur(document.error()));
    co_return pont::ReponseDePont::reponse(std::move(*document));
  }
  if (nom == "messages.modifier") {
    auto lu = lire_arguments_changement(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return selon(co_await envoyer_modification(c, lu->message, lu->texte.value_or(""), ou_aucune(std::move(lu->mentions))));
  }
  if (nom == "messages.supprimer") {
    auto lu = lire_arguments_changement(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return selon(co_await envoyer_suppression(c, lu->message));
  }
  if (nom == "messages.supprimerConversation") {
    auto lu = lire_arguments_conversation(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_return selon(co_await effacer_conversation(c, lu->conversation));
  }
  if (nom == "messages.epingler" || nom == "messages.couperMentions") {
    auto lu = lire_arguments_conversation_oui(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    if (c.reglages_des_conversations) {
      const bool change = nom == "messages.epingler"
                              ? epingler_conversation(*c.reglages_des_conversations, lu->conversation, lu->oui, c.maintenant())
                              : couper_mentions(*c.reglages_des_conversations, lu->conversation, lu->oui);
      if (change) noter_changement_local(c, nom_domaine_reglages_conversations);
    }
    co_return vide_et_messages();
  }
  if (nom == "messages.sourdine") {
    auto lu = lire_arguments_sourdine(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    if (c.reglages_des_conversations &&
        couper_conversation(*c.reglages_des_conversations, lu->conversation, fin_de_sourdine(lu->duree, c.maintenant()))) {
      noter_changement_local(c, nom_domaine_reglages_conversations);
    }
    co_return vide_et_messages();
  }
  if (nom == "messages.ecrire") {
    auto lu = lire_arguments_conversation(arguments);
    if (!lu) co_return pont::ReponseDePont::erreur(lu.error());
    co_await envoyer_ecriture(c, lu->conversation);
    co_return pont::reponse_vide();
  }
  co_return pont::ReponseDePont::suivant();
}

}  // namespace orvath::coeur::messagerie
