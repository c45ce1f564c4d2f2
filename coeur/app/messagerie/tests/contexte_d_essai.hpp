// A messaging context for the tests, without a relay: my account and the
// contact Zoé (real signed device lists), the history loaded from a
// temporary folder, a fake wall clock (`ms`) and monotonic clock, the
// topics marked, and runners for the context's coroutines on a
// single-threaded executor.
#pragma once

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <fstream>
#include <sstream>

#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "coeur/app/messagerie/tests/comptes_d_essai.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::messagerie::essais {

inline std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ContexteDEssai : public ::testing::Test {
 protected:
  ContexteDEssai() : installation_(io_), moi(1), zoe(2) {}

  void SetUp() override { ouvrir(); }

  void ouvrir() {
    auto hote = std::make_shared<HoteDeTest>();
    magasin = std::make_shared<donnees::Magasin>();
    auto disque = std::make_shared<DisqueMessagerie>(dossier.chemin(), magasin, hote);
    ContexteMessagerie::Parametres p{moi.blob, Octets(16, 0x11), disque, nullptr, reserve_.expediteur(),
                                     [this](std::string_view s) { sujets.emplace_back(s); },
                                     [this] { return ms; }, [this] { return monotone; }};
    c = ContexteMessagerie::creer(std::move(p));
    c->etat.annuaire.contacts.push_back(
        zoe.contact({CompteDEssai::appareil(0x21)}, Octets(32, 0x2A), Octets(32, 0x2B), "Zoé"));
    const IndexDesIdentites index = index_des_identites(c->etat);
    conversation = identifiant_conversation(index, zoe.empreinte);
    auteur_zoe = identifiant_auteur(index, zoe.empreinte);
    charger_compte(*c);
  }

  template <class T>
  T executer(boost::asio::awaitable<T> operation) {
    std::optional<T> resultat;
    boost::asio::co_spawn(io_, std::move(operation), [&](std::exception_ptr e, T v) {
      if (e) std::rethrow_exception(e);
      resultat.emplace(std::move(v));
    });
    while (!resultat) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(5));
    }
    return std::move(*resultat);
  }

  void executer(boost::asio::awaitable<void> operation) {
    bool fini = false;
    boost::asio::co_spawn(io_, std::move(operation), [&](std::exception_ptr e) {
      if (e) std::rethrow_exception(e);
      fini = true;
    });
    while (!fini) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(5));
    }
  }

  // One bridge request: its answer text, or {"erreur": ...}.
  std::string requete(std::string_view nom, std::string_view arguments = "{}", std::int64_t decalage = 3600) {
    const pont::ReponseDePont r =
        executer(traiter_requete_messagerie(*c, std::string(nom), std::string(arguments), decalage));
    if (const auto* e = r.comme_erreur()) return R"({"erreur":")" + e->texte + "\"}";
    if (const auto* a = r.comme_reponse()) return a->texte;
    return "suivant";
  }

  // Seconds since 2001 of the fake clock, and moving it.
  double maintenant() const { return static_cast<double>(ms) / 1000.0 - 978307200.0; }
  void avancer(double secondes) { ms += static_cast<std::int64_t>(secondes * 1000.0); }

  // A message stored as if received from (or written by) `auteur`.
  MessageStocke recu(std::uint8_t n, double date, std::optional<Identifiant16> auteur = std::nullopt,
                     std::string texte = "") {
    MessageStocke m;
    m.id = Identifiant16{0x4D, n};
    m.conversation = conversation;
    m.author = auteur.value_or(auteur_zoe);
    m.text = texte.empty() ? "message " + std::to_string(n) : std::move(texte);
    m.sent_at = date;
    c->etat.historique.enregistrer_message(m);
    return m;
  }

  // The contents queued for sending, decoded, in order.
  std::vector<Envoi> envois() const {
    std::vector<Envoi> r;
    if (!c->file) return r;
    for (const auto& entree : c->file->file()) {
      if (auto e = decoder_envoi(entree.contenu)) r.push_back(std::move(*e));
    }
    return r;
  }

  essais::ReserveSimple reserve_;
  boost::asio::io_context io_{1};
  InstallationDeTachesLocales installation_;

 public:
  orvath::essais::DossierTemporaire dossier;
  CompteDEssai moi, zoe;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<ContexteMessagerie> c;
  Identifiant16 conversation{};
  Identifiant16 auteur_zoe{};
  // 2026-01-01 00:00:00 UTC.
  std::int64_t ms = 1'767'225'600'000;
  std::chrono::steady_clock::time_point monotone{};
  std::vector<std::string> sujets;
};

}  // namespace orvath::coeur::messagerie::essais
