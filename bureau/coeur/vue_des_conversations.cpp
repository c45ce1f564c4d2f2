#include "bureau/coeur/vue_des_conversations.hpp"

#include <algorithm>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/documents_de_fil.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/lignes_des_sources.hpp"
#include "bureau/systeme/registre_d_images.hpp"
#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/service_messagerie.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/horloge.hpp"
#include "coeur/maitre.hpp"
#include "donnees/foundation_json/uuid.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace bulle = coeur::messagerie::bulle;
using coeur::messagerie::BulleDeMessage;
using coeur::messagerie::EtatDeRemise;

bool operator==(const Vue& a, const Vue& b) {
  if (a.compte != b.compte || a.conversations != b.conversations || a.chemins != b.chemins) return false;
  if (a.images.size() != b.images.size() || a.fils.size() != b.fils.size()) return false;
  for (const auto& [poignee, image] : a.images) {
    const auto it = b.images.find(poignee);
    if (it == b.images.end() || !memes_octets(image, it->second)) return false;
  }
  for (const auto& [poignee, fil] : a.fils) {
    const auto it = b.fils.find(poignee);
    if (it == b.fils.end() || !(fil == it->second)) return false;
  }
  return true;
}

// --- The build ------------------------------------------------------------------------

namespace {

std::uint8_t etat_de_la_bulle(const std::optional<EtatDeRemise>& etat) {
  if (!etat) return etat_d_envoi::aucun;
  switch (*etat) {
    case EtatDeRemise::EnAttente:
      return etat_d_envoi::en_cours;
    case EtatDeRemise::Envoye:
      return etat_d_envoi::envoye;
    case EtatDeRemise::Remis:
      return etat_remis;
    case EtatDeRemise::Lu:
      return etat_d_envoi::lu;
    case EtatDeRemise::Echoue:
      return etat_d_envoi::echec;
  }
  return etat_d_envoi::aucun;
}

std::uint32_t au_moins_un(std::int64_t n) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(n, 1, UINT32_MAX));
}

ContenuDeMessage contenu_de_la_bulle(const coeur::messagerie::ContenuDeBulle& c) {
  return std::visit(
      [](const auto& b) -> ContenuDeMessage {
        using T = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<T, bulle::Supprime>) {
          return ContenuSupprime{};
        } else if constexpr (std::is_same_v<T, bulle::Ephemere>) {
          return ContenuEphemere{b.video};
        } else if constexpr (std::is_same_v<T, bulle::Video>) {
          return ContenuVideo{b.taille, b.legende, b.secondes, 0x30343C};
        } else if constexpr (std::is_same_v<T, bulle::Fichier>) {
          return ContenuFichier{b.nom_affiche, b.taille, etiquette_de_fichier(b.nom_affiche), b.legende};
        } else if constexpr (std::is_same_v<T, bulle::Audio>) {
          return ContenuVocal{b.onde, b.legende, b.secondes};
        } else if constexpr (std::is_same_v<T, bulle::Position>) {
          return ContenuPosition{b.libelle, b.etat, b.latitude, b.longitude, b.point_en_direct};
        } else if constexpr (std::is_same_v<T, bulle::Appel>) {
          return ContenuAppel{b.duree, b.video, b.manque};
        } else if constexpr (std::is_same_v<T, bulle::Photo>) {
          const std::uint32_t teinte = (std::uint32_t{b.couleur[0]} << 16) | (std::uint32_t{b.couleur[1]} << 8) |
                                       std::uint32_t{b.couleur[2]};
          return ContenuPhoto{au_moins_un(b.largeur), au_moins_un(b.hauteur), teinte, b.anime, b.legende};
        } else if constexpr (std::is_same_v<T, bulle::Gif>) {
          const auto entier = [](std::uint64_t v) { return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)); };
          return ContenuGif{au_moins_un(b.largeur), au_moins_un(b.hauteur),
                            descripteur_de_gif(b.fiche.id, b.fiche.gif, b.fiche.apercu, entier(b.fiche.largeur),
                                               entier(b.fiche.hauteur))};
        } else if constexpr (std::is_same_v<T, bulle::Emojis>) {
          return ContenuGrandEmoji{b.texte};
        } else if constexpr (std::is_same_v<T, bulle::Lien>) {
          return ContenuLien{b.texte, b.url, b.titre, b.resume, b.site};
        } else {
          return ContenuTexte{b.texte};
        }
      },
      c);
}

}  // namespace

const std::string* texte_du_contenu(const ContenuDeMessage& contenu) noexcept {
  if (const auto* t = std::get_if<ContenuTexte>(&contenu)) return &t->texte;
  if (const auto* e = std::get_if<ContenuGrandEmoji>(&contenu)) return &e->texte;
  if (const auto* l = std::get_if<ContenuLien>(&contenu)) return &l->texte;
  return nullptr;
}

