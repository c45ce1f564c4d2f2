#include "protocole/tests/vecteurs_test_commun.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdio.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/soutien/chemins.hpp"

namespace orvath::protocole::vecteurs_fournisseur {

std::string dossier_vecteurs() {
  const std::filesystem::path dossier = std::filesystem::path(orvath::essais::vecteurs()) / "wycheproof";
  std::error_code erreur;
  return std::filesystem::is_directory(dossier, erreur) ? dossier.string() : std::string();
}

std::optional<donnees::ValeurRequete> lire_vecteurs(std::string_view nom) {
  const std::string dossier = dossier_vecteurs();
  if (dossier.empty()) return std::nullopt;
  std::ifstream fichier(std::filesystem::path(dossier) / nom, std::ios::binary);
  if (!fichier) return std::nullopt;
  std::ostringstream contenu;
  contenu << fichier.rdbuf();
  auto valeur = donnees::lire_json_general(contenu.str());
  EXPECT_TRUE(valeur.has_value()) << nom << " : " << (valeur ? "" : valeur.error());
  if (!valeur) return std::nullopt;
  return std::move(*valeur);
}

Octets hexa(std::string_view texte) {
  Octets sortie;
  sortie.reserve(texte.size() / 2);
  for (std::size_t i = 0; i + 1 < texte.size(); i += 2) {
    std::uint8_t octet = 0;
    auto [fin, erreur] = std::from_chars(texte.data() + i, texte.data() + i + 2, octet, 16);
    EXPECT_TRUE(erreur == std::errc() && fin == texte.data() + i + 2) << texte;
    sortie.push_back(octet);
  }
  EXPECT_EQ(texte.size() % 2, 0u) << texte;
  return sortie;
}

std::string texte_de(const donnees::ValeurRequete& objet, std::string_view cle) {
  const donnees::ValeurRequete* membre = objet.trouver(cle);
  if (membre == nullptr || membre->comme_texte() == nullptr) return {};
  return *membre->comme_texte();
}

Octets champ_hexa(const donnees::ValeurRequete& objet, std::string_view cle) {
  return hexa(texte_de(objet, cle));
}

bool pairs_node_presents() {
  std::error_code erreur;
  return std::filesystem::is_directory(std::filesystem::path(orvath::essais::pairs()) / "node_modules",
                                       erreur);
}

std::optional<std::string> executer_node(std::string_view script, std::string_view entree) {
  // The input goes through a temporary file; the output through a pipe.
  char modele[] = "/tmp/orvath-pair-XXXXXX";
  const int fd = mkostemp(modele, O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const std::string chemin_entree = modele;
  const bool ecrit = ::write(fd, entree.data(), entree.size()) == static_cast<ssize_t>(entree.size());
  ::close(fd);
  std::optional<std::string> resultat;
  if (ecrit) {
    const std::string commande = "ORVATH_PAIRS='" + orvath::essais::pairs() + "' node '" +
                                 orvath::essais::racine() + "/" + std::string(script) + "' < '" +
                                 chemin_entree + "'";
    if (FILE* flux = ::popen(commande.c_str(), "re")) {
      std::string sortie;
      char tampon[4096];
      std::size_t lu = 0;
      while ((lu = std::fread(tampon, 1, sizeof tampon, flux)) > 0) sortie.append(tampon, lu);
      const int statut = ::pclose(flux);
      if (statut != -1 && WIFEXITED(statut) && WEXITSTATUS(statut) == 0) resultat = std::move(sortie);
    }
  }
  std::filesystem::remove(chemin_entree);
  return resultat;
}

std::vector<std::string> mots(const std::string& ligne) {
  std::istringstream flux(ligne);
  std::vector<std::string> sortie;
  for (std::string mot; flux >> mot;) sortie.push_back(mot);
  return sortie;
}

std::vector<std::string> lignes(const std::string& texte) {
  std::istringstream flux(texte);
  std::vector<std::string> sortie;
  for (std::string ligne; std::getline(flux, ligne);) {
    if (!ligne.empty()) sortie.push_back(ligne);
  }
  return sortie;
}

}  // namespace orvath::protocole::vecteurs_fournisseur
