#include "bureau/exemple/source_exemple.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "bureau/ecrans/texte_de_duree.hpp"
#include "bureau/exemple/animation_exemple.hpp"
#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/fils_exemple.hpp"
#include "bureau/exemple/messages_exemple.hpp"
#include "bureau/exemple/personnes.hpp"
#include "bureau/exemple/photos.hpp"
#include "bureau/exemple/texte_exemple.hpp"

namespace orvath::bureau::exemple {

namespace {

// Where a thread's unread part begins.
std::size_t debut_non_lu(std::uint64_t lus, std::size_t taille) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(lus, taille));
}

std::uint64_t non_lus_de(const ConversationExemple& c, std::int64_t maintenant) {
  std::uint64_t n = 0;
  for (std::size_t i = debut_non_lu(c.lus, c.messages.size()); i < c.messages.size(); ++i) {
    const MessageExemple& m = c.messages[i];
    if (m.visible(maintenant) && !m.de_moi && !m.est_avis()) ++n;
  }
  return n;
}

// A member is online when a private conversation that is online bears a
// name that begins with the member's.
bool membre_en_ligne(const EtatExemple& e, std::string_view membre) {
  return std::ranges::any_of(e.conversations, [&](const ConversationExemple& c) {
    return !c.groupe && c.en_ligne && std::string_view(c.nom).starts_with(membre);
  });
}

LigneDeFil ligne_de(const MessageExemple& m) {
  LigneDeFil l;
  l.auteur = m.auteur;
  l.a_une_couleur = m.couleur_auteur ? 1 : 0;
  l.couleur = m.couleur_auteur.value_or(0);
  l.avatar = m.portrait;
  l.de_moi = m.de_moi;
  for (const MentionExemple& mention : m.mentions) {
    l.mentions.push_back({mention.cible, mention.debut, mention.fin, mention.moi});
  }
  for (const ReactionExemple& r : m.reactions) l.reactions.push_back({r.emoji, r.par, r.nombre, r.de_moi});
  if (m.reponse) {
    l.citation = CitationDeLigne{m.reponse->auteur, m.reponse->apercu};
    l.poignee_citee = m.reponse->id;
  }
  l.badge = m.etiquette;
  l.actions = m.actions;
  l.contenu = m.contenu;
  l.poignee = m.id;
  l.date = m.date;
  l.modifie = m.modifie;
  l.me_mentionne = m.me_mentionne;
  l.etat_d_envoi = m.remise;
  return l;
}

// The user's own new message.
MessageExemple message_a_moi(std::uint64_t id, std::int64_t maintenant, ContenuDeMessage contenu) {
  MessageExemple m;
  m.id = id;
  m.auteur = std::string(vous);
  m.portrait = personne_exemple(vous);
  m.de_moi = true;
  m.date = maintenant;
  m.contenu = std::move(contenu);
  m.remise = remise::envoye;
  return m;
}

// A voice message's length: rounded half away from zero, kept within 32
// bits; NaN counts 0.
std::uint32_t duree_du_vocal(double secondes) {
  if (std::isnan(secondes) || secondes <= 0) return 0;
  const double arrondie = std::round(secondes);
  if (arrondie >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(arrondie);
}

}  // namespace

std::pair<std::uint32_t, std::uint32_t> forme_animee(std::uint32_t largeur, std::uint32_t hauteur) {
  const float x = static_cast<float>(largeur) / static_cast<float>(hauteur == 0 ? 1 : hauteur);
  constexpr std::pair<std::uint32_t, std::uint32_t> formes[] = {{240, 180}, {180, 240}, {220, 220},
                                                                 {240, 150}, {240, 135}, {190, 250}};
  constexpr float rapports[] = {1.3333334f, 0.75f, 1.0f, 1.6f, 1.7777778f, 0.76f};
  std::size_t tenue = std::abs(0.75f - x) < std::abs(1.3333334f - x) ? 1 : 0;
  for (std::size_t i = 2; i < 6; ++i) {
    const float rapport_tenu =
        static_cast<float>(formes[tenue].first) / static_cast<float>(formes[tenue].second);
    if (std::abs(rapports[i] - x) < std::abs(rapport_tenu - x)) tenue = i;
  }
  return formes[tenue];
}

