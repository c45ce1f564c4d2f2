#include "bureau/coeur/hote_du_compte.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>

#include "bureau/coeur/secret_scelle.hpp"
#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/signature.hpp"

namespace orvath::bureau {

namespace {

constexpr std::string_view ad_signature = "orvath-blob-signature";
constexpr std::string_view ad_quantique = "orvath-blob-quantique";
constexpr std::string_view texte_cles_illisibles = "les clés de signature de cet appareil ne s'ouvrent pas";

protocole::VueOctets vue(std::string_view texte) {
  return {reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()};
}

std::optional<protocole::Octets> sceller(const protocole::Cle32& cle, protocole::VueOctets clair,
                                         std::string_view associees) {
  protocole::Nonce nonce;
  protocole::tirer_octets(nonce);
  return protocole::sceller_aes_gcm(cle, nonce, clair, vue(associees));
}

std::string horodatage_local() {
  const time_t maintenant = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&maintenant, &local) == nullptr) return "0000-00-00 00:00:00";
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

bool nom_de_secret_valide(std::string_view nom) {
  if (nom.empty() || nom.size() > 64) return false;
  for (const char c : nom) {
    const bool permis = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
    if (!permis) return false;
  }
  return true;
}

HoteDuCompte::HoteDuCompte(std::shared_ptr<const DossiersDuCompte> dossiers) : dossiers_(std::move(dossiers)) {}

std::expected<std::optional<std::string>, std::string> HoteDuCompte::lire_secret(std::string_view nom) {
  if (!nom_de_secret_valide(nom)) return std::unexpected(fmt::format("nom de secret refusé : « {} »", nom));
  auto lu = lire_secret_scelle(dossiers_->secrets, dossiers_->cle, nom);
  if (!lu) return std::unexpected(std::move(lu.error().texte));
  if (!*lu) return std::optional<std::string>();
  std::string texte((*lu)->begin(), (*lu)->end());
  protocole::effacer(**lu);
  return std::optional<std::string>(std::move(texte));
}

std::expected<void, std::string> HoteDuCompte::ecrire_secret(std::string_view nom, std::string_view texte) {
  if (!nom_de_secret_valide(nom)) return std::unexpected(fmt::format("nom de secret refusé : « {} »", nom));
  auto scelle = sceller(dossiers_->cle, vue(texte), {});
  if (!scelle) return std::unexpected(fmt::format("le secret « {} » ne se scelle pas", nom));

  std::array<std::uint8_t, 8> tirage;
  protocole::tirer_octets(tirage);
  std::string suffixe;
  for (const std::uint8_t o : tirage) suffixe += fmt::format("{:02x}", o);
  const std::filesystem::path final = dossiers_->secrets / nom;
  const std::filesystem::path temporaire = dossiers_->secrets / fmt::format(".{}.{}.tmp", nom, suffixe);
  const auto echec = [&](int erreur) {
    ::unlink(temporaire.c_str());
    return std::unexpected(fmt::format("le secret « {} » ne s'écrit pas : {}", nom, texte_systeme(erreur)));
  };
  Descripteur fichier(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fichier.valide()) {
    return std::unexpected(fmt::format("le secret « {} » ne s'écrit pas : {}", nom, texte_systeme(errno)));
  }
  const std::string_view octets(reinterpret_cast<const char*>(scelle->data()), scelle->size());
  if (!ecrire_tout(fichier.fd(), octets) || ::fsync(fichier.fd()) != 0) return echec(errno);
  fichier.fermer();
  if (::rename(temporaire.c_str(), final.c_str()) != 0) return echec(errno);
  Descripteur dossier(::open(dossiers_->secrets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dossier.valide()) (void)::fsync(dossier.fd());
  return {};
}

std::optional<std::string> HoteDuCompte::secret_abime(std::string_view nom) {
  if (!nom_de_secret_valide(nom)) return std::nullopt;
  auto lu = lire_secret_scelle(dossiers_->secrets, dossiers_->cle, nom);
  if (lu) {
    if (*lu) protocole::effacer(**lu);
    return std::nullopt;
  }
  if (!lu.error().abime) return std::nullopt;
  return fmt::format("{} : {}", (dossiers_->secrets / nom).string(), lu.error().texte);
}

std::expected<std::string, std::string> HoteDuCompte::mettre_de_cote(std::string_view nom) {
  if (!nom_de_secret_valide(nom)) return std::unexpected(fmt::format("nom de secret refusé : « {} »", nom));
  const std::filesystem::path source = dossiers_->secrets / nom;
  for (int n = 1; n < 100; ++n) {
    const std::filesystem::path cible =
        dossiers_->secrets / (n == 1 ? fmt::format("{}.illisible", nom) : fmt::format("{}.illisible-{}", nom, n));
    // Never over an earlier damaged copy.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) {
      Descripteur dossier(::open(dossiers_->secrets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (dossier.valide()) (void)::fsync(dossier.fd());
      return cible.string();
    }
    if (errno != EEXIST) return std::unexpected(fmt::format("{} : {}", source.string(), texte_systeme(errno)));
  }
  return std::unexpected(fmt::format("{} : trop de copies déjà mises de côté", source.string()));
}

std::expected<void, std::string> HoteDuCompte::effacer_secret(std::string_view nom) {
  if (!nom_de_secret_valide(nom)) return std::unexpected(fmt::format("nom de secret refusé : « {} »", nom));
  if (::unlink((dossiers_->secrets / nom).c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(fmt::format("le secret « {} » ne s'efface pas : {}", nom, texte_systeme(errno)));
  }
  Descripteur dossier(::open(dossiers_->secrets.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dossier.valide()) (void)::fsync(dossier.fd());
  return {};
}

std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string>
HoteDuCompte::creer_cles_appareil() {
  // A scalar outside [1, n-1] (about one draw in 2^32) is drawn again.
  for (;;) {
    protocole::Cle32 scalaire = protocole::tirer_cle();
    protocole::Cle32 graine = protocole::tirer_cle();
    if (!protocole::paire_depuis_cles(scalaire, graine)) continue;
    auto signature = sceller(dossiers_->cle, scalaire, ad_signature);
    auto quantique = sceller(dossiers_->cle, graine, ad_quantique);
    if (!signature || !quantique) return std::unexpected(std::string(texte_cles_illisibles));
    return std::pair{protocole::secret_depuis(*signature), protocole::secret_depuis(*quantique)};
  }
}

std::expected<coeur::messagerie::ClesDeLAppareil, std::string> HoteDuCompte::ouvrir_cles_appareil(
    protocole::VueOctets blob_signature, protocole::VueOctets blob_quantique) {
  auto scalaire = protocole::ouvrir_valeur_scellee(dossiers_->cle, blob_signature, vue(ad_signature));
  auto graine = protocole::ouvrir_valeur_scellee(dossiers_->cle, blob_quantique, vue(ad_quantique));
  std::optional<protocole::PaireDeSignature> lue;
  if (scalaire && graine) lue = protocole::paire_depuis_cles(*scalaire, *graine);
  if (scalaire) protocole::effacer(*scalaire);
  if (graine) protocole::effacer(*graine);
  if (!lue) return std::unexpected(std::string(texte_cles_illisibles));

  return coeur::messagerie::cles_de_la_paire(std::make_shared<const protocole::PaireDeSignature>(std::move(*lue)));
}

void HoteDuCompte::avertir(std::string ligne) {
  journal("orvath::coeur").warn("{}", ligne);
  ecrire_au_journal(ligne);
}

void HoteDuCompte::journaliser(std::string ligne) {
  journal("orvath::coeur").info("{}", ligne);
  ecrire_au_journal(ligne);
}

void HoteDuCompte::ecrire_au_journal(const std::string& ligne) {
  if (!dossiers_->journal_ouvert) return;
  const std::string texte = horodatage_local() + " " + ligne + "\n";
  std::lock_guard garde(journal_);
  (void)ecrire_tout(dossiers_->journal_ouvert->fd(), texte);
}

}  // namespace orvath::bureau
