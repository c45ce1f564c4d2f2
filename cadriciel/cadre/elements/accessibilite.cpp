#include "cadriciel/cadre/elements/accessibilite.hpp"

#include <array>
#include <charconv>
#include <string>

namespace orvath::cadriciel::cadre {

const char* nom_du_role(RoleAccessible role) {
  switch (role) {
    case RoleAccessible::groupe: return "groupe";
    case RoleAccessible::bouton: return "bouton";
    case RoleAccessible::case_a_cocher: return "case à cocher";
    case RoleAccessible::interrupteur: return "interrupteur";
    case RoleAccessible::curseur: return "curseur";
    case RoleAccessible::liste_d_onglets: return "liste d'onglets";
    case RoleAccessible::onglet: return "onglet";
    case RoleAccessible::lien: return "lien";
    case RoleAccessible::titre: return "titre";
    case RoleAccessible::liste: return "liste";
    case RoleAccessible::alerte: return "alerte";
    case RoleAccessible::info_bulle: return "info-bulle";
    case RoleAccessible::texte: return "texte";
    case RoleAccessible::champ_de_texte: return "champ de texte";
    case RoleAccessible::zone_de_texte: return "zone de texte";
    case RoleAccessible::menu: return "menu";
    case RoleAccessible::element_de_menu: return "élément de menu";
    case RoleAccessible::barre_de_titre: return "barre de titre";
  }
  return "groupe";
}

void ArbreAccessible::vider() {
  noeuds_.clear();
  racines_.clear();
  ouverts_.clear();
}

std::size_t ArbreAccessible::ouvrir(DescriptionAccessible d, const Bornes& bornes, bool focalisable, bool focalise) {
  const std::size_t i = noeuds_.size();
  NoeudAccessible n;
  n.description = std::move(d);
  n.bornes = bornes;
  n.focalisable = focalisable;
  n.focalise = focalise;
  if (!ouverts_.empty()) {
    n.parent = ouverts_.back();
    noeuds_[ouverts_.back()].enfants.push_back(i);
  } else {
    racines_.push_back(i);
  }
  noeuds_.push_back(std::move(n));
  ouverts_.push_back(i);
  return i;
}

void ArbreAccessible::fermer() {
  if (!ouverts_.empty()) ouverts_.pop_back();
}

void ArbreAccessible::a_la_racine(const std::function<void()>& f) {
  auto ouverts = std::move(ouverts_);
  ouverts_.clear();
  f();
  ouverts_ = std::move(ouverts);
}

const NoeudAccessible* ArbreAccessible::chercher(RoleAccessible role, std::string_view nom) const {
  for (const auto& n : noeuds_)
    if (n.description.role == role && n.description.nom == nom) return &n;
  return nullptr;
}

bool ArbreAccessible::executer(const NoeudAccessible& n, std::string_view action, ContexteDeFenetre& cx) const {
  for (const auto& a : n.description.actions)
    if (a.nom == action && a.effet) {
      a.effet(cx);
      return true;
    }
  return false;
}

namespace {

// Numbers without locale, as short as they read back.
std::string nombre(double v) {
  std::array<char, 32> tampon{};
  const auto r = std::to_chars(tampon.data(), tampon.data() + tampon.size(), v);
  return std::string(tampon.data(), r.ptr);
}

void ecrire(const ArbreAccessible& arbre, std::size_t i, int profondeur, std::string& sortie) {
  const NoeudAccessible& n = arbre.noeuds()[i];
  const DescriptionAccessible& d = n.description;
  sortie.append(static_cast<std::size_t>(profondeur) * 2, ' ');
  sortie += nom_du_role(d.role);
  sortie += " \"";
  sortie += d.nom;
  sortie += '"';
  if (d.valeur) sortie += " valeur=\"" + *d.valeur + '"';
  if (d.valeur_numerique) sortie += ' ' + nombre(*d.valeur_numerique);
  if (d.minimum || d.maximum)
    sortie += " [" + (d.minimum ? nombre(*d.minimum) : std::string("?")) + ", " +
              (d.maximum ? nombre(*d.maximum) : std::string("?")) + "]";
  if (d.pas) sortie += " pas " + nombre(*d.pas);
  if (d.coche) sortie += *d.coche ? " coché" : " non coché";
  if (d.selectionne) sortie += *d.selectionne ? " sélectionné" : " non sélectionné";
  if (d.desactive) sortie += " désactivé";
  if (n.focalisable) sortie += " focalisable";
  if (n.focalise) sortie += " focalisé";
  if (!d.octets_des_caracteres.empty()) {
    sortie += " octets=";
    for (std::size_t k = 0; k < d.octets_des_caracteres.size(); ++k) {
      if (k) sortie += ',';
      sortie += std::to_string(d.octets_des_caracteres[k]);
    }
  }
  if (!d.actions.empty()) {
    sortie += " actions=";
    for (std::size_t k = 0; k < d.actions.size(); ++k) {
      if (k) sortie += ',';
      sortie += d.actions[k].nom;
    }
  }
  sortie += '\n';
  for (std::size_t e : n.enfants) ecrire(arbre, e, profondeur + 1, sortie);
}

}  // namespace

std::string ArbreAccessible::texte() const {
  std::string s;
  for (std::size_t r : racines_) ecrire(*this, r, 0, s);
  return s;
}

}  // namespace orvath::cadriciel::cadre
