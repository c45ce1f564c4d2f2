#include "bureau/coeur/plateforme.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "bureau/coeur/image_reduite.hpp"
#include "bureau/coeur/secret_scelle.hpp"
#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/journal.hpp"
#include "bureau/processus.hpp"
#include "coeur/espaces_unicode.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/fil/un_coup.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/utf8.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/p256.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutine below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace {

using Octets = std::vector<std::uint8_t>;

constexpr std::string_view prefixe_d_alias = "zerval-signature-";

// The P-256 private key as PKCS#8 version 1 with its public point: the
// header up to the scalar, then the tag of the public point.
constexpr std::array<std::uint8_t, 36> entete_pkcs8 = {
    0x30, 0x81, 0x87, 0x02, 0x01, 0x00, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01, 0x06,
    0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x04, 0x6d, 0x30, 0x6b, 0x02, 0x01, 0x01, 0x04, 0x20};
constexpr std::array<std::uint8_t, 5> etiquette_du_point = {0xa1, 0x44, 0x03, 0x42, 0x00};
// The DER SubjectPublicKeyInfo of a P-256 key, before its point.
constexpr std::array<std::uint8_t, 26> entete_spki = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                                      0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                                      0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};
// What stands before the private scalar in the document.
constexpr std::array<std::uint8_t, 5> avant_le_scalaire = {0x02, 0x01, 0x01, 0x04, 0x20};

constexpr std::size_t taille_spki = entete_spki.size() + 65;
constexpr std::size_t taille_pkcs8 = entete_pkcs8.size() + 32 + etiquette_du_point.size() + 65;
static_assert(taille_pkcs8 == 138 && taille_spki == 91);

std::span<const std::uint8_t> vue(std::string_view texte) {
  return {reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()};
}

// The whole file, never through a symbolic link; nothing when it does not
// exist; the system error otherwise.
std::expected<std::optional<Octets>, int> lire_fichier(const std::filesystem::path& chemin) {
  Descripteur fichier(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fichier.valide()) {
    if (errno == ENOENT) return std::nullopt;
    return std::unexpected(errno);
  }
  Octets contenu;
  std::uint8_t tampon[8192];
  for (;;) {
    const ssize_t n = ::read(fichier.fd(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    contenu.insert(contenu.end(), tampon, tampon + n);
  }
  return std::optional<Octets>(std::move(contenu));
}

std::expected<void, std::string> ecrire_durablement(const std::filesystem::path& chemin,
                                                    std::span<const std::uint8_t> octets) {
  auto ecrit = donnees::ecrire_fichier_durable_avec_dossiers(chemin, octets);
  if (!ecrit) return std::unexpected(ecrit.error().texte);
  return {};
}

// nonce ‖ ciphertext ‖ tag under `cle`, a fresh nonce from the thread's
// random source.
std::optional<Octets> sceller(const protocole::Cle32& cle, std::span<const std::uint8_t> clair) {
  protocole::Nonce nonce;
  protocole::tirer_octets(nonce);
  return protocole::sceller_aes_gcm(cle, nonce, clair, {});
}

std::string horodatage_local() {
  const time_t maintenant = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&maintenant, &local) == nullptr) return "0000-00-00 00:00:00";
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

std::string nouvel_alias() {
  std::array<std::uint8_t, 16> tirage;
  protocole::tirer_octets(tirage);
  std::string hex;
  for (std::size_t i = 0; i < tirage.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex.push_back('-');
    hex += fmt::format("{:02x}", tirage[i]);
  }
  return std::string(prefixe_d_alias) + hex;
}

// The first line's worth of a small system file, trimmed; empty when
// unreadable.
std::string lire_fait(const std::filesystem::path& chemin) {
  auto lu = lire_fichier(chemin);
  if (!lu || !*lu) return {};
  const std::string texte((*lu)->begin(), (*lu)->end());
  return std::string(coeur::rogner_espaces(texte));
}

}  // namespace

Plateforme::Plateforme(std::shared_ptr<const DossiersDuCompte> dossiers, std::filesystem::path donnees,
                       std::optional<std::filesystem::path> temporaire, OptionsDeLaPlateforme options)
    : dossiers_(std::move(dossiers)),
      donnees_(std::move(donnees)),
      temporaire_(std::move(temporaire)),
      options_(std::move(options)) {}

std::filesystem::path Plateforme::chemin(std::string_view nom) const {
  return dossiers_->secrets / nom_de_fichier_du_secret(nom);
}

// --- Secrets --------------------------------------------------------------------

