#include "coeur/messagerie/application_de_reception.hpp"

#include <algorithm>

#include "coeur/messagerie/accuses.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

boost::asio::awaitable<void> appliquer_donnees_recues(ContexteDeReception& contexte,
                                                      ApplicationDeReception& application) {
  auto copie = co_await copie_du_registre_de_reception(contexte.registre());
  if (!copie) co_return;
  std::vector<std::int64_t> rangs;
  for (const auto& [rang, entree] : copie->traitees) {
    if (entree.journal && !entree.appliquee && !contexte.rangs_appliques.contains(rang)) rangs.push_back(rang);
  }
  std::sort(rangs.begin(), rangs.end());
  for (std::int64_t rang : rangs) {
    auto enveloppe = lire_enveloppe_recue(*contexte.registre(), rang);
    if (!enveloppe) continue;
    const auto resultat = application.appliquer(rang, *enveloppe);
    if (!resultat.appliquee) continue;
    contexte.rangs_appliques.insert(rang);
    if (resultat.a_annoncer && enveloppe->contenu.id.size() == 16) {
      protocole::Identifiant16 id;
      std::copy(enveloppe->contenu.id.begin(), enveloppe->contenu.id.end(), id.begin());
      contexte.messages_en_suspens.insert(id);
    }
  }
  PuitsDAnnonces puits = [&application](std::vector<protocole::Identifiant16> ids) {
    application.noter_messages_annonces(std::move(ids));
  };
  auto annonces = mettre_a_jour_registre(contexte.registre(), contexte.rangs_appliques, contexte.messages_en_suspens,
                                         std::move(puits));
  co_await std::move(annonces);
  if (!contexte.rangs_appliques.empty() && application.enregistrer()) co_await enregistrer_recus(contexte);
}

}  // namespace orvath::coeur::messagerie
