#include "bureau/cle_appareil.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <vector>

#include "bureau/descripteur.hpp"
#include "bureau/entrees_sorties.hpp"
#include "bureau/processus.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/utf8.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::bureau {

namespace {

constexpr std::string_view nom_du_fichier = ".enveloppe";
constexpr std::string_view nom_du_temporaire = ".enveloppe.tmp";

const std::vector<std::string> attributs{"service", "Orvath", "compte", "cle-de-l-appareil"};

std::string_view trim(std::string_view texte) {
  const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!texte.empty() && blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

// The key's bytes when the text is the canonical Base64 of 32 bytes.
std::optional<CleDeLAppareil> cle_de_base64(std::string_view texte) {
  auto octets = donnees::decoder_base64(texte, donnees::BitsRestants::DoiventEtreNuls);
  if (!octets) return std::nullopt;
  auto cle = CleDeLAppareil::depuis(*octets);
  protocole::effacer(*octets);
  return cle;
}

std::string detail_de_l_erreur(std::string_view erreurs) {
  std::string_view ligne = erreurs.substr(0, erreurs.find('\n'));
  if (ligne.ends_with('\r')) ligne.remove_suffix(1);
  if (ligne.empty()) return "pas de réponse";
  std::string detail(ligne);
  constexpr std::string_view prefixe = "secret-tool: ";
  for (std::size_t position = detail.find(prefixe); position != std::string::npos; position = detail.find(prefixe)) {
    detail.erase(position, prefixe.size());
  }
  return detail;
}

// At most 33 bytes of a key file: enough to know whether it holds exactly
// 32. The error number when it cannot be opened or read.
std::expected<std::vector<std::uint8_t>, int> lire_fichier_de_cle(const std::filesystem::path& chemin) {
  Descripteur fichier(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fichier.valide()) return std::unexpected(errno);
  std::vector<std::uint8_t> octets(33);
  std::size_t lus = 0;
  while (lus < octets.size()) {
    const ssize_t n = ::read(fichier.fd(), octets.data() + lus, octets.size() - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int erreur = errno;
      protocole::effacer(octets);
      return std::unexpected(erreur);
    }
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  octets.resize(lus);
  return octets;
}

std::expected<CleDeLAppareil, std::string> creer_fichier_de_cle(const std::filesystem::path& secrets) {
  auto cle = nouvelle_cle_de_l_appareil(secrets);
  if (!cle) return cle;
  const std::filesystem::path temporaire = secrets / nom_du_temporaire;
  Descripteur fichier(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  // A file left by an earlier try keeps its own mode: it is set again.
  if (!fichier.valide() || ::fchmod(fichier.fd(), 0600) != 0) return std::unexpected(texte_erreur_cle(errno));
  const std::string_view octets(reinterpret_cast<const char*>(cle->data()), cle->size());
  if (!ecrire_tout(fichier.fd(), octets) || ::fsync(fichier.fd()) != 0) {
    return std::unexpected(texte_erreur_cle(errno));
  }
  fichier.fermer();
  if (::rename(temporaire.c_str(), (secrets / nom_du_fichier).c_str()) != 0) {
    return std::unexpected(texte_erreur_cle(errno));
  }
  return cle;
}

// Overwrites the clear key file with zeros and removes it, with its
// temporary sibling.
std::expected<void, std::string> effacer_fichier_de_cle(const std::filesystem::path& secrets) {
  const std::filesystem::path chemin = secrets / nom_du_fichier;
  {
    Descripteur fichier(::open(chemin.c_str(), O_WRONLY | O_CLOEXEC));
    if (fichier.valide()) {
      const std::array<char, 32> zeros{};
      (void)ecrire_tout(fichier.fd(), std::string_view(zeros.data(), zeros.size()));
      (void)::fsync(fichier.fd());
    }
  }
  if (::unlink(chemin.c_str()) != 0) {
    return std::unexpected(
        fmt::format("La clé de cet appareil, en clair, n'a pas pu être effacée : {}", texte_systeme(errno)));
  }
  ::unlink((secrets / nom_du_temporaire).c_str());
  return {};
}

std::unexpected<std::string> echec_du_trousseau(const ReponseDuTrousseau& reponse) {
  switch (reponse.genre) {
    case ReponseDuTrousseau::Genre::sans_reponse:
      return std::unexpected(texte_trousseau_sans_reponse(reponse.texte));
    case ReponseDuTrousseau::Genre::abimee:
      return std::unexpected(reponse.texte);
    default:
      return std::unexpected(std::string(texte_sans_trousseau));
  }
}

std::expected<CleDeLAppareil, std::string> cle_du_dossier_personnalise(const std::filesystem::path& secrets) {
  auto lu = lire_fichier_de_cle(secrets / nom_du_fichier);
  if (!lu) {
    if (lu.error() == ENOENT) return creer_fichier_de_cle(secrets);
    return std::unexpected(texte_erreur_cle(lu.error()));
  }
  auto cle = CleDeLAppareil::depuis(*lu);
  protocole::effacer(*lu);
  if (!cle) return std::unexpected(std::string(texte_fichier_de_cle_abime));
  return *cle;
}

std::expected<CleDeLAppareil, std::string> cle_du_trousseau(const std::filesystem::path& secrets,
                                                           const Trousseau& trousseau) {
  auto lu = lire_fichier_de_cle(secrets / nom_du_fichier);
  if (!lu) {
    const ReponseDuTrousseau reponse = chercher_au_trousseau_avec_reprises(trousseau);
    switch (reponse.genre) {
      case ReponseDuTrousseau::Genre::trouvee:
        return *reponse.cle;
      case ReponseDuTrousseau::Genre::absente: {
        auto cle = nouvelle_cle_de_l_appareil(secrets);
        if (!cle) return cle;
        if (!ranger_au_trousseau(trousseau, *cle)) return std::unexpected(std::string(texte_sans_trousseau));
        return cle;
      }
      default:
        return echec_du_trousseau(reponse);
    }
  }

  // A clear key file: it moves into the keyring.
  auto cle_du_fichier = CleDeLAppareil::depuis(*lu);
  protocole::effacer(*lu);
  if (!cle_du_fichier) return std::unexpected(std::string(texte_fichier_de_cle_abime));
  const ReponseDuTrousseau reponse = chercher_au_trousseau_avec_reprises(trousseau);
  switch (reponse.genre) {
    case ReponseDuTrousseau::Genre::trouvee:
      if (*reponse.cle == *cle_du_fichier) break;
      [[fallthrough]];
    case ReponseDuTrousseau::Genre::absente:
      if (!ranger_au_trousseau(trousseau, *cle_du_fichier)) {
        return std::unexpected(std::string(texte_cle_pas_passee_au_trousseau));
      }
      break;
    default:
      return echec_du_trousseau(reponse);
  }
  if (auto efface = effacer_fichier_de_cle(secrets); !efface) return std::unexpected(efface.error());
  return *cle_du_fichier;
}

}  // namespace

std::string texte_trousseau_sans_reponse(std::string_view detail) {
  return fmt::format(
      "Le trousseau du système ne répond pas ({}) : Orvath ne peut pas lire la clé de cet appareil. Ouvrez ou "
      "déverrouillez le trousseau de votre session (GNOME Trousseau, KWallet), puis relancez Orvath.",
      detail);
}

std::string texte_erreur_cle(int erreur) { return fmt::format("la clé de l'appareil : {}", texte_systeme(erreur)); }

ReponseDuTrousseau chercher_au_trousseau(const Trousseau& trousseau) {
  LancementDeProcessus lancement{trousseau.outil, {"lookup"}, std::nullopt, true};
  lancement.arguments.insert(lancement.arguments.end(), attributs.begin(), attributs.end());
  auto issue = executer_processus(lancement);
  ReponseDuTrousseau reponse;
  if (!issue) return reponse;  // the tool cannot run

  std::string sortie = donnees::utf8_avec_remplacement(trim(issue->sortie));
  const std::string erreurs = donnees::utf8_avec_remplacement(trim(issue->erreurs));
  protocole::effacer({reinterpret_cast<std::uint8_t*>(issue->sortie.data()), issue->sortie.size()});
  if (issue->termine && issue->statut == 0 && !sortie.empty()) {
    auto cle = cle_de_base64(sortie);
    protocole::effacer({reinterpret_cast<std::uint8_t*>(sortie.data()), sortie.size()});
    if (cle) {
      reponse.genre = ReponseDuTrousseau::Genre::trouvee;
      reponse.cle = std::move(cle);
    } else {
      reponse.genre = ReponseDuTrousseau::Genre::abimee;
      reponse.texte = std::string(texte_cle_abimee_au_trousseau);
    }
    return reponse;
  }
  if (issue->termine && issue->statut == 1 && sortie.empty() && erreurs.empty()) {
    reponse.genre = ReponseDuTrousseau::Genre::absente;
    return reponse;
  }
  if (erreurs.find("org.freedesktop.secrets") != std::string::npos ||
      erreurs.find("ServiceUnknown") != std::string::npos) {
    return reponse;  // no secret service on the session bus
  }
  reponse.genre = ReponseDuTrousseau::Genre::sans_reponse;
  reponse.texte = detail_de_l_erreur(erreurs);
  return reponse;
}

ReponseDuTrousseau chercher_au_trousseau_avec_reprises(const Trousseau& trousseau) {
  constexpr std::array<int, 7> attentes{1, 2, 3, 5, 8, 10, 10};
  ReponseDuTrousseau reponse = chercher_au_trousseau(trousseau);
  for (const int secondes : attentes) {
    if (reponse.genre != ReponseDuTrousseau::Genre::sans_reponse) break;
    trousseau.attendre(std::chrono::seconds(secondes));
    reponse = chercher_au_trousseau(trousseau);
  }
  return reponse;
}

bool ranger_au_trousseau(const Trousseau& trousseau, const CleDeLAppareil& cle) {
  LancementDeProcessus lancement{trousseau.outil, {"store", "--label=Orvath"}, donnees::encoder_base64(cle.vue()),
                                 false};
  lancement.arguments.insert(lancement.arguments.end(), attributs.begin(), attributs.end());
  auto issue = executer_processus(lancement);
  protocole::effacer({reinterpret_cast<std::uint8_t*>(lancement.entree->data()), lancement.entree->size()});
  if (!issue || !issue->termine || issue->statut != 0) return false;
  const ReponseDuTrousseau relue = chercher_au_trousseau(trousseau);
  return relue.genre == ReponseDuTrousseau::Genre::trouvee && *relue.cle == cle;
}

std::expected<CleDeLAppareil, std::string> nouvelle_cle_de_l_appareil(const std::filesystem::path& secrets) {
  if (DIR* dossier = ::opendir(secrets.c_str())) {
    bool dependants = false;
    while (const dirent* entree = ::readdir(dossier)) {
      const std::string_view nom(entree->d_name);
      if (nom == "." || nom == "..") continue;
      if (!donnees::utf8_avec_remplacement(nom).starts_with(nom_du_fichier)) {
        dependants = true;
        break;
      }
    }
    ::closedir(dossier);
    if (dependants) return std::unexpected(std::string(texte_cle_disparue));
  }
  return protocole::tirer_cle();
}

std::expected<CleDeLAppareil, std::string> charger_cle_de_l_appareil(const std::filesystem::path& secrets,
                                                                     bool personnalise, const Trousseau& trousseau) {
  return personnalise ? cle_du_dossier_personnalise(secrets) : cle_du_trousseau(secrets, trousseau);
}

}  // namespace orvath::bureau
