#include "bureau/coeur/documents_de_fil.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/lignes_des_sources.hpp"
#include "coeur/app/bureau/taille_lisible.hpp"
#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/communautes/regles_d_affichage.hpp"
#include "coeur/app/domaines/avatar.hpp"
#include "coeur/app/messagerie/corps_de_messages.hpp"
#include "coeur/espaces_unicode.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace communautes = coeur::communautes;
namespace messagerie = coeur::messagerie;

namespace {

std::span<const std::uint8_t> vue(const auto& octets) { return {octets.data(), octets.size()}; }

bool memes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

std::uint32_t au_moins_un(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, UINT32_MAX));
}

bool tout_a_zero(const Identifiant& id) {
  return std::all_of(id.begin(), id.end(), [](std::uint8_t o) { return o == 0; });
}

// The author names of one build, each looked up once.
class NomsDesAuteurs {
 public:
  NomsDesAuteurs(ServiceDesCommunautes& service, const Identifiant& communaute)
      : service_(service), communaute_(communaute) {}
  const std::string& nom(std::span<const std::uint8_t> cle) {
    Octets k(cle.begin(), cle.end());
    auto it = noms_.find(k);
    if (it == noms_.end()) it = noms_.emplace(std::move(k), service_.nom_du_membre(cle, communaute_)).first;
    return it->second;
  }

 private:
  ServiceDesCommunautes& service_;
  const Identifiant& communaute_;
  std::map<Octets, std::string> noms_;
};

std::optional<std::string> legende_du_corps(std::string_view texte) {
  if (coeur::rogner_espaces(texte).empty()) return std::nullopt;
  return std::string(texte);
}

bool me_vise(const coeur::CibleDeMention& cible, const DroitsDuFil& droits) {
  return std::visit(
      [&](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, coeur::MentionDeMembre>) {
          return droits.moi && c.cle == *droits.moi;
        } else if constexpr (std::is_same_v<T, coeur::MentionDeRole>) {
          return std::find(droits.roles.begin(), droits.roles.end(), std::uint64_t{c.role}) != droits.roles.end();
        } else {
          return true;
        }
      },
      cible);
}

// The background fetch of a missing media file, which marks
// "communautes.fil" when it arrives.
boost::asio::awaitable<void> recuperer_le_media(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                Identifiant communaute, Octets message, Octets corps) {
  auto service = contexte->service_communautes;
  if (!service) co_return;
  auto recuperation = service->recuperer_media_manquant(communaute, std::move(message), std::move(corps));
  if (co_await std::move(recuperation)) service->signaler_sujet("communautes.fil");
}

struct Construction {
  const std::shared_ptr<const ContexteDuCoeur>& contexte;
  ServiceDesCommunautes& service;
  const Identifiant& communaute;
  DroitsDuFil droits;
  PhotosDesMembres photos;
  NomsDesAuteurs noms;
  std::int64_t maintenant_ms = 0;
};

void photo_affichee(Construction& c, const MessageDuFil& m, Poignee poignee, const messagerie::CorpsPhoto& corps) {
  MediasAffiches& medias = *c.contexte->medias_affiches;
  if (!corps.vignette.empty()) medias.ajouter_image(poignee, corps.vignette);
  const auto fichier = c.service.media_present(c.communaute, vue(m.id), vue(*m.corps_de_media));
  if (fichier) {
    std::filesystem::path apercu = *fichier;
    apercu.replace_filename(fichier->filename().string() + "-apercu");
    std::error_code erreur;
    medias.fixer_chemin(poignee, std::filesystem::exists(apercu, erreur) ? apercu : *fichier);
    return;
  }
  if (m.supprime) return;
  medias.retirer_chemin(poignee);
  if (!medias.tenter_la_recuperation(vue(m.id), c.contexte->horloge->maintenant())) return;
  lancer_dans_l_environnement(recuperer_le_media(c.contexte, c.communaute, m.id, *m.corps_de_media));
}

