// Under the sanitizers g++ 12 follows a settings value moved into the
// settings' optional through the standard library's variant and wrongly
// reports its members as maybe uninitialised. The warning is reported in
// the library's headers, so it is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "coeur/app/claude_code/pont_claude.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "coeur/app/claude_code/documents_claude.hpp"
#include "coeur/app/claude_code/installation_crochet.hpp"
#include "coeur/app/claude_code/reponses_sessions.hpp"
#include "coeur/app/claude_code/transcription.hpp"
#include "coeur/reglages.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::Valeur;
using pont::ReponseDePont;

constexpr std::string_view noms[] = {
    "claude.etat",          "claude.demarrer",     "claude.decider",          "claude.reponses",
    "claude.entrees",       "claude.automatique",  "claude.arreterAutomatique", "claude.durees",
    "claude.son",           "claude.reglagesSession", "claude.historique",    "claude.effacerHistorique",
    "claude.lien",          "claude.relier",       "claude.delier",           "claude.jeton",
    "claude.jeton.etat",    "claude.jeton.enregistrer", "claude.jeton.retirer", "claude.jeton.refuse",
};

constexpr std::string_view mots_de_decision[] = {"autoriser", "toujours", "refuser"};

ReponseDePont erreur(std::string texte) { return ReponseDePont::erreur(std::move(texte)); }

ReponseDePont reponse(std::expected<std::string, std::string> texte, std::vector<std::string> sujets = {}) {
  if (!texte) return erreur(std::move(texte.error()));
  return ReponseDePont::reponse(std::move(*texte), std::move(sujets));
}

std::expected<std::string, std::string> texte_de(const Valeur& valeur) {
  auto t = donnees::ecrire_valeur_texte(valeur);
  if (!t) return std::unexpected(t.error().affichage());
  return std::move(*t);
}

// The members named in `cles`, first occurrence of each, all required.
using Membres = std::map<std::string_view, Valeur, std::less<>>;
std::expected<Membres, std::string> lire_membres(std::string_view arguments, std::span<const std::string_view> cles) {
  auto valeur = donnees::lire_valeur_octets(arguments.empty() ? std::string_view("{}") : arguments);
  if (!valeur) return std::unexpected(std::string(prefixe_donnees_illisibles) + valeur.error().message());
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::SecondesDepuis2001);
  if (!acces) return std::unexpected(acces.error().message());
  Membres membres;
  while (auto cle = acces->membre_suivant()) {
    auto connue = std::find(cles.begin(), cles.end(), *cle);
    if (connue == cles.end()) {
      acces->ignorer_en_attente();
      continue;
    }
    auto v = acces->prendre_en_attente();
    if (!v) return std::unexpected(v.error().message());
    membres.emplace(*connue, std::move(*v));
  }
  for (std::string_view cle : cles) {
    if (!membres.contains(cle)) return std::unexpected(donnees::erreur_champ_manquant(cle).message());
  }
  return membres;
}

std::expected<std::string, std::string> texte_du_membre(Valeur& v) {
  if (!v.est_texte()) return std::unexpected(donnees::erreur_de_type(v, "un texte").message());
  return std::string(v.texte());
}

std::expected<Decision, std::string> decision_du_membre(Valeur v) {
  std::string mot;
  if (v.est_texte()) {
    mot = std::string(v.texte());
  } else if (v.est_objet() && v.entrees().size() == 1) {
    mot = std::string(v.entrees()[0].cle.vue());
  } else {
    return std::unexpected(donnees::erreur_de_type(v, "une valeur d'énumération").message());
  }
  for (std::size_t i = 0; i < std::size(mots_de_decision); ++i) {
    if (mots_de_decision[i] == mot) return static_cast<Decision>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(mot, mots_de_decision).message());
}

ReponseDePont demarrer(ServiceClaude& service, std::string_view arguments) {
  constexpr std::string_view cles[] = {"personnel", "crochet"};
  auto m = lire_membres(arguments, cles);
  if (!m) return erreur(std::move(m.error()));
  auto personnel = texte_du_membre(m->at("personnel"));
  if (!personnel) return erreur(std::move(personnel.error()));
  auto crochet = texte_du_membre(m->at("crochet"));
  if (!crochet) return erreur(std::move(crochet.error()));
  service.lire_historique_claude(std::move(*personnel), std::move(*crochet));
  return pont::reponse_vide();
}

