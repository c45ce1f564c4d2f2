#include "coeur/app/messagerie/fichier_messages.hpp"

#include <algorithm>
#include <system_error>

#include "coeur/app/messagerie/dictionnaires_du_fichier_messages.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie = StrategieDate::MillisecondesDepuis1970;

template <class V>
std::vector<std::pair<Id16, V>> trie(const TableParId<V>& table) {
  std::vector<std::pair<Id16, V>> liste(table.begin(), table.end());
  std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return liste;
}

template <class V>
std::vector<std::pair<Id16, std::vector<std::pair<Id16, V>>>> trie_imbrique(const TableParId<TableParId<V>>& table) {
  std::vector<std::pair<Id16, std::vector<std::pair<Id16, V>>>> liste;
  liste.reserve(table.size());
  for (const auto& [cle, interieur] : table) liste.emplace_back(cle, trie(interieur));
  std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return liste;
}

JournalDAccuses journal_de(const TableParId<TableParId<JournalDeRecus>>& table) {
  JournalDAccuses journal;
  for (auto& [conversation, personnes] : trie_imbrique(table)) {
    std::vector<std::pair<Id16, std::vector<AccuseJusqua>>> niveau;
    for (auto& [personne, paires] : personnes) {
      std::vector<AccuseJusqua> accuses;
      accuses.reserve(paires.size());
      for (const auto& [jusqu_a, a] : paires) accuses.push_back({jusqu_a, a});
      niveau.emplace_back(personne, std::move(accuses));
    }
    journal.emplace_back(conversation, std::move(niveau));
  }
  return journal;
}

void ranger_journal(const JournalDAccuses& lu, TableParId<TableParId<JournalDeRecus>>& table) {
  for (const auto& [conversation, personnes] : lu) {
    auto& niveau = table[conversation];
    for (const auto& [personne, accuses] : personnes) {
      JournalDeRecus& paires = niveau[personne];
      paires.clear();
      for (const AccuseJusqua& a : accuses) paires.emplace_back(a.up_to, a.at);
    }
  }
}

void ranger_dates(const DatesParUuidImbriquees& lu, TableParId<DatesParPersonne>& table) {
  for (const auto& [conversation, personnes] : lu) {
    auto& niveau = table[conversation];
    for (const auto& [personne, date] : personnes) niveau.insert_or_assign(personne, date);
  }
}

std::string nom_de_vignette(const Id16& id) { return donnees::uuid_en_texte(id) + ".jpg"; }

}  // namespace

DisqueMessagerie::DisqueMessagerie(std::filesystem::path dossier, std::shared_ptr<donnees::Magasin> magasin,
                                   std::shared_ptr<HoteDeLAppareil> plateforme)
    : dossier_(std::move(dossier)), magasin_(std::move(magasin)), plateforme_(std::move(plateforme)) {}

std::filesystem::path DisqueMessagerie::chemin_de_vignette(const Id16& id) const {
  return dossier_ / nom_des_vignettes / nom_de_vignette(id);
}

bool DisqueMessagerie::echec_d_enregistrement() const {
  std::lock_guard garde(echec_mutex_);
  return echec_;
}