ContenuDeMessage contenu_du_message(Construction& c, const MessageDuFil& m, bool de_moi, Poignee poignee) {
  if (m.supprime) return ContenuSupprime{};
  if (m.systeme) return ContenuAvis{phrase_d_evenement(*m.systeme, de_moi, c.noms.nom(vue(m.auteur)))};
  if (m.corps_de_media) {
    const Octets& corps = *m.corps_de_media;
    const std::optional<std::string> candidate = legende_du_corps(m.texte);
    std::optional<ContenuDeMessage> contenu;
    switch (m.genre_de_media) {
      case GenreDeMediaDuFil::Photo:
        if (auto photo = messagerie::decoder_corps(corps)) {
          if (photo->gif) {
            const auto& g = *photo->gif;
            const bool propre = photo->largeur > 0 && photo->hauteur > 0;
            contenu = ContenuGif{au_moins_un(propre ? photo->largeur : g.largeur),
                                 au_moins_un(propre ? photo->hauteur : g.hauteur),
                                 descripteur_de_gif(g.id, g.gif, g.apercu,
                                                    static_cast<std::int64_t>(std::min<std::uint64_t>(g.largeur, INT64_MAX)),
                                                    static_cast<std::int64_t>(std::min<std::uint64_t>(g.hauteur, INT64_MAX)))};
          } else {
            photo_affichee(c, m, poignee, *photo);
            contenu = ContenuPhoto{au_moins_un(photo->largeur), au_moins_un(photo->hauteur), 0x8E8E93, m.gif,
                                   candidate ? candidate : legende_du_corps(photo->texte)};
          }
        }
        break;
      case GenreDeMediaDuFil::Video:
        if (auto video = messagerie::lire_corps_video(corps)) {
          if (!video->vignette.empty()) c.contexte->medias_affiches->ajouter_image(poignee, video->vignette);
          contenu = ContenuVideo{
              coeur::bureau::taille_lisible(static_cast<std::int64_t>(std::min<std::uint64_t>(video->piece.taille, INT64_MAX))),
              candidate ? candidate : legende_du_corps(video->texte),
              static_cast<std::uint32_t>(video->duree_ms / 1000), 0x30343C};
        }
        break;
      case GenreDeMediaDuFil::Audio:
        if (auto audio = messagerie::lire_corps_audio(corps)) {
          contenu = ContenuVocal{audio->onde, candidate, static_cast<std::uint32_t>((audio->duree_ms + 500) / 1000)};
        }
        break;
      case GenreDeMediaDuFil::Fichier:
        if (auto fichier = messagerie::lire_corps_avec_piece(corps)) {
          contenu = ContenuFichier{
              fichier->nom,
              coeur::bureau::taille_lisible(static_cast<std::int64_t>(std::min<std::uint64_t>(fichier->piece.taille, INT64_MAX))),
              etiquette_de_fichier(fichier->nom), candidate};
        }
        break;
    }
    if (contenu) return std::move(*contenu);
    if (!m.texte.empty()) return ContenuTexte{m.texte};
    return ContenuTexte{c.service.apercu_de_media(m.genre_de_media, corps, m.gif)};
  }
  if (communautes::lire_jeton_autocollant(m.texte)) {
    return ContenuAutocollant{std::string(coeur::rogner_espaces(m.texte))};
  }
  if (communautes::que_des_emojis(m.texte)) return ContenuGrandEmoji{m.texte};
  return ContenuTexte{m.texte};
}

std::optional<CitationDeLigne> citation_du_message(Construction& c, const MessageDuFil& cite, Poignee& poignee) {
  poignee = c.contexte->identifiants->identifiant_en_poignee(vue(cite.id));
  const bool de_moi = c.droits.moi && memes(vue(cite.auteur), vue(*c.droits.moi));
  CitationDeLigne citation;
  citation.auteur = de_moi ? std::string("Vous") : c.noms.nom(vue(cite.auteur));
  const bool brut = !cite.supprime && !cite.corps_de_media && !communautes::lire_jeton_autocollant(cite.texte) &&
                    !coeur::domaines::lire_pose_avatar(coeur::rogner_espaces(cite.texte)) &&
                    cite.texte.find("<:") != std::string::npos && communautes::contient_une_expression(cite.texte);
  if (brut) {
    citation.apercu = cite.texte;
  } else {
    citation.apercu = communautes::apercu_de_citation(cite.supprime, cite.corps_de_media.has_value(), cite.texte, [&] {
      return c.service.apercu_de_media(cite.genre_de_media, vue(*cite.corps_de_media), cite.gif);
    });
  }
  return citation;
}

