#include "coeur/fil/fil_nomme.hpp"

#include <exception>
#include <memory>
#include <utility>

#include "coeur/fil/erreur_fatale.hpp"

namespace orvath::coeur {

namespace {

thread_local std::string nom_courant;

struct Depart {
  std::string nom;
  std::move_only_function<void()> corps;
};

extern "C" void* corps_du_fil(void* brut) {
  std::unique_ptr<Depart> depart(static_cast<Depart*>(brut));
  nom_courant = depart->nom;
  const std::string court = nom_systeme(depart->nom);
  (void)pthread_setname_np(pthread_self(), court.c_str());
  try {
    depart->corps();
  } catch (const std::exception& e) {
    erreur_fatale("exception non rattrapée dans un fil", e.what());
  } catch (...) {
    erreur_fatale("exception non rattrapée dans un fil");
  }
  depart.reset();
  return nullptr;
}

}  // namespace

IdentiteDeFil identite_du_fil_courant() noexcept { return IdentiteDeFil(pthread_self()); }

std::string_view nom_du_fil_courant() noexcept { return nom_courant; }

std::string nom_systeme(std::string_view nom) {
  if (nom.size() <= longueur_nom_systeme) return std::string(nom);
  std::size_t fin = longueur_nom_systeme;
  // Step back over continuation bytes so that no character is cut in two.
  while (fin > 0 && (static_cast<unsigned char>(nom[fin]) & 0xC0u) == 0x80u) --fin;
  return std::string(nom.substr(0, fin));
}

FilNomme::FilNomme(FilNomme&& autre) noexcept
    : nom_(std::move(autre.nom_)),
      identite_(autre.identite_),
      joignable_(std::exchange(autre.joignable_, false)) {}

FilNomme& FilNomme::operator=(FilNomme&& autre) noexcept {
  if (this != &autre) {
    if (joignable_) detacher();
    nom_ = std::move(autre.nom_);
    identite_ = autre.identite_;
    joignable_ = std::exchange(autre.joignable_, false);
  }
  return *this;
}

FilNomme::~FilNomme() {
  if (joignable_) detacher();
}

void FilNomme::joindre() {
  if (!joignable_) return;
  if (identite_ == identite_du_fil_courant()) {
    erreur_fatale("un fil ne se joint pas lui-même", nom_);
  }
  joignable_ = false;
  const int erreur = pthread_join(identite_.natif(), nullptr);
  if (erreur != 0) {
    erreur_fatale("le fil ne se joint pas", std::error_code(erreur, std::system_category()).message());
  }
}

void FilNomme::detacher() {
  if (!joignable_) return;
  joignable_ = false;
  (void)pthread_detach(identite_.natif());
}

std::expected<FilNomme, std::error_code> lancer_fil(std::string nom, std::size_t pile,
                                                   std::move_only_function<void()> corps) {
  pthread_attr_t attributs;
  if (int erreur = pthread_attr_init(&attributs); erreur != 0) {
    return std::unexpected(std::error_code(erreur, std::system_category()));
  }
  if (pile != 0) {
    if (int erreur = pthread_attr_setstacksize(&attributs, pile); erreur != 0) {
      pthread_attr_destroy(&attributs);
      return std::unexpected(std::error_code(erreur, std::system_category()));
    }
  }
  auto depart = std::make_unique<Depart>(Depart{nom, std::move(corps)});
  pthread_t natif{};
  const int erreur = pthread_create(&natif, &attributs, &corps_du_fil, depart.get());
  pthread_attr_destroy(&attributs);
  if (erreur != 0) return std::unexpected(std::error_code(erreur, std::system_category()));
  (void)depart.release();  // the thread owns it now
  FilNomme fil;
  fil.nom_ = std::move(nom);
  fil.identite_ = IdentiteDeFil(natif);
  fil.joignable_ = true;
  return fil;
}

}  // namespace orvath::coeur