ReponseDePont decider(ServiceClaude& service, std::string_view arguments) {
  constexpr std::string_view cles[] = {"id", "decision"};
  auto m = lire_membres(arguments, cles);
  if (!m) return erreur(std::move(m.error()));
  auto id = donnees::uuid_de_valeur(std::move(m->at("id")));
  if (!id) return erreur(id.error().message());
  auto decision = decision_du_membre(std::move(m->at("decision")));
  if (!decision) return erreur(std::move(decision.error()));
  const bool prise = service.decider_demande(*id, *decision);
  return pont::reponse_vide(prise ? std::vector<std::string>{"claude"} : std::vector<std::string>{});
}

// The replies waiting for their hook connections, in queue order. They are
// shown, not taken: the desktop's hook delivery is the one path that hands
// a decision to the connection waiting for it.
ReponseDePont reponses(ServiceClaude& service) {
  Valeur::Liste liste;
  for (const ReponseEnAttente& r : service.etat().reponses) {
    Valeur::Objet o;
    o.push_back(donnees::EntreeObjet{"id", Valeur(donnees::uuid_en_texte(r.id))});
    o.push_back(donnees::EntreeObjet{"ligne", Valeur(r.ligne)});
    liste.push_back(Valeur(std::move(o)));
  }
  return reponse(texte_de(Valeur(std::move(liste))));
}

ReponseDePont entrees(std::string_view arguments) {
  constexpr std::string_view cles[] = {"lignes"};
  auto m = lire_membres(arguments, cles);
  if (!m) return erreur(std::move(m.error()));
  auto lignes = donnees::textes_de_valeur(std::move(m->at("lignes")));
  if (!lignes) return erreur(lignes.error().message());
  std::vector<Valeur> valeurs;
  for (const std::string& ligne : *lignes) {
    auto v = donnees::lire_valeur_octets(ligne);
    if (v) valeurs.push_back(std::move(*v));
  }
  std::vector<EntreeEnReponse> en_reponse;
  for (const EntreeConversation& e : entrees_de_conversation(valeurs)) en_reponse.push_back(entree_en_reponse(e));
  auto liste = ecrire_entrees(en_reponse);
  if (!liste) return erreur(liste.error().affichage());
  return reponse(texte_de(*liste));
}

ReponseDePont automatique(ServiceClaude& service, std::string_view arguments) {
  constexpr std::string_view cles[] = {"secondes"};
  auto m = lire_membres(arguments, cles);
  if (!m) return erreur(std::move(m.error()));
  const Valeur& v = m->at("secondes");
  if (!v.est_nombre()) return erreur(donnees::erreur_de_type(v, "un nombre").message());
  service.autoriser_automatiquement(donnees::reel_de_nombre(v.nombre()));
  return pont::reponse_vide({"claude"});
}

ReponseDePont durees() {
  Valeur::Liste liste;
  for (const DureeOfferte& d : durees_offertes) {
    Valeur::Objet o;
    o.push_back(donnees::EntreeObjet{"libelle", Valeur(d.libelle)});
    o.push_back(donnees::EntreeObjet{"secondes", Valeur::entier(d.secondes)});
    liste.push_back(Valeur(std::move(o)));
  }
  return reponse(texte_de(Valeur(std::move(liste))));
}

ReponseDePont son(ServiceClaude& service, std::string_view arguments) {
  constexpr std::string_view cles[] = {"oui"};
  auto m = lire_membres(arguments, cles);
  if (!m) return erreur(std::move(m.error()));
  const Valeur& v = m->at("oui");
  if (!v.est_booleen()) return erreur(donnees::erreur_de_type(v, "un booléen").message());
  service.reglages().ecrire_reglage(reglage_son, donnees::ValeurPlist(v.booleen()));
  return pont::reponse_vide({"claude"});
}

ReponseDePont texte_ou_nul(std::string_view cle, const std::optional<std::string>& texte,
                           std::vector<std::string> sujets = {}) {
  Valeur::Objet o;
  o.push_back(donnees::EntreeObjet{cle, texte ? Valeur(*texte) : Valeur()});
  return reponse(texte_de(Valeur(std::move(o))), std::move(sujets));
}

ReponseDePont reglages_de_session(ServiceClaude& service) {
  auto texte = composer_reglages_avec_crochets(std::nullopt, citer_pour_le_shell(service.etat().programme_crochet));
  return texte_ou_nul("texte", texte ? std::optional<std::string>(std::move(*texte)) : std::nullopt);
}

