#include "coeur/messagerie/application_de_reception.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "coeur/messagerie/accuses.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

namespace {

using Lus = std::map<std::int64_t, std::optional<EnveloppeOuverte>>;

// The records of a batch, on the reserve when the context has one.
boost::asio::awaitable<Lus> lire_lot(ContexteDeReception& contexte, std::vector<std::int64_t> rangs) {
  auto lus = std::make_shared<Lus>();
  auto lire = [registre = contexte.registre(), rangs = std::move(rangs), lus] {
    for (std::int64_t r : rangs) lus->emplace(r, lire_enveloppe_recue(*registre, r));
  };
  if (contexte.reserve) {
    co_await dans_la_reserve(*contexte.reserve, std::move(lire));
  } else {
    lire();
  }
  co_return std::move(*lus);
}

void journaliser(const ContexteDeReception& contexte, std::string ligne) {
  if (contexte.journal) contexte.journal(std::move(ligne));
}

// Moves an unreadable record out of the journal folder, to be looked at by
// hand; the journal's own tidying never deletes it there.
void mettre_de_cote_illisible(const ContexteDeReception& contexte, std::int64_t rang) {
  const std::filesystem::path source = contexte.registre()->dossier() / chemin_du_journal(rang);
  const std::filesystem::path dossier = contexte.registre()->dossier() / "recus-illisibles";
  std::error_code erreur;
  if (std::filesystem::exists(source, erreur)) {
    std::filesystem::create_directories(dossier, erreur);
    std::filesystem::permissions(dossier, std::filesystem::perms::owner_all, erreur);
    std::filesystem::rename(source, dossier / std::to_string(rang), erreur);
  }
  journaliser(contexte, "réception : le reçu " + std::to_string(rang) +
                            " ne se lit pas après " + std::to_string(lectures_manquees_max) +
                            " passes : mis de côté dans recus-illisibles");
}

}  // namespace

boost::asio::awaitable<std::set<std::int64_t>> appliquer_enregistrements_recus(ContexteDeReception& contexte,
                                                                               ApplicationDeReception& application,
                                                                               std::optional<std::int64_t> rang_maximal,
                                                                               std::optional<std::int64_t> rang_exact) {
  std::set<std::int64_t> resultat;
  if (!application.est_pret()) co_return resultat;
  auto copie = co_await copie_du_registre_de_reception(contexte.registre());
  if (!copie) co_return resultat;
  SuiviDesReceptions& s = contexte.suivi;
  const double maintenant = contexte.date_actuelle();

  // The groups: a new list or fingerprint gives a new version.
  const std::optional<std::set<protocole::Octets>> groupes = application.groupes();
  if (groupes && s.groupes_connus != groupes) {
    s.groupes_connus = groupes;
    ++s.version;
  }
  if (const std::uint64_t empreinte = application.empreinte_groupes(); empreinte != s.derniere_empreinte) {
    s.derniere_empreinte = empreinte;
    ++s.version;
  }
  std::set<protocole::Octets> retires;
  if (groupes) {
    for (const auto& g : s.groupes_vus) {
      if (!groupes->contains(g)) retires.insert(g);
    }
    s.groupes_vus.insert(groupes->begin(), groupes->end());
  }

  std::map<std::int64_t, const EntreeTraitee*> entrees;
  std::vector<std::int64_t> en_suspens;
  for (const auto& [rang, entree] : copie->traitees) {
    entrees.emplace(rang, &entree);
    if (entree.journal && !entree.appliquee) en_suspens.push_back(rang);
  }
  std::sort(en_suspens.begin(), en_suspens.end());
  std::erase_if(s.en_attente, [&](const auto& e) {
    return !std::binary_search(en_suspens.begin(), en_suspens.end(), e.first) ||
           contexte.rangs_appliques.contains(e.first);
  });
  std::erase_if(s.lectures_manquees, [&](const auto& e) {
    return !std::binary_search(en_suspens.begin(), en_suspens.end(), e.first);
  });

  std::vector<std::int64_t> finis;
  const auto abandonner = [&](std::int64_t rang) {
    s.en_attente.erase(rang);
    s.lectures_manquees.erase(rang);
    finis.push_back(rang);
    contexte.rangs_appliques.insert(rang);
    resultat.insert(rang);
  };
  for (auto it = s.en_attente.begin(); it != s.en_attente.end();) {
    const auto& [rang, e] = *it;
    ++it;
    if (e.version == s.version && (retires.contains(e.conversation) || maintenant - e.date > attente_maximale_d_application)) {
      abandonner(rang);
    }
  }

  std::vector<std::int64_t> a_lire;
  for (std::int64_t rang : en_suspens) {
    if (contexte.rangs_appliques.contains(rang)) continue;
    if (rang_maximal && rang > *rang_maximal) continue;
    if (rang_exact && rang != *rang_exact) continue;
    if (const auto it = s.en_attente.find(rang); it != s.en_attente.end() && it->second.version == s.version) continue;
    a_lire.push_back(rang);
  }

  for (std::size_t debut = 0; debut < a_lire.size(); debut += lot_d_application) {
    std::vector<std::int64_t> lot(a_lire.begin() + static_cast<std::ptrdiff_t>(debut),
                                  a_lire.begin() + static_cast<std::ptrdiff_t>(std::min(a_lire.size(), debut + lot_d_application)));
    Lus lus = co_await lire_lot(contexte, lot);
    for (std::int64_t rang : lot) {
      const std::optional<EnveloppeOuverte>& enveloppe = lus[rang];
      if (rang_exact) {
        if (!enveloppe) continue;
        const std::string& g = enveloppe->contenu.genre;
        if (g != "texte" && g != "photo" && g != "video" && g != "fichier" && g != "ephemere" && g != "appel-offre" &&
            g != "audio") {
          continue;
        }
      }
      const auto entree = entrees.find(rang);
      if (!enveloppe) {
        // Unreadable: it stays pending, and is set aside at the third pass.
        if (++s.lectures_manquees[rang] < lectures_manquees_max) continue;
        mettre_de_cote_illisible(contexte, rang);
        abandonner(rang);
        continue;
      }
      s.lectures_manquees.erase(rang);
      const ResultatDApplication r = application.appliquer(rang, *enveloppe);
      if (r.differee) {
        const double date = entree != entrees.end() ? entree->second->date : maintenant;
        const protocole::Octets& conversation = enveloppe->contenu.destination;
        if (maintenant - date > attente_maximale_d_application ||
            (retires.contains(conversation) && enveloppe->contenu.genre != "donnees")) {
          abandonner(rang);
        } else if (conversation.size() == 16 && groupes) {
          s.en_attente.insert_or_assign(rang, EnregistrementEnAttente{enveloppe->identite, conversation, date, s.version});
        }
        continue;
      }
      if (!r.appliquee) continue;
      if (r.a_annoncer && enveloppe->contenu.id.size() == 16) {
        protocole::Identifiant16 id;
        std::copy(enveloppe->contenu.id.begin(), enveloppe->contenu.id.end(), id.begin());
        contexte.messages_en_suspens.insert(id);
      } else if (entree != entrees.end() && entree->second->message) {
        finis.push_back(rang);
      }
      s.en_attente.erase(rang);
      contexte.rangs_appliques.insert(rang);
      resultat.insert(rang);
    }
  }

  // At most 200 kept aside a sender, 500 in all: the lowest ranks go.
  std::map<protocole::Octets, std::vector<std::int64_t>> par_expediteur;
  for (const auto& [rang, e] : s.en_attente) par_expediteur[e.expediteur].push_back(rang);
  std::vector<std::int64_t> gardes, trop;
  for (auto& [expediteur, rangs] : par_expediteur) {
    const std::size_t surplus = rangs.size() > en_attente_par_expediteur_max ? rangs.size() - en_attente_par_expediteur_max : 0;
    trop.insert(trop.end(), rangs.begin(), rangs.begin() + static_cast<std::ptrdiff_t>(surplus));
    gardes.insert(gardes.end(), rangs.begin() + static_cast<std::ptrdiff_t>(surplus), rangs.end());
  }
  std::sort(gardes.begin(), gardes.end());
  if (gardes.size() > en_attente_max) {
    trop.insert(trop.end(), gardes.begin(), gardes.end() - static_cast<std::ptrdiff_t>(en_attente_max));
  }
  for (std::int64_t rang : trop) abandonner(rang);

  if (finis.empty()) co_return resultat;
  (void)co_await avec_registre_de_reception<int>(contexte.registre(), [&](EtatDeReception& registre) {
    for (std::int64_t rang : finis) {
      auto it = std::find_if(registre.traitees.begin(), registre.traitees.end(),
                             [rang](const auto& p) { return p.first == rang; });
      if (it != registre.traitees.end() && it->second.annonce == EtatDAnnonce::EnAttente) {
        it->second.annonce = EtatDAnnonce::Faite;
      }
    }
    return 0;
  });
  co_return resultat;
}

