#include "coeur/messagerie/accuses.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "coeur/messagerie/reception_d_enveloppes.hpp"
#include "protocole/horloge_murale.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

namespace fs = std::filesystem;

boost::asio::awaitable<bool> accuser_rangs(ContexteDeReception& contexte) {
  auto garde = co_await contexte.verrou_des_accuses.verrouiller();
  const relais::ClientRelais client = contexte.moteur().client();
  const relais::AccesBoite acces = contexte.moteur().identite().signataires;
  for (;;) {
    auto copie = co_await copie_du_registre_de_reception(contexte.registre());
    if (!copie) co_return false;
    if (copie->accuses.empty()) co_return true;
    std::vector<std::int64_t> gardes = copie->accuses;
    std::sort(gardes.begin(), gardes.end());
    if (gardes.size() > accuses_par_requete) gardes.resize(accuses_par_requete);
    std::vector<std::int64_t> envoyes;
    for (std::int64_t r : gardes) {
      if (r >= 0) envoyes.push_back(r);
    }
    auto accuse = co_await relais::accuser_boite(client, envoyes, acces);
    if (!accuse) co_return false;
    const std::set<std::int64_t> retires(gardes.begin(), gardes.end());
    auto fait = co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
      std::erase_if(registre.accuses, [&](std::int64_t r) { return retires.contains(r); });
      return 0;
    });
    if (!fait) co_return false;
  }
}

std::vector<std::int64_t> elaguer_registre(EtatDeReception& registre, double x) {
  std::vector<std::int64_t> liberes;
  const auto reglee = [](EtatDAnnonce a) { return a == EtatDAnnonce::Aucune || a == EtatDAnnonce::Faite; };
  for (auto& [rang, e] : registre.traitees) {
    if ((e.annonce == EtatDAnnonce::EnAttente || e.annonce == EtatDAnnonce::Reservee) && x - e.date > duree_d_annonce) {
      e.annonce = EtatDAnnonce::Faite;
    }
    if (e.journal && e.appliquee && reglee(e.annonce)) {
      e.journal = false;
      liberes.push_back(rang);
    }
  }
  const std::set<std::int64_t> a_accuser(registre.accuses.begin(), registre.accuses.end());
  const auto candidate = [&](const std::pair<std::int64_t, EntreeTraitee>& p) {
    return !p.second.journal && p.second.appliquee && reglee(p.second.annonce) && !a_accuser.contains(p.first);
  };
  std::erase_if(registre.traitees, [&](const auto& p) { return candidate(p) && x - p.second.date > duree_des_traitees; });
  if (registre.traitees.size() > traitees_max) {
    std::vector<std::int64_t> rangs;
    for (const auto& p : registre.traitees) {
      if (candidate(p)) rangs.push_back(p.first);
    }
    std::sort(rangs.begin(), rangs.end());
    const std::size_t en_trop = std::min(registre.traitees.size() - traitees_max, rangs.size());
    const std::set<std::int64_t> oublies(rangs.begin(), rangs.begin() + static_cast<std::ptrdiff_t>(en_trop));
    std::erase_if(registre.traitees, [&](const auto& p) { return candidate(p) && oublies.contains(p.first); });
  }
  std::erase_if(registre.reservees_par_extension, [x](const auto& p) { return !(x - p.second < duree_des_traitees); });
  std::erase_if(registre.montrees_par_extension, [x](const auto& p) { return !(x - p.second < duree_des_traitees); });
  std::erase_if(registre.annoncees_avant, [x](const auto& p) { return !(x - p.second < duree_des_annonces); });
  if (registre.bail && x > registre.bail->jusqu_a) registre.bail.reset();
  std::sort(liberes.begin(), liberes.end());
  return liberes;
}

void supprimer_enveloppes_recues(const RegistreDeReception& registre, std::span<const std::int64_t> rangs) {
  std::error_code erreur;
  for (std::int64_t r : rangs) fs::remove(registre.dossier() / chemin_du_journal(r), erreur);
}

namespace {

// Deletes the journal files older than a day that no entry references.
void balayer_le_journal(const RegistreDeReception& registre, const std::set<std::int64_t>& au_journal,
                        double maintenant) {
  double coupure = maintenant + protocole::ecart_2001 - age_du_balayage;
  if (coupure < 0) coupure = 0;
  std::error_code erreur;
  for (fs::directory_iterator it(registre.dossier() / "recus", erreur), fin; !erreur && it != fin;
       it.increment(erreur)) {
    const std::string nom = it->path().filename().string();
    std::int64_t rang = 0;
    const auto [fin_lue, ec] = std::from_chars(nom.data(), nom.data() + nom.size(), rang);
    if (ec == std::errc() && fin_lue == nom.data() + nom.size() && au_journal.contains(rang)) continue;
    double modifie = maintenant + protocole::ecart_2001;
    struct stat s {};
    if (::stat(it->path().c_str(), &s) == 0) {
      modifie = static_cast<double>(s.st_mtim.tv_sec) + static_cast<double>(s.st_mtim.tv_nsec) / 1e9;
    }
    if (modifie < coupure) {
      std::error_code ignore;
      fs::remove(it->path(), ignore);
    }
  }
}

}  // namespace

boost::asio::awaitable<void> enregistrer_recus(ContexteDeReception& contexte) {
  if (contexte.rangs_appliques.empty()) co_return;
  const std::vector<std::int64_t> pris(contexte.rangs_appliques.begin(), contexte.rangs_appliques.end());
  const auto retirer = [&] {
    for (std::int64_t r : pris) contexte.rangs_appliques.erase(r);
  };
  auto marque = co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
    for (std::int64_t r : pris) {
      auto it = std::find_if(registre.traitees.begin(), registre.traitees.end(),
                             [r](const auto& p) { return p.first == r; });
      if (it != registre.traitees.end()) it->second.appliquee = true;
    }
    return 0;
  });
  // The ranks stay in the set: a later call records them.
  if (!marque) co_return;

  const double maintenant = contexte.date_actuelle();
  struct Elagage {
    std::vector<std::int64_t> liberes;
    std::set<std::int64_t> au_journal;
  };
  auto elague = co_await avec_registre_de_reception<Elagage>(contexte.registre(), [&](EtatDeReception& registre) {
    Elagage e;
    e.liberes = elaguer_registre(registre, maintenant);
    for (const auto& [rang, entree] : registre.traitees) {
      if (entree.journal) e.au_journal.insert(rang);
    }
    return e;
  });
  if (elague) {
    // Deleting thousands of files can take seconds on some disks: on the
    // reserve when the context has one, without waiting for it (a deleted
    // rank is never written again, and a file written meanwhile is younger
    // than the cut).
    auto menage = [registre = contexte.registre(), liberes = std::move(elague->liberes),
                   au_journal = std::move(elague->au_journal), maintenant] {
      supprimer_enveloppes_recues(*registre, liberes);
      balayer_le_journal(*registre, au_journal, maintenant);
    };
    if (contexte.reserve) {
      // Dropping the operation does not cancel the job, which the reserve
      // already holds.
      (void)dans_la_reserve(*contexte.reserve, std::move(menage));
    } else {
      menage();
    }
  }
  retirer();
}

}  // namespace orvath::coeur::messagerie
