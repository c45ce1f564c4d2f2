#include "coeur/messagerie/reception_d_enveloppes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/reception.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

using donnees::Valeur;
using protocole::Octets;

namespace {

constexpr auto strategie = donnees::StrategieDate::SecondesDepuis2001;
// Openings of incoming sessions are remembered 38 days, at most 5000.
constexpr double age_des_ouvertures = 3283200.0;
constexpr std::size_t ouvertures_max = 5000;

bool est_annonce(std::string_view genre) { return genre_urgent(genre) || genre == "audio"; }

protocole::ReservePreCles reserve_de(const EtatDuMoteur& moteur) {
  protocole::ReservePreCles reserve;
  for (const auto& s : moteur.pre_cles.signees) reserve.signees.push_back({s.id, s.secret});
  for (const auto& [id, secret] : moteur.pre_cles.uniques) reserve.uniques.push_back({id, secret});
  for (const auto& [session, date] : moteur.ouvertures) reserve.ouvertures.push_back({session, date});
  return reserve;
}

// The agreement pairs of the engine, the current one first.
std::vector<std::shared_ptr<const protocole::PaireKemHybride>> accords_de(const Moteur& moteur) {
  auto [courant, precedent] = moteur.lire_accords();
  std::vector<std::shared_ptr<const protocole::PaireKemHybride>> accords;
  if (courant) accords.push_back(std::move(courant));
  if (precedent) accords.push_back(std::move(precedent));
  return accords;
}

std::expected<protocole::EnveloppeOuverte, protocole::EchecDOuverture> pas_de_cliquet_du_moteur(
    const ContexteDeReception& contexte, const EtatDuMoteur& etat, protocole::VueOctets enveloppe,
    const VerificateurDEnvoyeur& expediteurs, bool bail_ailleurs) {
  const Moteur& moteur = contexte.moteur();
  const auto accords = accords_de(moteur);
  const auto reserve = reserve_de(etat);
  protocole::EntreesDOuverture entrees;
  entrees.accords = accords;
  entrees.identite = moteur.identite().identite;
  entrees.appareil = moteur.identite().appareil;
  entrees.boite = moteur.identite().boite;
  entrees.trouver_appareil = expediteurs;
  entrees.sessions = &etat.sessions;
  entrees.pre_cles = &reserve;
  entrees.limite = bail_ailleurs;
  entrees.maintenant_ms = contexte.registre()->maintenant_ms();
  return protocole::pas_de_cliquet(enveloppe, entrees);
}

// Stores the session the opening advanced, and for a session opened by
// this envelope spends its one-time pre-key and remembers the opening.
void appliquer_changement_de_session(protocole::EnveloppeOuverte& ouverte, EtatDuMoteur& etat, double date) {
  Octets cle = ouverte.identite;
  cle.insert(cle.end(), ouverte.appareil.begin(), ouverte.appareil.end());
  bool connue = false;
  if (const auto* liste = protocole::sessions_de(etat.sessions, cle)) {
    connue = std::any_of(liste->begin(), liste->end(),
                         [&](const protocole::EtatCliquet& s) { return s.id == ouverte.session; });
  }
  protocole::ranger_session(std::move(ouverte.etat), false, etat.sessions);
  if (!ouverte.depuis_ouverture) return;
  if (ouverte.pre_cle_unique != 0) {
    std::erase_if(etat.pre_cles.uniques, [&](const auto& u) { return u.first == ouverte.pre_cle_unique; });
  }
  if (connue) return;
  auto& ouvertures = etat.ouvertures;
  auto it = std::find_if(ouvertures.begin(), ouvertures.end(), [&](const auto& o) { return o.first == ouverte.session; });
  if (it != ouvertures.end()) {
    it->second = date;
  } else {
    ouvertures.emplace_back(ouverte.session, date);
  }
  std::erase_if(ouvertures, [date](const auto& o) { return date - o.second >= age_des_ouvertures; });
  if (ouvertures.size() > ouvertures_max) {
    std::vector<double> dates;
    for (const auto& o : ouvertures) dates.push_back(o.second);
    std::sort(dates.begin(), dates.end(), std::greater<>());
    const double seuil = dates[ouvertures_max];
    std::erase_if(ouvertures, [seuil](const auto& o) { return !(o.second > seuil); });
  }
}

std::expected<std::string, std::string> texte_du_journal(std::int64_t rang, const EnveloppeOuverte& o, double date) {
  Valeur::Objet objet;
  objet.push_back({"rank", Valeur::entier(rang)});
  objet.push_back({"senderIdentity", Valeur(donnees::encoder_base64(o.identite))});
  objet.push_back({"senderDevice", Valeur(donnees::encoder_base64(o.appareil))});
  objet.push_back({"session", Valeur(donnees::encoder_base64(o.session))});
  objet.push_back({"content", Valeur(donnees::encoder_base64(protocole::ecrire_message_de_compte(o.contenu)))});
  auto d = donnees::date_en_valeur(strategie, date);
  if (!d) return std::unexpected(std::string("date invalide"));
  objet.push_back({"date", std::move(*d)});
  auto texte = donnees::ecrire_valeur_texte(Valeur(std::move(objet)));
  if (!texte) return std::unexpected(std::string("écriture du journal impossible"));
  return std::move(*texte);
}

template <class Paire, class Cle>
void retirer_premier(std::vector<Paire>& liste, const Cle& cle) {
  auto it = std::find_if(liste.begin(), liste.end(), [&](const auto& p) { return p.first == cle; });
  if (it != liste.end()) liste.erase(it);
}

void ajouter_accuse(EtatDeReception& registre, std::int64_t rang) {
  if (std::find(registre.accuses.begin(), registre.accuses.end(), rang) == registre.accuses.end()) {
    registre.accuses.push_back(rang);
  }
}

}  // namespace

