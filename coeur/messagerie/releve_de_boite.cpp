#include "coeur/messagerie/releve_de_boite.hpp"

#include "coeur/messagerie/accuses.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

namespace {

std::optional<std::chrono::milliseconds> delai_restant(std::optional<std::chrono::steady_clock::time_point> echeance,
                                                      const ContexteDeReception& contexte) {
  if (!echeance) return std::nullopt;
  const auto maintenant = contexte.moteur().maintenant_monotone();
  if (maintenant >= *echeance) return std::chrono::milliseconds(0);
  return std::chrono::duration_cast<std::chrono::milliseconds>(*echeance - maintenant);
}

}  // namespace

boost::asio::awaitable<std::optional<BilanDeReleve>> releve_de_boite(
    std::optional<std::chrono::steady_clock::time_point> echeance, ContexteDeReception& contexte,
    const VerificateurDEnvoyeur& verificateur, std::uint64_t limite, std::size_t par_transaction) {
  const relais::ClientRelais client = contexte.moteur().client();
  const relais::AccesBoite acces = contexte.moteur().identite().signataires;
  const auto& proprietaire = contexte.proprietaire();

  // 1-2. The probe; an empty mailbox only acknowledges.
  auto sonde = co_await relais::relever_boite(client, std::nullopt, limite, delai_restant(echeance, contexte), acces);
  if (sonde && sonde->enveloppes.empty() && sonde->perdues == 0 && !sonde->encore) {
    auto copie = co_await copie_du_registre_de_reception(contexte.registre());
    if (copie && bail_pris_ailleurs(copie->bail, proprietaire, contexte.date_actuelle())) co_return std::nullopt;
    BilanDeReleve bilan;
    bilan.accuses = co_await accuser_rangs(contexte);
    co_return bilan;
  }

  // 3. The lease.
  auto pris = co_await avec_registre_de_reception<bool>(contexte.registre(), [&](EtatDeReception& registre) {
    const double maintenant = contexte.date_actuelle();
    if (bail_pris_ailleurs(registre.bail, proprietaire, maintenant)) return false;
    registre.bail = Bail{proprietaire, maintenant + duree_du_bail, static_cast<std::int32_t>(contexte.processus)};
    return true;
  });
  if (!pris || !*pris) co_return std::nullopt;

  // 4-5.
  (void)co_await accuser_rangs(contexte);
  BilanDeReleve bilan;
  if (sonde) bilan.perdues = sonde->perdues;
  std::optional<std::int64_t> curseur;

  // 6. Pages.
  for (;;) {
    if (echeance && contexte.moteur().maintenant_monotone() >= *echeance) break;
    auto page = co_await relais::relever_boite(client, curseur, limite, delai_restant(echeance, contexte), acces);
    if (!page) break;
    bilan.perdues += page->perdues;
    if (!page->enveloppes.empty() && curseur && page->enveloppes.front().rang <= *curseur) break;
    SortieDeReception sortie;
    co_await traiter_enveloppes_relevees(contexte, page->enveloppes, verificateur, sortie, par_transaction);
    for (auto& o : sortie.ouvertes) bilan.recus.push_back(std::move(o));
    bilan.rangs_recus.insert(bilan.rangs_recus.end(), sortie.rangs_ouverts.begin(), sortie.rangs_ouverts.end());
    for (auto& e : sortie.echecs) bilan.echecs.push_back(std::move(e));
    bilan.examinees += sortie.examinees;
    const bool accuse = co_await accuser_rangs(contexte);
    (void)co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
      if (registre.bail && registre.bail->proprietaire == proprietaire) {
        registre.bail->jusqu_a = contexte.date_actuelle() + duree_du_bail;
      }
      return 0;
    });
    if (!page->encore) {
      bilan.accuses = accuse;
      break;
    }
    if (!page->enveloppes.empty()) curseur = page->enveloppes.back().rang;
  }

  // 7. Release.
  (void)co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
    if (registre.bail && registre.bail->proprietaire == proprietaire) registre.bail.reset();
    return 0;
  });
  co_return bilan;
}

}  // namespace orvath::coeur::messagerie
