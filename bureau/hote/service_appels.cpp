#include "bureau/hote/service_appels.hpp"

#include <array>

#include "bureau/coeur/pont_des_ecrans.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

constexpr std::array<std::string_view, 1> sujets_des_appels = {"appels"};

const std::string* texte(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = v.trouver(cle);
  return m ? m->comme_texte() : nullptr;
}

bool booleen(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = v.trouver(cle);
  return m && m->est_booleen() && m->booleen();
}

std::vector<Peripherique> liste_id_nom(const ValeurRequete& v, std::string_view cle) {
  std::vector<Peripherique> liste;
  const ValeurRequete* m = v.trouver(cle);
  if (m == nullptr || !m->est_tableau()) return liste;
  for (const ValeurRequete& e : m->elements()) {
    Peripherique p;
    if (const auto* id = texte(e, "id")) p.id = *id;
    if (const auto* nom = texte(e, "nom")) p.nom = *nom;
    liste.push_back(std::move(p));
  }
  return liste;
}

PhaseDAppel phase_de(const ValeurRequete* v) {
  const std::string* t = v ? v->comme_texte() : nullptr;
  if (t == nullptr) return PhaseDAppel::autre;
  if (*t == "sonne-sortant") return PhaseDAppel::sonne_sortant;
  if (*t == "sonne-entrant") return PhaseDAppel::sonne_entrant;
  if (*t == "connexion") return PhaseDAppel::connexion;
  if (*t == "en-cours") return PhaseDAppel::en_cours;
  return PhaseDAppel::autre;
}

class ServiceAppelsDuCoeur final : public ServiceAppels {
 public:
  ServiceAppelsDuCoeur(std::shared_ptr<const ContexteDuCoeur> contexte, EtatMediaLocal& media)
      : contexte_(std::move(contexte)), media_(media) {}

  bool sonnerie_coupee() override { return false; }

  std::optional<EtatDAppel> etat() override { return lire_etat_d_appel(lire_etat(), *contexte_->identifiants); }

  std::pair<bool, bool> etat_local() override { return media_.lire(); }

  Peripheriques peripheriques() override {
    const ValeurRequete r = demander_en_cache(contexte_, "appels.peripheriques", ValeurRequete::objet(), sujets_des_appels);
    return {liste_id_nom(r, "micros"), liste_id_nom(r, "sorties")};
  }

  std::optional<std::string> avis() override {
    const ValeurRequete r = lire_etat();
    if (const std::string* a = texte(r, "avis")) return *a;
    return std::nullopt;
  }

  void lancer(Poignee conversation, bool video) override {
    auto uuid = uuid_de(conversation);
    if (!uuid) return;
    media_.definir(false, video);
    envoyer_au_coeur(contexte_, "appels.lancer",
                     ValeurRequete::objet({{"conversation", std::move(*uuid)}, {"video", video}}));
  }

  bool en_cours(Poignee conversation) override {
    auto uuid = uuid_de(conversation);
    if (!uuid) return false;
    const ValeurRequete r = demander_en_cache(contexte_, "appels.encours",
                                              ValeurRequete::objet({{"conversation", std::move(*uuid)}}),
                                              sujets_des_appels);
    return booleen(r, "rejoindre");
  }

  void rejoindre(Poignee conversation) override {
    auto uuid = uuid_de(conversation);
    if (!uuid) return;
    media_.definir(false, false);
    envoyer_au_coeur(contexte_, "appels.rejoindre", ValeurRequete::objet({{"conversation", std::move(*uuid)}}));
  }

  void repondre(bool camera) override {
    media_.definir(false, camera);
    envoyer_au_coeur(contexte_, "appels.repondre", ValeurRequete::objet({{"camera", camera}}));
  }
  void refuser() override { envoyer_au_coeur(contexte_, "appels.refuser", ValeurRequete::objet()); }
  void raccrocher() override { envoyer_au_coeur(contexte_, "appels.raccrocher", ValeurRequete::objet()); }
  void fermer() override { envoyer_au_coeur(contexte_, "appels.fermer", ValeurRequete::objet()); }