std::expected<std::optional<Octets>, std::string> Plateforme::lire_secret_en_octets(std::string_view nom) {
  auto lu = lire_secret_scelle(dossiers_->secrets, dossiers_->cle, nom);
  if (!lu) return std::unexpected(std::move(lu.error().texte));
  return std::move(*lu);
}

std::expected<void, std::string> Plateforme::ecrire_secret_en_octets(std::string_view nom,
                                                                    std::span<const std::uint8_t> octets) {
  auto scelle = sceller(dossiers_->cle, octets);
  if (!scelle) return std::unexpected(fmt::format("le secret {} : la clé locale est refusée", nom));
  auto ecrit = ecrire_durablement(chemin(nom), *scelle);
  if (!ecrit) return std::unexpected(fmt::format("le secret {} : {}", nom, ecrit.error()));
  return {};
}

std::optional<std::string> Plateforme::secret_abime(std::string_view nom) {
  auto lu = lire_secret_scelle(dossiers_->secrets, dossiers_->cle, nom);
  if (lu) {
    if (*lu) protocole::effacer(**lu);
    return std::nullopt;
  }
  if (!lu.error().abime) return std::nullopt;
  return fmt::format("{} : {}", chemin(nom).string(), lu.error().texte);
}

namespace {

void synchroniser_le_dossier(const std::filesystem::path& dossier) {
  Descripteur d(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) (void)::fsync(d.fd());
}

}  // namespace

std::expected<std::string, std::string> Plateforme::mettre_de_cote(std::string_view nom) {
  const std::filesystem::path source = chemin(nom);
  for (int n = 1; n < 100; ++n) {
    std::filesystem::path cible = source;
    cible += n == 1 ? std::string(".illisible") : fmt::format(".illisible-{}", n);
    // Never over an earlier damaged copy.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) {
      synchroniser_le_dossier(dossiers_->secrets);
      return cible.string();
    }
    if (errno != EEXIST) return std::unexpected(fmt::format("{} : {}", source.string(), texte_systeme(errno)));
  }
  return std::unexpected(fmt::format("{} : trop de copies déjà mises de côté", source.string()));
}

std::expected<void, std::string> Plateforme::effacer_secret(std::string_view nom) {
  if (::unlink(chemin(nom).c_str()) != 0 && errno != ENOENT) {
    return std::unexpected(fmt::format("le secret {} ne s'efface pas : {}", nom, texte_systeme(errno)));
  }
  synchroniser_le_dossier(dossiers_->secrets);
  return {};
}

std::expected<std::optional<std::string>, std::string> Plateforme::lire_secret(std::string_view nom) {
  auto lu = lire_secret_en_octets(nom);
  if (!lu) return std::unexpected(std::move(lu.error()));
  if (!*lu) return std::optional<std::string>();
  std::string texte((*lu)->begin(), (*lu)->end());
  protocole::effacer(**lu);
  return std::optional<std::string>(std::move(texte));
}

std::expected<void, std::string> Plateforme::ecrire_secret(std::string_view nom, std::string_view texte) {
  return ecrire_secret_en_octets(nom, vue(texte));
}

// --- Device key -----------------------------------------------------------------

std::expected<std::pair<std::string, Octets>, std::string> Plateforme::creer_cle_d_appareil() {
  protocole::Cle32 scalaire;
  protocole::Cle32 graine;
  // A scalar outside [1, n-1] (about one draw in 2^32) is drawn again.
  for (;;) {
    scalaire = protocole::tirer_cle();
    graine = protocole::tirer_cle();
    if (protocole::p256_scalaire_valide(scalaire)) break;
  }
  auto paire = protocole::paire_depuis_cles(scalaire, graine);
  if (!paire) return std::unexpected(std::string("clés neuves illisibles"));
  const auto point = std::span<const std::uint8_t>(paire->publique()).first<65>();

  // Each piece at its place in a buffer of the document's size.
  protocole::OctetsSecrets document(taille_pkcs8);
  auto ecrire = document.begin();
  ecrire = std::copy(entete_pkcs8.begin(), entete_pkcs8.end(), ecrire);
  ecrire = std::copy(scalaire.data(), scalaire.data() + scalaire.size(), ecrire);
  ecrire = std::copy(etiquette_du_point.begin(), etiquette_du_point.end(), ecrire);
  std::copy(point.begin(), point.end(), ecrire);
  Octets publique(taille_spki);
  std::copy(point.begin(), point.end(), std::copy(entete_spki.begin(), entete_spki.end(), publique.begin()));

  const std::string alias = nouvel_alias();
  auto prive = ecrire_secret_en_octets("cle-" + alias, document);
  if (!prive) return std::unexpected(fmt::format("la clé de l'appareil : {}", prive.error()));
  auto ecrit = ecrire_durablement(chemin("publique-" + alias), publique);
  if (!ecrit) return std::unexpected(fmt::format("la clé de l'appareil : {}", ecrit.error()));

  auto scellee = sceller(dossiers_->cle, graine);
  if (!scellee) return std::unexpected(std::string("clés neuves illisibles"));
  return std::pair{alias, std::move(*scellee)};
}