std::string chemin_du_journal(std::int64_t rang) { return "recus/" + std::to_string(rang); }

void synchroniser_dossier(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

IssueDOuverture ouvrir_enveloppe_recue(EtatDeReception& registre, const ContexteDeReception& contexte,
                                       const relais::EntreeDeBoite& entree, const VerificateurDEnvoyeur& expediteurs,
                                       bool bail_ailleurs) {
  const std::int64_t r = entree.rang;
  if (std::any_of(registre.traitees.begin(), registre.traitees.end(), [r](const auto& p) { return p.first == r; })) {
    ajouter_accuse(registre, r);
    return {IssueDOuverture::Ignoree{}};
  }
  const double d = contexte.date_actuelle();
  auto ouverte = pas_de_cliquet_du_moteur(contexte, registre.moteur, entree.enveloppe, expediteurs, bail_ailleurs);
  if (!ouverte) {
    using Genre = protocole::EchecDOuverture::Genre;
    if (ouverte.error().genre == Genre::DejaRecu) {
      noter_rang_traite(registre, r, d);
      return {IssueDOuverture::Ignoree{}};
    }
    if (ouverte.error().genre == Genre::TropDeSauts) return {IssueDOuverture::Sautee{}};
    return {IssueDOuverture::EnEchec{erreur_d_ouverture(ouverte.error())}};
  }

  // The journal file first: the registry must never record a rank whose
  // content is not on disk.
  EnveloppeOuverte resultat{ouverte->identite, ouverte->appareil, ouverte->session, ouverte->contenu};
  auto ecrit = ecrire_enveloppe_recue(*contexte.registre(), r, resultat, d);
  if (!ecrit) return {IssueDOuverture::NonEcrite{ecrit.error()}};

  appliquer_changement_de_session(*ouverte, registre.moteur, d);

  EntreeTraitee e;
  const auto& contenu = resultat.contenu;
  const bool propre = resultat.identite == contexte.moteur().identite().identite;
  if (!propre && est_annonce(contenu.genre)) {
    protocole::Identifiant16 id{};
    if (contenu.id.size() == id.size()) std::copy(contenu.id.begin(), contenu.id.end(), id.begin());
    e.message = id;
    const auto dans = [r](const auto& liste) {
      return std::any_of(liste.begin(), liste.end(), [r](const auto& p) { return p.first == r; });
    };
    if (std::any_of(registre.annoncees_avant.begin(), registre.annoncees_avant.end(),
                    [&](const auto& p) { return p.first == id; })) {
      e.annonce = EtatDAnnonce::Faite;
    } else {
      e.annonce = dans(registre.reservees_par_extension) ? EtatDAnnonce::Reservee : EtatDAnnonce::EnAttente;
      if (dans(registre.montrees_par_extension)) e.annonce = EtatDAnnonce::Faite;
    }
  } else if (propre && contenu.genre == "lu") {
    e.lecture_propre = LecturePropre{contenu.destination, static_cast<std::int64_t>(contenu.creation)};
  }
  retirer_premier(registre.reservees_par_extension, r);
  retirer_premier(registre.montrees_par_extension, r);
  e.deposee = static_cast<double>(entree.depose_le) / 1000.0 - protocole::ecart_2001;
  e.date = d;
  e.alerte = entree.sonne;
  e.journal = true;
  e.appliquee = false;
  auto place = std::find_if(registre.traitees.begin(), registre.traitees.end(), [r](const auto& p) { return p.first == r; });
  if (place != registre.traitees.end()) {
    place->second = std::move(e);
  } else {
    registre.traitees.emplace_back(r, std::move(e));
  }
  ajouter_accuse(registre, r);
  return {IssueDOuverture::Ouverte{std::move(resultat)}};
}

boost::asio::awaitable<std::size_t> traiter_enveloppes_relevees(ContexteDeReception& contexte,
                                                               std::span<const relais::EntreeDeBoite> entrees,
                                                               const VerificateurDEnvoyeur& expediteurs,
                                                               SortieDeReception& sortie, std::size_t taille_de_lot) {
  const std::size_t lot = std::max<std::size_t>(taille_de_lot, 1);
  const auto journal = contexte.registre()->dossier() / "recus";
  std::size_t faits = 0;
  while (faits < entrees.size()) {
    const auto morceau = entrees.subspan(faits, std::min(lot, entrees.size() - faits));
    auto issues = co_await avec_registre_de_reception<std::vector<IssueDOuverture>>(
        contexte.registre(), [&](EtatDeReception& registre) {
          const bool bail_ailleurs =
              bail_d_un_autre_processus(registre.bail, contexte.processus, contexte.date_actuelle());
          std::vector<IssueDOuverture> resultat;
          for (const auto& entree : morceau) {
            resultat.push_back(ouvrir_enveloppe_recue(registre, contexte, entree, expediteurs, bail_ailleurs));
            if (std::holds_alternative<IssueDOuverture::EnEchec>(resultat.back().valeur)) break;
          }
          synchroniser_dossier(journal);
          return resultat;
        });
    if (!issues) co_return faits;
    for (const auto& issue : *issues) {
      if (!std::holds_alternative<IssueDOuverture::Sautee>(issue.valeur) &&
          !std::holds_alternative<IssueDOuverture::NonEcrite>(issue.valeur)) {
        contexte.noter_session_perdue(issue);
      }
    }
    for (std::size_t i = 0; i < issues->size(); ++i) {
      auto& issue = (*issues)[i];
      const auto& entree = morceau[i];
      ++sortie.examinees;
      if (auto* o = std::get_if<IssueDOuverture::Ouverte>(&issue.valeur)) {
        sortie.ouvertes.push_back(std::move(o->enveloppe));
        sortie.rangs_ouverts.push_back(entree.rang);
      } else if (auto* echec = std::get_if<IssueDOuverture::EnEchec>(&issue.valeur)) {
        sortie.echecs.push_back({entree, echec->erreur});
        if (contexte.crochet_d_echec) {
          // Named first: g++ 12 destroys some temporaries of a co_await
          // expression twice.
          EnveloppeEnEchec copie{entree, echec->erreur};
          auto prise_en_charge = contexte.crochet_d_echec(contexte, std::move(copie));
          const bool pris = co_await std::move(prise_en_charge);
          if (pris) {
            const double date = contexte.date_actuelle();
            // A failure only delays the acknowledgement: the envelope comes
            // back, is set aside again and recorded then.
            (void)co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
              noter_rang_traite(registre, entree.rang, date);
              return 0;
            });
          }
        }
      }
    }
    faits += issues->size();
  }
  co_return faits;
}