std::expected<std::vector<std::uint8_t>, ErreurJson> encoder_fichier_messages(const HistoriqueDesMessages& h) {
  std::vector<const MessageStocke*> messages;
  messages.reserve(h.messages.size());
  for (const auto& entree : h.messages) messages.push_back(&entree.second);
  std::sort(messages.begin(), messages.end(), [](const auto* a, const auto* b) { return a->id < b->id; });

  Valeur::Liste liste;
  liste.reserve(messages.size());
  for (const MessageStocke* m : messages) {
    std::expected<Valeur, ErreurJson> v;
    if (m->photo) {
      MessageStocke sans_photo = *m;
      sans_photo.photo.reset();
      v = message_stocke_en_valeur(sans_photo, strategie);
    } else {
      v = message_stocke_en_valeur(*m, strategie);
    }
    if (!v) return std::unexpected(std::move(v.error()));
    liste.push_back(std::move(*v));
  }

  donnees::ObjetEnConstruction document(strategie, std::nullopt, 8);
  donnees::ecrire_champ_valeur(document, "messages", Valeur(std::move(liste)));
  auto reads = dates_par_uuid_imbriquees_en_valeur(trie_imbrique(h.reads), strategie);
  if (!reads) return std::unexpected(std::move(reads.error()));
  donnees::ecrire_champ_valeur(document, "reads", std::move(*reads));
  donnees::ecrire_champ_valeur(document, "reactions", textes_par_uuid_imbriques_en_valeur(trie_imbrique(h.reactions)));
  auto delivered = dates_par_uuid_imbriquees_en_valeur(trie_imbrique(h.delivered), strategie);
  if (!delivered) return std::unexpected(std::move(delivered.error()));
  donnees::ecrire_champ_valeur(document, "delivered", std::move(*delivered));
  auto delivered_log = journal_d_accuses_en_valeur(journal_de(h.deliveredLog), strategie);
  if (!delivered_log) return std::unexpected(std::move(delivered_log.error()));
  donnees::ecrire_champ_valeur(document, "deliveredLog", std::move(*delivered_log));
  auto read_log = journal_d_accuses_en_valeur(journal_de(h.readLog), strategie);
  if (!read_log) return std::unexpected(std::move(read_log.error()));
  donnees::ecrire_champ_valeur(document, "readLog", std::move(*read_log));
  auto stored = dates_par_uuid_en_valeur(trie(h.stored), strategie);
  if (!stored) return std::unexpected(std::move(stored.error()));
  donnees::ecrire_champ_valeur(document, "stored", std::move(*stored));
  auto cleared = dates_par_uuid_en_valeur(trie(h.cleared), strategie);
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  donnees::ecrire_champ_valeur(document, "cleared", std::move(*cleared));
  return donnees::ecrire_valeur_octets(donnees::terminer_variante_structure(std::move(document)));
}

std::expected<HistoriqueDesMessages, ErreurJson> lire_fichier_messages(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  HistoriqueDesMessages h;
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    if (k != "messages" && k != "reads" && k != "reactions" && k != "delivered" && k != "deliveredLog" &&
        k != "readLog" && k != "stored" && k != "cleared") {
      acces->ignorer_en_attente();
      continue;
    }
    auto v = acces->prendre_en_attente();
    if (!v) return std::unexpected(std::move(v.error()));
    if (k == "messages") {
      if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
      h.messages.reserve(v->liste().size());
      for (Valeur& element : v->liste()) {
        auto m = lire_message_stocke(std::move(element), strategie);
        if (!m) return std::unexpected(std::move(m.error()));
        const Id16 id = m->id;
        h.messages.insert_or_assign(id, std::move(*m));
      }
    } else if (k == "reads" || k == "delivered") {
      auto lu = lire_dates_par_uuid_imbriquees(std::move(*v), strategie);
      if (!lu) return std::unexpected(std::move(lu.error()));
      ranger_dates(*lu, k == "reads" ? h.reads : h.delivered);
    } else if (k == "reactions") {
      auto lu = lire_textes_par_uuid_imbriques(std::move(*v), strategie);
      if (!lu) return std::unexpected(std::move(lu.error()));
      for (const auto& [message, personnes] : *lu) {
        auto& niveau = h.reactions[message];
        for (const auto& [personne, texte] : personnes) niveau.insert_or_assign(personne, texte);
      }
    } else if (k == "deliveredLog" || k == "readLog") {
      auto lu = lire_journal_d_accuses(std::move(*v), strategie);
      if (!lu) return std::unexpected(std::move(lu.error()));
      ranger_journal(*lu, k == "readLog" ? h.readLog : h.deliveredLog);
    } else {
      auto lu = lire_dates_par_uuid(std::move(*v), strategie);
      if (!lu) return std::unexpected(std::move(lu.error()));
      auto& table = k == "stored" ? h.stored : h.cleared;
      for (const auto& [id, date] : *lu) table.insert_or_assign(id, date);
    }
  }
  h.reconstruire_les_fils();
  return h;
}

namespace {

// The ids whose thumbnail file lies in "Vignettes" (the first 36 bytes of
// the name a UUID); empty when the folder cannot be listed.
std::set<Id16> vignettes_sur_disque(const std::filesystem::path& dossier) {
  std::set<Id16> ids;
  std::error_code erreur;
  std::filesystem::directory_iterator it(dossier, erreur);
  if (erreur) return ids;
  for (; it != std::filesystem::directory_iterator(); it.increment(erreur)) {
    if (erreur) break;
    const std::string nom = donnees::nom_de_fichier(it->path());
    if (nom.size() < 36) continue;
    if (auto id = donnees::lire_uuid(std::string_view(nom).substr(0, 36))) ids.insert(*id);
  }
  return ids;
}

}  // namespace