std::vector<GroupeDeReactions> reactions_du_message(Construction& c, const MessageDuFil& m) {
  std::map<std::string, GroupeDeReactions> groupes;  // byte order of the emoji
  for (const auto& [reacteur, emoji] : m.reactions) {
    const bool de_moi = c.droits.moi && memes(vue(reacteur), vue(*c.droits.moi));
    GroupeDeReactions& g = groupes[emoji];
    g.emoji = emoji;
    ++g.nombre;
    if (de_moi) {
      g.de_moi = true;
      g.noms.insert(g.noms.begin(), "Vous");
    } else {
      g.noms.push_back(c.noms.nom(vue(reacteur)));
    }
  }
  std::vector<GroupeDeReactions> liste;
  liste.reserve(groupes.size());
  for (auto& [emoji, g] : groupes) liste.push_back(std::move(g));
  std::stable_sort(liste.begin(), liste.end(), [](const GroupeDeReactions& a, const GroupeDeReactions& b) {
    return rang_de_reaction(a.emoji) < rang_de_reaction(b.emoji);
  });
  return liste;
}

LigneDeFil ligne_du_message(Construction& c, const std::vector<MessageDuFil>& liste, std::size_t position) {
  const MessageDuFil& m = liste[position];
  LigneDeFil l;
  const DroitsDuFil& d = c.droits;
  l.de_moi = d.moi && memes(vue(m.auteur), vue(*d.moi));
  l.poignee = c.contexte->identifiants->identifiant_en_poignee(vue(m.id));
  l.contenu = contenu_du_message(c, m, l.de_moi, l.poignee);
  if (!m.supprime) {
    for (const auto& p : m.mentions) {
      const auto [debut, fin] = portee_en_octets(m.texte, p.debut, p.longueur);
      l.mentions.push_back({std::nullopt, debut, fin, me_vise(p.cible, d)});
    }
  }
  if (m.cite) {
    // The quoted message is looked for before the quote first, nearest
    // first, then after it.
    const MessageDuFil* cite = nullptr;
    for (std::size_t i = position; i-- > 0 && !cite;) {
      if (liste[i].id == *m.cite) cite = &liste[i];
    }
    for (std::size_t i = position + 1; i < liste.size() && !cite; ++i) {
      if (liste[i].id == *m.cite) cite = &liste[i];
    }
    if (cite) {
      Poignee poignee = 0;
      l.citation = citation_du_message(c, *cite, poignee);
      l.poignee_citee = poignee;
    }
  }
  // The actions offered.
  const bool autocollant = communautes::lire_jeton_autocollant(m.texte).has_value();
  communautes::FaitsDuMessage faits;
  faits.systeme = m.systeme.has_value();
  faits.supprime = m.supprime;
  faits.envoye = m.ordre != ordre_en_attente;
  faits.media = m.corps_de_media.has_value();
  faits.autocollant = autocollant;
  faits.integration = m.integration.has_value();
  faits.de_moi = l.de_moi;
  faits.texte_non_vide = !coeur::rogner_espaces(m.texte).empty();
  const auto droits = communautes::droits_du_message(faits, d.est_prive, d.peut_ecrire, d.peut_moderer);
  if (droits.repondre) l.actions.emplace_back("repondre");
  if (droits.copier) l.actions.emplace_back("copier");
  if (droits.partager) l.actions.emplace_back("partager");
  if (droits.partager && std::holds_alternative<ContenuGif>(l.contenu)) l.actions.emplace_back("favori");
  if (droits.transferer) l.actions.emplace_back("transferer");
  if (droits.modifier) l.actions.emplace_back("modifier");
  if (droits.supprimer) l.actions.emplace_back("supprimer");
  if (droits.signaler) l.actions.emplace_back("signaler");
  if (!d.est_prive && m.systeme == "arrivee" && !l.de_moi && d.peut_ecrire && !m.supprime &&
      c.maintenant_ms - m.date_ms < 604'800'000) {
    l.actions.emplace_back("saluer");
  }
  l.auteur = c.noms.nom(vue(m.auteur));
  const std::int64_t couleur = c.service.couleur_du_membre(vue(m.auteur), c.communaute);
  if (couleur > 0) {
    l.a_une_couleur = 1;
    l.couleur = static_cast<std::uint32_t>(couleur) & 0xFFFFFF;
  }
  if (m.auteur.size() == 32) {
    CleMembre cle;
    std::copy(m.auteur.begin(), m.auteur.end(), cle.begin());
    if (const auto it = c.photos.find(cle); it != c.photos.end()) l.avatar = it->second;
  }
  l.date = m.date_ms / 1000;
  l.modifie = m.modifie;
  l.reactions = reactions_du_message(c, m);
  if (m.integration) l.badge = "INTÉGRATION";
  if (!l.de_moi && !m.supprime) {
    l.me_mentionne = std::any_of(m.mentions.begin(), m.mentions.end(),
                                 [&](const coeur::PorteeDeMention& p) { return me_vise(p.cible, d); });
  }
  if (m.echec) {
    l.etat_d_envoi = etat_d_envoi::echec;
  } else if (m.ordre == ordre_en_attente) {
    l.etat_d_envoi = etat_d_envoi::en_cours;
  } else if (l.de_moi && !m.systeme) {
    l.etat_d_envoi = etat_d_envoi::envoye;
  } else {
    l.etat_d_envoi = etat_d_envoi::aucun;
  }
  return l;
}

