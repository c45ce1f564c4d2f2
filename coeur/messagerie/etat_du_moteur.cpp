#include "coeur/messagerie/etat_du_moteur.hpp"

#include <cmath>

#include "coeur/messagerie/dictionnaire_a_plat.hpp"
#include "coeur/messagerie/sessions_du_registre.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

using a_plat::cle_sans_valeur;
using a_plat::liste_plate;
using a_plat::placer;

std::expected<std::uint64_t, ErreurJson> lire_id(Valeur valeur) {
  auto n = donnees::lire_entier(std::move(valeur));
  if (!n) return std::unexpected(n.error());
  return static_cast<std::uint64_t>(*n);
}

std::expected<PreCleSigneeLocale, ErreurJson> lire_signee(Valeur valeur, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  std::optional<std::uint64_t> id;
  std::optional<protocole::OctetsSecrets> secret;
  std::optional<double> cree;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      auto n = lire_id(std::move(*v));
      if (!n) return std::unexpected(n.error());
      id = *n;
    } else if (*cle == "secret") {
      auto o = donnees::champ_octets(*acces);
      if (!o) return std::unexpected(o.error());
      secret = protocole::secret_depuis(*o);
      protocole::effacer(*o);
    } else if (*cle == "created") {
      auto d = donnees::champ_date(*acces);
      if (!d) return std::unexpected(d.error());
      cree = *d;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!id) return std::unexpected(donnees::erreur_champ_manquant("id"));
  if (!secret) return std::unexpected(donnees::erreur_champ_manquant("secret"));
  if (!cree) return std::unexpected(donnees::erreur_champ_manquant("created"));
  return PreCleSigneeLocale{*id, std::move(*secret), *cree};
}

std::expected<PreCles, ErreurJson> lire_pre_cles(Valeur valeur, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(acces.error());
  PreCles pre_cles;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "signed") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
      for (Valeur& element : v->liste()) {
        auto signee = lire_signee(std::move(element), strategie);
        if (!signee) return std::unexpected(signee.error());
        pre_cles.signees.push_back(std::move(*signee));
      }
    } else if (*cle == "signedPublished") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto n = lire_id(std::move(*v));
      if (!n) return std::unexpected(n.error());
      pre_cles.signee_publiee = *n;
    } else if (*cle == "uniques-hybrides") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      auto plat = liste_plate(*v);
      if (!plat) return std::unexpected(plat.error());
      for (std::size_t i = 0; i < plat->size(); i += 2) {
        auto id = lire_id(std::move((*plat)[i]));
        if (!id) return std::unexpected(id.error());
        auto o = donnees::champ_octets(std::move((*plat)[i + 1]), strategie);
        if (!o) return std::unexpected(o.error());
        placer(pre_cles.uniques, *id, protocole::secret_depuis(*o));
        protocole::effacer(*o);
      }
    } else if (*cle == "nextID") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      auto n = lire_id(std::move(*v));
      if (!n) return std::unexpected(n.error());
      pre_cles.prochain_id = *n;
    } else {
      acces->ignorer_en_attente();
    }
  }
  return pre_cles;
}

std::expected<Valeur, ErreurJson> date(StrategieDate strategie, double d) {
  return donnees::date_en_valeur(strategie, d);
}

}  // namespace

std::expected<EtatDuMoteur, ErreurJson> lire_etat_du_moteur(Valeur objet, StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(objet), strategie);
  if (!acces) return std::unexpected(acces.error());
  EtatDuMoteur etat;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "sessions-par-identite") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_liste() && v->liste().size() % 2 != 0) return std::unexpected(cle_sans_valeur());
      auto table = lire_sessions_par_identite(std::move(*v), {});
      if (!table) return std::unexpected(table.error());
      etat.sessions.clear();
      for (auto& [k, liste] : *table) placer(etat.sessions, std::move(k), std::move(liste));
    } else if (*cle == "preKeys") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      auto pre_cles = lire_pre_cles(std::move(*v), strategie);
      if (!pre_cles) return std::unexpected(pre_cles.error());
      etat.pre_cles = std::move(*pre_cles);
    } else if (*cle == "preKeysChecked") {
      auto d = donnees::champ_date_optionnelle(*acces);
      if (!d) return std::unexpected(d.error());
      etat.pre_cles_verifiees = *d;
    } else if (*cle == "ouvertures") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      auto plat = liste_plate(*v);
      if (!plat) return std::unexpected(plat.error());
      for (std::size_t i = 0; i < plat->size(); i += 2) {
        auto o = donnees::champ_octets(std::move((*plat)[i]), strategie);
        if (!o) return std::unexpected(o.error());
        auto d = donnees::lire_date((*plat)[i + 1], strategie);
        if (!d) return std::unexpected(d.error());
        placer(etat.ouvertures, std::move(*o), *d);
      }
    } else {
      acces->ignorer_en_attente();
    }
  }
  return etat;
}

