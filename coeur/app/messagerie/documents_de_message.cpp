#include "coeur/app/messagerie/documents_de_message.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/commun/nom_d_auteur.hpp"
#include "coeur/app/communautes/emojis.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/page_du_fil.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

namespace {

using donnees::ObjetEnConstruction;
using donnees::Valeur;

constexpr double depuis_1970 = 978307200.0;

commun::AnnuaireDAuteurs annuaire_des_auteurs(const EtatMessagerie& etat, const IndexDesIdentites& index) {
  commun::AnnuaireDAuteurs a;
  a.moi = index.mon_auteur;
  for (const Contact& c : etat.annuaire.contacts) {
    std::string nom = nom_du_contact(etat, index, c);
    if (!nom.empty()) a.contacts.emplace_back(identifiant_auteur(index, empreinte_identite(c.identity)), std::move(nom));
  }
  return a;
}

std::string ecrire(Valeur v) {
  auto texte = donnees::ecrire_valeur_texte(v);
  return texte ? std::move(*texte) : std::string("{}");
}

// "18:42:07", or "05/03/2024 18:42:07" on another local day than now's.
std::string heure_de_l_etape(double date, std::int64_t decalage, double maintenant) {
  const double t = date + depuis_1970;
  const std::int64_t s = commun::seconde_du_jour(t, decalage);
  std::string heure = fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
  const std::int64_t jour = commun::jour_local(t, decalage);
  if (jour == commun::jour_local(maintenant + depuis_1970, decalage)) return heure;
  const commun::DateCivile d = commun::date_civile(jour);
  return fmt::format("{:02}/{:02}/{} {}", d.jour, d.mois, d.annee, heure);
}

// The first moment a receipt log shows the person past the message.
std::optional<double> moment_du_recu(const TableParId<TableParId<JournalDeRecus>>& journaux, const Identifiant16& conversation,
                                     const Identifiant16& personne, double date) {
  const auto c = journaux.find(conversation);
  if (c == journaux.end()) return std::nullopt;
  const auto p = c->second.find(personne);
  if (p == c->second.end()) return std::nullopt;
  std::optional<double> premier;
  for (const auto& [jusqu_a, a] : p->second) {
    if (jusqu_a - date > -0.001 && (!premier || a < *premier)) premier = a;
  }
  return premier;
}

}  // namespace

std::string nom_de_la_personne(const EtatMessagerie& etat, const Identifiant16& auteur) {
  const IndexDesIdentites index = index_des_identites(etat);
  return commun::nom_d_auteur(annuaire_des_auteurs(etat, index), auteur);
}

std::expected<std::string, ErreurMessagerie> document_du_detail_des_reactions(const ContexteMessagerie& c,
                                                                             const Identifiant16& message) {
  const EtatMessagerie& etat = c.etat;
  if (!etat.historique.trouver_message(message)) return std::unexpected(ErreurMessagerie::introuvable());
  const IndexDesIdentites index = index_des_identites(etat);
  const commun::AnnuaireDAuteurs annuaire = annuaire_des_auteurs(etat, index);
  struct Ligne {
    Identifiant16 personne;
    std::string emoji;
    std::string nom;
    bool moi;
    int rang;
  };
  std::vector<Ligne> lignes;
  for (const auto& [personne, emoji] : etat.historique.reactions_du_message(message)) {
    lignes.push_back({personne, emoji, commun::nom_d_auteur(annuaire, personne), personne == index.mon_auteur,
                      communautes::rang_de_reaction(emoji)});
  }
  std::sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) { return a.personne < b.personne; });
  std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) {
    if (a.moi != b.moi) return a.moi;
    if (a.rang != b.rang) return a.rang < b.rang;
    return a.nom < b.nom;
  });
  Valeur::Liste liste;
  for (const Ligne& l : lignes) {
    ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970);
    donnees::ecrire_champ_texte(o, "personne", donnees::uuid_en_texte(l.personne));
    donnees::ecrire_champ_texte(o, "nom", l.nom);
    donnees::ecrire_champ_texte(o, "emoji", l.emoji);
    donnees::ecrire_champ_booleen(o, "moi", l.moi);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return ecrire(Valeur(std::move(liste)));
}

std::expected<std::string, ErreurMessagerie> document_des_details(const ContexteMessagerie& c,
                                                                 const Identifiant16& message, std::int64_t decalage) {
  const EtatMessagerie& etat = c.etat;
  const HistoriqueDesMessages& h = etat.historique;
  const MessageStocke* m = h.trouver_message(message);
  const Identifiant16 moi = etat.mon_identifiant_auteur();
  if (!m || m->author != moi) return std::unexpected(ErreurMessagerie::introuvable());
  const double maintenant = c.maintenant();
  const auto stocke = h.stored.find(m->id);
  const bool parti = stocke != h.stored.end() ||
                     std::find(c.suivi->partis.begin(), c.suivi->partis.end(), m->id) != c.suivi->partis.end();
  std::string_view etat_texte;
  switch (etat_de_livraison(h, *m, moi, parti, maintenant)) {
    case EtatDeLivraison::Envoi:
      etat_texte = "Envoi en cours";
      break;
    case EtatDeLivraison::Serveur:
      etat_texte = "Déposé au relais";
      break;
    case EtatDeLivraison::Recu:
      etat_texte = "Reçu";
      break;
    case EtatDeLivraison::Lu:
      etat_texte = "Lu";
      break;
    case EtatDeLivraison::Echec:
      etat_texte = "Non distribué";
      break;
  }
  ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970);
  donnees::ecrire_champ_texte(o, "texte", m->deleted ? std::string("Message supprimé") : m->text);
  donnees::ecrire_champ_texte(o, "etat", etat_texte);
  donnees::ecrire_champ_texte(o, "ecrit", heure_de_l_etape(m->sent_at, decalage, maintenant));
  if (stocke != h.stored.end()) donnees::ecrire_champ_texte(o, "depose", heure_de_l_etape(stocke->second, decalage, maintenant));
  if (m->edited) donnees::ecrire_champ_texte(o, "modifie", heure_de_l_etape(*m->edited, decalage, maintenant));
  const IndexDesIdentites index = index_des_identites(etat);
  const commun::AnnuaireDAuteurs annuaire = annuaire_des_auteurs(etat, index);
  Valeur::Liste destinataires;
  for (const Identifiant16& personne : fiche_groupe(etat, m->conversation)) {
    ObjetEnConstruction d(donnees::StrategieDate::MillisecondesDepuis1970);
    donnees::ecrire_champ_texte(d, "nom", commun::nom_d_auteur(annuaire, personne));
    if (const auto recu = moment_du_recu(h.deliveredLog, m->conversation, personne, m->sent_at)) {
      donnees::ecrire_champ_texte(d, "recu", heure_de_l_etape(*recu, decalage, maintenant));
    }
    if (const auto lu = moment_du_recu(h.readLog, m->conversation, personne, m->sent_at)) {
      donnees::ecrire_champ_texte(d, "lu", heure_de_l_etape(*lu, decalage, maintenant));
    }
    destinataires.push_back(donnees::terminer_variante_structure(std::move(d)));
  }
  donnees::ecrire_champ_valeur(o, "destinataires", Valeur(std::move(destinataires)));
  return ecrire(donnees::terminer_variante_structure(std::move(o)));
}

}  // namespace orvath::coeur::messagerie
