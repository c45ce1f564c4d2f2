#include "coeur/app/messagerie/vue_messagerie.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "coeur/app/commun/texte.hpp"
#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/communautes/jetons_d_expression.hpp"
#include "coeur/app/domaines/avatar.hpp"
#include "coeur/app/messagerie/affichage_des_messages.hpp"
#include "coeur/app/messagerie/ecritures.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/liste_des_conversations.hpp"
#include "coeur/app/messagerie/modifications_de_l_historique.hpp"
#include "coeur/app/messagerie/page_du_fil.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::coeur::messagerie {

namespace {

constexpr double depuis_1970 = 978307200.0;

std::int64_t secondes_1970(double date) {
  const double t = std::floor(date + depuis_1970);
  if (!(t == t)) return 0;
  if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(t);
}

std::uint32_t secondes_bornees(double s) {
  if (!(s > 0)) return 0;
  if (s >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(s);
}

std::string hexa_minuscule(const Identifiant16& id) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string t;
  t.reserve(32);
  for (const std::uint8_t o : id) {
    t.push_back(chiffres[o >> 4]);
    t.push_back(chiffres[o & 15]);
  }
  return t;
}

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

std::optional<std::string> legende(const MessageStocke& m) {
  if (commun::rogner_espaces(m.text).empty()) return std::nullopt;
  return m.text;
}

std::string taille_de(const MessageStocke& m) {
  return taille_lisible(m.file ? static_cast<std::uint64_t>(std::max<std::int64_t>(m.file->size, 0)) : 0);
}

// The view's names: "Vous", the contact's declared name, else "Inconnu".
class NomsDeLaVue {
 public:
  NomsDeLaVue(const Identifiant16& moi, TableParId<std::string> noms) : moi_(moi), noms_(std::move(noms)) {}
  const std::string& operator()(const Identifiant16& auteur) const {
    static const std::string vous = "Vous", inconnu = "Inconnu";
    if (auteur == moi_) return vous;
    const auto it = noms_.find(auteur);
    return it == noms_.end() ? inconnu : it->second;
  }

 private:
  Identifiant16 moi_;
  TableParId<std::string> noms_;
};

ContenuDeBulle contenu_de(const MessageStocke& m, std::int64_t decalage, double maintenant) {
  if (m.deleted) return bulle::Supprime{};
  if (m.ephemeral) {
    return bulle::Ephemere{m.ephemeral->video, std::max<std::int64_t>(m.ephemeral->seconds, 0),
                           m.ephemeral->opened ? true : m.ephemeral->expired.value_or(false)};
  }
  if (m.video) return bulle::Video{secondes_bornees(m.video->duration), taille_de(m), legende(m)};
  if (m.document) {
    const std::string& nom = m.document->name;
    const auto barre = nom.find_last_of('/');
    std::string affiche = barre == std::string::npos ? nom : nom.substr(barre + 1);
    if (affiche.empty()) affiche = "Fichier";
    return bulle::Fichier{std::move(affiche), nom, taille_de(m), legende(m)};
  }
  if (m.audio) return bulle::Audio{secondes_bornees(std::round(m.audio->duration)), m.audio->waveform, legende(m)};
  if (m.location) {
    const BulleDePosition p = bulle_de_position(m, decalage, maintenant);
    bulle::Position b;
    b.libelle = p.actif ? "Position en direct" : "Position";
    b.etat = p.etat;
    b.point_en_direct = p.actif && p.point.has_value();
    if (b.point_en_direct) {
      b.latitude = p.point->latitude;
      b.longitude = p.point->longitude;
    }
    return b;
  }
  if (m.call) {
    const appels::EntreeDAppel e = entree_d_appel(*m.call);
    return bulle::Appel{appels::appel_manque(e), m.call->video, appels::duree_d_appel(e).value_or("")};
  }
  if (m.photo || m.file) {
    bulle::Photo photo;
    if (m.file) {
      photo.largeur = std::max<std::int64_t>(m.file->width, 1);
      photo.hauteur = std::max<std::int64_t>(m.file->height, 1);
    }
    photo.anime = m.animated.value_or(false);
    if (m.gif) {
      bulle::Gif g;
      g.fiche = FicheGif{m.gif->id, m.gif->gif, m.gif->preview, static_cast<std::uint64_t>(std::max<std::int64_t>(m.gif->width, 0)),
                         static_cast<std::uint64_t>(std::max<std::int64_t>(m.gif->height, 0))};
      const bool dimensions = m.gif->width >= 1 && m.gif->height >= 1;
      g.largeur = dimensions ? m.gif->width : photo.largeur;
      g.hauteur = dimensions ? m.gif->height : photo.hauteur;
      return g;
    }
    photo.legende = legende(m);
    return photo;
  }
  if (!m.text.empty() && communautes::que_des_emojis(m.text)) return bulle::Emojis{m.text};
  if (m.link) return bulle::Lien{m.text, m.link->url, m.link->title, m.link->summary, m.link->site};
  // A pose is shown as it is; any other text in its readable form.
  if (m.text.empty()) return bulle::Texte{apercu_de_message(m)};
  if (domaines::lire_pose_avatar(m.text)) return bulle::Texte{m.text};
  return bulle::Texte{communautes::texte_d_apercu(m.text)};
}

}  // namespace