bool enregistrer_messages(DisqueMessagerie& disque, const HistoriqueDesMessages& h) {
  // The thumbnails: the photos of the records, then those of the side copies.
  std::vector<std::pair<Id16, const Octets*>> vignettes;
  for (const auto& [id, m] : h.messages) {
    if (m.photo) vignettes.emplace_back(id, &*m.photo);
  }
  for (const auto& [id, m] : h.messages_annexes) {
    if (!m.photo) continue;
    const auto meme = std::find_if(vignettes.begin(), vignettes.end(), [&](const auto& v) { return v.first == id; });
    if (meme != vignettes.end()) {
      meme->second = &*m.photo;
    } else {
      vignettes.emplace_back(id, &*m.photo);
    }
  }
  {
    std::lock_guard garde(disque.vignettes_mutex_);
    if (!disque.vignettes_) disque.vignettes_ = vignettes_sur_disque(disque.dossier_ / nom_des_vignettes);
    for (const auto& [id, photo] : vignettes) {
      if (disque.vignettes_->contains(id)) continue;
      if (disque.magasin_->ecrire_fichier(*photo, disque.chemin_de_vignette(id), false)) disque.vignettes_->insert(id);
    }
  }

  bool ecrit = false;
  auto octets = encoder_fichier_messages(h);
  if (!octets) {
    disque.magasin_->ajouter_au_journal(std::string(nom_du_fichier_messages) + " n'a pas pu être encodé : " +
                                        octets.error().message());
  } else {
    ecrit = static_cast<bool>(disque.magasin_->ecrire_fichier(*octets, disque.chemin_des_messages(), false));
  }
  std::lock_guard garde(disque.echec_mutex_);
  disque.echec_ = !ecrit;
  return ecrit;
}

void retirer_vignette(DisqueMessagerie& disque, const Id16& id) {
  std::lock_guard garde(disque.vignettes_mutex_);
  std::error_code erreur;
  std::filesystem::remove(disque.chemin_de_vignette(id), erreur);
  if (disque.vignettes_) disque.vignettes_->erase(id);
}

bool charger_messages(DisqueMessagerie& disque, HistoriqueDesMessages& historique) {
  const std::filesystem::path chemin = disque.chemin_des_messages();
  donnees::LectureDeFichier lecture = disque.magasin_->lire_fichier(chemin);
  if (lecture.est_absent()) return true;
  std::optional<std::string> probleme;
  std::optional<HistoriqueDesMessages> lu;
  if (lecture.est_echec()) {
    probleme = "n'a pas pu être lu";  // the store journaled the cause
  } else {
    auto decode = lire_fichier_messages(lecture.contenu);
    if (!decode) {
      disque.magasin_->ajouter_au_journal(std::string(nom_du_fichier_messages) + " n'a pas pu être décodé : " +
                                          donnees::erreur_sans_contenu(decode.error().message()));
      probleme = "n'a pas pu être décodé";
    } else {
      lu = std::move(*decode);
    }
  }
  if (probleme) {
    if (!disque.magasin_->mettre_a_l_ecart(chemin)) return false;
    disque.magasin_->ajouter_au_journal(std::string(nom_du_fichier_messages) + " " + *probleme +
                                        " : mis à l'écart, l'historique repart vide");
    return true;
  }

  // What arrived before the load and the file lacks stays.
  HistoriqueDesMessages avant = std::move(historique);
  historique = std::move(*lu);
  historique.journal = std::move(avant.journal);
  historique.vignette_retiree = std::move(avant.vignette_retiree);

  std::set<Id16> sur_disque = vignettes_sur_disque(disque.dossier_ / nom_des_vignettes);
  for (const Id16& id : sur_disque) {
    auto it = historique.messages.find(id);
    if (it == historique.messages.end()) continue;
    auto vignette = disque.magasin_->lire_fichier(disque.chemin_de_vignette(id));
    if (vignette.est_lu()) it->second.photo = std::move(vignette.contenu);
  }
  {
    std::lock_guard garde(disque.vignettes_mutex_);
    disque.vignettes_ = std::move(sur_disque);
  }
  for (auto& [id, m] : avant.messages) {
    if (!historique.messages.contains(id)) historique.enregistrer_message(std::move(m));
  }
  for (const auto& [conversation, personnes] : avant.reads) {
    for (const auto& [personne, date] : personnes) historique.noter_date_par_personne(conversation, personne, date, date);
  }
  for (const auto& [conversation, personnes] : avant.delivered) {
    for (const auto& [personne, date] : personnes) historique.noter_remise_par_personne(conversation, personne, date, date);
  }
  for (const auto& [id, date] : avant.stored) historique.noter_date_message(id, date);
  return true;
}

}  // namespace orvath::coeur::messagerie