SourceExemple::SourceExemple(std::shared_ptr<EtatPartage> etat, std::shared_ptr<SujetsChanges> sujets,
                             std::shared_ptr<MinuterieExemple> minuterie)
    : etat_(std::move(etat)), sujets_(std::move(sujets)), minuterie_(std::move(minuterie)) {}

// ---- The conversation list ----

std::vector<LigneDeConversation> SourceExemple::liste() {
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  std::vector<LigneDeConversation> lignes;
  {
    std::lock_guard garde(etat_->verrou);
    for (const ConversationExemple& c : etat_->etat.conversations) {
      LigneDeConversation l;
      l.nom = c.nom;
      l.membres = c.membres;
      for (const std::string& membre : c.membres) l.portraits_des_membres.push_back(personne_exemple(membre));
      const MessageExemple* dernier = nullptr;
      for (const MessageExemple& m : c.messages) {
        if (m.visible(maintenant)) dernier = &m;
      }
      if (dernier != nullptr) {
        l.apercu = apercu_de_liste_exemple(*dernier, c.groupe);
        l.date = dernier->date;
      }
      l.id = c.id;
      if (!c.groupe) l.portrait = personne_exemple(c.nom);
      l.non_lus = non_lus_de(c, maintenant);
      for (std::size_t i = debut_non_lu(c.lus, c.messages.size()); i < c.messages.size() && !l.mention; ++i) {
        l.mention = std::ranges::any_of(c.messages[i].mentions, [](const MentionExemple& m) { return m.moi; });
      }
      l.groupe = c.groupe;
      l.epinglee = c.epinglee;
      l.sourdine = c.sourdine;
      l.en_ligne = c.en_ligne;
      l.ecrit = !c.ecrivent.empty();
      lignes.push_back(std::move(l));
    }
  }
  std::ranges::stable_sort(lignes, [](const LigneDeConversation& a, const LigneDeConversation& b) {
    if (a.epinglee != b.epinglee) return a.epinglee;
    return a.date > b.date;
  });
  return lignes;
}

std::uint64_t SourceExemple::non_lus() {
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  std::lock_guard garde(etat_->verrou);
  std::uint64_t total = 0;
  for (const ConversationExemple& c : etat_->etat.conversations) {
    if (!c.sourdine) total += non_lus_de(c, maintenant);
  }
  return total;
}

void SourceExemple::marquer_lu(Poignee conversation) { ouvrir(CleDeFil::conversation(conversation)); }

void SourceExemple::epingler(Poignee conversation, bool oui) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, CleDeFil::conversation(conversation));
    if (fil && fil.conversation->epinglee != oui) {
      fil.conversation->epinglee = oui;
      change = true;
    }
  }
  if (change) sujets_->marquer_sujet("messages");
}

void SourceExemple::mettre_en_sourdine(Poignee conversation, bool oui) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, CleDeFil::conversation(conversation));
    if (fil && fil.conversation->sourdine != oui) {
      fil.conversation->sourdine = oui;
      change = true;
    }
  }
  if (change) sujets_->marquer_sujet("messages");
}

void SourceExemple::suivre_presences(std::vector<Poignee>) {}
void SourceExemple::suivre_presence(std::optional<Poignee>) {}

// ---- The thread: reading ----