std::optional<std::string> avatar_de_personne(const EtatMessagerie& etat, const Identifiant16& auteur) {
  const auto it = etat.avatars_par_auteur.find(auteur);
  if (it == etat.avatars_par_auteur.end()) return std::nullopt;
  return it->second;
}

std::optional<std::filesystem::path> nouveau_chemin_piece(const std::filesystem::path& dossier, const MessageStocke& m) {
  if (!m.file) return std::nullopt;
  const std::string nom = m.file->id.empty() ? donnees::uuid_en_texte(m.id) : m.file->id;
  std::filesystem::path chemin = dossier / "Photos" / nom;
  if (!donnees::existe(chemin)) return std::nullopt;
  return chemin;
}

EtatDeRemise etat_de_remise(const HistoriqueDesMessages& h, const MessageStocke& m, const Identifiant16& moi,
                            bool en_file, double maintenant) {
  const auto atteint = [&](const TableParId<DatesParPersonne>& principal, const TableParId<DatesParPersonne>& annexe) {
    const auto p = principal.find(m.conversation);
    const auto a = annexe.find(m.conversation);
    for (const auto* table : {p == principal.end() ? nullptr : &p->second, a == annexe.end() ? nullptr : &a->second}) {
      if (!table) continue;
      for (const auto& [personne, date] : *table) {
        if (personne != moi && date - m.sent_at > -0.001) return true;
      }
    }
    return false;
  };
  if (atteint(h.reads, h.lectures_annexes)) return EtatDeRemise::Lu;
  if (atteint(h.delivered, h.remises_annexes)) return EtatDeRemise::Remis;
  if (en_file) return EtatDeRemise::EnAttente;
  if (maintenant - m.sent_at > duree_d_echec) return EtatDeRemise::Echoue;
  return EtatDeRemise::Envoye;
}

