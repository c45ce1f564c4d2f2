#include "coeur/messagerie/sessions_du_registre.hpp"

#include <fmt/format.h>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<protocole::TableDeSessions, ErreurJson> lire_sessions_par_identite(
    Valeur valeur, const JournalDesSessions& journal) {
  if (!valeur.est_liste()) return std::unexpected(donnees::erreur_de_type(valeur, "une liste"));
  std::span<Valeur> elements = valeur.liste();
  if (elements.size() % 2 != 0) {
    return std::unexpected(ErreurJson::lecture("dictionnaire à plat : une clé sans valeur"));
  }
  protocole::TableDeSessions table;
  for (std::size_t i = 0; i < elements.size(); i += 2) {
    const Valeur& cle = elements[i];
    if (!cle.est_texte()) return std::unexpected(donnees::erreur_de_type(cle, "un texte"));
    auto octets = donnees::decoder_base64(cle.texte(), donnees::BitsRestants::DoiventEtreNuls);
    if (!octets) return std::unexpected(ErreurJson::lecture("base64"));
    Valeur& liste = elements[i + 1];
    if (!liste.est_liste()) return std::unexpected(donnees::erreur_de_type(liste, "une liste"));
    protocole::ListeDeSessions sessions;
    std::size_t rang = 0;
    for (Valeur& element : liste.liste()) {
      ++rang;
      auto etat = element.est_objet()
                      ? protocole::lire_etat_cliquet(std::move(element))
                      : std::expected<protocole::EtatCliquet, ErreurJson>(
                            std::unexpected(donnees::erreur_de_type(element, "un objet")));
      if (!etat) {
        // The error texts of the record reader name members and kinds,
        // never a value: nothing secret reaches the journal.
        if (journal) {
          journal(fmt::format("session illisible mise de côté (appareil {}, rang {}) : {}",
                              cle.texte(), rang, etat.error().affichage()));
        }
        continue;
      }
      sessions.push_back(std::move(*etat));
    }
    table.emplace_back(std::move(*octets), std::move(sessions));
  }
  return table;
}

std::expected<Valeur, ErreurJson> ecrire_sessions_par_identite(
    const protocole::TableDeSessions& table) {
  Valeur::Liste plat;
  plat.reserve(table.size() * 2);
  for (const auto& [cle, sessions] : table) {
    plat.emplace_back(donnees::encoder_base64(cle));
    Valeur::Liste liste;
    liste.reserve(sessions.size());
    for (const protocole::EtatCliquet& etat : sessions) {
      auto objet = protocole::ecrire_etat_cliquet(etat);
      if (!objet) return std::unexpected(objet.error());
      liste.push_back(std::move(*objet));
    }
    plat.emplace_back(std::move(liste));
  }
  return Valeur(std::move(plat));
}

}  // namespace orvath::coeur::messagerie