std::expected<CleDAppareil, std::string> Plateforme::charger_cle_d_appareil(std::span<const std::uint8_t> alias_lu,
                                                                            std::span<const std::uint8_t> scellee) {
  const std::string alias(alias_lu.begin(), alias_lu.end());
  if (!donnees::est_utf8_valide(alias)) return std::unexpected(std::string("alias illisible"));

  const std::string nom_publique = "publique-" + alias;
  auto publique = lire_fichier(chemin(nom_publique));
  if (!publique) return std::unexpected(fmt::format("{} : {}", nom_publique, texte_systeme(publique.error())));
  if (!*publique) return std::unexpected(fmt::format("{} : {}", nom_publique, texte_systeme(ENOENT)));
  if ((*publique)->size() != taille_spki || !std::equal(entete_spki.begin(), entete_spki.end(), (*publique)->begin())) {
    return std::unexpected(std::string("clé publique illisible"));
  }

  const std::string nom_privee = "cle-" + alias;
  auto privee = lire_fichier(chemin(nom_privee));
  if (!privee) return std::unexpected(fmt::format("{} : {}", nom_privee, texte_systeme(privee.error())));
  if (!*privee) return std::unexpected(fmt::format("{} : {}", nom_privee, texte_systeme(ENOENT)));
  auto document = protocole::ouvrir_valeur_scellee(dossiers_->cle, **privee, {});
  if (!document) return std::unexpected(std::string("la clé de l'appareil ne s'ouvre pas"));
  const protocole::OctetsSecrets doc = protocole::secret_depuis(*document);
  protocole::effacer(*document);

  std::optional<protocole::Cle32> scalaire;
  for (std::size_t i = 0; i + avant_le_scalaire.size() + 32 <= doc.size(); ++i) {
    if (std::equal(avant_le_scalaire.begin(), avant_le_scalaire.end(), doc.begin() + static_cast<std::ptrdiff_t>(i))) {
      scalaire = protocole::Cle32::depuis({doc.data() + i + avant_le_scalaire.size(), 32});
      break;
    }
  }
  if (!scalaire) return std::unexpected(std::string("clé privée illisible"));

  auto graine = protocole::ouvrir_valeur_scellee(dossiers_->cle, scellee, {});
  if (!graine) return std::unexpected(std::string("la clé quantique ne s'ouvre pas"));
  auto paire = protocole::paire_depuis_cles(*scalaire, *graine);
  protocole::effacer(*graine);
  if (!paire) return std::unexpected(std::string("clés de signature illisibles"));

  CleDAppareil cle;
  std::copy_n(paire->publique().begin(), 65, cle.point.begin());
  if (!std::equal(cle.point.begin(), cle.point.end(), (*publique)->end() - 65)) {
    return std::unexpected(std::string("la clé de l'appareil ne correspond pas à sa clé publique"));
  }
  std::copy(paire->publique().begin() + 65, paire->publique().end(), cle.cle_mldsa.begin());
  cle.alias = alias;
  cle.graine_scellee.assign(scellee.begin(), scellee.end());
  cle.paire = std::make_shared<const protocole::PaireDeSignature>(std::move(*paire));
  return cle;
}

void Plateforme::effacer_cle_d_appareil(std::span<const std::uint8_t> alias_lu) {
  const std::string alias(alias_lu.begin(), alias_lu.end());
  if (!donnees::est_utf8_valide(alias) || !alias.starts_with(prefixe_d_alias)) return;
  (void)::unlink(chemin("cle-" + alias).c_str());
  (void)::unlink(chemin("publique-" + alias).c_str());
}

std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string>
Plateforme::creer_cles_appareil() {
  auto cree = creer_cle_d_appareil();
  if (!cree) return std::unexpected(std::move(cree.error()));
  return std::pair{protocole::secret_depuis(vue(cree->first)), protocole::secret_depuis(cree->second)};
}

