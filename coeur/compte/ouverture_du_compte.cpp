#include "coeur/compte/ouverture_du_compte.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/relais/client_du_maitre.hpp"
#include "coeur/compte/ecriture_de_l_identite.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/messagerie/inscription_appareil.hpp"
#include "coeur/messagerie/moteur.hpp"
#include "coeur/messagerie/moteur_du_maitre.hpp"
#include "protocole/identite.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::compte {

namespace {

constexpr double debut_2001_unix = 978307200.0;

double maintenant_depuis_2001() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count() - debut_2001_unix;
}

struct Entretien {
  messagerie::CompteDeLAppareil compte;
  std::shared_ptr<messagerie::HoteDeLAppareil> hote;
  std::function<double()> maintenant;
  std::chrono::seconds intervalle;
  std::chrono::seconds reprise;
};

// The pre-key upkeep for the life of the master thread.
boost::asio::awaitable<void> entretenir_sans_fin(Entretien entretien) {
  boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor);
  for (;;) {
    // Operations are named before they are awaited: g++ 12 mishandles the
    // temporaries of a co_await expression.
    auto operation = messagerie::entretenir_pre_cles(entretien.compte, entretien.maintenant(), true);
    auto fait = co_await std::move(operation);
    if (fait) {
      entretien.hote->journaliser(std::string(texte_pre_cles_a_jour));
    } else {
      entretien.hote->journaliser("compte : l'entretien des pré-clés a échoué : " +
                                  messagerie::texte_de_l_erreur(fait.error()));
    }
    minuterie.expires_after(fait ? entretien.intervalle : entretien.reprise);
    co_await minuterie.async_wait(boost::asio::use_awaitable);
  }
}

// The account state, when the host follows it.
struct Suivi {
  std::shared_ptr<SuiviDuCompte> suivi;
  void commencer() const {
    if (suivi) suivi->commencer();
  }
  void sans_compte() const {
    if (suivi) suivi->sans_compte();
  }
  void bloquer(std::string probleme) const {
    if (suivi) suivi->bloquer(std::move(probleme));
  }
  void ouvrir(std::optional<std::string> erreur = std::nullopt) const {
    if (suivi) suivi->ouvrir(std::move(erreur));
  }
};

boost::asio::awaitable<void> ouvrir(HoteDeLOuverture hote, ContexteDuMaitre contexte,
                                    std::shared_ptr<const ClientRelais> client) {
  const Suivi suivi{hote.suivi};
  suivi.commencer();
  if (!client || client->adresse().empty()) {
    hote.hote->journaliser(std::string(texte_sans_relais));
    suivi.ouvrir(std::string(erreur_sans_relais));
    co_return;
  }

  // The account identity, rebuilt from the account secret.
  auto entropie = hote.hote->lire_secret(nom_de_l_entropie);
  if (!entropie) {
    hote.hote->journaliser("compte : " + std::string(probleme_du_coffre) + entropie.error());
    suivi.bloquer(std::string(probleme_du_coffre) + entropie.error());
    co_return;
  }
  if (!*entropie) {
    hote.hote->journaliser(std::string(texte_sans_entropie));
    suivi.sans_compte();
    co_return;
  }
  protocole::Octets identite;
  protocole::Octets cle_publique;
  {
    const std::string& texte = **entropie;
    const auto paire = protocole::paire_d_identite(
        protocole::VueOctets(reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()));
    identite.assign(paire.empreinte_publique().begin(), paire.empreinte_publique().end());
    cle_publique.assign(paire.publique().begin(), paire.publique().end());
    protocole::effacer({reinterpret_cast<std::uint8_t*>((**entropie).data()), (**entropie).size()});
  }

  // The device's card: stored, or made by registering at the relay.
  const relais::ClientRelais& client_du_relais = *client;
  auto inscription =
      messagerie::inscrire_appareil(hote.nom_de_l_appareil, hote.hote, client_du_relais, contexte.reserve);
  auto carte = co_await std::move(inscription);
  if (!carte) {
    // A damaged card was set aside and a warning said so: the account
    // stays closed for this start, with that problem for the screens.
    if (const auto* abimee = std::get_if<messagerie::ErreurDeMessagerie::Abimee>(&carte.error().genre)) {
      suivi.bloquer(abimee->texte);
      co_return;
    }
    const std::string erreur = std::string(erreur_d_inscription) + messagerie::texte_de_l_erreur(carte.error());
    hote.hote->journaliser("compte : " + erreur);
    suivi.ouvrir(erreur);
    co_return;
  }

  // The identity record and the registry.
  EntreesDeLIdentite entrees;
  entrees.dossier = hote.dossier;
  entrees.identite = std::move(identite);
  entrees.carte = std::move(*carte);
  entrees.relais = {client_du_relais.adresse(), client_du_relais.cle()};
  entrees.magasin = contexte.etat->emprunter()->magasin;
  if (!entrees.magasin) entrees.magasin = std::make_shared<donnees::Magasin>();
  const std::shared_ptr<donnees::Magasin> entrees_magasin = entrees.magasin;
  auto ouvert = ecrire_identite(PlateformeDuCompte{hote.hote, hote.annonces}, std::move(entrees));
  if (!ouvert) {
    const std::string probleme = std::string(probleme_d_identite) + messagerie::texte_de_l_erreur(ouvert.error());
    hote.hote->journaliser("compte : " + probleme);
    suivi.bloquer(probleme);
    co_return;
  }

  // The engine, installed in the master state.
  relais::AccesBoite acces{ouvert->appareil.boite, ouvert->cles.signer_p256, ouvert->cles.signer_mldsa};
  messagerie::IdentiteDuMoteur identite_du_moteur{ouvert->identite, ouvert->appareil.numero, ouvert->appareil.boite,
                                                  acces};
  std::shared_ptr<Moteur> moteur;
  if (ouvert->accord_precedent) {
    moteur = std::make_shared<Moteur>(std::move(identite_du_moteur), client_du_relais, ouvert->registre,
                                                  ouvert->accord_precedent);
    moteur->changer_accord(ouvert->accord);
  } else {
    moteur = std::make_shared<Moteur>(std::move(identite_du_moteur), client_du_relais, ouvert->registre,
                                                  ouvert->accord);
  }
  contexte.etat->emprunter()->moteur = std::make_shared<CaseDuMoteur>(moteur);
  if (hote.apres_ouverture) {
    hote.apres_ouverture(contexte, MessagerieDuCompte{std::move(cle_publique), ouvert->appareil.numero, moteur, hote.hote,
                                                hote.dossier, entrees_magasin});
  }
  hote.hote->journaliser(std::string(texte_compte_ouvert));
  suivi.ouvrir();

  // The pre-key upkeep, from now on.
  lancer_sur_fil_maitre(entretenir_sans_fin(Entretien{
      messagerie::CompteDeLAppareil{ouvert->appareil.numero, client_du_relais, std::move(acces), ouvert->registre},
      hote.hote, hote.maintenant ? hote.maintenant : std::function<double()>(maintenant_depuis_2001),
      hote.intervalle_d_entretien, hote.reprise_d_entretien}));
  co_return;
}

}  // namespace

OuvertureDuCompte ouverture_du_compte(HoteDeLOuverture hote) {
  return [hote = std::move(hote)](ContexteDuMaitre contexte,
                                  std::shared_ptr<const ClientRelais> client) -> boost::asio::awaitable<void> {
    return ouvrir(hote, std::move(contexte), std::move(client));
  };
}

}  // namespace orvath::coeur::compte
