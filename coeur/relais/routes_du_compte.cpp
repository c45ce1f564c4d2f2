// Under the sanitizers g++ 12 follows a settings value moved into the
// settings' optional through the standard library's variant and wrongly
// reports its members as maybe uninitialised. The warning is reported in
// the library's headers, so it is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "coeur/relais/routes_du_compte.hpp"

#include <system_error>

#include "coeur/reglages.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::relais {

using donnees::ValeurRequete;

namespace {

constexpr double un_jour = 86400;

void effacer(const std::filesystem::path& chemin) {
  std::error_code ignoree;
  std::filesystem::remove_all(chemin, ignoree);
}

boost::asio::awaitable<std::expected<std::vector<ValeurRequete>, ErreurDeModele>> catalogue(ClientRelais client,
                                                                                           AccesBoite acces) {
  auto requete = requete_relais_scellee(client, "/v1/modele/catalogue", ValeurRequete::objet(), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(ErreurDeModele(reponse.error()));
  const auto* modeles = reponse->est_objet() ? reponse->trouver("modeles") : nullptr;
  if (!modeles || !modeles->est_tableau()) co_return std::unexpected(ErreurDeModele(ReponseIncomplete{}));
  co_return modeles->elements();
}

boost::asio::awaitable<std::expected<protocole::Octets, ErreurDeModele>> morceau(ClientRelais client, AccesBoite acces,
                                                                                 ValeurRequete corps) {
  auto requete = requete_relais_scellee(client, "/v1/modele/morceau", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(ErreurDeModele(reponse.error()));
  const auto* donnees = reponse->est_objet() ? reponse->trouver("donnees") : nullptr;
  const std::string* texte = donnees ? donnees->comme_texte() : nullptr;
  auto octets = texte ? donnees::decoder_base64(*texte, donnees::BitsRestants::DoiventEtreNuls) : std::nullopt;
  if (!octets) co_return std::unexpected(ErreurDeModele(ReponseIncomplete{}));
  co_return std::move(*octets);
}

// Whether the relay accepted this very registration less than a day ago.
bool deja_enregistre(const Reglages& reglages, const std::string& empreinte, double maintenant) {
  const auto date = reglages.lire(reglage_date_notifications);
  const auto connue = reglages.lire(reglage_notifications);
  if (!date || date->genre() != donnees::ValeurPlist::Genre::Date || !connue ||
      connue->genre() != donnees::ValeurPlist::Genre::Texte || connue->texte() != empreinte) {
    return false;
  }
  const double ecart = maintenant - date->date().secondes;
  return ecart >= 0 && ecart < un_jour;
}

void memoriser_enregistrement(Reglages& reglages, const std::string& empreinte, double maintenant) {
  reglages.ecrire(reglage_notifications, donnees::ValeurPlist(empreinte));
  reglages.ecrire(reglage_date_notifications, donnees::ValeurPlist(donnees::DatePlist{maintenant}));
  reglages.enregistrer();
}

// Everything the removal erases on this device, in order, whatever the
// relay answered; `probleme` is the relay's failure text, if any.
void effacer_le_compte(const std::filesystem::path& dossier, Reglages& reglages, const ServicesDEffacement& services,
                       const std::optional<std::string>& probleme) {
  for (const char* nom : {"reception", "reception.verrou", "etat", "accuses", "recus", "de-cote", "apercus",
                          "annuaire", "communautes"}) {
    effacer(dossier / nom);
  }
  if (services.vider_vignettes) services.vider_vignettes();
  if (services.effacer_cle_de_signature) services.effacer_cle_de_signature();
  if (services.effacer_secret_du_compte) {
    for (const char* secret : {"entropy", "device", "backup", "invitations", "pendingContacts", "callTokens"}) {
      services.effacer_secret_du_compte(secret);
    }
  }
  if (services.oublier_annuaire) services.oublier_annuaire();
  if (services.effacer_secret) services.effacer_secret("partage");
  if (services.liste_des_communautes && services.retirer_communaute) {
    for (const auto& communaute : services.liste_des_communautes()) services.retirer_communaute(communaute);
  }
  regler_sauvegarde_systeme(reglages, dossier, false);
  reglages.ecrire("messagerie-sauvegarde-messages", std::nullopt);
  reglages.ecrire("messagerie-sauvegarde-messages-omis", std::nullopt);
  reglages.enregistrer();
  if (services.marquer_compte_vide) services.marquer_compte_vide(probleme);
}

}  // namespace

std::string empreinte_de_notifications(const EnregistrementPush& enregistrement, protocole::VueOctets boite,
                                       std::string_view adresse_du_relais) {
  std::string texte = enregistrement.canal + " " + enregistrement.jeton;
  if (enregistrement.voip) texte += " " + *enregistrement.voip;
  texte += " " + donnees::encoder_base64(boite) + " " + std::string(adresse_du_relais);
  return protocole::en_hexa(protocole::empreinte(protocole::octets_du_texte(texte)));
}

boost::asio::awaitable<void> enregistrer_notifications(const ClientRelais& client, const AccesBoite& acces,
                                                       std::optional<EnregistrementPush> enregistrement,
                                                       Reglages& reglages, double maintenant) {
  if (!enregistrement) co_return;
  const auto empreinte = empreinte_de_notifications(*enregistrement, acces.boite, client.adresse());
  if (deja_enregistre(reglages, empreinte, maintenant)) co_return;
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("canal", enregistrement->canal);
  corps.inserer("jeton", enregistrement->jeton);
  if (enregistrement->voip) corps.inserer("voip", *enregistrement->voip);
  auto requete = requete_relais_scellee(client, "/v1/appareil/notifications", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return;
  memoriser_enregistrement(reglages, empreinte, maintenant);
}

void regler_sauvegarde_systeme(Reglages& reglages, const std::filesystem::path& dossier, bool active) {
  ecrire_reglage(reglages, reglage_sauvegarde_systeme, donnees::ValeurPlist(active));
  if (active) return;
  const auto parent = dossier.has_parent_path() ? dossier.parent_path() : dossier;
  std::error_code ignoree;
  std::filesystem::remove(parent / "sauvegarde" / "messagerie.zerval", ignoree);
}

boost::asio::awaitable<std::expected<void, std::string>> supprimer_cet_appareil(const ClientRelais& client,
                                                                                const AccesBoite& acces,
                                                                                std::filesystem::path dossier,
                                                                                Reglages& reglages,
                                                                                ServicesDEffacement services) {
  if (services.vider_tables_du_moteur) services.vider_tables_du_moteur();
  effacer(dossier.empty() ? std::filesystem::path("suggestions.json") : dossier / "suggestions.json");

  auto requete = requete_relais_scellee(client, "/v1/appareil/supprimer", ValeurRequete::objet(), &acces);
  auto reponse = co_await std::move(requete);
  std::optional<std::string> probleme;
  if (!reponse) probleme = texte_erreur_relais(reponse.error());
  effacer_le_compte(dossier, reglages, services, probleme);
  if (probleme) co_return std::unexpected(std::move(*probleme));
  co_return std::expected<void, std::string>{};
}

boost::asio::awaitable<std::expected<ValeurRequete, std::string>> requete_moderation(const ClientRelais& client,
                                                                                    const AccesBoite& acces,
                                                                                    std::string_view chemin,
                                                                                    ValeurRequete corps) {
  auto requete = requete_relais_scellee(client, chemin, std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(texte_erreur_relais(reponse.error()));
  co_return std::move(*reponse);
}

std::optional<std::string> erreur_gif(const ErreurDuRelais& erreur) {
  switch (erreur.genre) {
    case GenreErreurDuRelais::TropDEssais:
      return "Trop de GIF demandés : réessayez dans un moment.";
    case GenreErreurDuRelais::Invalide:
      if (erreur.texte == "indisponible") return std::nullopt;
      break;
    case GenreErreurDuRelais::Illisible:
      return std::nullopt;
    default:
      break;
  }
  return texte_erreur_relais(erreur);
}

boost::asio::awaitable<std::expected<ValeurRequete, std::optional<std::string>>> requete_gif(
    const ClientRelais& client, std::string_view chemin, ValeurRequete corps) {
  auto requete = requete_relais_scellee(client, chemin, std::move(corps));
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(erreur_gif(reponse.error()));
  co_return std::move(*reponse);
}

boost::asio::awaitable<std::expected<std::vector<ValeurRequete>, ErreurDeModele>>
SourceDeModelesDuRelais::catalogue_des_modeles() const {
  // The task owns copies of the handles: it may outlive this source.
  return catalogue(client_, acces_);
}

boost::asio::awaitable<std::expected<protocole::Octets, ErreurDeModele>> SourceDeModelesDuRelais::morceau_de_modele(
    std::string modele, std::string version, std::string nom, std::int64_t debut, std::int64_t taille) const {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("modele", std::move(modele));
  corps.inserer("version", std::move(version));
  corps.inserer("nom", std::move(nom));
  corps.inserer("debut", debut);
  corps.inserer("taille", taille);
  return morceau(client_, acces_, std::move(corps));
}

}  // namespace orvath::coeur::relais
