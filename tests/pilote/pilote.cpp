// orvath-pilote: the core of `orvath` started on a data folder of its own,
// driven by bridge requests read as JSON lines on standard input. See
// LISEZMOI.md beside this file.
//
//   orvath-pilote creer --donnees DOSSIER --relais URL --relais-cle CLE
//   orvath-pilote contacts DOSSIER_A DOSSIER_B
//   orvath-pilote --donnees DOSSIER --relais URL --relais-cle CLE [--arret-apres-enregistrement]
//                 [--sans-limite-des-avis] [--sujets]

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "bureau/coeur/branchement_du_coeur.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/source_du_fil_du_coeur.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "bureau/coeur/plateforme.hpp"
#include "bureau/demarrage.hpp"
#include "bureau/journal.hpp"
#include "bureau/serveur_crochet.hpp"
#include "coeur/app/messagerie/annuaire.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/maitre.hpp"
#include "coeur/messagerie/carte_appareil.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/identite.hpp"
#include "protocole/signature.hpp"

namespace orvath::pilote {
namespace {

namespace fs = std::filesystem;
using protocole::Octets;

std::mutex sortie_mutex;

// The messaging's clock fixed by "pilote.horloge" (milliseconds since 1970);
// the smallest value: the system's clock.
std::atomic<std::int64_t> horloge_figee{std::numeric_limits<std::int64_t>::min()};

std::int64_t horloge_de_la_messagerie() {
  const std::int64_t figee = horloge_figee.load();
  if (figee != std::numeric_limits<std::int64_t>::min()) return figee;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One line on standard output, whole.
void ecrire_ligne(const std::string& ligne) {
  std::lock_guard garde(sortie_mutex);
  std::string texte = ligne + "\n";
  std::size_t ecrit = 0;
  while (ecrit < texte.size()) {
    const ssize_t n = ::write(1, texte.data() + ecrit, texte.size() - ecrit);
    if (n <= 0) return;
    ecrit += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void echouer(const std::string& texte) {
  std::fprintf(stderr, "orvath-pilote : %s\n", texte.c_str());
  std::exit(1);
}

// The next line of standard input (without its end), none at its end.
std::optional<std::string> lire_ligne() {
  static std::string reste;
  for (;;) {
    if (const auto fin = reste.find('\n'); fin != std::string::npos) {
      std::string ligne = reste.substr(0, fin);
      reste.erase(0, fin + 1);
      return ligne;
    }
    char tampon[4096];
    const ssize_t n = ::read(0, tampon, sizeof tampon);
    if (n <= 0) {
      if (reste.empty()) return std::nullopt;
      return std::exchange(reste, {});
    }
    reste.append(tampon, static_cast<std::size_t>(n));
  }
}

template <class T>
T executer(boost::asio::awaitable<T> operation) {
  boost::asio::io_context contexte(1);
  std::optional<T> resultat;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e, T valeur) {
    if (e) std::rethrow_exception(e);
    resultat.emplace(std::move(valeur));
  });
  contexte.run();
  return std::move(*resultat);
}

struct Arguments {
  std::string mode;  // "", "creer", "contacts"
  std::optional<std::string> donnees;
  std::optional<std::pair<std::string, std::string>> relais;
  bool arret_apres_enregistrement = false;
  bool sans_limite_des_avis = false;
  bool sujets = false;
  std::vector<std::string> dossiers;
};

Arguments lire_arguments(int argc, char** argv) {
  Arguments a;
  std::optional<std::string> adresse, cle;
  for (int i = 1; i < argc; ++i) {
    const std::string mot = argv[i];
    const auto suivant = [&]() -> std::string {
      if (i + 1 >= argc) echouer(mot + " attend une valeur");
      return argv[++i];
    };
    if (mot == "--donnees") {
      a.donnees = suivant();
    } else if (mot == "--relais") {
      adresse = suivant();
    } else if (mot == "--relais-cle") {
      cle = suivant();
    } else if (mot == "--arret-apres-enregistrement") {
      a.arret_apres_enregistrement = true;
    } else if (mot == "--sans-limite-des-avis") {
      a.sans_limite_des_avis = true;
    } else if (mot == "--sujets") {
      a.sujets = true;
    } else if (i == 1 && (mot == "creer" || mot == "contacts")) {
      a.mode = mot;
    } else if (a.mode == "contacts") {
      a.dossiers.push_back(mot);
    } else {
      echouer("argument inconnu : " + mot);
    }
  }
  if (adresse && cle) a.relais = std::pair{*adresse, *cle};
  return a;
}

// The folders, the device key and the account's presence, as `orvath`
// prepares them for "--donnees".
bureau::PreparationDuCompte preparer(const std::string& donnees, const Arguments& a) {
  bureau::OptionsDeDemarrage options;
  options.donnees = donnees;
  options.relais = a.relais;
  auto preparation = bureau::preparer_le_compte(options, bureau::environnement_des_dossiers());
  if (preparation.erreur) echouer(*preparation.erreur);
  return preparation;
}

std::unique_ptr<bureau::CoeurDuBureau> demarrer(const bureau::PreparationDuCompte& preparation, const Arguments& a,
                                                std::function<void()> pret) {
  auto relais = bureau::verifier_relais_d_essai(a.relais);
  if (!relais) echouer(relais.error());
  bureau::ParametresDuCoeur parametres;
  parametres.donnees = preparation.dossiers->donnees;
  parametres.secrets = preparation.dossiers->secrets;
  if (const char* temporaire = std::getenv("TMPDIR"); temporaire != nullptr && *temporaire != '\0') {
    parametres.temporaire = fs::path(temporaire);
  }
  parametres.socket = bureau::chemin_du_socket_crochet();
  parametres.compte = preparation.dossiers;
  parametres.relais = *relais;
  parametres.horloge_de_la_messagerie = horloge_de_la_messagerie;
  parametres.avis_de_session_perdue_sans_limite = a.sans_limite_des_avis;
  if (a.sujets) {
    parametres.sujet_marque = [](std::string_view sujet) {
      ecrire_ligne(R"({"sujet":")" + std::string(sujet) + "\"}");
    };
  }
  if (a.arret_apres_enregistrement) {
    parametres.apres_enregistrement_des_recus = [] {
      ecrire_ligne(R"({"arret":"apres-enregistrement"})");
      // The master thread stops here for good: the test kills the process.
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    };
  }
  return bureau::CoeurDuBureau::demarrer(parametres, std::move(pret));
}

std::string requete(bureau::CoeurDuBureau& coeur, std::string nom, std::string arguments) {
  return executer(coeur::requete_nommee(*coeur.maitre(), std::move(nom), std::move(arguments)));
}

// --- creer ----------------------------------------------------------------------

int creer(const Arguments& a) {
  if (!a.donnees) echouer("creer attend --donnees");
  const auto preparation = preparer(*a.donnees, a);
  auto hote = std::make_shared<bureau::Plateforme>(preparation.dossiers, preparation.dossiers->donnees, std::nullopt);
  if (preparation.presence.genre == bureau::PresenceDuCompte::Genre::absent) {
    std::string entropie(32, '\0');
    protocole::tirer_octets({reinterpret_cast<std::uint8_t*>(entropie.data()), entropie.size()});
    if (auto ecrit = hote->ecrire_secret(coeur::compte::nom_de_l_entropie, entropie); !ecrit) echouer(ecrit.error());
  }
  // A start until the account is open, so that the device registers.
  const auto ouvert = preparer(*a.donnees, a);
  std::mutex m;
  std::condition_variable cv;
  bool fini = false;
  auto coeur = demarrer(ouvert, a, [&] {
    std::lock_guard g(m);
    fini = true;
    cv.notify_all();
  });
  {
    std::unique_lock g(m);
    cv.wait_for(g, std::chrono::seconds(120), [&] { return fini; });
  }
  const std::string etat = requete(*coeur, "compte.etat", "{}");
  coeur->arreter();
  ecrire_ligne(etat);
  return etat.find(R"("phase":"pret")") != std::string::npos && etat.find(R"("erreur")") == std::string::npos ? 0 : 1;
}

// --- contacts ---------------------------------------------------------------------

struct Compte {
  std::shared_ptr<bureau::Plateforme> hote;
  std::shared_ptr<const protocole::PaireDeSignature> identite;
  Octets cle;        // the identity's public key
  Octets empreinte;  // its digest
  protocole::Appareil appareil;
  coeur::messagerie::Annuaire annuaire;
};

Compte lire_compte(const std::string& dossier, const Arguments& a) {
  const auto preparation = preparer(dossier, a);
  Compte c;
  c.hote = std::make_shared<bureau::Plateforme>(preparation.dossiers, preparation.dossiers->donnees, std::nullopt);
  const auto entropie = c.hote->lire_secret(coeur::compte::nom_de_l_entropie);
  if (!entropie || !*entropie) echouer(dossier + " : pas de compte (orvath-pilote creer d'abord)");
  c.identite = std::make_shared<const protocole::PaireDeSignature>(
      protocole::paire_d_identite(protocole::octets_du_texte(**entropie)));
  c.cle.assign(c.identite->publique().begin(), c.identite->publique().end());
  c.empreinte = coeur::messagerie::empreinte_identite(c.cle);
  const auto stockee = c.hote->lire_secret("device");
  if (!stockee || !*stockee) echouer(dossier + " : l'appareil n'est pas inscrit (orvath-pilote creer d'abord)");
  const auto carte = coeur::messagerie::lire_carte_appareil(**stockee);
  if (!carte) echouer(dossier + " : la carte de l'appareil ne se lit pas");
  const auto cles = c.hote->ouvrir_cles_appareil(carte->blob_signature, carte->blob_quantique);
  if (!cles) echouer(dossier + " : " + cles.error());
  const auto accord = protocole::paire_kem_depuis_graine(carte->accord);
  if (!accord) echouer(dossier + " : la clé d'accord ne se lit pas");
  std::copy(carte->numero.begin(), carte->numero.end(), c.appareil.id.begin());
  c.appareil.cle_publique = cles->cle_p256;
  c.appareil.cle_publique.insert(c.appareil.cle_publique.end(), cles->cle_mldsa.begin(), cles->cle_mldsa.end());
  c.appareil.cle_accord.assign(accord->publique().begin(), accord->publique().end());
  std::copy(carte->boite.begin(), carte->boite.end(), c.appareil.boite.begin());
  c.appareil.nom = carte->nom;
  if (const auto sauvegarde = c.hote->lire_secret("backup"); sauvegarde && *sauvegarde) {
    auto lu = coeur::messagerie::lire_enregistrement(protocole::octets_du_texte(**sauvegarde));
    if (!lu) echouer(dossier + " : l'annuaire du coffre ne se lit pas : " + lu.error().message());
    c.annuaire = std::move(*lu);
  }
  return c;
}

// My own signed device list, my token, and the other as a contact.
void connaitre(Compte& moi, const Compte& autre, const Octets& vers_lui, const Octets& de_lui, const std::string& nom) {
  protocole::ListeAppareils liste;
  std::copy(moi.empreinte.begin(), moi.empreinte.end(), liste.identite.begin());
  liste.version = 1;
  liste.appareils = {moi.appareil};
  moi.annuaire.devices = coeur::messagerie::signer_liste_appareils(*moi.identite, liste);
  if (!moi.annuaire.selfToken) {
    Octets jeton(32);
    protocole::tirer_octets(jeton);
    moi.annuaire.selfToken = std::move(jeton);
  }
  protocole::ListeAppareils sienne;
  std::copy(autre.empreinte.begin(), autre.empreinte.end(), sienne.identite.begin());
  sienne.version = 1;
  sienne.appareils = {autre.appareil};
  coeur::messagerie::Contact contact;
  contact.identity = autre.cle;
  contact.devices = coeur::messagerie::signer_liste_appareils(*autre.identite, sienne);
  contact.name = nom;
  contact.tokenToThem = vers_lui;
  contact.tokenFromThem = de_lui;
  contact.added = static_cast<double>(std::time(nullptr)) - 978307200.0;
  std::erase_if(moi.annuaire.contacts, [&](const coeur::messagerie::Contact& c) { return c.identity == autre.cle; });
  moi.annuaire.contacts.push_back(std::move(contact));
  const auto texte = coeur::messagerie::ecrire_annuaire(moi.annuaire);
  if (!texte) echouer("l'annuaire ne s'écrit pas");
  if (auto ecrit = moi.hote->ecrire_secret("backup", *texte); !ecrit) echouer(ecrit.error());
}

int contacts(const Arguments& a) {
  if (a.dossiers.size() != 2) echouer("contacts attend deux dossiers");
  Compte premier = lire_compte(a.dossiers[0], a);
  Compte second = lire_compte(a.dossiers[1], a);
  Octets vers_second(32), vers_premier(32);
  protocole::tirer_octets(vers_second);
  protocole::tirer_octets(vers_premier);
  connaitre(premier, second, vers_second, vers_premier, "B");
  connaitre(second, premier, vers_premier, vers_second, "A");
  // Each one's conversation with the other (no id kept from an older
  // account here: the derivation over the other's digest).
  const auto conversation = [](const Compte& autre) {
    return donnees::uuid_en_texte(coeur::messagerie::identifiant_conversation({}, autre.empreinte));
  };
  const auto auteur = [](const Compte& c) {
    return donnees::uuid_en_texte(coeur::messagerie::hachage_etiquete_16("zerval1-auteur", c.empreinte));
  };
  ecrire_ligne(R"({"conversationA":")" + conversation(second) + R"(","conversationB":")" + conversation(premier) +
               R"(","auteurA":")" + auteur(premier) + R"(","auteurB":")" + auteur(second) + R"(","boiteA":")" +
               donnees::encoder_base64(premier.appareil.boite) + R"(","boiteB":")" +
               donnees::encoder_base64(second.appareil.boite) + R"("})");
  return 0;
}