VueMessagerie vue_messagerie(ContexteMessagerie& c, const ServicesDeLaVue& s, const VueMessagerie* tenue) {
  EtatMessagerie& etat = c.etat;
  const HistoriqueDesMessages& h = etat.historique;
  const std::int64_t decalage = s.decalage;
  const std::vector<ResumeConversation> resumes = liste_conversations(c, decalage);
  const IndexDesIdentites index = index_des_identites(etat);
  const Identifiant16 moi = index.mon_auteur;
  const double maintenant = c.maintenant();
  const auto monotone = c.monotone();

  // 6. Names: each contact's declared name.
  TableParId<std::string> noms;
  for (const Contact& contact : etat.annuaire.contacts) {
    noms.try_emplace(identifiant_auteur(index, empreinte_identite(contact.identity)),
                     contact.name.empty() ? std::string("Sans nom") : contact.name);
  }
  const NomsDeLaVue nom_d_auteur(moi, std::move(noms));

  // 5. Persons and their images: each person met (a member, me, an author)
  // is registered once, when first met.
  TableParId<CleDImage> images;
  const auto image_de = [&](const Identifiant16& p) -> CleDImage {
    const auto [it, nouveau] = images.try_emplace(p);
    if (nouveau && s.image) {
      if (const auto avatar = avatar_de_personne(etat, p)) {
        it->second = s.image("personne-" + hexa_minuscule(p), protocole::octets_du_texte(*avatar));
      }
    }
    return it->second;
  };
  image_de(moi);
  // The messages still in the send queue.
  TableParId<bool> en_file;
  if (c.file) {
    for (const auto& e : c.file->file()) {
      if (e.message) en_file.emplace(*e.message, true);
    }
  }
  const std::filesystem::path dossier = c.disque ? c.disque->dossier() : std::filesystem::path();

  VueMessagerie vue;
  vue.entrees.reserve(resumes.size());
  for (const ResumeConversation& r : resumes) {
    const Poignee poignee = s.poignee(r.id);

    // 2. Typing; 3. member cards; 4. status.
    std::vector<std::string> qui_ecrivent;
    for (const Identifiant16& p : personnes_qui_ecrivent(etat, r.id, monotone)) {
      if (p != moi) qui_ecrivent.push_back(nom_d_auteur(p));
    }
    std::vector<CarteDeMembre> cartes;
    if (r.groupe) {
      for (const Identifiant16& membre : fiche_groupe(etat, r.id)) {
        CarteDeMembre carte{membre, nom_d_auteur(membre), nullptr};
        if (const auto avatar = avatar_de_personne(etat, membre); avatar && s.image) {
          carte.image = s.image("personne-" + hexa_minuscule(membre), protocole::octets_du_texte(*avatar));
        }
        cartes.push_back(std::move(carte));
      }
    }
    const std::uint64_t en_ligne = s.nombre_en_ligne ? s.nombre_en_ligne(r.id) : 0;
    std::optional<std::string> statut;
    if (r.groupe) {
      if (en_ligne > 0) statut = std::to_string(en_ligne) + " en ligne";
    } else if (s.libelle_presence) {
      if (const auto pair = pair_de_conversation(etat, r.id); pair && pair->size() == 32) {
        if (const auto libelle = s.libelle_presence(*pair)) statut = commun::majuscule_initiale(*libelle);
      }
    }

    // The entry.
    EntreeDeListe e;
    e.titre = r.titre;
    for (const Identifiant16& membre : r.membres) {
      e.noms_des_membres.push_back(nom_d_auteur(membre));
      e.images_des_membres.push_back(image_de(membre));
    }
    if (r.dernier) {
      e.apercu = r.dernier->de_moi ? "Vous : " + r.dernier->texte : r.dernier->texte;
      e.derniere_date = secondes_1970(r.dernier->date);
    }
    e.poignee = poignee;
    if (r.photo && s.image) {
      e.image = s.image("groupe-" + hexa_minuscule(r.id), *r.photo);
    } else if (!r.groupe && !r.membres.empty()) {
      e.image = e.images_des_membres.front();
    }
    e.non_lus = r.non_lus;
    e.groupe = r.groupe;
    e.mention = r.mention;
    e.epinglee = r.epinglee;
    e.sourdine = r.sourdine;
    e.en_ligne = !r.groupe && en_ligne > 0;
    e.ecrit = r.ecrit;
    vue.total_non_lus += r.non_lus;

    // The detail.
    DetailDeConversation d;
    d.titre = r.titre;
    const std::size_t membres = e.noms_des_membres.size() + 1;
    if (r.groupe) {
      d.sous_titre = std::to_string(membres) + (statut ? " membres · " + *statut : " membres");
    } else {
      d.sous_titre = statut ? *statut : "Messagerie sécurisée";
    }
    d.noms_des_membres = e.noms_des_membres;
    d.images_des_membres = e.images_des_membres;
    d.image = e.image;
    d.groupe = r.groupe;
    d.ferme = r.ferme;
    d.noms_qui_ecrivent = std::move(qui_ecrivent);
    d.cartes = std::move(cartes);
    d.conversation = r.id;

    std::optional<std::int64_t> lu_ms;
    if (const auto t = h.reads.find(r.id); t != h.reads.end()) {
      if (const auto p = t->second.find(moi); p != t->second.end() && p->second > passe_lointain) {
        lu_ms = en_millisecondes(p->second);
      }
    }
    // Open: a group not left, or a conversation whose peer is known.
    const bool ouverte = r.groupe ? !r.ferme : !r.membres.empty();
    if (const auto* ids = h.fil(r.id)) {
      d.messages.reserve(ids->size());
      for (const Identifiant16& id : *ids) {
        const MessageStocke* trouve = h.trouver_message(id);
        if (!trouve) continue;
        const MessageStocke& m = *trouve;
        const bool mien = m.author == moi;
        BulleDeMessage b;
        b.poignee = s.poignee(m.id);
        if (!mien && !d.premier_non_lu && (!lu_ms || en_millisecondes(m.sent_at) > *lu_ms)) {
          d.premier_non_lu = b.poignee;
        }
        b.auteur = nom_d_auteur(m.author);
        b.image_auteur = image_de(m.author);
        b.mien = mien;
        b.date = secondes_1970(m.sent_at);
        b.contenu = contenu_de(m, decalage, maintenant);
        if (m.mentions) {
          b.mentions_me_visent = me_mentionne(m, moi);
          for (const Mention& mention : *m.mentions) {
            b.mentions.push_back({octet_de_l_unite(m.text, mention.debut),
                                  octet_de_l_unite(m.text, mention.debut + mention.longueur)});
          }
        }
        if (const auto t = h.reactions.find(m.id); t != h.reactions.end() && !t->second.empty()) {
          std::map<std::string_view, std::vector<Identifiant16>> par_emoji;
          for (const auto& [personne, emoji] : t->second) par_emoji[emoji].push_back(personne);
          for (auto& [emoji, qui] : par_emoji) {
            std::sort(qui.begin(), qui.end());
            ReactionDeBulle reaction{std::string(emoji), qui.size(), false, {}};
            if (std::find(qui.begin(), qui.end(), moi) != qui.end()) {
              reaction.moi = true;
              reaction.noms.push_back(nom_d_auteur(moi));
            }
            for (const Identifiant16& p : qui) {
              if (p != moi) reaction.noms.push_back(nom_d_auteur(p));
            }
            b.reactions.push_back(std::move(reaction));
          }
        }
        if (m.reply_to) {
          const MessageStocke* cite = h.trouver_message(*m.reply_to);
          if (cite && cite->conversation == r.id) {
            b.reponse = ReponseDeBulle{s.poignee(cite->id), nom_d_auteur(cite->author), apercu_message(*cite)};
          }
        }
        bool modifiable = false;
        if (mien) {
          b.etat = etat_de_remise(h, m, moi, en_file.contains(m.id), maintenant);
          modifiable = peut_modifier(h, m, moi, maintenant);
        } else {
          b.me_mentionne = me_mentionne(m, moi);
        }
        b.actions = actions_du_message(m, mien, ouverte, modifiable);
        // Photo items (GIFs apart): the thumbnail and the local file.
        if (std::holds_alternative<bulle::Photo>(b.contenu)) {
          if (m.photo) {
            std::shared_ptr<const Octets> vignette;
            if (tenue) {
              if (const auto it = tenue->vignettes.find(b.poignee); it != tenue->vignettes.end() && *it->second == *m.photo) {
                vignette = it->second;
              }
            }
            if (!vignette) vignette = std::make_shared<const Octets>(*m.photo);
            vue.vignettes.insert_or_assign(b.poignee, std::move(vignette));
          }
          if (!dossier.empty()) {
            if (auto chemin = nouveau_chemin_piece(dossier, m)) vue.chemins_des_pieces.insert_or_assign(b.poignee, std::move(*chemin));
          }
        }
        d.messages.push_back(std::move(b));
      }
    }
    vue.details.insert_or_assign(poignee, std::move(d));
    vue.entrees.push_back(std::move(e));
  }
  std::stable_sort(vue.entrees.begin(), vue.entrees.end(),
                   [](const EntreeDeListe& a, const EntreeDeListe& b) { return a.epinglee && !b.epinglee; });
  return vue;
}

}  // namespace orvath::coeur::messagerie