boost::asio::awaitable<std::expected<std::optional<EnveloppeOuverte>, ErreurDEphemere>> ouvrir_enveloppe_seule(
    ContexteDeReception& contexte, CourrierPousse courrier, const VerificateurDEnvoyeur& expediteurs) {
  using Resultat = std::expected<std::optional<EnveloppeOuverte>, ErreurDEphemere>;
  if (!courrier.ephemere) {
    const relais::EntreeDeBoite entree{std::move(courrier.enveloppe), courrier.rang,
                                       contexte.registre()->maintenant_ms(), courrier.sonne};
    SortieDeReception sortie;
    co_await traiter_enveloppes_relevees(contexte, std::span(&entree, 1), expediteurs, sortie, 1);
    if (sortie.ouvertes.empty()) co_return Resultat{std::nullopt};
    co_return Resultat{std::move(sortie.ouvertes.front())};
  }
  auto fait = co_await avec_registre_de_reception<Resultat>(contexte.registre(), [&](EtatDeReception& registre) {
    const double date = contexte.date_actuelle();
    const bool bail_ailleurs = bail_d_un_autre_processus(registre.bail, contexte.processus, date);
    auto ouverte = pas_de_cliquet_du_moteur(contexte, registre.moteur, courrier.enveloppe, expediteurs, bail_ailleurs);
    if (!ouverte) {
      using Genre = protocole::EchecDOuverture::Genre;
      ErreurDEphemere e;
      if (ouverte.error().genre == Genre::DejaRecu) {
        e.genre = ErreurDEphemere::Genre::DejaRecu;
      } else if (ouverte.error().genre == Genre::TropDeSauts) {
        e.genre = ErreurDEphemere::Genre::TropDeSauts;
      } else {
        e.erreur = erreur_d_ouverture(ouverte.error());
      }
      return Resultat(std::unexpected(std::move(e)));
    }
    EnveloppeOuverte resultat{ouverte->identite, ouverte->appareil, ouverte->session, ouverte->contenu};
    appliquer_changement_de_session(*ouverte, registre.moteur, date);
    return Resultat{std::move(resultat)};
  });
  if (!fait) {
    co_return std::unexpected(ErreurDEphemere{ErreurDEphemere::Genre::Registre, std::nullopt, fait.error().affichage()});
  }
  if (!*fait && fait->error().erreur) {
    contexte.noter_session_perdue({IssueDOuverture::EnEchec{*fait->error().erreur}});
  }
  co_return std::move(*fait);
}

