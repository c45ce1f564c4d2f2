#pragma once
// Two messaging devices in one test: each registered at the local relay
// with its own data folder, registry, engine and reception context, its
// pre-keys published and a deposit token accepted; and the messaging
// application of a test, which knows the devices it is told about and
// keeps what it applied.

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "coeur/messagerie/application_de_reception.hpp"
#include "coeur/messagerie/contexte_de_reception.hpp"
#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/fil/tous.hpp"
#include "coeur/messagerie/moteur.hpp"
#include "coeur/messagerie/reception_en_direct.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/relais/routes.hpp"
#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/horloge_murale.hpp"

namespace orvath::coeur::messagerie::essais {

using protocole::Octets;

// The monotonic clock of an engine, moved by the test.
struct HorlogeDeTest {
  std::chrono::steady_clock::time_point maintenant = std::chrono::steady_clock::now();
};

struct AppareilDeMessagerie {
  relais::essais::AppareilDeTest inscrit;
  Octets identite;
  Octets numero;
  std::shared_ptr<const protocole::PaireKemHybride> accord;
  std::filesystem::path dossier;
  Octets jeton;
  relais::ClientRelais client;
  std::shared_ptr<HorlogeDeTest> horloge = std::make_shared<HorlogeDeTest>();
  std::shared_ptr<Moteur> moteur;
  std::unique_ptr<ContexteDeReception> contexte;

  DestinataireAppareil destinataire() const {
    const auto& blob = inscrit.paire->publique();
    return {identite, numero, inscrit.acces.boite, Octets(blob.begin(), blob.end()),
            Octets(accord->publique().begin(), accord->publique().end()), jeton, false};
  }
  protocole::AppareilExpediteur carte() const {
    const auto& blob = inscrit.paire->publique();
    return {numero, Octets(blob.begin(), blob.end()), Octets(accord->publique().begin(), accord->publique().end())};
  }
  // A fresh engine and context over the same folder, as after a restart.
  void redemarrer() {
    contexte.reset();
    auto registre = *nouveau_registre_de_reception(dossier, inscrit.acces.boite, cle_de_test(), nullptr);
    IdentiteDuMoteur id{identite, numero, inscrit.acces.boite, inscrit.acces};
    auto h = horloge;
    moteur = std::make_shared<Moteur>(id, client, registre, accord, [h] { return h->maintenant; });
    contexte = std::make_unique<ContexteDeReception>(moteur, "essai");
  }
  // The stored ranks of its mailbox at the relay.
  std::size_t dans_la_boite(const relais::essais::RelaisLocal& relais) const {
    auto etat = relais.controler(donnees::ValeurRequete::objet(
        {{"commande", "boite"}, {"boite", donnees::encoder_base64(inscrit.acces.boite)}}));
    const auto* rangs = etat.trouver("enveloppes");
    return rangs && rangs->est_tableau() ? rangs->elements().size() : 0;
  }
};

inline AppareilDeMessagerie nouvel_appareil(const relais::essais::RelaisLocal& relais,
                                            const std::filesystem::path& dossier, std::uint8_t octet) {
  auto client = relais.client();
  auto inscrit = relais::essais::inscrire(client);
  if (!inscrit) throw std::runtime_error("inscription refusée");
  AppareilDeMessagerie a{*inscrit, Octets(32, octet), Octets(16, 0), nullptr, dossier, Octets(32, octet), client,
                         std::make_shared<HorlogeDeTest>(), nullptr, nullptr};
  protocole::tirer_octets(a.numero);
  const auto graine = protocole::generer_cles_kem_hybride();
  a.accord = std::make_shared<const protocole::PaireKemHybride>(*protocole::paire_kem_depuis_graine(graine));
  a.redemarrer();
  const double t = protocole::secondes_depuis_2001(protocole::millisecondes_unix());
  if (!executer(entretenir_pre_cles({a.numero, client, a.inscrit.acces, a.moteur->registre()}, t, false))) {
    throw std::runtime_error("pré-clés non publiées");
  }
  const Octets jetons[] = {a.jeton};
  if (!executer(relais::regler_jetons_de_boite(client, jetons, {}, a.inscrit.acces))) {
    throw std::runtime_error("jeton refusé");
  }
  return a;
}

// The messaging application of a test: applies each content once (by its
// identifier, as the messaging state does), and knows the devices it was
// given. Safe to read from the test's thread while a runtime thread
// applies.
class ApplicationDeTest final : public ApplicationDeReception {
 public:
  void connaitre(const AppareilDeMessagerie& a) {
    std::lock_guard g(m_);
    Octets cle = a.identite;
    cle.insert(cle.end(), a.numero.begin(), a.numero.end());
    connus_[std::move(cle)] = {a.carte(), a.destinataire()};
  }
  ResultatDApplication appliquer(std::optional<std::int64_t> rang, const EnveloppeOuverte& e) override {
    std::lock_guard g(m_);
    ++appels_;
    if (!ids_.insert(e.contenu.id).second) return {true, false};
    contenus_.push_back(e.contenu);
    if (rang) rangs_.push_back(*rang);
    cv_.notify_all();
    return {true, true};
  }
  void noter_messages_annonces(std::vector<protocole::Identifiant16> ids) override {
    std::lock_guard g(m_);
    annonces_.insert(annonces_.end(), ids.begin(), ids.end());
  }
  bool enregistrer() override { return true; }
  VerificateurDEnvoyeur verifier_envoyeur() override {
    std::lock_guard g(m_);
    auto connus = connus_;
    return [connus](protocole::VueOctets identite, protocole::VueOctets appareil)
               -> std::optional<protocole::AppareilExpediteur> {
      Octets cle(identite.begin(), identite.end());
      cle.insert(cle.end(), appareil.begin(), appareil.end());
      auto it = connus.find(cle);
      if (it == connus.end()) return std::nullopt;
      return it->second.first;
    };
  }
  std::optional<DestinataireAppareil> identite_de_l_envoyeur(protocole::VueOctets identite,
                                                             protocole::VueOctets appareil) override {
    std::lock_guard g(m_);
    Octets cle(identite.begin(), identite.end());
    cle.insert(cle.end(), appareil.begin(), appareil.end());
    auto it = connus_.find(cle);
    if (it == connus_.end()) return std::nullopt;
    return it->second.second;
  }
  bool sans_demande(protocole::VueOctets identite) override {
    std::lock_guard g(m_);
    return exclus_.contains(Octets(identite.begin(), identite.end()));
  }
  void exclure(Octets identite) {
    std::lock_guard g(m_);
    exclus_.insert(std::move(identite));
  }