ReponseDePont lien(ServiceClaude& service) {
  const EtatClaude& e = service.etat();
  const EtatDuLien etat = etat_des_crochets(e.dossier_personnel, e.programme_crochet);
  return reponse(texte_de(ecrire_etat_du_lien(etat, citer_pour_le_shell(e.programme_crochet))));
}

ReponseDePont relier_ou_delier(ServiceClaude& service, bool relier, std::int64_t decalage) {
  const EtatClaude& e = service.etat();
  const HorlogeMurale horloge = [&service] { return service.maintenant(); };
  auto copie = relier ? installer_crochets(e.dossier_personnel, e.programme_crochet, decalage, horloge)
                      : retirer_crochets(e.dossier_personnel, decalage, horloge);
  if (!copie) return erreur(std::move(copie.error()));
  return texte_ou_nul("copie", *copie, {"claude"});
}

ReponseDePont servir(ServiceClaude& service, std::string_view nom, std::string_view arguments, std::int64_t decalage) {
  if (nom == "claude.etat") {
    const auto valeur = service.reglages().lire_reglage(reglage_son);
    const bool son = valeur ? booleen_du_reglage(*valeur).value_or(false) : false;
    return reponse(document_d_etat(service.etat(), son, service.maintenant()));
  }
  if (nom == "claude.demarrer") return demarrer(service, arguments);
  if (nom == "claude.decider") return decider(service, arguments);
  if (nom == "claude.reponses") return reponses(service);
  if (nom == "claude.entrees") return entrees(arguments);
  if (nom == "claude.automatique") return automatique(service, arguments);
  if (nom == "claude.arreterAutomatique") {
    service.arreter_automatique();
    return pont::reponse_vide({"claude"});
  }
  if (nom == "claude.durees") return durees();
  if (nom == "claude.son") return son(service, arguments);
  if (nom == "claude.reglagesSession") return reglages_de_session(service);
  if (nom == "claude.historique") return reponse(document_d_historique(service.etat()));
  if (nom == "claude.effacerHistorique") {
    service.etat().historique.clear();
    service.ecrire_historique_claude();
    return pont::reponse_vide({"claude"});
  }
  if (nom == "claude.lien") return lien(service);
  if (nom == "claude.relier") return relier_ou_delier(service, true, decalage);
  if (nom == "claude.delier") return relier_ou_delier(service, false, decalage);
  if (nom == "claude.jeton") return reponse(texte_de(reponse_du_jeton(service.jeton().jeton())));
  if (nom == "claude.jeton.etat") {
    auto etat = ecrire_etat_du_jeton(service.jeton().date_d_enregistrement(), service.jeton().refuse());
    if (!etat) return erreur(std::move(etat.error()));
    return reponse(texte_de(*etat));
  }
  if (nom == "claude.jeton.enregistrer") {
    auto texte = lire_requete_jeton(arguments);
    if (!texte) return erreur(std::move(texte.error()));
    auto fait = service.jeton().enregistrer(*texte);
    if (!fait) return erreur(std::move(fait.error()));
    return pont::reponse_vide({"claude"});
  }
  if (nom == "claude.jeton.retirer") {
    service.jeton().retirer();
    return pont::reponse_vide({"claude"});
  }
  // "claude.jeton.refuse"
  service.jeton().signaler_refus();
  return pont::reponse_vide({"claude"});
}

boost::asio::awaitable<ReponseDePont> pret(ReponseDePont r) { co_return r; }

}  // namespace

bool est_requete_claude(std::string_view nom) noexcept {
  for (std::string_view n : noms) {
    if (n.size() == nom.size() && n == nom) return true;
  }
  return false;
}

ReponseDePont filtre_pont_claude(ServiceClaude& service, std::string_view nom, std::string_view arguments,
                                 std::int64_t decalage) {
  if (!est_requete_claude(nom)) return ReponseDePont::suivant();
  ReponseDePont r = servir(service, nom, arguments, decalage);
  service.reveil_de_la_veille().lever();
  service.reveil_de_livraison().lever();
  return r;
}

pont::TraitantDeFamille traitant_claude(AccesAuServiceClaude acces) {
  return [acces = std::move(acces)](ContexteDuMaitre contexte,
                                    const pont::RequeteDePont& requete) -> boost::asio::awaitable<ReponseDePont> {
    if (!est_requete_claude(requete.nom)) return pret(ReponseDePont::suivant());
    std::shared_ptr<ServiceClaude> service = acces(contexte);
    return pret(filtre_pont_claude(*service, requete.nom, requete.arguments, requete.decalage_horaire));
  };
}

}  // namespace orvath::coeur::claude_code