LigneDeFil ligne_de_bulle(const BulleDeMessage& b) {
  LigneDeFil l;
  l.auteur = b.auteur;
  l.avatar = image_de_cle(b.image_auteur);
  l.de_moi = b.mien;
  l.mentions.reserve(b.mentions.size());
  for (const auto& m : b.mentions) l.mentions.push_back({std::nullopt, m.debut, m.fin, b.mentions_me_visent});
  l.reactions.reserve(b.reactions.size());
  for (const auto& r : b.reactions) l.reactions.push_back({r.emoji, r.noms, r.nombre, r.moi});
  std::stable_sort(l.reactions.begin(), l.reactions.end(), [](const GroupeDeReactions& x, const GroupeDeReactions& y) {
    return rang_de_reaction(x.emoji) < rang_de_reaction(y.emoji);
  });
  if (b.reponse) {
    l.citation = CitationDeLigne{b.reponse->auteur, b.reponse->apercu};
    l.poignee_citee = b.reponse->poignee;
  }
  l.actions.assign(b.actions.begin(), b.actions.end());
  l.contenu = contenu_de_la_bulle(b.contenu);
  l.poignee = b.poignee;
  l.date = b.date;
  l.me_mentionne = b.me_mentionne;
  l.etat_d_envoi = etat_de_la_bulle(b.etat);
  return l;
}

Vue vue_de_la_messagerie(coeur::messagerie::VueMessagerie v) {
  Vue vue;
  vue.conversations = std::move(v.entrees);
  vue.fils.reserve(v.details.size());
  for (auto& [poignee, d] : v.details) {
    VueDeConversation c;
    c.premier_non_lu = d.premier_non_lu;
    c.presentation.titre = std::move(d.titre);
    c.presentation.sous_titre = std::move(d.sous_titre);
    c.presentation.noms_des_participants = std::move(d.noms_des_membres);
    for (const auto& image : d.images_des_membres) c.presentation.avatars_des_participants.push_back(image_de_cle(image));
    c.presentation.invitation = std::move(d.texte_fixe);
    c.presentation.avatar = image_de_cle(d.image);
    c.presentation.en_communaute = false;
    c.presentation.lecture_seule = d.ferme;
    c.lignes.reserve(d.messages.size());
    for (const BulleDeMessage& b : d.messages) c.lignes.push_back(ligne_de_bulle(b));
    c.qui_ecrit = std::move(d.noms_qui_ecrivent);
    for (const auto& carte : d.cartes) {
      CandidatDeMention candidat;
      candidat.libelle = carte.nom;
      candidat.cle = donnees::uuid_en_texte(carte.auteur);
      candidat.avatar = image_de_cle(carte.image);
      c.candidats.push_back(std::move(candidat));
    }
    c.identifiant = d.conversation;
    vue.fils.emplace(poignee, std::move(c));
  }
  vue.images.reserve(v.vignettes.size());
  for (auto& [poignee, octets] : v.vignettes) vue.images.emplace(poignee, std::move(octets));
  vue.chemins = std::move(v.chemins_des_pieces);
  vue.compte = v.total_non_lus;
  return vue;
}

Vue construire_la_vue(const ContexteDuCoeur& contexte, coeur::messagerie::ContexteMessagerie& messagerie,
                      std::int64_t decalage) {
  coeur::messagerie::ServicesDeLaVue services;
  TableDesIdentifiants& table = *contexte.identifiants;
  RegistreDImages& images = *contexte.images;
  services.poignee = [&table](const coeur::messagerie::Identifiant16& id) {
    return table.identifiant_en_poignee(std::span<const std::uint8_t>(id.data(), id.size()));
  };
  services.image = [&images](std::string_view cle, std::span<const std::uint8_t> source) {
    return images.image_d_avatar(cle, source);
  };
  services.decalage = decalage;
  // The held value lends its thumbnails when the bytes are the same.
  coeur::messagerie::VueMessagerie tenue;
  contexte.vue->lire([&](const Vue& v) {
    for (const auto& [poignee, octets] : v.images) tenue.vignettes.emplace(poignee, octets);
    return 0;
  });
  return vue_de_la_messagerie(coeur::messagerie::vue_messagerie(messagerie, services, &tenue));
}

// --- Republication ---------------------------------------------------------------------

void fusionner_les_montres(RegistreDeLaVue& registre, Vue& nouvelle) {
  std::lock_guard garde(registre.verrou_montres_);
  std::vector<LigneMontree> gardes;
  for (LigneMontree& m : registre.montres_) {
    const auto fil = nouvelle.fils.find(m.conversation);
    if (fil == nouvelle.fils.end()) continue;
    auto& lignes = fil->second.lignes;
    const bool tenue = std::any_of(lignes.begin(), lignes.end(),
                                   [&](const LigneDeFil& l) { return l.poignee == m.ligne.poignee; });
    if (tenue) continue;
    lignes.push_back(m.ligne);
    gardes.push_back(std::move(m));
  }
  registre.montres_ = std::move(gardes);
}

void fusionner_dans_la_vue(RegistreDeLaVue& registre) {
  std::unique_lock garde(registre.verrou_);
  fusionner_les_montres(registre, registre.valeur_);
}

