#include "bureau/surveillance_du_compte.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "bureau/journal.hpp"
#include "donnees/requete/valeur_requete.hpp"

extern char** environ;

namespace orvath::bureau {

bool compte_parti(std::string_view reponse) {
  const auto lu = donnees::lire_json_general(reponse);
  if (!lu || !lu->est_objet()) return false;
  const auto* phase = lu->trouver("phase");
  return phase && phase->est_texte() && phase->texte() == "vide";
}

std::unique_ptr<SurveillantDuCompte> SurveillantDuCompte::lancer(SurveillanceDuCompte surveillance) {
  std::unique_ptr<SurveillantDuCompte> s(new SurveillantDuCompte());
  auto fil = coeur::lancer_fil("orvath-surveille-compte", coeur::pile_par_defaut,
                               [moi = s.get(), surveillance = std::move(surveillance)]() mutable {
                                 moi->surveiller(std::move(surveillance));
                               });
  if (!fil) {
    journal().warn("le compte ne sera pas surveillé : {}", fil.error().message());
    return nullptr;
  }
  s->fil_ = std::move(*fil);
  return s;
}

SurveillantDuCompte::~SurveillantDuCompte() {
  {
    std::lock_guard garde(mutex_);
    arret_ = true;
  }
  reveil_.notify_all();
  if (fil_ && fil_->joignable()) fil_->joindre();
}

void SurveillantDuCompte::surveiller(SurveillanceDuCompte s) {
  for (;;) {
    {
      std::unique_lock garde(mutex_);
      if (reveil_.wait_for(garde, s.periode, [this] { return arret_; })) return;
    }
    const std::optional<std::string> reponse = s.demander_etat();
    if (!reponse || !compte_parti(*reponse)) continue;
    journal().warn("{}", texte_compte_parti);
    if (s.relancer) s.relancer();
    if (s.quitter) s.quitter();
    return;
  }
}

void relancer_le_programme(std::span<const std::string> arguments) {
  std::error_code erreur;
  const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", erreur);
  if (erreur || programme.empty()) return;
  std::vector<std::string> args{"/bin/sh", "-c", "sleep 1; exec \"$0\" \"$@\"", programme.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The new copy starts with no blocked signal and their default actions,
  // whatever this process set.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t vide, tous;
  sigemptyset(&vide);
  sigfillset(&tous);
  posix_spawnattr_setsigmask(&attributs, &vide);
  posix_spawnattr_setsigdefault(&attributs, &tous);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  (void)::posix_spawn(&pid, "/bin/sh", nullptr, &attributs, argv.data(), environ);
  posix_spawnattr_destroy(&attributs);
}

}  // namespace orvath::bureau