// --- the host's thread source ------------------------------------------------------

// The driver's requests on the thread source of the host, for a private
// conversation named by its UUID text:
//   "pilote.fil.envoyer" {"conversation", "texte"} → {"poignee": n} or {"erreur"}
//   "pilote.fil.lignes" {"conversation"} → {"lignes": [{"poignee", "texte",
//       "moi", "etat"}], "quiEcrit": [...], "montres": n, "prevu": bool}
//   "pilote.fil.frappe" {"conversation"} → {}
//   "pilote.fil.reessayer" {"conversation", "poignee"} → {}
std::optional<std::string> requete_du_fil(bureau::CoeurDuBureau& coeur, std::string_view nom,
                                          const donnees::ValeurRequete& arguments) {
  using donnees::ValeurRequete;
  if (!nom.starts_with("pilote.fil.")) return std::nullopt;
  const auto hote = coeur.hote();
  if (!hote) return std::string(R"({"erreur":"pas de contexte du cœur"})");
  const ValeurRequete* texte = arguments.est_objet() ? arguments.trouver("conversation") : nullptr;
  const auto conversation = texte && texte->est_texte() ? hote->identifiants->identifiant_de_texte(texte->texte())
                                                        : std::nullopt;
  if (!conversation) return std::string(R"({"erreur":"conversation illisible"})");
  const bureau::CleDeFil cle = bureau::CleDeFil::conversation(*conversation);
  const auto source = bureau::source_du_fil_du_coeur(hote);
  if (nom == "pilote.fil.envoyer") {
    const ValeurRequete* t = arguments.trouver("texte");
    auto envoye = source->envoyer(cle, {std::nullopt, t && t->est_texte() ? t->texte() : std::string(), {}, {}});
    if (!envoye) return donnees::ecrire_json_compact(ValeurRequete::objet({{"erreur", envoye.error()}}));
    return donnees::ecrire_json_compact(ValeurRequete::objet({{"poignee", *envoye}}));
  }
  if (nom == "pilote.fil.frappe") {
    source->signaler_frappe(cle);
    return std::string("{}");
  }
  if (nom == "pilote.fil.reessayer") {
    const ValeurRequete* p = arguments.trouver("poignee");
    if (p && p->comme_u64()) source->reessayer(cle, *p->comme_u64());
    return std::string("{}");
  }
  if (nom == "pilote.fil.lignes") {
    ValeurRequete lignes = ValeurRequete::tableau();
    for (const bureau::LigneDeFil& l : source->lignes(cle, std::nullopt, 200).lignes) {
      const std::string* t = bureau::texte_du_contenu(l.contenu);
      lignes.elements().push_back(ValeurRequete::objet({{"poignee", l.poignee},
                                                        {"texte", t ? *t : std::string()},
                                                        {"moi", l.de_moi},
                                                        {"etat", std::uint64_t{l.etat_d_envoi}}}));
    }
    ValeurRequete noms = ValeurRequete::tableau();
    for (auto& n : source->qui_ecrit(cle)) noms.elements().push_back(std::move(n));
    return donnees::ecrire_json_compact(
        ValeurRequete::objet({{"lignes", std::move(lignes)},
                              {"quiEcrit", std::move(noms)},
                              {"montres", std::uint64_t{bureau::montres(*hote->vue).size()}},
                              {"prevu", hote->vue->rafraichissement_prevu.load()}}));
  }
  return std::string(R"({"erreur":"requête du pilote inconnue"})");
}