  void couper_micro(bool coupe) override {
    media_.definir(coupe, std::nullopt);
    envoyer_au_coeur(contexte_, "appels.micro", ValeurRequete::objet({{"coupe", coupe}}));
    contexte_->sujets->marquer_sujet("appels");
  }

  void allumer_camera(bool allumee) override {
    media_.definir(std::nullopt, allumee);
    envoyer_au_coeur(contexte_, "appels.camera", ValeurRequete::objet({{"allumee", allumee}}));
    contexte_->sujets->marquer_sujet("appels");
  }

  void choisir_micro(std::string_view id) override {
    envoyer_au_coeur(contexte_, "appels.choisirMicro", ValeurRequete::objet({{"id", id}}));
  }
  void choisir_sortie(std::string_view id) override {
    envoyer_au_coeur(contexte_, "appels.choisirSortie", ValeurRequete::objet({{"id", id}}));
  }

 private:
  ValeurRequete lire_etat() {
    return demander_en_cache(contexte_, "appels.etat", ValeurRequete::objet(), sujets_des_appels);
  }
  std::optional<std::string> uuid_de(Poignee conversation) const {
    return contexte_->identifiants->texte_d_identifiant(conversation);
  }

  std::shared_ptr<const ContexteDuCoeur> contexte_;
  EtatMediaLocal& media_;
};

}  // namespace

std::pair<bool, bool> EtatMediaLocal::lire() const {
  std::lock_guard garde(verrou_);
  return {micro_coupe_, camera_allumee_};
}

void EtatMediaLocal::definir(std::optional<bool> micro_coupe, std::optional<bool> camera_allumee) {
  std::lock_guard garde(verrou_);
  if (micro_coupe) micro_coupe_ = *micro_coupe;
  if (camera_allumee) camera_allumee_ = *camera_allumee;
}

EtatMediaLocal& etat_media_local() {
  static EtatMediaLocal etat;
  return etat;
}

std::optional<EtatDAppel> lire_etat_d_appel(const ValeurRequete& reponse, TableDesIdentifiants& table) {
  const ValeurRequete* a = reponse.trouver("appel");
  if (a == nullptr || !a->est_objet()) return std::nullopt;
  static const ValeurRequete nul;
  const ValeurRequete* noms = a->trouver("noms");
  if (noms == nullptr) noms = &nul;

  EtatDAppel e;
  if (const std::string* conversation = texte(*a, "conversation")) {
    if (const auto uuid = donnees::lire_uuid(*conversation)) {
      // Interned so that the conversation list's row can be found by its
      // handle; the names come from that row.
      (void)table.identifiant_en_poignee(std::span<const std::uint8_t>(uuid->data(), uuid->size()));
    }
  }
  if (const std::string* t = texte(*a, "titre")) e.titre = *t;
  if (const std::string* t = texte(*a, "texte")) e.texte = *t;
  e.phase = phase_de(a->trouver("phase"));
  e.groupe = booleen(*a, "groupe");
  e.video = booleen(*a, "video");
  if (const ValeurRequete* presents = a->trouver("presents"); presents && presents->est_tableau()) {
    for (const ValeurRequete& p : presents->elements()) {
      const std::string* cle = p.comme_texte();
      if (cle == nullptr) continue;
      const std::string* nom = texte(*noms, *cle);
      e.presents.push_back(nom ? *nom : *cle);
    }
  }
  if (const ValeurRequete* c = a->trouver("connecteLe")) e.connecte_le = c->est_entier() ? c->comme_i64() : std::nullopt;
  e.atteint = booleen(*a, "atteint");
  return e;
}

std::shared_ptr<ServiceAppels> service_appels(std::shared_ptr<const ContexteDuCoeur> contexte, EtatMediaLocal& media) {
  return std::make_shared<ServiceAppelsDuCoeur>(std::move(contexte), media);
}

}  // namespace orvath::bureau
