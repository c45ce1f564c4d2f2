#include "bureau/coeur/source_du_fil_du_coeur.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/documents_de_fil.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "coeur/app/bureau/taille_lisible.hpp"
#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/app/messagerie/service_messagerie.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/espaces_unicode.hpp"
#include "coeur/maitre.hpp"
#include "coeur/messagerie/executeur_d_envoi.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/aleatoire.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;
using Genre = CleDeFil::Genre;

namespace {

constexpr std::string_view texte_message_vide = "Le message est vide.";
constexpr std::string_view texte_conversation_introuvable = "Conversation introuvable.";
constexpr std::string_view texte_salon_introuvable = "Salon introuvable.";
constexpr std::string_view texte_plus_de_communaute = "Vous ne partagez plus de communauté avec ce membre.";
constexpr std::string_view texte_pieces_privees =
    "Les pièces jointes ne passent pas encore par les conversations privées.";
constexpr std::string_view texte_vocal_illisible = "Le message vocal n'a pas pu être lu.";
constexpr std::string_view texte_vocal_non_envoye = "Le message vocal n'a pas pu être envoyé.";
constexpr std::string_view texte_communautes_fermees = "Les communautés ne sont pas encore ouvertes.";

std::span<const std::uint8_t> vue(const auto& octets) { return {octets.data(), octets.size()}; }

std::string base64(std::span<const std::uint8_t> octets) { return donnees::encoder_base64(octets); }

std::string uuid(const Identifiant& id) { return donnees::uuid_en_texte(id); }

// Runs an operation that waits on the master thread, blocking the caller.
template <class T>
std::optional<T> bloquer(boost::asio::awaitable<std::optional<T>> operation) {
  boost::asio::io_context execution(1);
  std::optional<T> resultat;
  boost::asio::co_spawn(
      execution,
      [&]() -> boost::asio::awaitable<void> {
        std::optional<T> r = co_await std::move(operation);
        resultat = std::move(r);
      },
      [](std::exception_ptr erreur) {
        if (erreur) coeur::erreur_fatale("la tâche du fil maître a paniqué");
      });
  execution.run();
  return resultat;
}

// One named request on the master thread, the caller waiting for its
// answer; nothing once the core stops.
std::optional<ValeurRequete> requete_bloquante(const ContexteDuCoeur& contexte, std::string nom,
                                               const ValeurRequete& arguments) {
  if (!contexte.maitre) return std::nullopt;
  auto texte = bloquer(requete_sauf_arret(*contexte.maitre, *contexte.arret, std::move(nom),
                                          donnees::ecrire_json_compact(arguments)));
  if (!texte) return std::nullopt;
  return lire_la_reponse(*texte);
}

void signaler(const ContexteDuCoeur& contexte, std::string_view sujet) {
  if (contexte.maitre) contexte.maitre->flux().signaler(sujet);
}

const std::string* texte_d_erreur(const ValeurRequete& reponse, std::string_view cle) {
  if (!reponse.est_objet()) return nullptr;
  const ValeurRequete* v = reponse.trouver(cle);
  return v ? v->comme_texte() : nullptr;
}

Identifiant nouvel_identifiant() {
  Identifiant id;
  protocole::tirer_octets(id);
  return id;
}

// Bytes that are not UTF-8 become U+FFFD.
std::string en_utf8(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto o = static_cast<unsigned char>(texte[i]);
    std::size_t n = o < 0x80 ? 1 : (o >= 0xC2 && o < 0xE0) ? 2 : (o >= 0xE0 && o < 0xF0) ? 3 : (o >= 0xF0 && o < 0xF5) ? 4 : 0;
    bool bon = n > 0 && i + n <= texte.size();
    for (std::size_t k = 1; bon && k < n; ++k) bon = (static_cast<unsigned char>(texte[i + k]) & 0xC0) == 0x80;
    if (bon && n == 3) {
      const auto o1 = static_cast<unsigned char>(texte[i + 1]);
      bon = !(o == 0xE0 && o1 < 0xA0) && !(o == 0xED && o1 >= 0xA0);
    }
    if (bon && n == 4) {
      const auto o1 = static_cast<unsigned char>(texte[i + 1]);
      bon = !(o == 0xF0 && o1 < 0x90) && !(o == 0xF4 && o1 >= 0x90);
    }
    if (!bon) {
      sortie += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    sortie.append(texte.substr(i, n));
    i += n;
  }
  return sortie;
}

// The whole file, or nothing.
std::optional<Octets> lire_le_fichier(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) return std::nullopt;
  Octets octets((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
  if (flux.bad()) return std::nullopt;
  return octets;
}

// The size of a regular file, or nothing.
std::optional<std::uint64_t> taille_du_fichier(const std::filesystem::path& chemin) {
  std::error_code erreur;
  if (!std::filesystem::is_regular_file(chemin, erreur)) return std::nullopt;
  const auto taille = std::filesystem::file_size(chemin, erreur);
  if (erreur) return std::nullopt;
  return taille;
}

// A community text ready to leave: checked, its mentions resolved.
struct TexteCommunautaire {
  CleDeFil cle;
  FilDeCommunaute fil;
  std::string texte;
  std::vector<coeur::PorteeDeMention> mentions;
  std::optional<Octets> reponse;
  Identifiant id{};
};

// Sends a community text and notes its failure for the thread.
boost::asio::awaitable<void> envoyer_le_texte(std::shared_ptr<const ContexteDuCoeur> contexte,
                                              std::shared_ptr<ServiceDesCommunautes> service, TexteCommunautaire t) {
  IssueCommunautaire issue;
  if (t.fil.salon) {
    auto envoi = service->envoyer_message_salon(t.fil.communaute, *t.fil.salon, t.texte, std::move(t.mentions),
                                                std::move(t.reponse));
    issue = co_await std::move(envoi);
  } else {
    auto envoi = service->envoyer_message_prive(t.fil.communaute, *t.fil.membre, t.texte, std::move(t.reponse), t.id);
    issue = co_await std::move(envoi);
  }
  if (!issue) {
    contexte->erreurs_des_fils->noter(t.cle, issue.error());
    contexte->journaliser(fmt::format("{} : {}", t.fil.salon ? "envoyer dans le salon" : "envoyer en privé", issue.error()));
  }
  service->signaler_sujet("communautes.fil");
}

boost::asio::awaitable<void> tache_du_texte(std::shared_ptr<const ContexteDuCoeur> contexte,
                                            std::shared_ptr<ServiceDesCommunautes> service, TexteCommunautaire t) {
  auto envoi = envoyer_le_texte(std::move(contexte), std::move(service), std::move(t));
  co_await std::move(envoi);
}

// The attachments of a community message: read (off the screens' thread),
// prepared, sent in order (the reply target with the first), then the
// message's text when it has one.
struct PieceASend {
  std::string nom;
  std::filesystem::path chemin;
  std::uint8_t genre = 2;
};

boost::asio::awaitable<void> tache_des_pieces(std::shared_ptr<const ContexteDuCoeur> contexte,
                                              std::shared_ptr<ServiceDesCommunautes> service, CleDeFil cle,
                                              FilDeCommunaute fil, std::vector<PieceASend> pieces,
                                              std::optional<Octets> reponse, std::optional<TexteCommunautaire> texte) {
  std::vector<PiecePreparee> preparees;
  for (const PieceASend& p : pieces) {
    auto octets = lire_le_fichier(p.chemin);
    if (!octets || octets->size() > taille_max_d_une_piece) {
      const std::string erreur = p.nom + " n'a pas pu être lu.";
      contexte->erreurs_des_fils->noter(cle, erreur);
      contexte->journaliser("envoyer une pièce jointe : " + erreur);
      service->signaler_sujet("communautes.fil");
      co_return;
    }
    if (p.genre == 0) {
      preparees.emplace_back(PhotoPreparee{std::move(*octets)});
    } else {
      // A video's dimensions and thumbnail are not read here: it leaves as
      // a file of its media type.
      preparees.emplace_back(FichierPrepare{std::move(*octets), p.nom, type_par_extension(p.nom)});
    }
  }
  bool premiere = true;
  for (PiecePreparee& piece : preparees) {
    auto envoi = service->envoyer_fichier(fil, std::move(piece), premiere ? reponse : std::nullopt);
    const IssueCommunautaire issue = co_await std::move(envoi);
    premiere = false;
    if (!issue) contexte->journaliser("envoyer une pièce jointe : " + issue.error());
  }
  service->signaler_sujet("communautes.fil");
  if (texte) {
    auto envoi = envoyer_le_texte(contexte, service, std::move(*texte));
    co_await std::move(envoi);
  }
}

boost::asio::awaitable<void> tache_du_vocal(std::shared_ptr<const ContexteDuCoeur> contexte,
                                            std::shared_ptr<ServiceDesCommunautes> service, FilDeCommunaute fil,
                                            AudioPrepare audio, std::optional<Octets> reponse) {
  auto envoi = service->envoyer_fichier(fil, std::move(audio), std::move(reponse));
  const IssueCommunautaire issue = co_await std::move(envoi);
  if (!issue) contexte->journaliser("envoyer un message vocal : " + issue.error());
  service->signaler_sujet("communautes.fil");
}

boost::asio::awaitable<void> tache_de_reessai(std::shared_ptr<const ContexteDuCoeur> contexte,
                                              std::shared_ptr<ServiceDesCommunautes> service, Octets id) {
  reessayer_envoi_communaute(*service, id, contexte->maintenant_ms());
  auto traitement = service->traiter_envois_en_attente();
  co_await std::move(traitement);
  service->signaler_sujet("communautes.fil");
}

boost::asio::awaitable<void> tache_de_reaction(std::shared_ptr<const ContexteDuCoeur> contexte,
                                               std::shared_ptr<ServiceDesCommunautes> service, FilDeCommunaute fil, Octets message, std::string emoji) {
  // A member keeps one reaction per message: the same emoji again
  // withdraws it (an empty emoji), another replaces it.
  std::optional<Octets> moi;
  if (fil.salon) {
    if (const auto fiche = service->lire_communaute(fil.communaute)) moi = fiche->cle_de_membre;
  } else {
    moi = service->cle_de_personne();
  }
  if (moi) {
    for (const MessageDuFil& m : service->messages_du_fil(fil)) {
      if (m.id != message) continue;
      for (const auto& [reacteur, e] : m.reactions) {
        if (reacteur == *moi && e == emoji) emoji.clear();
      }
      break;
    }
  }
  auto action = service->reagir(fil, std::move(message), std::move(emoji));
  const IssueCommunautaire issue = co_await std::move(action);
  if (!issue) contexte->journaliser(fmt::format("{} : {}", fil.salon ? "réagir" : "réagir en privé", issue.error()));
  service->signaler_sujet("communautes.fil");
}

boost::asio::awaitable<void> tache_de_modification(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                   std::shared_ptr<ServiceDesCommunautes> service, Identifiant communaute, Identifiant salon, Octets message,
                                                   std::string texte, std::vector<coeur::PorteeDeMention> mentions) {
  auto action = service->modifier_message_salon(communaute, salon, std::move(message), std::move(texte),
                                                std::move(mentions));
  const IssueCommunautaire issue = co_await std::move(action);
  if (!issue) contexte->journaliser("modifier : " + issue.error());
  service->signaler_sujet("communautes.fil");
}

boost::asio::awaitable<void> tache_de_suppression(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                  std::shared_ptr<ServiceDesCommunautes> service, CleDeFil cle,
                                                  FilDeCommunaute fil, Octets message) {
  auto action = service->supprimer_message(fil, std::move(message));
  const IssueCommunautaire issue = co_await std::move(action);
  if (!issue) {
    contexte->erreurs_des_fils->noter(cle, "Le message n'a pas été supprimé : " + issue.error());
    if (fil.salon) contexte->journaliser("supprimer : " + issue.error());
  }
  service->signaler_sujet("communautes.fil");
}

class SourceDuFilDuCoeur final : public SourceDuFil {
 public:
  explicit SourceDuFilDuCoeur(std::shared_ptr<const ContexteDuCoeur> contexte) : contexte_(std::move(contexte)) {}

  PresentationDuFil presentation(const CleDeFil& cle) override;
  PageDuFil lignes(const CleDeFil& cle, std::optional<Poignee> ancre, std::uint64_t nombre) override;
  std::optional<Poignee> premier_non_lu(const CleDeFil& cle) override;
  std::vector<std::string> qui_ecrit(const CleDeFil& cle) override;
  std::vector<CandidatDeMention> candidats_de_mention(const CleDeFil& cle) override;
  void signaler_frappe(const CleDeFil& cle) override;
  std::expected<Poignee, std::string> envoyer(const CleDeFil& cle, MessageDuComposeur message) override;
  void reagir(const CleDeFil& cle, Poignee message, std::string_view emoji) override;
  std::expected<void, std::string> modifier(const CleDeFil& cle, Poignee message, std::string texte) override;
  std::expected<void, std::string> supprimer(const CleDeFil& cle, Poignee message) override;
  void ouvrir(const CleDeFil& cle) override;
  ImagePartagee image_affichee(Poignee message) override;
  std::optional<std::filesystem::path> chemin_affiche(Poignee message) override;
  std::optional<ValeurRequete> arguments_du_fil(const CleDeFil& cle) override;
  std::expected<void, std::string> envoyer_audio(const CleDeFil& cle, MessageVocal vocal) override;
  std::optional<std::string> prendre_erreur(const CleDeFil& cle) override;
  void reessayer(const CleDeFil& cle, Poignee message) override;
  void retirer_envoi(const CleDeFil& cle, Poignee message) override;

 private:
  const TableDesIdentifiants& table() const { return *contexte_->identifiants; }
  std::optional<FilDeCommunaute> fil_de_communaute(const CleDeFil& cle) const;
  std::expected<std::optional<TexteCommunautaire>, std::string> preparer_texte(const CleDeFil& cle,
                                                                               const MessageDuComposeur& message,
                                                                               bool avec_reponse, Identifiant id);
  std::expected<Poignee, std::string> envoyer_avec_pieces(const CleDeFil& cle, MessageDuComposeur message);
  std::expected<Poignee, std::string> envoyer_en_prive(const CleDeFil& cle, const MessageDuComposeur& message,
                                                       std::string_view texte, const std::vector<PorteeSaisie>& portees,
                                                       Poignee h, const Identifiant& id,
                                                       const std::optional<Identifiant>& reponse);

  std::shared_ptr<const ContexteDuCoeur> contexte_;
};

std::optional<FilDeCommunaute> SourceDuFilDuCoeur::fil_de_communaute(const CleDeFil& cle) const {
  if (cle.genre == Genre::Salon) {
    const auto salon = poignees_du_salon(table(), cle.premiere, cle.seconde);
    if (!salon) return std::nullopt;
    return FilDeCommunaute{salon->first, salon->second, std::nullopt};
  }
  if (cle.genre == Genre::Membre) {
    const auto membre = cle_de_poignee(table(), cle.premiere);
    if (!membre) return std::nullopt;
    return FilDeCommunaute{communaute_des_prives, std::nullopt, *membre};
  }
  return std::nullopt;
}

PresentationDuFil SourceDuFilDuCoeur::presentation(const CleDeFil& cle) {
  PresentationDuFil p;
  if (cle.genre == Genre::Conversation) {
    return contexte_->vue->lire([&](const Vue& v) {
      const auto it = v.fils.find(cle.premiere);
      return it == v.fils.end() ? PresentationDuFil{} : it->second.presentation;
    });
  }
  const auto fil = fil_de_communaute(cle);
  const auto service = contexte_->service_communautes;
  if (!fil || !service) return p;
  const auto texte = [](const ValeurRequete& d, std::string_view cle_) -> std::optional<std::string> {
    if (!d.est_objet()) return std::nullopt;
    const ValeurRequete* v = d.trouver(cle_);
    if (!v || !v->est_texte()) return std::nullopt;
    return v->texte();
  };
  const auto ecrire = [](const ValeurRequete& d) -> bool {
    if (!d.est_objet()) return false;
    const ValeurRequete* v = d.trouver("ecrire");
    return v && v->est_booleen() && v->booleen();
  };
  if (fil->salon) {
    const ValeurRequete document = service->vue_fil_salon(fil->communaute, *fil->salon);
    p.titre = texte(document, "nom").value_or("");
    p.sous_titre = texte(document, "sujet").value_or("");
    if (const auto fiche = service->lire_communaute(fil->communaute)) {
      for (const SalonDeCommunaute& s : fiche->salons) {
        if (s.id == *fil->salon && s.lent > 0) p.lent = static_cast<std::uint32_t>(s.lent);
      }
    }
    if (p.sous_titre.empty()) p.sous_titre = texte(document, "titreCommunaute").value_or("");
    p.lecture_seule = !ecrire(document);
    p.invitation = "Écrire dans #" + p.titre;
    p.en_communaute = true;
    return p;
  }
  const ValeurRequete document = service->vue_fil_prive(*fil->membre);
  if (!document.est_objet()) {
    p.sous_titre = "Membre de vos communautés";
  } else {
    p.titre = texte(document, "nom").value_or("");
    p.sous_titre = texte(document, "ferme").value_or("Membre de vos communautés");
  }
  const PhotosDesMembres photos = contexte_->avatars_des_membres->lire(*service);
  if (const auto it = photos.find(*fil->membre); it != photos.end()) p.avatar = it->second;
  p.lecture_seule = !ecrire(document);
  p.invitation = "Écrire à " + p.titre;
  return p;
}

PageDuFil SourceDuFilDuCoeur::lignes(const CleDeFil& cle, std::optional<Poignee> ancre, std::uint64_t nombre) {
  if (cle.genre == Genre::Conversation) {
    return contexte_->vue->lire([&](const Vue& v) {
      const auto it = v.fils.find(cle.premiere);
      if (it == v.fils.end()) return PageDuFil{};
      return page_de_lignes(it->second.lignes, ancre, nombre);
    });
  }
  const auto fil = fil_de_communaute(cle);
  if (!fil) return {};
  return construire_page_de_fil(contexte_, fil->communaute, fil->salon, fil->membre, ancre, nombre);
}

std::optional<Poignee> SourceDuFilDuCoeur::premier_non_lu(const CleDeFil& cle) {
  if (cle.genre == Genre::Conversation) {
    return contexte_->vue->lire([&](const Vue& v) -> std::optional<Poignee> {
      const auto it = v.fils.find(cle.premiere);
      if (it == v.fils.end()) return std::nullopt;
      return it->second.premier_non_lu;
    });
  }
  const auto fil = fil_de_communaute(cle);
  const auto service = contexte_->service_communautes;
  if (!fil || !service) return std::nullopt;
  Octets marqueur(fil->communaute.begin(), fil->communaute.end());
  if (fil->salon) {
    marqueur.insert(marqueur.end(), fil->salon->begin(), fil->salon->end());
  } else {
    marqueur.insert(marqueur.end(), fil->membre->begin(), fil->membre->end());
  }
  const auto lu = service->marqueur_de_lecture(marqueur);
  if (!lu) return std::nullopt;
  return premier_non_lu_du_fil(contexte_, fil->communaute, fil->salon, fil->membre, *lu);
}

std::vector<std::string> SourceDuFilDuCoeur::qui_ecrit(const CleDeFil& cle) {
  if (cle.genre != Genre::Conversation) return {};
  return contexte_->vue->lire([&](const Vue& v) {
    const auto it = v.fils.find(cle.premiere);
    return it == v.fils.end() ? std::vector<std::string>{} : it->second.qui_ecrit;
  });
}

std::vector<CandidatDeMention> SourceDuFilDuCoeur::candidats_de_mention(const CleDeFil& cle) {
  if (cle.genre == Genre::Conversation) {
    return contexte_->vue->lire([&](const Vue& v) {
      const auto it = v.fils.find(cle.premiere);
      return it == v.fils.end() ? std::vector<CandidatDeMention>{} : it->second.candidats;
    });
  }
  if (cle.genre == Genre::Membre) return {};
  const auto salon = poignees_du_salon(table(), cle.premiere, cle.seconde);
  const auto service = contexte_->service_communautes;
  if (!salon || !service) return {};
  const auto fiche = service->lire_communaute(salon->first);
  if (!fiche) return {};
  std::vector<CandidatDeMention> liste;
  const bool tous = service->droit_de_tout_mentionner(fiche->cle_de_membre, salon->first, salon->second);
  if (tous) {
    for (const char* groupe : {"everyone", "here"}) {
      CandidatDeMention c;
      c.libelle = groupe;
      c.cle = groupe;
      c.est_un_groupe = true;
      liste.push_back(std::move(c));
    }
  }
  for (const RoleDeCommunaute& role : fiche->roles) {
    if (role.id == 0 || (!tous && !role.mentionnable)) continue;
    CandidatDeMention c;
    c.libelle = role.nom;
    c.cle = fmt::format("role:{}", role.id);
    c.a_une_couleur = role.couleur > 0 ? 1 : 0;
    c.couleur = static_cast<std::uint32_t>(role.couleur) & 0xFFFFFF;
    c.est_un_groupe = true;
    liste.push_back(std::move(c));
  }
  const PhotosDesMembres photos = contexte_->avatars_des_membres->lire(*service);
  for (const MembreDeCommunaute& m : service->membres_de_la_communaute(salon->first)) {
    if (m.cle == fiche->cle_de_membre) continue;
    CandidatDeMention c;
    c.libelle = m.nom;
    c.cle = base64(m.cle);
    const std::int64_t couleur = service->couleur_du_membre(m.cle, salon->first);
    c.a_une_couleur = couleur > 0 ? 1 : 0;
    c.couleur = static_cast<std::uint32_t>(couleur) & 0xFFFFFF;
    if (m.cle.size() == 32) {
      CleMembre k;
      std::copy(m.cle.begin(), m.cle.end(), k.begin());
      if (const auto it = photos.find(k); it != photos.end()) c.avatar = it->second;
    }
    liste.push_back(std::move(c));
  }
  return liste;
}

void SourceDuFilDuCoeur::signaler_frappe(const CleDeFil& cle) {
  if (cle.genre != Genre::Conversation) return;
  const auto id = identifiant_de_poignee(table(), cle.premiere);
  if (!id) return;
  if (!contexte_->frappes->prendre(cle.premiere, contexte_->horloge->maintenant())) return;
  (void)requete_bloquante(*contexte_, "messages.ecrire", ValeurRequete::objet({{"conversation", uuid(*id)}}));
}

std::expected<std::optional<TexteCommunautaire>, std::string> SourceDuFilDuCoeur::preparer_texte(
    const CleDeFil& cle, const MessageDuComposeur& message, bool avec_reponse, Identifiant id) {
  const std::string_view texte = coeur::rogner_espaces(message.texte);
  const auto service = contexte_->service_communautes;
  const auto fil = fil_de_communaute(cle);
  if (!fil) {
    return std::unexpected(std::string(cle.genre == Genre::Salon ? texte_salon_introuvable
                                                                  : texte_conversation_introuvable));
  }
  if (!service) return std::unexpected(std::string(texte_communautes_fermees));
  TexteCommunautaire t;
  t.cle = cle;
  t.fil = *fil;
  t.texte = std::string(texte);
  t.id = id;
  if (avec_reponse && message.reponse) {
    if (auto octets = table().identifiant_en_texte(*message.reponse); octets && octets->size() == 16) {
      t.reponse = std::move(*octets);
    }
  }
  if (fil->salon) {
    if (auto refus = service->refus_de_message(texte, fil->communaute, *fil->salon)) return std::unexpected(*refus);
    if (auto fin = service->exclusion_en_cours(fil->communaute, *fil->salon)) {
      return std::unexpected(service->texte_d_exclusion(*fin, contexte_->maintenant_ms(), service->contexte().decalage));
    }
    t.mentions = cibles_de_mention(portees_saisies(message.mentions, message.texte));
  } else {
    const auto adresses = service->adresses_liees(*fil->membre);
    if (adresses.empty()) return std::unexpected(std::string(texte_plus_de_communaute));
    t.fil.communaute = adresses.front().first;
    t.fil.membre = adresses.front().second;
  }
  if (texte.empty()) return std::optional<TexteCommunautaire>();
  return std::optional(std::move(t));
}

std::expected<Poignee, std::string> SourceDuFilDuCoeur::envoyer(const CleDeFil& cle, MessageDuComposeur message) {
  if (!message.pieces.empty()) return envoyer_avec_pieces(cle, std::move(message));
  const std::string_view texte = coeur::rogner_espaces(message.texte);
  const std::vector<PorteeSaisie> portees = portees_saisies(message.mentions, message.texte);
  if (texte.empty()) return std::unexpected(std::string(texte_message_vide));
  const Identifiant id = nouvel_identifiant();
  const Poignee h = contexte_->identifiants->identifiant_en_poignee(vue(id));
  std::optional<Identifiant> reponse;
  if (message.reponse) reponse = identifiant_de_poignee(table(), *message.reponse);
  if (cle.genre == Genre::Conversation) return envoyer_en_prive(cle, message, texte, portees, h, id, reponse);
  auto prepare = preparer_texte(cle, message, true, id);
  if (!prepare) return std::unexpected(std::move(prepare.error()));
  lancer_dans_l_environnement(tache_du_texte(contexte_, contexte_->service_communautes, std::move(**prepare)));
  return h;
}

std::expected<Poignee, std::string> SourceDuFilDuCoeur::envoyer_en_prive(
    const CleDeFil& cle, const MessageDuComposeur&, std::string_view texte, const std::vector<PorteeSaisie>& portees,
    Poignee h, const Identifiant& id, const std::optional<Identifiant>& reponse) {
  const auto conversation = identifiant_de_poignee(table(), cle.premiere);
  if (!conversation) return std::unexpected(std::string(texte_conversation_introuvable));
  const std::int64_t ms = contexte_->maintenant_ms();
  RegistreDeLaVue& registre = *contexte_->vue;
  LigneDeFil ligne;
  ligne.auteur = "Vous";
  ligne.avatar = registre.lire([&](const Vue& v) -> ImagePartagee {
    const auto it = v.fils.find(cle.premiere);
    if (it == v.fils.end()) return nullptr;
    const auto& lignes = it->second.lignes;
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l) {
      if (l->de_moi) return l->avatar;
    }
    return nullptr;
  });
  ligne.de_moi = true;
  if (coeur::communautes::que_des_emojis(texte)) {
    ligne.contenu = ContenuGrandEmoji{std::string(texte)};
  } else {
    ligne.contenu = ContenuTexte{std::string(texte)};
  }
  ligne.poignee = h;
  ligne.date = ms / 1000;
  ligne.etat_d_envoi = etat_d_envoi::en_cours;
  ajouter_le_montre(registre, LigneMontree{cle.premiere, std::move(ligne)});
  fusionner_dans_la_vue(registre);
  registre.vue_deja_a_jour.store(true);
  signaler(*contexte_, "messages");

  ValeurRequete mentions = ValeurRequete::tableau();
  for (const PorteeSaisie& p : portees) {
    mentions.elements().push_back(ValeurRequete::objet({{"cible", p.cle}, {"debut", p.debut}, {"longueur", p.longueur}}));
  }
  ValeurRequete arguments = ValeurRequete::objet({{"conversation", uuid(*conversation)}, {"texte", std::string(texte)}});
  if (!portees.empty()) arguments.inserer("mentions", std::move(mentions));
  if (reponse) arguments.inserer("reponse", uuid(*reponse));
  arguments.inserer("montreId", uuid(id));
  arguments.inserer("montreA", static_cast<double>(ms));
  const auto reponse_du_coeur = requete_bloquante(*contexte_, "messages.envoyer", arguments);
  if (reponse_du_coeur) {
    // Refused by the core: the shown row goes, the thread notes why.
    if (const std::string* erreur = texte_d_erreur(*reponse_du_coeur, "erreur")) {
      retirer_le_montre(registre, h);
      contexte_->erreurs_des_fils->noter(cle, "Le message n'est pas parti : " + *erreur);
      contexte_->journaliser("messages.envoyer : " + *erreur);
      signaler(*contexte_, "messages");
    }
  }
  return h;
}

std::expected<Poignee, std::string> SourceDuFilDuCoeur::envoyer_avec_pieces(const CleDeFil& cle,
                                                                           MessageDuComposeur message) {
  if (cle.genre == Genre::Conversation) return std::unexpected(std::string(texte_pieces_privees));
  const auto fil = fil_de_communaute(cle);
  if (!fil) {
    return std::unexpected(std::string(cle.genre == Genre::Salon ? texte_salon_introuvable
                                                                  : texte_conversation_introuvable));
  }
  const auto service = contexte_->service_communautes;
  if (!service) return std::unexpected(std::string(texte_communautes_fermees));
  // Every file is measured before anything is read: a missing, unreadable
  // or too large one refuses the whole message.
  std::vector<PieceASend> pieces;
  for (const PieceJointe& p : message.pieces) {
    if (!p.chemin) return std::unexpected(p.nom + " : le fichier est introuvable.");
    const auto taille = taille_du_fichier(*p.chemin);
    if (!taille) return std::unexpected(p.nom + " n'a pas pu être lu.");
    if (*taille > taille_max_d_une_piece) {
      return std::unexpected(fmt::format("{} est trop volumineux ({}) : une pièce jointe ne dépasse pas {}.", p.nom,
                                         coeur::bureau::taille_lisible(static_cast<std::int64_t>(*taille)),
                                         coeur::bureau::taille_lisible(taille_max_d_une_piece)));
    }
    pieces.push_back({p.nom, *p.chemin, p.genre});
  }
  // The text goes as a message of its own after the files, without reply
  // target; its checks come first so that a refusal reaches the caller.
  std::optional<TexteCommunautaire> texte;
  if (!coeur::rogner_espaces(message.texte).empty()) {
    MessageDuComposeur seul{std::nullopt, message.texte, message.mentions, {}};
    auto prepare = preparer_texte(cle, seul, false, nouvel_identifiant());
    if (!prepare) return std::unexpected(std::move(prepare.error()));
    texte = std::move(*prepare);
  }
  const Identifiant id = nouvel_identifiant();
  const Poignee h = contexte_->identifiants->identifiant_en_poignee(vue(id));
  std::optional<Octets> reponse;
  if (message.reponse) {
    if (auto octets = table().identifiant_en_texte(*message.reponse)) reponse = std::move(*octets);
  }
  lancer_dans_l_environnement(tache_des_pieces(contexte_, service, cle, *fil, std::move(pieces),
                                               std::move(reponse), std::move(texte)));
  return h;
}

void SourceDuFilDuCoeur::reagir(const CleDeFil& cle, Poignee message, std::string_view emoji) {
  const auto id = table().identifiant_en_texte(message);
  if (!id) return;
  if (cle.genre == Genre::Conversation) {
    if (id->size() != 16) return;
    Identifiant m;
    std::copy(id->begin(), id->end(), m.begin());
    (void)requete_bloquante(*contexte_, "messages.reagir",
                            ValeurRequete::objet({{"message", uuid(m)}, {"emoji", std::string(emoji)}}));
    return;
  }
  const auto fil = fil_de_communaute(cle);
  const auto service = contexte_->service_communautes;
  if (!fil || !service) return;
  lancer_dans_l_environnement(tache_de_reaction(contexte_, service, *fil, *id, std::string(emoji)));
}

std::expected<void, std::string> SourceDuFilDuCoeur::modifier(const CleDeFil& cle, Poignee message,
                                                              std::string texte) {
  const std::string_view rogne = coeur::rogner_espaces(texte);
  if (rogne.empty()) return std::unexpected(std::string(texte_message_vide));
  const auto id = table().identifiant_en_texte(message);
  if (!id) return std::unexpected("Message introuvable.");
  if (cle.genre == Genre::Conversation) {
    if (id->size() != 16) return std::unexpected("Message introuvable.");
    Identifiant m;
    std::copy(id->begin(), id->end(), m.begin());
    const auto reponse = requete_bloquante(
        *contexte_, "messages.modifier", ValeurRequete::objet({{"message", uuid(m)}, {"texte", std::string(rogne)}}));
    if (reponse) {
      if (const std::string* erreur = texte_d_erreur(*reponse, "erreur")) return std::unexpected(*erreur);
    }
    return {};
  }
  const auto salon = cle.genre == Genre::Salon ? poignees_du_salon(table(), cle.premiere, cle.seconde) : std::nullopt;
  const auto service = contexte_->service_communautes;
  if (!salon || !service) return std::unexpected("Ce message ne peut pas être modifié.");
  lancer_dans_l_environnement(
      tache_de_modification(contexte_, service, salon->first, salon->second, *id, std::string(rogne), {}));
  return {};
}

std::expected<void, std::string> SourceDuFilDuCoeur::supprimer(const CleDeFil& cle, Poignee message) {
  const auto id = table().identifiant_en_texte(message);
  if (!id) return std::unexpected("Message introuvable.");
  if (cle.genre == Genre::Conversation) {
    if (id->size() != 16) return std::unexpected("Message introuvable.");
    Identifiant m;
    std::copy(id->begin(), id->end(), m.begin());
    const auto reponse = requete_bloquante(*contexte_, "messages.supprimer", ValeurRequete::objet({{"message", uuid(m)}}));
    if (reponse) {
      if (const std::string* erreur = texte_d_erreur(*reponse, "erreur")) {
        contexte_->erreurs_des_fils->noter(cle, "Le message n'a pas été supprimé : " + *erreur);
        contexte_->sujets->marquer_sujet("messages.fil");
        return std::unexpected(*erreur);
      }
    }
    return {};
  }
  const auto fil = fil_de_communaute(cle);
  const auto service = contexte_->service_communautes;
  if (!fil || !service) return std::unexpected("Message introuvable.");
  lancer_dans_l_environnement(tache_de_suppression(contexte_, service, cle, *fil, *id));
  return {};
}

void SourceDuFilDuCoeur::ouvrir(const CleDeFil& cle) {
  if (cle.genre == Genre::Conversation) {
    const auto id = identifiant_de_poignee(table(), cle.premiere);
    if (!id) return;
    (void)requete_bloquante(*contexte_, "messages.ouvrir", ValeurRequete::objet({{"conversation", uuid(*id)}}));
    return;
  }
  const auto fil = fil_de_communaute(cle);
  if (!fil) return;
  const auto service = contexte_->service_communautes;
  if (fil->salon) {
    if (service && service->contexte().pret) service->marquer_salon_lu(fil->communaute, *fil->salon);
  } else {
    contexte_->fils_ouverts->ouvrir(Octets(fil->membre->begin(), fil->membre->end()));
    if (service && service->contexte().pret) service->marquer_prive_lu(*fil->membre);
  }
  signaler(*contexte_, "communautes");
}

ImagePartagee SourceDuFilDuCoeur::image_affichee(Poignee message) {
  ImagePartagee image = contexte_->vue->lire([&](const Vue& v) -> ImagePartagee {
    const auto it = v.images.find(message);
    return it == v.images.end() ? nullptr : it->second;
  });
  if (image) return image;
  return contexte_->medias_affiches->image(message);
}

std::optional<std::filesystem::path> SourceDuFilDuCoeur::chemin_affiche(Poignee message) {
  auto chemin = contexte_->vue->lire([&](const Vue& v) -> std::optional<std::filesystem::path> {
    const auto it = v.chemins.find(message);
    if (it == v.chemins.end()) return std::nullopt;
    return it->second;
  });
  if (chemin) return chemin;
  return contexte_->medias_affiches->chemin(message);
}

std::optional<ValeurRequete> SourceDuFilDuCoeur::arguments_du_fil(const CleDeFil& cle) {
  const auto fil = fil_de_communaute(cle);
  if (!fil) return std::nullopt;
  if (fil->salon) return ValeurRequete::objet({{"communaute", base64(fil->communaute)}, {"salon", base64(*fil->salon)}});
  return ValeurRequete::objet({{"communaute", base64(communaute_des_prives)}, {"membre", base64(*fil->membre)}});
}

std::expected<void, std::string> SourceDuFilDuCoeur::envoyer_audio(const CleDeFil& cle, MessageVocal vocal) {
  std::optional<Octets> reponse;
  if (vocal.reponse) reponse = table().identifiant_en_texte(*vocal.reponse);
  if (cle.genre == Genre::Conversation) {
    const auto conversation = identifiant_de_poignee(table(), cle.premiere);
    if (!conversation) return std::unexpected(std::string(texte_conversation_introuvable));
    ValeurRequete arguments = ValeurRequete::objet({{"conversation", uuid(*conversation)}, {"chemin", en_utf8(vocal.chemin)}});
    arguments.inserer("duree", std::isfinite(vocal.duree) ? ValeurRequete(vocal.duree) : ValeurRequete());
    arguments.inserer("onde", base64(vocal.niveaux));
    if (reponse && reponse->size() == 16) {
      Identifiant r;
      std::copy(reponse->begin(), reponse->end(), r.begin());
      arguments.inserer("reponse", uuid(r));
    }
    const auto reponse_du_coeur = requete_bloquante(*contexte_, "messages.audio", arguments);
    if (!reponse_du_coeur) return std::unexpected(std::string(texte_vocal_non_envoye));
    const std::string* erreur = texte_d_erreur(*reponse_du_coeur, "erreur");
    if (!erreur) erreur = texte_d_erreur(*reponse_du_coeur, "probleme");
    if (erreur) {
      contexte_->journaliser("messages.audio : " + *erreur);
      return std::unexpected(*erreur);
    }
    return {};
  }
  const auto fil = fil_de_communaute(cle);
  if (!fil) {
    return std::unexpected(std::string(cle.genre == Genre::Salon ? texte_salon_introuvable
                                                                  : texte_conversation_introuvable));
  }
  const auto service = contexte_->service_communautes;
  if (!service) return std::unexpected(std::string(texte_communautes_fermees));
  // The recording is deleted only once its bytes are held: one that could
  // not be read stays on disk.
  const auto taille = taille_du_fichier(vocal.chemin);
  std::optional<Octets> octets;
  if (taille && *taille <= taille_max_d_une_piece) octets = lire_le_fichier(vocal.chemin);
  if (!octets) return std::unexpected(std::string(texte_vocal_illisible));
  std::error_code ignoree;
  std::filesystem::remove(vocal.chemin, ignoree);
  if (reponse && reponse->empty()) reponse.reset();
  lancer_dans_l_environnement(
      tache_du_vocal(contexte_, service, *fil, AudioPrepare{std::move(*octets), vocal.duree, vocal.niveaux},
                     std::move(reponse)));
  return {};
}

std::optional<std::string> SourceDuFilDuCoeur::prendre_erreur(const CleDeFil& cle) {
  return contexte_->erreurs_des_fils->prendre(cle);
}

void SourceDuFilDuCoeur::reessayer(const CleDeFil& cle, Poignee message) {
  if (cle.genre != Genre::Conversation) {
    const auto id = table().identifiant_en_texte(message);
    const auto service = contexte_->service_communautes;
    if (!id || !service) return;
    lancer_dans_l_environnement(tache_de_reessai(contexte_, service, *id));
    return;
  }
  const auto id = identifiant_de_poignee(table(), message);
  if (!id) return;
  struct AReessayer {
    std::string texte;
    Identifiant conversation{};
    std::optional<Poignee> citee;
  };
  const auto trouve = contexte_->vue->lire([&](const Vue& v) -> std::optional<AReessayer> {
    const auto fil = v.fils.find(cle.premiere);
    if (fil == v.fils.end()) return std::nullopt;
    for (const LigneDeFil& l : fil->second.lignes) {
      if (l.poignee != message) continue;
      const std::string* texte = texte_du_contenu(l.contenu);
      if (!texte) return std::nullopt;
      return AReessayer{*texte, fil->second.identifiant, l.poignee_citee};
    }
    return std::nullopt;
  });
  if (!trouve || !contexte_->maitre) return;
  std::optional<Identifiant> reponse;
  if (trouve->citee) reponse = identifiant_de_poignee(table(), *trouve->citee);
  auto place = contexte_->messagerie;
  const std::int64_t ms = contexte_->maintenant_ms();
  // On the master thread: a message still queued is made due now; a
  // stored one that left the queue goes to it again; one the core never
  // stored is written with its own id.
  (void)bloquer(sur_fil_maitre_sauf_arret(
      *contexte_->maitre, *contexte_->arret,
      [place, id = *id, t = *trouve, reponse, ms](coeur::ContexteDuMaitre) -> boost::asio::awaitable<bool> {
        if (!place || !place->contexte) co_return false;
        coeur::messagerie::ContexteMessagerie& c = *place->contexte;
        // Still in the send queue: every waiting entry is made due now.
        if (c.file) {
          const auto& file = c.file->file();
          if (std::any_of(file.begin(), file.end(), [&](const auto& e) { return e.message == id; })) {
            c.file->rendre_dues();
            co_return true;
          }
        }
        if (const auto* stocke = c.etat.historique.trouver_message(id)) {
          auto expedition = coeur::messagerie::expedier_message(c, *stocke);
          co_await std::move(expedition);
          co_return true;
        }
        coeur::messagerie::ArgumentsEcriture a;
        a.conversation = t.conversation;
        a.texte = t.texte;
        a.reponse = reponse;
        a.identite_client = std::pair{id, static_cast<double>(ms) / 1000.0 - 978307200.0};
        auto ecriture = coeur::messagerie::ecrire_message(c, std::move(a));
        (void)co_await std::move(ecriture);
        co_return true;
      }));
}

void SourceDuFilDuCoeur::retirer_envoi(const CleDeFil& cle, Poignee message) {
  if (cle.genre == Genre::Conversation) {
    retirer_le_montre(*contexte_->vue, message);
    fusionner_dans_la_vue(*contexte_->vue);
    return;
  }
  const auto id = table().identifiant_en_texte(message);
  const auto service = contexte_->service_communautes;
  if (!id || !service) return;
  service->retirer_envoi_en_attente(*id);
}

}  // namespace

