#include "bureau/demarrage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curl/curl.h>
#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <memory>

#include "bureau/coeur/secret_scelle.hpp"
#include "bureau/entrees_sorties.hpp"
#include "coeur/dossier_prive.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

namespace {

std::atomic<const std::filesystem::path*> g_dossier_des_donnees{nullptr};
std::atomic<const std::filesystem::path*> g_dossier_demande{nullptr};

void fixer_une_fois(std::atomic<const std::filesystem::path*>& cellule, const std::filesystem::path& valeur) {
  auto copie = std::make_unique<const std::filesystem::path>(valeur);
  const std::filesystem::path* attendu = nullptr;
  if (cellule.compare_exchange_strong(attendu, copie.get())) (void)copie.release();  // kept for the process
}

std::string_view trim(std::string_view texte) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

// Creates `dossier` with its missing parents, each 0700 whatever the mask.
std::error_code creer_dossiers(const std::filesystem::path& dossier) {
  auto cree = coeur::creer_dossier_prive(dossier);
  return cree ? std::error_code() : cree.error();
}

// The log file, opened for appending: created 0600, closed to others when an
// earlier version left it open; a link or a file of another user in its
// place is not written to.
std::optional<Descripteur> ouvrir_le_journal(const std::filesystem::path& chemin) {
  Descripteur journal(::open(chemin.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (!journal.valide()) return std::nullopt;
  struct stat etat{};
  if (::fstat(journal.fd(), &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_uid != ::getuid()) return std::nullopt;
  if ((etat.st_mode & 077) != 0) (void)::fchmod(journal.fd(), 0600);
  return journal;
}

}  // namespace

PreparationDuCompte preparer_le_compte(const OptionsDeDemarrage& options,
                                       const EnvironnementDesDossiers& environnement,
                                       const Trousseau& trousseau) {
  PreparationDuCompte preparation;

  // Folders.
  std::optional<DossiersDeDonnees> dossiers;
  if (options.donnees) {
    fixer_une_fois(g_dossier_demande, *options.donnees);
    dossiers = dossiers_personnalises(*options.donnees);
  } else {
    dossiers = dossiers_de_donnees(environnement);
  }
  if (!dossiers) {
    preparation.erreur = std::string(texte_sans_dossier_personnel);
    return preparation;
  }
  fixer_une_fois(g_dossier_des_donnees, dossiers->donnees);

  // Secrets folder.
  if (dossiers->secrets.empty()) {
    preparation.erreur = "pas de dossier des secrets";
    return preparation;
  }
  if (const std::error_code erreur = creer_dossiers(dossiers->secrets)) {
    preparation.erreur = fmt::format("le dossier des secrets : {}", erreur.message());
    return preparation;
  }
  (void)creer_dossiers(dossiers->donnees);
  struct stat etat{};
  if (::stat(dossiers->secrets.c_str(), &etat) == 0 && S_ISDIR(etat.st_mode) && (etat.st_mode & 077) != 0) {
    (void)::chmod(dossiers->secrets.c_str(), 0700);
  }

  // Device key.
  auto cle = charger_cle_de_l_appareil(dossiers->secrets, dossiers->personnalise, trousseau);
  if (!cle) {
    preparation.erreur = std::move(cle.error());
    return preparation;
  }

  // Log file.
  auto compte = std::make_shared<DossiersDuCompte>();
  if (dossiers->journal.has_parent_path()) (void)creer_dossiers(dossiers->journal.parent_path());
  compte->journal_ouvert = ouvrir_le_journal(dossiers->journal);
  compte->donnees = dossiers->donnees;
  compte->zerval = dossiers->zerval;
  compte->journal = dossiers->journal;
  compte->secrets = dossiers->secrets;
  compte->personnalise = dossiers->personnalise;
  compte->cle = *cle;

  // The account's sealed secret.
  auto entropie = lire_secret_scelle(compte->secrets, compte->cle, "entropy");
  if (!entropie) {
    preparation.presence = {PresenceDuCompte::Genre::illisible, std::move(entropie.error().texte)};
  } else if (*entropie) {
    protocole::effacer(**entropie);
    preparation.presence.genre = PresenceDuCompte::Genre::present;
  }
  preparation.dossiers = std::move(compte);
  return preparation;
}

std::optional<std::string> hote_du_relais(std::string_view adresse) {
  // As the relay client builds its requests: the address without its
  // trailing "/", then the path.
  while (!adresse.empty() && adresse.back() == '/') adresse.remove_suffix(1);
  const std::string url = std::string(adresse) + "/v1/defi";
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> lue(curl_url(), &curl_url_cleanup);
  if (!lue || curl_url_set(lue.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  const auto partie = [&](CURLUPart quoi) -> std::optional<std::string> {
    char* texte = nullptr;
    if (curl_url_get(lue.get(), quoi, &texte, 0) != CURLUE_OK || texte == nullptr) return std::nullopt;
    std::string copie(texte);
    curl_free(texte);
    return copie;
  };
  const auto schema = partie(CURLUPART_SCHEME);
  if (!schema || (*schema != "http" && *schema != "https")) return std::nullopt;
  return partie(CURLUPART_HOST);
}

std::expected<std::optional<SurchargeDuRelais>, std::string> verifier_relais_d_essai(
    const std::optional<std::pair<std::string, std::string>>& relais) {
  if (!relais) return std::nullopt;
  // The host is the one libcurl will reach, not a prefix of the text: in
  // "http://localhost:1@127.0.0.2:8080", localhost is only a user name.
  const auto hote = hote_du_relais(relais->first);
  if (!hote || (*hote != "127.0.0.1" && *hote != "localhost")) {
    return std::unexpected(std::string(texte_relais_pas_local));
  }
  auto cle = donnees::decoder_base64(trim(relais->second), donnees::BitsRestants::DoiventEtreNuls);
  if (!cle) return std::unexpected(std::string(texte_cle_du_relais_illisible));
  return SurchargeDuRelais{relais->first, std::move(*cle)};
}

const std::filesystem::path* dossier_des_donnees() { return g_dossier_des_donnees.load(); }

const std::filesystem::path* dossier_donnees_demande() { return g_dossier_demande.load(); }

}  // namespace orvath::bureau