DroitsDuFil droits_du_fil(ServiceDesCommunautes& service, const Identifiant& communaute,
                          const std::optional<Identifiant>& salon, const std::optional<CleMembre>& membre) {
  DroitsDuFil d;
  d.est_prive = !salon.has_value();
  std::optional<Communaute> fiche;
  if (tout_a_zero(communaute)) {
    if (auto cle = service.cle_de_personne(); cle && cle->size() == 32) {
      CleMembre k;
      std::copy(cle->begin(), cle->end(), k.begin());
      d.moi = k;
    }
  } else {
    fiche = service.lire_communaute(communaute);
    if (fiche && fiche->cle_de_membre.size() == 32) {
      CleMembre k;
      std::copy(fiche->cle_de_membre.begin(), fiche->cle_de_membre.end(), k.begin());
      d.moi = k;
      d.roles = fiche->mes_roles;
    }
  }
  const SalonDeCommunaute* trouve = nullptr;
  if (fiche && salon) {
    const auto it = std::find_if(fiche->salons.begin(), fiche->salons.end(),
                                 [&](const SalonDeCommunaute& s) { return s.id == *salon; });
    if (it != fiche->salons.end()) trouve = &*it;
  }
  if (salon) {
    d.peut_ecrire = trouve && (trouve->droits & 2) != 0;
  } else if (membre) {
    d.peut_ecrire = service.fiche_de_membre(communaute, vue(*membre));
  }
  if (trouve && (trouve->droits & 4) != 0) {
    d.peut_moderer = true;
  } else if (fiche) {
    d.peut_moderer = fiche->tous_droits || (fiche->droits & 0x100) != 0 || (fiche->droits & 0x4) != 0;
  }
  return d;
}

}  // namespace

std::optional<std::pair<Identifiant, Identifiant>> poignees_du_salon(const TableDesIdentifiants& table,
                                                                     Poignee communaute, Poignee salon) {
  auto c = identifiant_de_poignee(table, communaute);
  auto s = identifiant_de_poignee(table, salon);
  if (!c || !s) return std::nullopt;
  return std::pair{*c, *s};
}

