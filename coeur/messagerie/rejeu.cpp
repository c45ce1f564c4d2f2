#include "coeur/messagerie/rejeu.hpp"

#include <cmath>
#include <limits>

#include "coeur/messagerie/avis_de_session_perdue.hpp"
#include "coeur/messagerie/enveloppes_de_cote.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"
#include "protocole/horloge_murale.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

namespace {

std::int64_t depose_le_de(double date) {
  const double ms = (date + protocole::ecart_2001) * 1000.0;
  if (std::isnan(ms)) return 0;
  if (ms >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

}  // namespace

boost::asio::awaitable<void> reprendre_enveloppes_de_cote(ContexteDeReception& contexte,
                                                          ApplicationDeReception& application) {
  const auto& registre = *contexte.registre();
  if (lister_enveloppes_de_cote(registre).empty()) co_return;
  const VerificateurDEnvoyeur expediteurs = application.verifier_envoyeur();
  auto garde = contexte.verrou_de_rejeu.essayer();
  if (!garde) {
    contexte.rejeu_demande = true;
    co_return;
  }
  bool ouvertes = false;
  std::vector<std::pair<protocole::Octets, protocole::Octets>> perdues;
  do {
    contexte.rejeu_demande = false;
    auto liste = lister_enveloppes_de_cote(registre);
    const double maintenant = contexte.date_actuelle();
    const std::int64_t base = contexte.allouer_rangs_rejoues(liste.size(), registre.maintenant_ms());
    for (std::size_t i = 0; i < liste.size(); ++i) {
      const auto& item = liste[i];
      if (!(maintenant - item.date < duree_de_mise_de_cote)) {
        (void)supprimer_enveloppe_de_cote(registre, item.chemin);
        continue;
      }
      const relais::EntreeDeBoite entree{item.enveloppe, base + static_cast<std::int64_t>(i), depose_le_de(item.date),
                                         false};
      auto issue = co_await avec_registre_de_reception<IssueDOuverture>(
          contexte.registre(), [&](EtatDeReception& r) {
            const bool bail_ailleurs = bail_d_un_autre_processus(r.bail, contexte.processus, contexte.date_actuelle());
            auto resultat = ouvrir_enveloppe_recue(r, contexte, entree, expediteurs, bail_ailleurs);
            synchroniser_dossier(registre.dossier() / "recus");
            return resultat;
          });
      if (!issue) continue;
      if (!std::holds_alternative<IssueDOuverture::Sautee>(issue->valeur) &&
          !std::holds_alternative<IssueDOuverture::NonEcrite>(issue->valeur)) {
        contexte.noter_session_perdue(*issue);
      }
      bool retirer = false;
      if (std::holds_alternative<IssueDOuverture::Ouverte>(issue->valeur)) {
        ouvertes = true;
        retirer = true;
      } else if (std::holds_alternative<IssueDOuverture::Ignoree>(issue->valeur)) {
        retirer = true;
      } else if (auto* echec = std::get_if<IssueDOuverture::EnEchec>(&issue->valeur)) {
        if (auto* perdue = std::get_if<ErreurDeSession::SessionPerdue>(&echec->erreur.genre)) {
          perdues.emplace_back(perdue->identite, perdue->appareil);
          retirer = true;
        } else {
          retirer = !std::holds_alternative<ErreurDeSession::ExpediteurInconnu>(echec->erreur.genre);
        }
      }
      if (retirer) (void)supprimer_enveloppe_de_cote(registre, item.chemin);
    }
  } while (contexte.rejeu_demande);
  garde->liberer();

  if (ouvertes) co_await appliquer_donnees_recues(contexte, application);
  for (auto& [identite, appareil] : perdues) {
    auto avis = demander_session_perdue(contexte, application, std::move(identite), std::move(appareil));
    co_await std::move(avis);
  }
}

}  // namespace orvath::coeur::messagerie