std::expected<Valeur, ErreurJson> ecrire_etat_du_moteur(const EtatDuMoteur& etat,
                                                        StrategieDate strategie) {
  auto sessions = ecrire_sessions_par_identite(etat.sessions);
  if (!sessions) return std::unexpected(sessions.error());

  Valeur::Liste signees;
  for (const PreCleSigneeLocale& s : etat.pre_cles.signees) {
    auto cree = date(strategie, s.created);
    if (!cree) return std::unexpected(cree.error());
    Valeur::Objet o;
    o.push_back({"id", Valeur::entier(static_cast<std::int64_t>(s.id))});
    o.push_back({"secret", Valeur(donnees::encoder_base64(s.secret))});
    o.push_back({"created", std::move(*cree)});
    signees.emplace_back(std::move(o));
  }
  Valeur::Liste uniques;
  for (const auto& [id, secret] : etat.pre_cles.uniques) {
    uniques.push_back(Valeur::entier(static_cast<std::int64_t>(id)));
    uniques.emplace_back(donnees::encoder_base64(secret));
  }
  Valeur::Objet pre_cles;
  pre_cles.push_back({"signed", Valeur(std::move(signees))});
  if (etat.pre_cles.signee_publiee) {
    pre_cles.push_back(
        {"signedPublished", Valeur::entier(static_cast<std::int64_t>(*etat.pre_cles.signee_publiee))});
  }
  pre_cles.push_back({"uniques-hybrides", Valeur(std::move(uniques))});
  pre_cles.push_back({"nextID", Valeur::entier(static_cast<std::int64_t>(etat.pre_cles.prochain_id))});

  Valeur::Liste ouvertures;
  for (const auto& [cle, d] : etat.ouvertures) {
    auto v = date(strategie, d);
    if (!v) return std::unexpected(v.error());
    ouvertures.emplace_back(donnees::encoder_base64(cle));
    ouvertures.push_back(std::move(*v));
  }

  Valeur::Objet objet;
  objet.push_back({"sessions-par-identite", std::move(*sessions)});
  objet.push_back({"preKeys", Valeur(std::move(pre_cles))});
  if (etat.pre_cles_verifiees) {
    auto v = date(strategie, *etat.pre_cles_verifiees);
    if (!v) return std::unexpected(v.error());
    objet.push_back({"preKeysChecked", std::move(*v)});
  }
  objet.push_back({"ouvertures", Valeur(std::move(ouvertures))});
  return Valeur(std::move(objet));
}

std::optional<protocole::PaireKemHybride> cle_hybride_depuis_secret(protocole::VueOctets secret) {
  if (secret.size() != protocole::taille_graine_kem_hybride) return std::nullopt;
  return protocole::paire_kem_depuis_graine(secret);
}

void elaguer_sessions(protocole::TableDeSessions& sessions, double maintenant) {
  const double limite = maintenant - sept_jours;
  for (auto& [cle, liste] : sessions) {
    std::size_t garde = 0;
    for (std::size_t i = 0; i < liste.size(); ++i) {
      // A NaN date compares false both ways: such a session is dropped
      // (it could not be written anyway), unless it is the first.
      if (i == 0 || maintenant - liste[i].lastUsed <= sept_jours) {
        if (garde != i) liste[garde] = std::move(liste[i]);
        ++garde;
      }
    }
    liste.resize(garde);
    for (protocole::EtatCliquet& session : liste) {
      std::erase_if(session.skipped,
                    [limite](const protocole::CleSautee& c) { return !(c.date >= limite); });
    }
  }
}

}  // namespace orvath::coeur::messagerie