std::optional<Identifiant> identifiant_de_poignee(const TableDesIdentifiants& table, Poignee poignee) {
  const auto octets = table.identifiant_en_texte(poignee);
  if (!octets || octets->size() != 16) return std::nullopt;
  Identifiant id;
  std::copy(octets->begin(), octets->end(), id.begin());
  return id;
}

std::optional<CleMembre> cle_de_poignee(const TableDesIdentifiants& table, Poignee poignee) {
  const auto octets = table.identifiant_en_texte(poignee);
  if (!octets || octets->size() != 32) return std::nullopt;
  CleMembre cle;
  std::copy(octets->begin(), octets->end(), cle.begin());
  return cle;
}

namespace {

// What every build of a thread's rows shares: the listing, the user's key
// and rights, the member photos and the name cache.
struct Preparation {
  std::vector<MessageDuFil> messages;
  std::optional<Construction> construction;
};

std::unique_ptr<Preparation> preparer(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                      const Identifiant& communaute, const std::optional<Identifiant>& salon,
                                      const std::optional<CleMembre>& membre) {
  auto p = std::make_unique<Preparation>();
  const auto service = contexte->service_communautes;
  if (!service) return p;
  p->messages = service->messages_du_fil(FilDeCommunaute{communaute, salon, membre});
  p->construction.emplace(Construction{contexte, *service, communaute, droits_du_fil(*service, communaute, salon, membre),
                                       contexte->avatars_des_membres->lire(*service), NomsDesAuteurs(*service, communaute),
                                       std::max<std::int64_t>(0, contexte->maintenant_ms())});
  Construction& c = *p->construction;
  if (c.droits.moi && !c.photos.contains(*c.droits.moi)) {
    if (auto photo = service->ma_photo()) c.photos.emplace(*c.droits.moi, image_partagee(std::move(*photo)));
  }
  return p;
}

}  // namespace

FilConstruit construire_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte, const Identifiant& communaute,
                            std::optional<Identifiant> salon, std::optional<CleMembre> membre) {
  FilConstruit fil;
  auto p = preparer(contexte, communaute, salon, membre);
  if (!p->construction) return fil;
  fil.lignes.reserve(p->messages.size());
  for (std::size_t i = 0; i < p->messages.size(); ++i) fil.lignes.push_back(ligne_du_message(*p->construction, p->messages, i));
  fil.messages = std::move(p->messages);
  return fil;
}

std::vector<LigneDeFil> construire_lignes_de_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                                 const Identifiant& communaute, std::optional<Identifiant> salon,
                                                 std::optional<CleMembre> membre) {
  return construire_fil(contexte, communaute, salon, membre).lignes;
}

PageDuFil construire_page_de_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte, const Identifiant& communaute,
                                 std::optional<Identifiant> salon, std::optional<CleMembre> membre,
                                 std::optional<Poignee> ancre, std::uint64_t nombre) {
  PageDuFil page;
  auto p = preparer(contexte, communaute, salon, membre);
  if (!p->construction) return page;
  const auto& messages = p->messages;
  std::size_t fin = messages.size();
  if (ancre) {
    if (const auto id = contexte->identifiants->identifiant_en_texte(*ancre)) {
      const auto it = std::find_if(messages.begin(), messages.end(), [&](const MessageDuFil& m) { return m.id == *id; });
      if (it != messages.end()) fin = static_cast<std::size_t>(it - messages.begin());
    }
  }
  const std::size_t debut = fin >= nombre ? fin - static_cast<std::size_t>(nombre) : 0;
  page.lignes.reserve(fin - debut);
  for (std::size_t i = debut; i < fin; ++i) page.lignes.push_back(ligne_du_message(*p->construction, messages, i));
  page.plus_anciens = fin > nombre;
  return page;
}