// --- the driven core ----------------------------------------------------------------

int piloter(const Arguments& a) {
  if (!a.donnees) echouer("--donnees manque");
  const auto preparation = preparer(*a.donnees, a);
  if (preparation.presence.genre != bureau::PresenceDuCompte::Genre::present) {
    echouer("pas de compte lisible dans " + *a.donnees + " (orvath-pilote creer d'abord)");
  }
  std::mutex m;
  std::condition_variable cv;
  bool pret = false;
  auto coeur = demarrer(preparation, a, [&] {
    std::lock_guard g(m);
    pret = true;
    cv.notify_all();
  });
  {
    std::unique_lock g(m);
    if (!cv.wait_for(g, std::chrono::seconds(120), [&] { return pret; })) echouer("le cœur ne s'est pas ouvert");
  }
  ecrire_ligne(R"({"pret":true})");
  while (auto ligne = lire_ligne()) {
    if (ligne->find_first_not_of(" \t\r") == std::string::npos) continue;
    auto lue = donnees::lire_json_general(*ligne);
    const donnees::ValeurRequete* nom = lue && lue->est_objet() ? lue->trouver("nom") : nullptr;
    if (!nom || !nom->est_texte()) {
      ecrire_ligne(R"({"erreur":"ligne illisible : {\"nom\": ..., \"arguments\": ...} attendu"})");
      continue;
    }
    std::string arguments = "{}";
    const donnees::ValeurRequete* args = lue->trouver("arguments");
    if (args) arguments = args->est_texte() ? args->texte() : donnees::ecrire_json_compact(*args);
    if (nom->texte() == "pilote.horloge") {
      // The driver's own request: {"ms": N} fixes the messaging's clock,
      // {"ms": null} gives it back to the system.
      const donnees::ValeurRequete* ms = args && args->est_objet() ? args->trouver("ms") : nullptr;
      if (ms && ms->comme_i64()) {
        horloge_figee.store(*ms->comme_i64());
      } else {
        horloge_figee.store(std::numeric_limits<std::int64_t>::min());
      }
      ecrire_ligne("{}");
      continue;
    }
    if (auto reponse = requete_du_fil(*coeur, nom->texte(), args ? *args : donnees::ValeurRequete::objet())) {
      ecrire_ligne(*reponse);
      continue;
    }
    ecrire_ligne(requete(*coeur, nom->texte(), std::move(arguments)));
  }
  coeur->arreter();
  return 0;
}

}  // namespace
}  // namespace orvath::pilote

int main(int argc, char** argv) {
  using namespace orvath;
  bureau::installer_journal(bureau::reglages_du_processus(std::nullopt));
  const pilote::Arguments a = pilote::lire_arguments(argc, argv);
  if (a.mode == "creer") return pilote::creer(a);
  if (a.mode == "contacts") return pilote::contacts(a);
  return pilote::piloter(a);
}
