#include "coeur/messagerie/erreur_de_messagerie.hpp"

namespace orvath::coeur::messagerie {

namespace {
template <class... F>
struct Visiteur : F... {
  using F::operator()...;
};
}  // namespace

std::string texte_de_l_erreur(const ErreurDeMessagerie& erreur) {
  return std::visit(
      Visiteur{
          [](const ErreurDeMessagerie::Relais& r) { return relais::texte_erreur_relais(r.erreur); },
          [](const ErreurDeMessagerie::Moteur& m) { return texte_de_l_erreur(m.erreur); },
          [](const ErreurDeMessagerie::Plateforme& p) { return "Erreur du système : " + p.texte; },
          [](const ErreurDeMessagerie::Identite&) { return std::string("Identité du compte illisible."); },
          [](const ErreurDeMessagerie::Introuvable&) { return std::string("Compte introuvable."); },
          [](const ErreurDeMessagerie::Verrouillee&) {
            return std::string("Le coffre des secrets n'a pas pu être lu.");
          },
          [](const ErreurDeMessagerie::Abimee& a) { return a.texte; },
      },
      erreur.genre);
}

}  // namespace orvath::coeur::messagerie