std::expected<void, std::string> ecrire_enveloppe_recue(const RegistreDeReception& registre, std::int64_t rang,
                                                       const EnveloppeOuverte& enveloppe, double date) {
  auto texte = texte_du_journal(rang, enveloppe, date);
  if (!texte) return std::unexpected(texte.error());
  // Sealed like every registry record, its relative path as associated
  // data; the atomic write flushes the file, and the batch flushes the
  // folder once for all its files.
  const std::string nom = chemin_du_journal(rang);
  const Octets scelle = protocole::sceller_reception(registre.cle(), protocole::octets_du_texte(nom),
                                                     protocole::octets_du_texte(*texte), protocole::nonce_aleatoire());
  protocole::effacer({reinterpret_cast<std::uint8_t*>(texte->data()), texte->size()});
  auto ecrit = donnees::ecrire_octets_fichier(registre.dossier() / nom, scelle);
  if (!ecrit) return std::unexpected(ecrit.error().texte);
  return {};
}

std::optional<EnveloppeOuverte> lire_enveloppe_recue(const RegistreDeReception& registre, std::int64_t rang) {
  auto clair = protocole::lire_enregistrement_scelle(registre.dossier(), chemin_du_journal(rang), registre.cle(),
                                                     registre.magasin());
  if (!clair) return std::nullopt;
  auto valeur = donnees::lire_valeur_octets(*clair);
  protocole::effacer(*clair);
  if (!valeur) return std::nullopt;
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::nullopt;
  std::optional<std::int64_t> r;
  std::optional<Octets> identite, appareil, session, contenu;
  std::optional<double> date;
  while (auto cle = acces->membre_suivant()) {
    const auto octets = [&](std::optional<Octets>& champ) {
      auto o = donnees::champ_octets(*acces);
      if (!o) return false;
      champ = std::move(*o);
      return true;
    };
    bool lu = true;
    if (*cle == "rank") {
      auto e = donnees::champ_entier(*acces);
      lu = e.has_value();
      if (lu) r = *e;
    } else if (*cle == "senderIdentity") {
      lu = octets(identite);
    } else if (*cle == "senderDevice") {
      lu = octets(appareil);
    } else if (*cle == "session") {
      lu = octets(session);
    } else if (*cle == "content") {
      lu = octets(contenu);
    } else if (*cle == "date") {
      auto d = donnees::champ_date(*acces);
      lu = d.has_value();
      if (lu) date = *d;
    } else {
      acces->ignorer_en_attente();
    }
    if (!lu) return std::nullopt;
  }
  if (!r || !identite || !appareil || !session || !contenu || !date) return std::nullopt;
  auto message = protocole::lire_message_de_compte(*contenu);
  if (!message) return std::nullopt;
  return EnveloppeOuverte{std::move(*identite), std::move(*appareil), std::move(*session), std::move(*message)};
}

}  // namespace orvath::coeur::messagerie