PresentationDuFil SourceExemple::presentation(const CleDeFil& cle) {
  PresentationDuFil p;
  std::lock_guard garde(etat_->verrou);
  EtatExemple& e = etat_->etat;
  FilTrouve fil = trouver_fil(e, cle);
  if (!fil) return p;  // the empty presentation: the composer stays closed
  if (fil.conversation != nullptr) {
    const ConversationExemple& c = *fil.conversation;
    p.titre = c.nom;
    p.noms_des_participants = c.membres;
    for (const std::string& membre : c.membres) p.avatars_des_participants.push_back(personne_exemple(membre));
    if (c.groupe) {
      const std::size_t n = c.membres.size() + 1;
      const std::size_t k = static_cast<std::size_t>(
          std::ranges::count_if(c.membres, [&](const std::string& m) { return membre_en_ligne(e, m); }));
      p.sous_titre = k > 0 ? fmt::format("{} membres · {} en ligne", n, k) : fmt::format("{} membres", n);
    } else {
      p.sous_titre = c.en_ligne ? "En ligne" : "Vu il y a 12 min";
      p.avatar = personne_exemple(c.nom);
    }
    p.invitation = "Message";
    p.valeur_privee = c.ephemere;
    p.lecture_seule = false;
  } else if (fil.salon != nullptr) {
    const SalonExemple& s = *fil.salon;
    p.titre = s.nom;
    p.sous_titre = s.sujet ? *s.sujet : fil.communaute->nom + " · " + fil.communaute->resume;
    p.invitation = "Écrire dans #" + s.nom;
    p.lent = s.mode_lent;
    p.en_communaute = true;
    p.lecture_seule = s.ferme;
  } else {
    const PriveExemple& pr = *fil.prive;
    p.titre = pr.nom;
    p.sous_titre = pr.activite ? *pr.activite : "Membre de vos communautés";
    p.avatar = personne_exemple(pr.nom);
    p.invitation = "Écrire à " + pr.nom;
    p.lecture_seule = false;
  }
  return p;
}

PageDuFil SourceExemple::lignes(const CleDeFil& cle, std::optional<Poignee> ancre, std::uint64_t nombre) {
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  PageDuFil page;
  std::lock_guard garde(etat_->verrou);
  FilTrouve fil = trouver_fil(etat_->etat, cle);
  if (!fil) return page;
  std::vector<const MessageExemple*> visibles;
  for (const MessageExemple& m : *fil.messages) {
    if (m.visible(maintenant)) visibles.push_back(&m);
  }
  std::size_t fin = visibles.size();
  if (ancre) {
    for (std::size_t i = 0; i < visibles.size(); ++i) {
      if (visibles[i]->id == *ancre) {
        fin = i;
        break;
      }
    }
  }
  const std::size_t debut = fin >= nombre ? fin - static_cast<std::size_t>(nombre) : 0;
  for (std::size_t i = debut; i < fin; ++i) page.lignes.push_back(ligne_de(*visibles[i]));
  page.plus_anciens = fin > nombre;
  return page;
}

std::optional<Poignee> SourceExemple::premier_non_lu(const CleDeFil& cle) {
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  std::lock_guard garde(etat_->verrou);
  FilTrouve fil = trouver_fil(etat_->etat, cle);
  if (!fil) return std::nullopt;
  const auto& messages = *fil.messages;
  for (std::size_t i = debut_non_lu(*fil.lus, messages.size()); i < messages.size(); ++i) {
    if (!messages[i].visible(maintenant) || messages[i].de_moi) continue;
    return messages[i].id;
  }
  return std::nullopt;
}

std::vector<std::string> SourceExemple::qui_ecrit(const CleDeFil& cle) {
  if (cle.genre != CleDeFil::Genre::Conversation) return {};
  std::lock_guard garde(etat_->verrou);
  FilTrouve fil = trouver_fil(etat_->etat, cle);
  return fil ? fil.conversation->ecrivent : std::vector<std::string>{};
}

std::vector<CandidatDeMention> SourceExemple::candidats_de_mention(const CleDeFil& cle) {
  std::vector<CandidatDeMention> candidats;
  std::lock_guard garde(etat_->verrou);
  FilTrouve fil = trouver_fil(etat_->etat, cle);
  if (!fil) return candidats;
  if (fil.conversation != nullptr) {
    if (!fil.conversation->groupe) return candidats;
    for (const std::string& membre : fil.conversation->membres) {
      candidats.push_back({membre, membre, 0, 0, personne_exemple(membre), false});
    }
  } else if (fil.communaute != nullptr) {
    for (const MentionnableExemple& m : fil.communaute->mentionnables) {
      candidats.push_back(
          {m.libelle, m.texte, m.couleur ? 1u : 0u, m.couleur.value_or(0) & 0xFFFFFFu, m.portrait, m.est_role});
    }
  }
  return candidats;
}