  std::vector<protocole::MessageDeCompte> contenus() const {
    std::lock_guard g(m_);
    return contenus_;
  }
  std::vector<std::int64_t> rangs() const {
    std::lock_guard g(m_);
    return rangs_;
  }
  std::size_t appels() const {
    std::lock_guard g(m_);
    return appels_;
  }
  std::vector<protocole::Identifiant16> annonces() const {
    std::lock_guard g(m_);
    return annonces_;
  }
  // Waits until `n` contents were applied; false after `delai`.
  bool attendre(std::size_t n, std::chrono::milliseconds delai) {
    std::unique_lock g(m_);
    return cv_.wait_for(g, delai, [&] { return contenus_.size() >= n; });
  }

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::map<Octets, std::pair<protocole::AppareilExpediteur, DestinataireAppareil>> connus_;
  std::set<Octets> exclus_;
  std::set<Octets> ids_;
  std::vector<protocole::MessageDeCompte> contenus_;
  std::vector<std::int64_t> rangs_;
  std::vector<protocole::Identifiant16> annonces_;
  std::size_t appels_ = 0;
};

// Texts "{prefixe}{i}" for i from `debut` to `fin` (excluded), from `de` to
// `vers`, which must already share a session (the first send opens it),
// sealed in one registry transaction of `de`; empty on failure.
inline std::vector<Octets> sceller_textes(AppareilDeMessagerie& de, const AppareilDeMessagerie& vers,
                                          std::size_t debut, std::size_t fin, std::string_view prefixe) {
  const auto cible = vers.destinataire();
  std::vector<Octets> enveloppes;
  auto fait = executer(avec_registre_de_reception<int>(de.moteur->registre(), [&](EtatDeReception& r) {
    const protocole::AppareilLocal local{de.identite, de.numero, de.inscrit.acces.boite};
    const protocole::AppareilDestinataire dest{cible.identite, cible.appareil, cible.accord, cible.boite};
    for (std::size_t i = debut; i < fin; ++i) {
      Envoi e = nouvel_envoi("texte", vers.identite, protocole::octets_du_texte(std::string(prefixe) + std::to_string(i)));
      auto scellee = protocole::sceller_envoi(local, encoder_envoi(e), dest, nullptr, r.moteur.sessions,
                                              protocole::millisecondes_unix());
      if (scellee) enveloppes.push_back(std::move(*scellee));
    }
    return 0;
  }));
  if (!fait || enveloppes.size() != fin - debut) return {};
  return enveloppes;
}

// Deposits the envelopes into `vers`'s mailbox, 100 at a time.
inline bool deposer_enveloppes(const AppareilDeMessagerie& de, const AppareilDeMessagerie& vers,
                               const std::vector<Octets>& enveloppes) {
  const auto cible = vers.destinataire();
  for (std::size_t d = 0; d < enveloppes.size(); d += 100) {
    std::vector<boost::asio::awaitable<std::expected<bool, relais::ErreurDuRelais>>> depots;
    for (std::size_t i = d; i < std::min(d + 100, enveloppes.size()); ++i) {
      depots.push_back(relais::deposer_enveloppe(de.client, cible.boite, cible.jeton, enveloppes[i], {}));
    }
    for (const auto& r : executer(fil::tous(std::move(depots)))) {
      if (!r || !*r) return false;
    }
  }
  return true;
}

inline bool deposer_en_nombre(AppareilDeMessagerie& de, const AppareilDeMessagerie& vers, std::size_t debut,
                              std::size_t fin, std::string_view prefixe) {
  auto enveloppes = sceller_textes(de, vers, debut, fin, prefixe);
  return enveloppes.size() == fin - debut && deposer_enveloppes(de, vers, enveloppes);
}

// A device's reception on a runtime thread of its own, fed by its direct
// connection (a protocol second shortened to 20 ms, no jitter); the test's
// thread plays the other device.
class ReceptionEnDirect {
  // First member: destroyed last, after everything bound to it.
  boost::asio::io_context contexte_{1};

