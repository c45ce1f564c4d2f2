#include "bureau/exemple/pont_exemple.hpp"

#include <unordered_map>

#include "bureau/exemple/bras_exemple.hpp"

namespace orvath::bureau::exemple {

using donnees::ValeurRequete;

std::string_view nom_de_famille_exemple(FamilleExemple famille) noexcept {
  switch (famille) {
    case FamilleExemple::smileys: return "smileys";
    case FamilleExemple::communautes: return "communautes";
    case FamilleExemple::messagerie: return "messagerie";
    case FamilleExemple::contacts: return "contacts";
    case FamilleExemple::groupes: return "groupes";
    case FamilleExemple::stories: return "stories";
    case FamilleExemple::aucune: return "aucune";
  }
  return "aucune";
}

namespace {

const std::unordered_map<std::string_view, const BrasExemple*>& index_des_bras() {
  static const auto index = [] {
    std::unordered_map<std::string_view, const BrasExemple*> table;
    for (const BrasExemple& b : bras_de_messagerie_exemple()) table.emplace(b.nom, &b);
    return table;
  }();
  return index;
}

// The smiley input state as the screens send it back: its "kept" and
// "expected" members when well typed; the replacement of the last
// keystroke is never carried over.
ValeurRequete etat_de_smileys(const ValeurRequete& arguments) {
  ValeurRequete kept = nullptr;
  ValeurRequete expected = nullptr;
  if (const ValeurRequete* etat = arguments.trouver("etat"); etat != nullptr && etat->est_objet()) {
    if (const ValeurRequete* k = etat->trouver("kept"); k != nullptr && k->comme_u64()) kept = *k->comme_u64();
    if (const ValeurRequete* e = etat->trouver("expected"); e != nullptr && e->est_texte()) expected = *e;
  }
  return ValeurRequete::objet({{"last", nullptr}, {"kept", std::move(kept)}, {"expected", std::move(expected)}});
}

// The typing step and the send step of the smileys. The sample mode has no
// table of text emoticons: no keystroke is replaced, and a message leaves
// as it was typed.
ValeurRequete smileys(std::string_view nom, const ValeurRequete& arguments) {
  if (nom == "smileys.envoi") return ValeurRequete::objet({{"texte", texte_argument(arguments, "texte")}});
  return ValeurRequete::objet({{"etat", etat_de_smileys(arguments)}, {"texte", nullptr}, {"curseur", nullptr}});
}

}  // namespace

PontExemple::PontExemple(std::shared_ptr<EtatPontPartage> etat_pont, std::shared_ptr<SujetsChanges> sujets,
                         std::shared_ptr<EtatPartage> etat, std::shared_ptr<MinuterieExemple> minuterie)
    : etat_pont_(std::move(etat_pont)),
      sujets_(std::move(sujets)),
      etat_(std::move(etat)),
      minuterie_(std::move(minuterie)),
      quotidien_(std::make_shared<QuotidienExemple>()) {}

ReponseExemple PontExemple::repondre(std::string_view nom, const ValeurRequete& arguments) {
  // 1. The smileys.
  if (nom == "smileys.saisie" || nom == "smileys.envoi") return {smileys(nom, arguments), FamilleExemple::smileys};

  // 2 to 8: expressions, search, planner, coding agent, mail, settings and
  // thread actions come with their own sample answers; until then they
  // take no name.

  // 9. The community routing always answers. Its lists and documents come
  // with the sample communities; until then every name there answers {}
  // and, having changed nothing, marks nothing.
  if (nom.starts_with("communautes.") || nom.starts_with("tags.")) {
    return {ValeurRequete::objet(), FamilleExemple::communautes};
  }

  // 10. The bridge state's own documents.
  auto trouve = index_des_bras().find(nom);
  if (trouve == index_des_bras().end()) return {ValeurRequete::objet(), FamilleExemple::aucune};
  const BrasExemple& bras = *trouve->second;
  std::unique_lock garde(etat_pont_->verrou);
  ContexteDuBras contexte{etat_pont_->etat, garde,   etat_.get(), *quotidien_, minuterie_->horloge(),
                          arguments,        {}};
  ValeurRequete reponse = bras.bras(contexte);
  if (garde.owns_lock()) garde.unlock();
  for (std::string_view sujet : contexte.a_marquer) sujets_->marquer_sujet(sujet);
  return {std::move(reponse), bras.famille};
}

ValeurRequete PontExemple::demander(std::string_view nom, ValeurRequete arguments,
                                    std::span<const std::string_view>) {
  return repondre(nom, arguments).valeur;
}

void PontExemple::envoyer(std::string_view nom, ValeurRequete arguments) { repondre(nom, arguments); }

RecepteurDeReponse PontExemple::demander_en_fond(std::string_view nom, ValeurRequete arguments) {
  auto [envoyeur, recepteur] = coeur::fil::UnCoup<ValeurRequete>::creer();
  ValeurRequete reponse = repondre(nom, arguments).valeur;
  if (nom.starts_with("traduction.")) {
    // A translation takes a moment, as it would on a real model.
    minuterie_->planifier(std::chrono::milliseconds(100),
                          [envoyeur = std::move(envoyeur), reponse = std::move(reponse)]() mutable {
                            envoyeur.envoyer(std::move(reponse));
                          });
  } else {
    envoyeur.envoyer(std::move(reponse));
  }
  return std::move(recepteur);
}

std::optional<std::string> PontExemple::texte_d_identifiant(Poignee poignee) {
  return texte_d_identifiant_exemple(poignee);
}

std::optional<Poignee> PontExemple::identifiant_de_texte(std::string_view texte) {
  return identifiant_de_texte_exemple(texte);
}

}  // namespace orvath::bureau::exemple