void SourceExemple::signaler_frappe(const CleDeFil&) {}

// ---- The thread: sending and changing ----

std::expected<Poignee, std::string> SourceExemple::envoyer(const CleDeFil& cle, MessageDuComposeur message) {
  const std::string texte(rogner(message.texte));
  if (texte.empty() && message.pieces.empty()) return std::unexpected(std::string("Le message est vide."));
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  std::uint64_t dernier = 0;
  std::optional<std::string> repondant;
  bool ajoute = false;
  {
    std::lock_guard garde(etat_->verrou);
    EtatExemple& e = etat_->etat;
    FilTrouve fil = trouver_fil(e, cle);
    if (fil.salon != nullptr && fil.salon->mode_lent && *fil.salon->mode_lent > 0) {
      const std::int64_t s = *fil.salon->mode_lent;
      for (auto it = fil.messages->rbegin(); it != fil.messages->rend(); ++it) {
        if (!it->de_moi) continue;
        const std::int64_t ecoule = maintenant - it->date;
        if (ecoule < s) {
          return std::unexpected(
              fmt::format("Mode lent : vous pourrez écrire de nouveau dans {}.",
                          texte_de_duree(static_cast<std::uint64_t>(s - std::max<std::int64_t>(ecoule, 0)))));
        }
        break;
      }
    }
    // The conversation's disappearing messages, seconds; 0 for none.
    const std::int64_t ephemere =
        fil.conversation != nullptr && fil.conversation->ephemere ? *fil.conversation->ephemere : 0;
    std::optional<CitationExemple> citation;
    if (message.reponse && fil) {
      for (const MessageExemple& m : *fil.messages) {
        if (m.id != *message.reponse) continue;
        citation = CitationExemple{m.de_moi ? std::string(vous) : m.auteur, apercu_du_message(m.contenu), m.id};
        break;
      }
    }
    std::vector<MessageExemple> nouveaux;
    for (const PieceJointe& piece : message.pieces) {
      ContenuDeMessage contenu;
      if (piece.genre == 0) {
        contenu = ContenuPhoto{.largeur = 1600, .hauteur = 1200, .teinte = 0x6B8FB5, .animee = false};
      } else if (piece.genre == 2) {
        contenu = ContenuFichier{.nom = piece.nom, .taille = piece.taille, .genre = "Document"};
      } else {
        contenu = ContenuVideo{.taille = piece.taille, .duree = 30, .teinte = 0x4A525F};
      }
      nouveaux.push_back(message_a_moi(e.prochain_identifiant(), maintenant, std::move(contenu)));
    }
    if (!texte.empty()) {
      ContenuDeMessage contenu = est_grand_emoji(texte) ? ContenuDeMessage(ContenuGrandEmoji{texte})
                                                        : ContenuDeMessage(ContenuTexte{texte});
      MessageExemple m = message_a_moi(e.prochain_identifiant(), maintenant, std::move(contenu));
      for (const MentionSaisie& mention : message.mentions) {
        m.mentions.push_back({mention.cle, mention.debut, mention.fin, false});
      }
      nouveaux.push_back(std::move(m));
    }
    nouveaux.front().reponse = std::move(citation);
    for (MessageExemple& m : nouveaux) {
      if (ephemere > 0) m.expiration = maintenant + ephemere;
    }
    dernier = nouveaux.back().id;
    // A thread that is not there drops the messages; their identifiers
    // stay taken.
    if (fil) {
      for (MessageExemple& m : nouveaux) fil.messages->push_back(std::move(m));
      *fil.lus = fil.messages->size();
      if (fil.conversation != nullptr && !fil.conversation->groupe) repondant = fil.conversation->nom;
      ajoute = true;
    }
  }
  if (ajoute) marquer_sujets_du_fil(*sujets_, cle);
  if (repondant) {
    planifier_reponse(*minuterie_, etat_, sujets_, cle.premiere, std::move(*repondant),
                      std::string(reponse_toute_faite));
  }
  return dernier;
}

