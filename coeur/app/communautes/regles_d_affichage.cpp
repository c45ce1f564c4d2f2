#include "coeur/app/communautes/regles_d_affichage.hpp"

#include "coeur/app/communautes/jetons_d_expression.hpp"
#include "coeur/espaces_unicode.hpp"

namespace orvath::coeur::communautes {

namespace {

std::size_t caracteres(std::string_view texte) {
  std::size_t n = 0;
  for (const char c : texte) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

}  // namespace

DroitsDuMessage droits_du_message(const FaitsDuMessage& m, bool est_prive, bool peut_ecrire, bool peut_moderer) {
  const bool normal = !m.systeme && !m.supprime;
  const bool envoye = normal && m.envoye;
  DroitsDuMessage d;
  d.repondre = peut_ecrire && normal;
  d.copier = normal && !m.media && !m.autocollant;
  d.partager = normal && m.media;
  d.signaler = envoye && !m.de_moi;
  d.modifier = envoye && m.de_moi && !m.media && !m.autocollant && !est_prive;
  d.supprimer = envoye && (m.de_moi || (peut_moderer && !est_prive));
  d.transferer = envoye && !m.integration && !m.autocollant && (m.media || m.texte_non_vide);
  return d;
}

std::optional<std::string> lire_jeton_autocollant(std::string_view texte) {
  const std::string_view t = rogner_espaces(texte);
  constexpr std::string_view debut = "<autocollant:";
  if (!t.starts_with(debut) || !t.ends_with('>') || t.size() <= debut.size() || caracteres(t) > 160) {
    return std::nullopt;
  }
  std::string_view dedans = t.substr(debut.size(), t.size() - debut.size() - 1);
  const auto deux_points = dedans.find(':');
  std::string_view reference = dedans.substr(0, deux_points);
  if (deux_points != std::string_view::npos && dedans.find(':', deux_points + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  while (reference.ends_with('=')) reference.remove_suffix(1);
  if (reference.empty()) return std::nullopt;
  return std::string(reference);
}

bool contient_une_expression(std::string_view texte) {
  for (auto p = texte.find("<:"); p != std::string_view::npos; p = texte.find("<:", p + 1)) {
    const auto fin = texte.find('>', p);
    if (fin == std::string_view::npos) return false;
    if (analyser_jeton(texte.substr(p, fin - p + 1))) return true;
  }
  return false;
}

std::string apercu_de_citation(bool supprime, bool media, std::string_view texte,
                               const std::function<std::string()>& apercu_du_media) {
  if (supprime) return "Message supprimé";
  if (media) return apercu_du_media ? apercu_du_media() : std::string();
  if (lire_jeton_autocollant(texte)) return "🏷️ Autocollant";
  return texte_d_apercu(texte);
}

}  // namespace orvath::coeur::communautes
