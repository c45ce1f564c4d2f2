#include "bureau/coeur/lignes_des_sources.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

const ValeurRequete* membre(const ValeurRequete& o, std::string_view cle) {
  return o.est_objet() ? o.trouver(cle) : nullptr;
}

std::string texte(const ValeurRequete& o, std::string_view cle) {
  const auto* m = membre(o, cle);
  const auto* t = m ? m->comme_texte() : nullptr;
  return t ? *t : std::string();
}

bool booleen(const ValeurRequete& o, std::string_view cle) {
  const auto* m = membre(o, cle);
  return m && m->comme_booleen().value_or(false);
}

// A non-negative whole number; anything else 0.
std::uint64_t entier(const ValeurRequete& o, std::string_view cle) {
  const auto* m = membre(o, cle);
  if (!m) return 0;
  if (m->est_non_signe()) return m->non_signe();
  if (m->est_reel()) {
    const double r = m->reel();
    if (r >= 0 && r < 18446744073709551616.0 && std::floor(r) == r) {
      return static_cast<std::uint64_t>(r);
    }
  }
  return 0;
}

std::optional<std::vector<std::uint8_t>> identifiant(const ValeurRequete& o, std::string_view cle) {
  const auto* m = membre(o, cle);
  const auto* t = m ? m->comme_texte() : nullptr;
  if (!t) return std::nullopt;
  return donnees::decoder_base64(*t, donnees::BitsRestants::DoiventEtreNuls);
}

LigneSalon salon_de(const ValeurRequete& o, Poignee poignee, std::span<const std::uint8_t> id,
                    const PresentsDuSalonVocal& presents) {
  LigneSalon s;
  s.poignee = poignee;
  s.nom = texte(o, "nom");
  const bool vocal = booleen(o, "vocal");
  if (vocal && presents) s.presents = presents(id);
  if (const auto* d = membre(o, "dernier"); d && d->est_texte()) s.dernier = d->texte();
  // Slow mode: an integer greater than 0.
  if (const auto* l = membre(o, "lent"); l && l->est_non_signe() && l->non_signe() > 0) {
    s.lent_actif = true;
    s.lent = static_cast<std::int32_t>(
        std::min<std::uint64_t>(l->non_signe(), std::numeric_limits<std::int32_t>::max()));
  }
  s.non_lu = booleen(o, "nonLu");
  s.mentions = entier(o, "mentions");
  s.mention = booleen(o, "mention");
  s.adulte = booleen(o, "adulte");
  s.sourdine = booleen(o, "sourdine");
  s.ecriture = vocal ? 2 : (booleen(o, "ecrire") ? 0 : 1);
  return s;
}

}  // namespace

LigneRappel ligne_de_rappel(const ValeurRequete& o, TableDesIdentifiants& table) {
  LigneRappel r;
  r.poignee = table.identifiant_en_poignee(std::string_view(texte(o, "id")));
  r.titre = texte(o, "titre");
  const std::string echeance = texte(o, "echeance");
  const std::string espace = texte(o, "espace");
  r.sous_titre = echeance;
  if (!espace.empty()) r.sous_titre += (r.sous_titre.empty() ? "" : " · ") + espace;
  r.fait = booleen(o, "fait");
  return r;
}

std::optional<LigneSalon> ligne_de_salon(std::span<const ValeurRequete>& objets,
                                         TableDesIdentifiants& table,
                                         const PresentsDuSalonVocal& presents) {
  while (!objets.empty()) {
    const ValeurRequete& o = objets.front();
    objets = objets.subspan(1);
    auto id = identifiant(o, "id");
    if (!id) continue;
    return salon_de(o, table.identifiant_en_poignee(*id), *id, presents);
  }
  return std::nullopt;
}

std::optional<CategorieSalons> categorie_de_salons(std::span<const ValeurRequete>& objets,
                                                   TableDesIdentifiants& table,
                                                   const PresentsDuSalonVocal& presents) {
  if (objets.empty()) return std::nullopt;
  const ValeurRequete& o = objets.front();
  objets = objets.subspan(1);
  CategorieSalons c;
  if (auto id = identifiant(o, "id")) c.poignee = table.identifiant_en_poignee(*id);
  c.nom = texte(o, "nom");
  if (const auto* salons = membre(o, "salons"); salons && salons->est_tableau()) {
    std::span<const ValeurRequete> reste(salons->elements());
    while (auto s = ligne_de_salon(reste, table, presents)) c.salons.push_back(std::move(*s));
  }
  return c;
}

std::optional<LignePrive> ligne_de_prive(
    std::span<const ValeurRequete>& objets, TableDesIdentifiants& table,
    const std::map<CleDeMembre, std::shared_ptr<const std::vector<std::uint8_t>>>& photos,
    const std::map<CleDeMembre, std::int64_t>& derniers_messages) {
  while (!objets.empty()) {
    const ValeurRequete& o = objets.front();
    objets = objets.subspan(1);
    auto cle = identifiant(o, "membre");
    if (!cle) continue;
    LignePrive p;
    p.poignee = table.identifiant_en_poignee(*cle);
    p.pseudo = texte(o, "pseudo");
    p.ligne = texte(o, "ligne");
    if (cle->size() == 32) {
      CleDeMembre k;
      std::copy(cle->begin(), cle->end(), k.begin());
      if (auto it = photos.find(k); it != photos.end()) p.photo = it->second;
      if (auto it = derniers_messages.find(k); it != derniers_messages.end()) {
        p.dernier_message = it->second / 1000;
      }
    }
    p.non_lus = entier(o, "nonLus");
    return p;
  }
  return std::nullopt;
}

std::uint8_t rang_de_reaction(std::string_view emoji) noexcept {
  if (emoji == "\u2764\uFE0F") return 0;
  if (emoji == "\U0001F44D") return 1;
  if (emoji == "\U0001F44E") return 2;
  if (emoji == "\U0001F602") return 3;
  if (emoji == "\u203C\uFE0F") return 4;
  if (emoji == "\u2753") return 5;
  return 6;
}

void trier_reactions(std::vector<std::string>& reactions) {
  std::stable_sort(reactions.begin(), reactions.end(), [](const auto& a, const auto& b) {
    return rang_de_reaction(a) < rang_de_reaction(b);
  });
}

}  // namespace orvath::bureau