void SourceExemple::reagir(const CleDeFil& cle, Poignee message, std::string_view emoji) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    MessageExemple* cible = nullptr;
    if (fil) {
      for (MessageExemple& m : *fil.messages) {
        if (m.id == message) {
          cible = &m;
          break;
        }
      }
    }
    if (cible != nullptr) {
      change = true;
      auto& reactions = cible->reactions;
      auto actuelle = std::ranges::find_if(reactions, [](const ReactionExemple& r) { return r.de_moi; });
      bool reprise = false;
      if (actuelle != reactions.end()) {
        const std::string ancien = actuelle->emoji;
        auto premiere = std::ranges::find_if(reactions, [&](const ReactionExemple& r) { return r.emoji == ancien; });
        premiere->nombre = premiere->nombre > 0 ? premiere->nombre - 1 : 0;
        premiere->de_moi = false;
        std::erase(premiere->par, std::string(vous));
        std::erase_if(reactions, [](const ReactionExemple& r) { return r.nombre == 0; });
        reprise = ancien == emoji;
      }
      if (!reprise) {
        auto meme = std::ranges::find_if(reactions, [&](const ReactionExemple& r) { return r.emoji == emoji; });
        if (meme != reactions.end()) {
          ++meme->nombre;
          meme->de_moi = true;
          meme->par.insert(meme->par.begin(), std::string(vous));
        } else {
          reactions.push_back({std::string(emoji), {std::string(vous)}, 1, true});
        }
      }
    }
  }
  if (change) marquer_sujets_du_fil(*sujets_, cle);
}

std::expected<void, std::string> SourceExemple::modifier(const CleDeFil& cle, Poignee message, std::string texte) {
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    if (!fil) return std::unexpected(std::string("Ce fil n'existe plus."));
    auto m = std::ranges::find_if(*fil.messages, [&](const MessageExemple& x) { return x.id == message && x.de_moi; });
    if (m == fil.messages->end()) return std::unexpected(std::string("On ne modifie que ses propres messages."));
    m->contenu = ContenuTexte{std::move(texte)};
    m->modifie = true;
  }
  marquer_sujets_du_fil(*sujets_, cle);
  return {};
}

std::expected<void, std::string> SourceExemple::supprimer(const CleDeFil& cle, Poignee message) {
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    if (!fil) return std::unexpected(std::string("Ce fil n'existe plus."));
    auto m = std::ranges::find_if(*fil.messages, [&](const MessageExemple& x) { return x.id == message && x.de_moi; });
    if (m == fil.messages->end()) return std::unexpected(std::string("On ne supprime que ses propres messages."));
    m->contenu = ContenuSupprime{};
    m->reactions.clear();
    m->reponse.reset();
  }
  marquer_sujets_du_fil(*sujets_, cle);
  return {};
}

void SourceExemple::ouvrir(const CleDeFil& cle) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    if (fil && *fil.lus != fil.messages->size()) {
      *fil.lus = fil.messages->size();
      change = true;
    }
  }
  if (change) marquer_sujets_du_fil(*sujets_, cle);
}

ImagePartagee SourceExemple::image_affichee(Poignee message) {
  auto contenu = contenu_de_message_exemple(*etat_, message);
  if (!contenu) return nullptr;
  if (const auto* photo = std::get_if<ContenuPhoto>(&*contenu)) {
    if (photo->animee) {
      const auto [l, h] = forme_animee(photo->largeur, photo->hauteur);
      return photo_exemple(photo->teinte, l, h);
    }
    return photo_exemple(photo->teinte, photo->largeur, photo->hauteur);
  }
  if (const auto* video = std::get_if<ContenuVideo>(&*contenu)) return photo_exemple(video->teinte, 16, 9);
  return nullptr;
}