void ajouter_le_montre(RegistreDeLaVue& registre, LigneMontree montre) {
  std::lock_guard garde(registre.verrou_montres_);
  registre.montres_.push_back(std::move(montre));
}

void retirer_le_montre(RegistreDeLaVue& registre, Poignee poignee) {
  std::lock_guard garde(registre.verrou_montres_);
  std::erase_if(registre.montres_, [&](const LigneMontree& m) { return m.ligne.poignee == poignee; });
}

std::vector<LigneMontree> montres(const RegistreDeLaVue& registre) {
  std::lock_guard garde(registre.verrou_montres_);
  return registre.montres_;
}

namespace {

boost::asio::awaitable<void> laisser_tomber(Vue) { co_return; }

// A whole value dropped frees every row of every conversation: that is
// done by a task of the core environment, not on the publishing thread.
void jeter_ailleurs(Vue vue) { lancer_dans_l_environnement(laisser_tomber(std::move(vue))); }

}  // namespace

void publier_vue_construite(const ContexteDuCoeur& contexte, Vue nouvelle) {
  RegistreDeLaVue& registre = *contexte.vue;
  fusionner_les_montres(registre, nouvelle);
  bool egale = false;
  {
    std::shared_lock garde(registre.verrou_);
    egale = registre.valeur_ == nouvelle;
  }
  if (egale) {
    jeter_ailleurs(std::move(nouvelle));
    return;
  }
  Vue ancienne;
  {
    std::unique_lock garde(registre.verrou_);
    ancienne = std::exchange(registre.valeur_, std::move(nouvelle));
  }
  jeter_ailleurs(std::move(ancienne));
  registre.publications.fetch_add(1);
  registre.vue_deja_a_jour.store(true);
  if (contexte.maitre) contexte.maitre->flux().signaler("messages");
}

void publier_la_vue(const ContexteDuCoeur& contexte, coeur::messagerie::ContexteMessagerie& messagerie,
                    std::int64_t decalage) {
  publier_vue_construite(contexte, construire_la_vue(contexte, messagerie, decalage));
}

boost::asio::awaitable<std::optional<bool>> publier_sur_le_maitre(std::shared_ptr<const ContexteDuCoeur> contexte) {
  auto travail = sur_fil_maitre_sauf_arret(
      *contexte->maitre, *contexte->arret,
      [contexte](coeur::ContexteDuMaitre maitre) -> boost::asio::awaitable<bool> {
        std::shared_ptr<coeur::messagerie::ContexteMessagerie> messagerie;
        std::int64_t decalage = 0;
        {
          auto etat = maitre.etat->emprunter();
          if (etat->horloge) decalage = etat->horloge->decalage_horaire();
        }
        if (contexte->messagerie) messagerie = contexte->messagerie->contexte;
        if (!messagerie) co_return false;
        publier_la_vue(*contexte, *messagerie, decalage);
        co_return true;
      });
  std::optional<bool> publie = co_await std::move(travail);
  co_return publie;
}

namespace {

bool quelqu_un_ecrit(const ContexteDuCoeur& contexte) {
  return contexte.vue->lire([](const Vue& v) {
    return std::any_of(v.fils.begin(), v.fils.end(), [](const auto& f) { return !f.second.qui_ecrit.empty(); });
  });
}

boost::asio::awaitable<void> rafraichissement_differe(std::weak_ptr<const ContexteDuCoeur> faible,
                                                      std::shared_ptr<const HorlogeDuHote> horloge) {
  auto sommeil = horloge->dormir(delai_du_rafraichissement);
  co_await std::move(sommeil);
  auto contexte = faible.lock();
  if (!contexte) co_return;
  contexte->vue->rafraichissement_prevu.store(false);
  auto publication = publier_sur_le_maitre(contexte);
  const std::optional<bool> publie = co_await std::move(publication);
  if (!publie) co_return;  // the core stops
  prevoir_le_rafraichissement(contexte);
}

boost::asio::awaitable<void> suivi_de_la_vue(std::weak_ptr<const ContexteDuCoeur> faible) {
  auto contexte = faible.lock();
  if (!contexte) co_return;
  auto publication = publier_sur_le_maitre(contexte);
  const std::optional<bool> publie = co_await std::move(publication);
  if (publie) prevoir_le_rafraichissement(contexte);
}

}  // namespace

void prevoir_le_rafraichissement(const std::shared_ptr<const ContexteDuCoeur>& contexte) {
  if (!quelqu_un_ecrit(*contexte)) return;
  if (contexte->vue->rafraichissement_prevu.exchange(true)) return;
  lancer_dans_l_environnement(
      rafraichissement_differe(std::weak_ptr<const ContexteDuCoeur>(contexte), contexte->horloge));
}

void installer_le_suivi_de_la_vue(const std::shared_ptr<ContexteDuCoeur>& contexte) {
  contexte->vue->fixer_suite([faible = std::weak_ptr<const ContexteDuCoeur>(contexte)] {
    lancer_dans_l_environnement(suivi_de_la_vue(faible));
  });
}

}  // namespace orvath::bureau
