#include "bureau/exemple/appels_exemple.hpp"

namespace orvath::bureau::exemple {

namespace {

constexpr auto delai_de_connexion = std::chrono::seconds(3);
// How long the group's call has lasted when the user joins it.
constexpr std::int64_t duree_du_groupe = 754;

}  // namespace

ServiceAppelsExemple::ServiceAppelsExemple(std::optional<Poignee> groupe, std::shared_ptr<SujetsChanges> sujets,
                                           std::shared_ptr<MinuterieExemple> minuterie)
    : groupe_(groupe), sujets_(std::move(sujets)), minuterie_(std::move(minuterie)) {}

void ServiceAppelsExemple::marquer() { sujets_->marquer_sujet("appels"); }

std::optional<EtatDAppel> ServiceAppelsExemple::etat() {
  std::lock_guard garde(verrou_);
  return appel_;
}

std::pair<bool, bool> ServiceAppelsExemple::etat_local() {
  std::lock_guard garde(verrou_);
  return {coupe_, allumee_};
}

Peripheriques ServiceAppelsExemple::peripheriques() {
  const Peripherique casque{"casque", "Casque de Nina"};
  return {{{"micro", "Micro de l'ordinateur"}, casque}, {{"hp", "Haut-parleurs de l'ordinateur"}, casque}};
}

void ServiceAppelsExemple::lancer(Poignee, bool video) {
  EtatDAppel appel;
  appel.phase = PhaseDAppel::sonne_sortant;
  appel.titre = std::string(appele_exemple);
  appel.texte = "Ça sonne…";
  appel.video = video;
  appel.noms = {std::string(appele_exemple)};
  {
    std::lock_guard garde(verrou_);
    appel_ = std::move(appel);
    coupe_ = false;
    allumee_ = video;
  }
  marquer();
  // Connects by itself unless the call was hung up or answered meanwhile.
  minuterie_->planifier(delai_de_connexion, [faible = weak_from_this()] {
    auto moi = faible.lock();
    if (!moi) return;
    bool change = false;
    {
      std::lock_guard garde(moi->verrou_);
      if (moi->appel_ && moi->appel_->phase == PhaseDAppel::sonne_sortant) {
        moi->appel_->phase = PhaseDAppel::en_cours;
        moi->appel_->texte = "En cours";
        moi->appel_->connecte_le = moi->minuterie_->horloge().secondes_unix();
        change = true;
      }
    }
    if (change) moi->marquer();
  });
}

bool ServiceAppelsExemple::en_cours(Poignee conversation) {
  std::lock_guard garde(verrou_);
  return groupe_ && *groupe_ == conversation && (!appel_ || appel_->phase == PhaseDAppel::autre);
}

void ServiceAppelsExemple::rejoindre(Poignee conversation) {
  if (!groupe_ || *groupe_ != conversation) return;
  EtatDAppel appel;
  appel.phase = PhaseDAppel::en_cours;
  appel.titre = "Foot du dimanche";
  appel.texte = "En cours";
  appel.groupe = true;
  appel.noms = {"Yann Guérin", "Éloi Chevalier"};
  appel.presents = {"Yann Guérin", "Éloi Chevalier", "Noé Lambert"};
  appel.connecte_le = minuterie_->horloge().secondes_unix() - duree_du_groupe;
  {
    std::lock_guard garde(verrou_);
    appel_ = std::move(appel);
    coupe_ = false;
  }
  marquer();
}

void ServiceAppelsExemple::repondre(bool camera) {
  {
    std::lock_guard garde(verrou_);
    if (appel_) {
      appel_->phase = PhaseDAppel::en_cours;
      appel_->texte = "En cours";
      appel_->connecte_le = minuterie_->horloge().secondes_unix();
    }
    allumee_ = camera;
  }
  marquer();
}

void ServiceAppelsExemple::raccrocher() {
  {
    std::lock_guard garde(verrou_);
    if (!appel_) return;
    appel_->phase = PhaseDAppel::autre;
    appel_->texte = "Appel terminé";
  }
  marquer();
}

void ServiceAppelsExemple::fermer() {
  {
    std::lock_guard garde(verrou_);
    if (!appel_) return;
    appel_.reset();
  }
  marquer();
}

void ServiceAppelsExemple::couper_micro(bool coupe) {
  {
    std::lock_guard garde(verrou_);
    if (coupe_ == coupe) return;
    coupe_ = coupe;
  }
  marquer();
}

void ServiceAppelsExemple::allumer_camera(bool allumee) {
  {
    std::lock_guard garde(verrou_);
    if (allumee_ == allumee) return;
    allumee_ = allumee;
  }
  marquer();
}

}  // namespace orvath::bureau::exemple