std::shared_ptr<SourceDuFil> source_du_fil_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceDuFilDuCoeur>(std::move(contexte));
}

PageDuFil page_de_lignes(const std::vector<LigneDeFil>& lignes, std::optional<Poignee> ancre, std::uint64_t nombre) {
  std::size_t fin = lignes.size();
  if (ancre) {
    const auto it = std::find_if(lignes.begin(), lignes.end(), [&](const LigneDeFil& l) { return l.poignee == *ancre; });
    if (it != lignes.end()) fin = static_cast<std::size_t>(it - lignes.begin());
  }
  const std::size_t debut = fin >= nombre ? fin - static_cast<std::size_t>(nombre) : 0;
  PageDuFil page;
  page.lignes.assign(lignes.begin() + static_cast<std::ptrdiff_t>(debut), lignes.begin() + static_cast<std::ptrdiff_t>(fin));
  page.plus_anciens = fin > nombre;
  return page;
}

std::vector<PorteeSaisie> portees_saisies(const std::vector<MentionSaisie>& mentions, std::string_view texte) {
  const std::string_view rogne = coeur::rogner_espaces(texte);
  const std::uint64_t coupe = rogne.empty() ? texte.size() : static_cast<std::uint64_t>(rogne.data() - texte.data());
  const auto dans_un_caractere = [&](std::uint64_t o) {
    return o < rogne.size() && (static_cast<unsigned char>(rogne[o]) & 0xC0) == 0x80;
  };
  const auto unites = [&](std::uint64_t octets) {
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < octets; ++i) {
      const auto o = static_cast<unsigned char>(rogne[i]);
      n += o < 0x80 ? 1 : o < 0xC0 ? 0 : o < 0xF0 ? 1 : 2;
    }
    return n;
  };
  std::vector<PorteeSaisie> portees;
  for (const MentionSaisie& m : mentions) {
    if (!m.cle || m.debut < coupe || m.fin < coupe) continue;
    const std::uint64_t a = m.debut - coupe;
    const std::uint64_t b = m.fin - coupe;
    if (a > rogne.size() || b > rogne.size() || dans_un_caractere(a) || dans_un_caractere(b)) continue;
    const std::uint64_t u = unites(a);
    const std::uint64_t v = unites(b);
    if (u < v) portees.push_back({*m.cle, u, v - u});
  }
  return portees;
}