std::expected<coeur::messagerie::ClesDeLAppareil, std::string> Plateforme::ouvrir_cles_appareil(
    protocole::VueOctets blob_signature, protocole::VueOctets blob_quantique) {
  auto cle = charger_cle_d_appareil(blob_signature, blob_quantique);
  if (!cle) return std::unexpected(std::move(cle.error()));
  return coeur::messagerie::cles_de_la_paire(std::move(cle->paire));
}

// --- Images ---------------------------------------------------------------------

std::optional<Octets> Plateforme::reduire_en_jpeg(std::span<const std::uint8_t> image, std::uint32_t cote,
                                                  std::span<const double> qualites, std::size_t limite) {
  return images::reduire_en_jpeg(image, cote, qualites, limite);
}

std::optional<Octets> Plateforme::vignette_carree(std::span<const std::uint8_t> image, std::uint32_t cote,
                                                  std::size_t limite) {
  return images::vignette_carree(image, cote, limite);
}

std::optional<Octets> Plateforme::reduire_en_png(std::span<const std::uint8_t> image, std::uint32_t cote) {
  return images::reduire_en_png(image, cote);
}

// --- Machine --------------------------------------------------------------------

std::string Plateforme::nom_de_l_appareil() const {
  const std::string nom = lire_fait(options_.nom_d_hote);
  return nom.empty() ? std::string("Linux") : fmt::format("{} (Linux)", nom);
}

std::optional<std::string> Plateforme::identifiant_de_la_machine() const {
  std::string id = lire_fait(options_.identifiant_machine);
  if (id.empty()) return std::nullopt;
  return id;
}

VerificationDuProprietaire Plateforme::verifier_le_proprietaire(std::string) const {
  VerificationDuProprietaire v;
  v.programmes_ = options_.programmes_d_authentification;
  v.commandes_ = options_.commandes_autorisees;
  return v;
}

namespace {

std::expected<void, std::string> verifier(const std::vector<std::filesystem::path>& programmes,
                                          const std::vector<std::filesystem::path>& commandes) {
  const auto premier = [](const std::vector<std::filesystem::path>& candidats) -> std::optional<std::filesystem::path> {
    for (const auto& c : candidats) {
      if (::access(c.c_str(), F_OK) == 0) return c;
    }
    return std::nullopt;
  };
  const auto programme = premier(programmes);
  if (!programme) return std::unexpected(std::string(texte_sans_pkexec));
  const std::filesystem::path commande = premier(commandes).value_or("/bin/true");

  LancementDeProcessus lancement;
  lancement.programme = programme->string();
  lancement.arguments = {"--disable-internal-agent", commande.string()};
  lancement.capturer = false;
  const auto sortie = executer_processus(lancement);
  if (!sortie || !sortie->termine) return std::unexpected(std::string(texte_verification_echouee));
  if (sortie->statut == 0) return {};
  if (sortie->statut == 126) return std::unexpected(std::string(texte_verification_annulee));
  return std::unexpected(std::string(texte_verification_echouee));
}

}  // namespace

boost::asio::awaitable<std::expected<void, std::string>> VerificationDuProprietaire::attendre() {
  using Issue = std::expected<void, std::string>;
  auto [envoi, reception] = coeur::fil::UnCoup<Issue>::creer();
  auto fil = coeur::lancer_fil("orvath-proprietaire", coeur::pile_par_defaut,
                               [programmes = programmes_, commandes = commandes_,
                                envoi = std::make_shared<coeur::fil::UnCoup<Issue>::Envoyeur>(std::move(envoi))] {
                                 envoi->envoyer(verifier(programmes, commandes));
                               });
  if (fil) fil->detacher();
  auto attente = reception.recevoir();
  std::optional<Issue> issue = co_await std::move(attente);
  if (!issue) co_return std::unexpected(std::string(texte_verification_arretee));
  co_return std::move(*issue);
}

// --- Log ------------------------------------------------------------------------

void Plateforme::journaliser(std::string ligne) {
  journal("orvath::coeur").info("{}", ligne);
  ecrire_au_journal(ligne);
}

void Plateforme::avertir(std::string ligne) {
  journal("orvath::coeur").warn("{}", ligne);
  ecrire_au_journal(ligne);
}

void Plateforme::ecrire_au_journal(const std::string& ligne) {
  if (!dossiers_->journal_ouvert) return;
  const std::string texte = horodatage_local() + " " + ligne + "\n";
  std::lock_guard garde(journal_);
  (void)ecrire_tout(dossiers_->journal_ouvert->fd(), texte);
}

}  // namespace orvath::bureau
