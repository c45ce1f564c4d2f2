#include "coeur/app/messagerie/fichier_messages.hpp"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>
#include <system_error>

#include "coeur/app/messagerie/dictionnaires_du_fichier_messages.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/nombres.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr StrategieDate strategie = StrategieDate::MillisecondesDepuis1970;

// Ascending order of the id bytes, compared as two big-endian words.
bool avant(const Id16& a, const Id16& b) noexcept {
  std::uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a.data(), 8);
  std::memcpy(&a1, a.data() + 8, 8);
  std::memcpy(&b0, b.data(), 8);
  std::memcpy(&b1, b.data() + 8, 8);
  a0 = std::byteswap(a0), b0 = std::byteswap(b0);
  if (a0 != b0) return a0 < b0;
  return std::byteswap(a1) < std::byteswap(b1);
}

template <class V>
std::vector<std::pair<Id16, V>> trie(const TableParId<V>& table) {
  std::vector<std::pair<Id16, V>> liste(table.begin(), table.end());
  std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) { return avant(a.first, b.first); });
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

void ajouter_texte(std::vector<std::uint8_t>& t, std::string_view s) { t.insert(t.end(), s.begin(), s.end()); }

bool ajouter_date(std::vector<std::uint8_t>& t, double date) {
  auto v = donnees::date_en_valeur(strategie, date);
  if (!v) return false;
  char nombre[donnees::taille_maximale_nombre];
  const char* fin = donnees::ecrire_nombre_brut(nombre, v->nombre());
  if (!fin) return false;
  t.insert(t.end(), reinterpret_cast<const std::uint8_t*>(nombre), reinterpret_cast<const std::uint8_t*>(fin));
  return true;
}

void ajouter_uuid(std::vector<std::uint8_t>& t, std::string_view cle, const Id16& id) {
  ajouter_texte(t, cle);
  t.push_back('"');
  ajouter_texte(t, donnees::uuid_en_texte(id));
  t.push_back('"');
}

// The usual record (a text, its dates, its reply and album) written
// straight into the buffer, byte for byte as the record writer and the
// dialect writer give it; false, with nothing written, for any other
// record, which goes through the record writer.
bool ecrire_message_simple(std::vector<std::uint8_t>& t, const MessageStocke& m) {
  if (m.file || m.link || m.ephemeral || m.video || m.document || m.audio || m.gif || m.mentions || m.call ||
      m.location || m.animated || !std::isfinite(m.sent_at) || (m.edited && !std::isfinite(*m.edited))) {
    return false;
  }
  ajouter_uuid(t, R"({"id":)", m.id);
  ajouter_uuid(t, R"(,"conversation":)", m.conversation);
  ajouter_uuid(t, R"(,"author":)", m.author);
  ajouter_texte(t, R"(,"text":)");
  donnees::escape_string(t, m.text, false);
  ajouter_texte(t, R"(,"sentAt":)");
  ajouter_date(t, m.sent_at);
  if (m.edited) {
    ajouter_texte(t, R"(,"edited":)");
    ajouter_date(t, *m.edited);
  }
  ajouter_texte(t, m.deleted ? R"(,"deleted":true)" : R"(,"deleted":false)");
  if (m.reply_to) ajouter_uuid(t, R"(,"replyTo":)", *m.reply_to);
  if (m.album) ajouter_uuid(t, R"(,"album":)", *m.album);
  t.push_back('}');
  return true;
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
  // The ids are sorted beside the records they point to.
  std::vector<std::pair<Id16, const MessageStocke*>> tries;
  tries.reserve(h.messages.size());
  for (const auto& [id, m] : h.messages) tries.emplace_back(id, &m);
  std::sort(tries.begin(), tries.end(), [](const auto& a, const auto& b) { return avant(a.first, b.first); });
  std::vector<const MessageStocke*> messages;
  messages.reserve(tries.size());
  for (const auto& t : tries) messages.push_back(t.second);

  // Written member by member into one buffer, each record's value dropped
  // once written: the same bytes as the whole document's compact text.
  const donnees::OptionsEcriture options{};
  std::vector<std::uint8_t> texte;
  // About 270 bytes a plain text record: room enough not to grow it.
  texte.reserve(messages.size() * 320 + 4096);
  const auto ajouter = [&texte](std::string_view s) { texte.insert(texte.end(), s.begin(), s.end()); };
  ajouter(R"({"messages":[)");
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const MessageStocke* m = messages[i];
    if (i > 0) texte.push_back(',');
    if (ecrire_message_simple(texte, *m)) continue;
    std::expected<Valeur, ErreurJson> v;
    if (m->photo) {
      MessageStocke sans_photo = *m;
      sans_photo.photo.reset();
      v = message_stocke_en_valeur(sans_photo, strategie);
    } else {
      v = message_stocke_en_valeur(*m, strategie);
    }
    if (!v) return std::unexpected(std::move(v.error()));
    if (auto ecrit = donnees::ecrire_valeur(texte, *v, options, 2); !ecrit) return std::unexpected(ecrit.error());
  }
  ajouter("]");
  const auto membre = [&](std::string_view cle, std::expected<Valeur, ErreurJson> valeur) -> std::expected<void, ErreurJson> {
    if (!valeur) return std::unexpected(std::move(valeur.error()));
    ajouter(",\"");
    ajouter(cle);
    ajouter("\":");
    return donnees::ecrire_valeur(texte, *valeur, options, 1);
  };
  std::expected<void, ErreurJson> fait;
  if (fait = membre("reads", dates_par_uuid_imbriquees_en_valeur(trie_imbrique(h.reads), strategie)); !fait) return std::unexpected(fait.error());
  if (fait = membre("reactions", textes_par_uuid_imbriques_en_valeur(trie_imbrique(h.reactions))); !fait) return std::unexpected(fait.error());
  if (fait = membre("delivered", dates_par_uuid_imbriquees_en_valeur(trie_imbrique(h.delivered), strategie)); !fait) return std::unexpected(fait.error());
  if (fait = membre("deliveredLog", journal_d_accuses_en_valeur(journal_de(h.deliveredLog), strategie)); !fait) return std::unexpected(fait.error());
  if (fait = membre("readLog", journal_d_accuses_en_valeur(journal_de(h.readLog), strategie)); !fait) return std::unexpected(fait.error());
  if (fait = membre("stored", dates_par_uuid_en_valeur(trie(h.stored), strategie)); !fait) return std::unexpected(fait.error());
  if (fait = membre("cleared", dates_par_uuid_en_valeur(trie(h.cleared), strategie)); !fait) return std::unexpected(fait.error());
  ajouter("}");
  return texte;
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