boost::asio::awaitable<void> appliquer_sans_enregistrer(ContexteDeReception& contexte,
                                                        ApplicationDeReception& application) {
  if (contexte.releve_en_cours) co_return;
  (void)co_await appliquer_enregistrements_recus(contexte, application);
  PuitsDAnnonces puits = [&application](std::vector<protocole::Identifiant16> ids) {
    application.noter_messages_annonces(std::move(ids));
  };
  auto annonces = mettre_a_jour_registre(contexte.registre(), contexte.rangs_appliques, contexte.messages_en_suspens,
                                         std::move(puits));
  co_await std::move(annonces);
}

boost::asio::awaitable<void> appliquer_donnees_recues(ContexteDeReception& contexte,
                                                      ApplicationDeReception& application) {
  if (contexte.releve_en_cours) co_return;
  co_await appliquer_sans_enregistrer(contexte, application);
  if (!contexte.rangs_appliques.empty() && application.enregistrer()) {
    if (contexte.apres_enregistrement) contexte.apres_enregistrement();
    co_await enregistrer_recus(contexte);
  }
}

boost::asio::awaitable<void> terminer_releve(ContexteDeReception& contexte, ApplicationDeReception& application) {
  contexte.releve_en_cours = false;
  co_await appliquer_donnees_recues(contexte, application);
}

boost::asio::awaitable<bool> appliquer_le_rang(ContexteDeReception& contexte, ApplicationDeReception& application,
                                               std::int64_t rang) {
  auto passe = appliquer_enregistrements_recus(contexte, application, std::nullopt, rang);
  const std::set<std::int64_t> traites = co_await std::move(passe);
  if (!traites.contains(rang)) co_return false;
  PuitsDAnnonces puits = [&application](std::vector<protocole::Identifiant16> ids) {
    application.noter_messages_annonces(std::move(ids));
  };
  auto annonces = mettre_a_jour_registre(contexte.registre(), contexte.rangs_appliques, contexte.messages_en_suspens,
                                         std::move(puits), std::set<std::int64_t>{rang});
  co_await std::move(annonces);
  co_return true;
}

}  // namespace orvath::coeur::messagerie