std::vector<coeur::PorteeDeMention> cibles_de_mention(const std::vector<PorteeSaisie>& choisies) {
  std::vector<coeur::PorteeDeMention> cibles;
  for (const PorteeSaisie& p : choisies) {
    const std::string_view t = p.cle;
    std::optional<coeur::CibleDeMention> cible;
    if (t == "everyone") {
      cible = coeur::MentionDeTous{};
    } else if (t == "here") {
      cible = coeur::MentionDIci{};
    } else if (t.starts_with("role:")) {
      std::string_view reste = t.substr(5);
      if (reste.starts_with('+')) reste.remove_prefix(1);
      std::int64_t valeur = 0;
      const auto [fin, erreur] = std::from_chars(reste.data(), reste.data() + reste.size(), valeur);
      const bool chiffres = !reste.empty() && (std::isdigit(static_cast<unsigned char>(reste.front())) || reste.front() == '-');
      if (chiffres && erreur == std::errc() && fin == reste.data() + reste.size() && valeur >= 1 && valeur <= 10000) {
        cible = coeur::MentionDeRole{static_cast<std::uint32_t>(valeur)};
      }
    }
    if (!cible) {
      if (auto octets = donnees::decoder_base64(t, donnees::BitsRestants::Toleres); octets && octets->size() == 32) {
        coeur::MentionDeMembre membre;
        std::copy(octets->begin(), octets->end(), membre.cle.begin());
        cible = membre;
      }
    }
    if (cible) cibles.push_back({*cible, p.debut, p.longueur});
  }
  return cibles;
}

std::string type_par_extension(std::string_view nom) {
  const auto point = nom.rfind('.');
  std::string extension(point == std::string_view::npos ? nom : nom.substr(point + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {"pdf", "application/pdf"},   {"txt", "text/plain"},         {"zip", "application/zip"},
      {"mp4", "video/mp4"},         {"m4v", "video/mp4"},          {"mov", "video/quicktime"},
      {"mp3", "audio/mpeg"},        {"m4a", "audio/mp4"},          {"doc", "application/msword"},
      {"docx", "application/msword"}, {"xls", "application/vnd.ms-excel"}, {"xlsx", "application/vnd.ms-excel"},
      {"webm", "video/webm"},
  };
  for (const auto& [e, type] : types) {
    if (e == extension) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace orvath::bureau