 public:
  ReceptionEnDirect(AppareilDeMessagerie& appareil, ApplicationDeReception& app) : garde_(contexte_.get_executor()) {
    auto [envoyeur, recepteur] = fil::CanalAsync<relais::EvenementDirect>::creer();
    liaison.client = appareil.client;
    liaison.acces = appareil.inscrit.acces;
    liaison.evenements = std::move(envoyeur);
    liaison.noter = [this](std::string_view ligne) {
      std::lock_guard g(m_);
      lignes_.emplace_back(ligne);
    };
    liaison.executeur = contexte_.get_executor();
    liaison.reglages.seconde = std::chrono::milliseconds(20);
    liaison.reglages.gigue = [](std::uint64_t) { return std::uint64_t{0}; };
    boost::asio::co_spawn(contexte_, recevoir_en_direct(*appareil.contexte, app, std::move(recepteur)),
                          boost::asio::detached);
    boost::asio::post(contexte_, [this] { relais::demarrer_liaison_directe(liaison); });
    fil_ = std::thread([this] { contexte_.run(); });
  }
  ~ReceptionEnDirect() {
    // The connection is cut on its own thread, then the runtime stops; the
    // runtime outlives everything bound to it.
    std::promise<void> coupee;
    boost::asio::post(contexte_, [this, &coupee] {
      relais::couper_liaison_directe(*liaison.etat_partage);
      coupee.set_value();
    });
    coupee.get_future().wait();
    garde_.reset();
    contexte_.stop();
    fil_.join();
  }
  std::vector<std::string> lignes() {
    std::lock_guard g(m_);
    return lignes_;
  }

  relais::LiaisonDirecte liaison;

 private:
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_;
  std::thread fil_;
  std::mutex m_;
  std::vector<std::string> lignes_;
};

}  // namespace orvath::coeur::messagerie::essais