std::optional<Poignee> premier_non_lu_du_fil(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                             const Identifiant& communaute, std::optional<Identifiant> salon,
                                             std::optional<CleMembre> membre, std::int64_t marqueur) {
  const auto service = contexte->service_communautes;
  if (!service) return std::nullopt;
  const DroitsDuFil droits = droits_du_fil(*service, communaute, salon, membre);
  for (const MessageDuFil& m : service->messages_du_fil(FilDeCommunaute{communaute, salon, membre})) {
    const bool de_moi = droits.moi && memes(vue(m.auteur), vue(*droits.moi));
    if (m.ordre != ordre_en_attente && m.ordre > marqueur && !de_moi && !m.systeme) {
      return contexte->identifiants->identifiant_en_poignee(vue(m.id));
    }
  }
  return std::nullopt;
}

std::string phrase_d_evenement(std::string_view genre, bool de_moi, std::string_view nom) {
  struct Forme {
    std::string_view genre, mienne, autre;
  };
  static constexpr Forme formes[] = {
      {"arrivee", "avez rejoint la communauté.", "a rejoint la communauté. Bienvenue !"},
      {"ami-demande", "avez proposé d'être ami·es.", "propose d'être ami·es."},
      {"ami-accepte", "avez accepté d'être ami·es.", "a accepté d'être ami·es."},
      {"ami-refuse", "avez refusé d'être ami·es.", "a refusé d'être ami·es."},
      {"ami-retire", "avez retiré votre demande d'ami·e.", "a retiré sa demande d'ami·e."},
  };
  Forme forme{"", "avez quitté la communauté.", "a quitté la communauté."};
  for (const Forme& f : formes) {
    if (f.genre == genre) forme = f;
  }
  if (de_moi) return fmt::format("Vous {}", forme.mienne);
  return fmt::format("{} {}", nom, forme.autre);
}

std::pair<std::uint64_t, std::uint64_t> portee_en_octets(std::string_view texte, std::uint64_t debut,
                                                         std::uint64_t longueur) {
  std::optional<std::uint64_t> a, b;
  const std::uint64_t fin = debut + longueur;
  std::uint64_t unites = 0;
  for (std::size_t i = 0; i < texte.size();) {
    if (!a && unites >= debut) a = i;
    if (!b && unites >= fin) b = i;
    const auto o = static_cast<unsigned char>(texte[i]);
    const std::size_t taille = o < 0x80 ? 1 : o < 0xE0 ? 2 : o < 0xF0 ? 3 : 4;
    unites += o >= 0xF0 ? 2 : 1;
    i = std::min(texte.size(), i + taille);
  }
  return {a.value_or(texte.size()), b.value_or(texte.size())};
}

std::string etiquette_de_fichier(std::string_view nom) {
  const auto point = nom.rfind('.');
  if (point == std::string_view::npos) return "Fichier";
  std::string etiquette;
  for (const char c : nom.substr(point + 1)) {
    etiquette.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return etiquette;
}

donnees::ValeurRequete descripteur_de_gif(std::string_view id, std::string_view gif, std::string_view apercu,
                                          std::int64_t largeur, std::int64_t hauteur) {
  donnees::ValeurRequete d = donnees::ValeurRequete::objet();
  d.inserer("id", std::string(id));
  d.inserer("gif", std::string(gif));
  d.inserer("apercu", std::string(apercu));
  d.inserer("largeur", largeur);
  d.inserer("hauteur", hauteur);
  return d;
}

std::string etiquette_de_multiplicateur(double valeur) {
  std::string texte = fmt::format("× {:.1f}", valeur);
  std::replace(texte.begin(), texte.end(), '.', ',');
  return texte;
}

void reessayer_envoi_communaute(ServiceDesCommunautes& service, std::span<const std::uint8_t> id,
                                std::int64_t maintenant_ms) {
  auto envois = service.lire_envois_en_attente();
  const double date = static_cast<double>(std::max<std::int64_t>(0, maintenant_ms)) / 1000.0 - 978'307'200.0;
  for (EnvoiEnAttente& e : envois) {
    if (!memes(vue(e.id), id)) continue;
    e.echec.reset();
    e.tentatives = 0;
    e.cree = date;
    e.prochain = date;
    break;
  }
  service.ecrire_envois_en_attente(envois);
  service.signaler_sujet("communautes.fil");
}

}  // namespace orvath::bureau