std::optional<std::filesystem::path> SourceExemple::chemin_affiche(Poignee) { return std::nullopt; }

std::optional<donnees::ValeurRequete> SourceExemple::arguments_du_fil(const CleDeFil& cle) {
  using donnees::ValeurRequete;
  switch (cle.genre) {
    case CleDeFil::Genre::Conversation:
      return std::nullopt;
    case CleDeFil::Genre::Salon:
      return ValeurRequete::objet(
          {{"communaute", fmt::format("ex{}", cle.premiere)}, {"salon", fmt::format("ex{}", cle.seconde)}});
    case CleDeFil::Genre::Membre:
      return ValeurRequete::objet({{"communaute", "ex0"}, {"membre", fmt::format("ex{}", cle.premiere)}});
  }
  return std::nullopt;
}

std::expected<void, std::string> SourceExemple::envoyer_audio(const CleDeFil& cle, MessageVocal vocal) {
  // The recording is the screens' staged file: removed only from the
  // staging folder, never elsewhere.
  retirer_du_depot(vocal.chemin);
  const std::int64_t maintenant = minuterie_->horloge().secondes_unix();
  bool ajoute = false;
  {
    std::lock_guard garde(etat_->verrou);
    EtatExemple& e = etat_->etat;
    MessageExemple m = message_a_moi(e.prochain_identifiant(), maintenant,
                                     ContenuVocal{.onde = std::move(vocal.niveaux), .duree = duree_du_vocal(vocal.duree)});
    FilTrouve fil = trouver_fil(e, cle);
    if (fil) {
      fil.messages->push_back(std::move(m));
      *fil.lus = fil.messages->size();
      ajoute = true;
    }
  }
  if (ajoute) marquer_sujets_du_fil(*sujets_, cle);
  return {};
}

std::optional<std::string> SourceExemple::prendre_erreur(const CleDeFil&) { return std::nullopt; }

void SourceExemple::reessayer(const CleDeFil& cle, Poignee message) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    if (fil) {
      auto m = std::ranges::find_if(*fil.messages, [&](const MessageExemple& x) { return x.id == message; });
      if (m != fil.messages->end() && m->remise != remise::envoye) {
        m->remise = remise::envoye;
        change = true;
      }
    }
  }
  if (change) marquer_sujets_du_fil(*sujets_, cle);
}

void SourceExemple::retirer_envoi(const CleDeFil& cle, Poignee message) {
  bool change = false;
  {
    std::lock_guard garde(etat_->verrou);
    FilTrouve fil = trouver_fil(etat_->etat, cle);
    if (fil) {
      change = std::erase_if(*fil.messages, [&](const MessageExemple& x) { return x.id == message; }) > 0;
      *fil.lus = std::min<std::uint64_t>(*fil.lus, fil.messages->size());
    }
  }
  if (change) marquer_sujets_du_fil(*sujets_, cle);
}

// ---- The day planner ----

std::vector<LigneRappel> SourceExemple::apercu() {
  std::vector<LigneRappel> lignes;
  auto garde = verrouiller_etat_exemple(*etat_);
  for (const TacheExemple& t : etat_->etat.taches) {
    if (t.genre == 0) lignes.push_back({t.id, t.titre, t.detail, t.fait});
  }
  return lignes;
}

void SourceExemple::ajouter_rappel(std::string_view texte) {
  {
    auto garde = verrouiller_etat_exemple(*etat_);
    EtatExemple& e = etat_->etat;
    e.taches.push_back({0, 1, e.prochain_identifiant(), std::string(texte), "", false});
  }
  sujets_->marquer_sujet("jour");
}

void SourceExemple::basculer(Poignee poignee, bool) {
  bool change = false;
  {
    auto garde = verrouiller_etat_exemple(*etat_);
    for (TacheExemple& t : etat_->etat.taches) {
      if (t.id != poignee) continue;
      t.fait = !t.fait;
      change = true;
      break;
    }
  }
  if (change) sujets_->marquer_sujet("jour");
}

}  // namespace orvath::bureau::exemple
