#pragma once
// A communities service for the host's tests, answering from the state the
// test fills (communities, members, messages of each thread, documents,
// markers) and recording the actions the host asks for. The network
// operations answer at once with the outcome the test set.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bureau/coeur/service_des_communautes.hpp"

namespace orvath::bureau::essai {

inline Identifiant id16(std::uint8_t n) {
  Identifiant id{};
  id.fill(n);
  return id;
}
inline CleMembre cle32(std::uint8_t n) {
  CleMembre c{};
  c.fill(n);
  return c;
}
inline Octets octets(const auto& tableau) { return Octets(tableau.begin(), tableau.end()); }

class ServiceDEssai final : public ServiceDesCommunautes {
 public:
  // --- What the test fills -----------------------------------------------------
  std::map<Identifiant, Communaute> communautes;
  std::map<Identifiant, std::vector<MembreDeCommunaute>> membres;
  std::map<Octets, std::string> noms;            // member key → name
  std::map<Octets, std::int64_t> couleurs;       // member key → colour
  std::map<std::pair<Identifiant, Identifiant>, std::vector<MessageDuFil>> salons;
  std::map<CleMembre, std::vector<MessageDuFil>> prives;
  std::map<std::pair<Identifiant, Identifiant>, donnees::ValeurRequete> documents_de_salon;
  std::map<CleMembre, donnees::ValeurRequete> documents_prives;
  std::map<Identifiant, donnees::ValeurRequete> documents_de_membres;
  std::map<Identifiant, donnees::ValeurRequete> documents_d_activite;
  std::map<Octets, std::int64_t> marqueurs;
  std::map<CleMembre, std::vector<std::pair<Identifiant, CleMembre>>> adresses;
  std::map<Identifiant, std::int64_t> exclusions;  // community → end (ms)
  std::optional<std::string> refus;
  bool tout_mentionner = false;
  std::optional<Octets> personne;
  std::optional<Octets> photo_de_moi;
  std::vector<EnvoiEnAttente> envois;
  std::vector<EntreeDuRangement> rangement_;
  ContexteDesCommunautes contexte_{0, true};
  std::string empreinte = "1";
  IssueCommunautaire issue_des_envois;

  // --- What the host did --------------------------------------------------------
  struct Action {
    std::string nom;
    std::string detail;
  };
  std::vector<Action> actions() const {
    std::lock_guard garde(verrou_);
    return actions_;
  }
  std::vector<std::string> noms_des_actions() const {
    std::vector<std::string> n;
    for (const auto& a : actions()) n.push_back(a.nom);
    return n;
  }
  std::size_t chargements_des_membres = 0;
  std::vector<PiecePreparee> pieces_envoyees() const {
    std::lock_guard garde(verrou_);
    return pieces_;
  }

  // --- Reads ------------------------------------------------------------------------
  std::vector<MessageDuFil> messages_du_fil(const FilDeCommunaute& fil) override {
    if (fil.salon) return salons[{fil.communaute, *fil.salon}];
    if (fil.membre) return prives[*fil.membre];
    return {};
  }
  std::optional<Communaute> lire_communaute(const Identifiant& c) override {
    const auto it = communautes.find(c);
    if (it == communautes.end()) return std::nullopt;
    return it->second;
  }
  std::optional<Octets> ma_photo() override { return photo_de_moi; }
  std::optional<Octets> cle_de_personne() override { return personne; }
  bool fiche_de_membre(const Identifiant&, std::span<const std::uint8_t> cle) override {
    return noms.contains(Octets(cle.begin(), cle.end()));
  }
  std::string nom_du_membre(std::span<const std::uint8_t> cle, const Identifiant&) override {
    const auto it = noms.find(Octets(cle.begin(), cle.end()));
    return it == noms.end() ? "Inconnu" : it->second;
  }
  std::int64_t couleur_du_membre(std::span<const std::uint8_t> cle, const Identifiant&) override {
    const auto it = couleurs.find(Octets(cle.begin(), cle.end()));
    return it == couleurs.end() ? 0 : it->second;
  }
  std::string empreinte_ensemble() override { return empreinte; }
  std::vector<std::vector<MembreDeCommunaute>> charger_tous_les_membres() override {
    ++chargements_des_membres;
    std::vector<std::vector<MembreDeCommunaute>> tous;
    for (const auto& [c, liste] : membres) tous.push_back(liste);
    return tous;
  }
  std::vector<MembreDeCommunaute> membres_de_la_communaute(const Identifiant& c) override { return membres[c]; }
  bool membre_connu(const Identifiant& c, std::span<const std::uint8_t> membre) override {
    for (const auto& m : membres[c]) {
      if (m.cle == Octets(membre.begin(), membre.end())) return true;
    }
    return false;
  }
  std::optional<std::filesystem::path> media_present(const Identifiant&, std::span<const std::uint8_t>,
                                                     std::span<const std::uint8_t>) override {
    return std::nullopt;
  }
  std::string apercu_de_media(GenreDeMediaDuFil genre, std::span<const std::uint8_t>, bool gif) override {
    switch (genre) {
      case GenreDeMediaDuFil::Photo:
        return gif ? "🎞️ GIF" : "📷 Photo";
      case GenreDeMediaDuFil::Video:
        return "🎬 Vidéo";
      case GenreDeMediaDuFil::Audio:
        return "🎙️ Message vocal";
      case GenreDeMediaDuFil::Fichier:
        return "📄 Fichier";
    }
    return "";
  }
  ContexteDesCommunautes contexte() override { return contexte_; }
  std::optional<std::int64_t> marqueur_de_lecture(std::span<const std::uint8_t> cle) override {
    const auto it = marqueurs.find(Octets(cle.begin(), cle.end()));
    if (it == marqueurs.end()) return std::nullopt;
    return it->second;
  }
  bool droit_de_tout_mentionner(std::span<const std::uint8_t>, const Identifiant&, const Identifiant&) override {
    return tout_mentionner;
  }
  std::vector<std::pair<Identifiant, CleMembre>> adresses_liees(const CleMembre& m) override { return adresses[m]; }
  std::optional<std::string> refus_de_message(std::string_view, const Identifiant&, const Identifiant&) override {
    return refus;
  }
  std::optional<std::int64_t> exclusion_en_cours(const Identifiant& c, const Identifiant&) override {
    const auto it = exclusions.find(c);
    if (it == exclusions.end()) return std::nullopt;
    return it->second;
  }
  std::string texte_d_exclusion(std::int64_t fin_ms, std::int64_t, std::int64_t) override {
    return "Vous êtes exclu·e jusqu'à " + std::to_string(fin_ms) + ".";
  }
  donnees::ValeurRequete vue_fil_salon(const Identifiant& c, const Identifiant& s) override {
    return documents_de_salon[{c, s}];
  }
  donnees::ValeurRequete vue_fil_prive(const CleMembre& m) override { return documents_prives[m]; }
  donnees::ValeurRequete vue_membres(const Identifiant& c) override { return documents_de_membres[c]; }
  donnees::ValeurRequete vue_activites(const Identifiant& c) override { return documents_d_activite[c]; }
  donnees::ValeurRequete vue_liste_communautes(std::int64_t, std::int64_t) override {
    return donnees::ValeurRequete::tableau();
  }
  donnees::ValeurRequete vue_page_communaute(const Identifiant&) override { return {}; }
  donnees::ValeurRequete vue_prives() override { return donnees::ValeurRequete::tableau(); }
  donnees::ValeurRequete mon_statut() override { return donnees::ValeurRequete::objet(); }
  std::uint64_t nombre_de_communautes_non_lues() override { return 3; }
  std::uint64_t nombre_de_non_lus_notifies() override { return 7; }
  std::vector<EntreeDuRangement> rangement() override { return rangement_; }

  // --- Immediate changes --------------------------------------------------------
  void fixer_decalage(std::int64_t d) override { noter("fixer_decalage", std::to_string(d)); }
  void marquer_salon_lu(const Identifiant&, const Identifiant&) override { noter("marquer_salon_lu"); }
  void marquer_prive_lu(const CleMembre&) override { noter("marquer_prive_lu"); }
  void noter_fil_ouvert(const FilDeCommunaute&, bool) override { noter("noter_fil_ouvert"); }
  std::vector<EnvoiEnAttente> lire_envois_en_attente() override { return envois; }
  void ecrire_envois_en_attente(const std::vector<EnvoiEnAttente>& e) override {
    envois = e;
    noter("ecrire_envois_en_attente");
  }
  void retirer_envoi_en_attente(std::span<const std::uint8_t>) override { noter("retirer_envoi_en_attente"); }
  void deplacer_dans_le_rangement(std::string cle, std::optional<std::string> cible, bool apres) override {
    noter("deplacer_dans_le_rangement", cle + " " + cible.value_or("-") + (apres ? " apres" : " avant"));
  }
  void defaire_dossier(std::string cle) override { noter("defaire_dossier", cle); }
  void modifier_dossier(std::string cle, std::optional<std::string>, std::optional<std::int64_t>,
                        std::optional<bool>) override {
    noter("modifier_dossier", cle);
  }
  void changer_icone_de_dossier(std::string cle, std::string icone) override {
    noter("changer_icone_de_dossier", cle + " " + icone);
  }
  void signaler_sujet(std::string_view sujet) override { noter("sujet", std::string(sujet)); }

  // --- Network operations -------------------------------------------------------
  boost::asio::awaitable<IssueCommunautaire> envoyer_message_salon(Identifiant, Identifiant, std::string texte,
                                                                   std::vector<coeur::PorteeDeMention> m,
                                                                   std::optional<Octets> r) override {
    noter("envoyer_message_salon", texte + " mentions=" + std::to_string(m.size()) + (r ? " reponse" : ""));
    co_return issue_des_envois;
  }
  boost::asio::awaitable<IssueCommunautaire> envoyer_message_prive(Identifiant, CleMembre, std::string texte,
                                                                   std::optional<Octets> r, Identifiant) override {
    noter("envoyer_message_prive", texte + (r ? " reponse" : ""));
    co_return issue_des_envois;
  }
  boost::asio::awaitable<IssueCommunautaire> envoyer_fichier(FilDeCommunaute, PiecePreparee piece,
                                                             std::optional<Octets> r) override {
    {
      std::lock_guard garde(verrou_);
      pieces_.push_back(piece);
    }
    noter("envoyer_fichier", r ? "reponse" : "");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> reagir(FilDeCommunaute, Octets, std::string e) override {
    noter("reagir", e);
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> modifier_message_salon(Identifiant, Identifiant, Octets, std::string t,
                                                                    std::vector<coeur::PorteeDeMention>) override {
    noter("modifier_message_salon", t);
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> supprimer_message(FilDeCommunaute, Octets) override {
    noter("supprimer_message");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<void> traiter_envois_en_attente() override {
    noter("traiter_envois_en_attente");
    co_return;
  }
  boost::asio::awaitable<IssueCommunautaire> charger_membres(Identifiant) override {
    noter("charger_membres");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> relever_salon(Identifiant, Identifiant) override {
    noter("relever_salon");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> relever_fil_prive(std::optional<Identifiant>, CleMembre) override {
    noter("relever_fil_prive");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<void> relever_les_communautes(std::chrono::seconds) override {
    noter("relever_les_communautes");
    co_return;
  }
  boost::asio::awaitable<IssueCommunautaire> deplacer_salon(Identifiant, Identifiant, std::optional<Identifiant> cat,
                                                            std::optional<Identifiant> avant) override {
    noter("deplacer_salon", std::string(cat ? "categorie" : "-") + (avant ? " avant" : " -"));
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> deplacer_categorie(Identifiant, Identifiant,
                                                                std::optional<Identifiant> avant) override {
    noter("deplacer_categorie", avant ? "avant" : "-");
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<IssueCommunautaire> definir_ma_presence(std::string presence) override {
    noter("definir_ma_presence", presence);
    co_return IssueCommunautaire{};
  }
  boost::asio::awaitable<void> regler_mon_activite(std::string statut, std::optional<std::int64_t>) override {
    noter("regler_mon_activite", statut);
    co_return;
  }
  boost::asio::awaitable<void> charger_profil_membre(Identifiant, Octets) override {
    noter("charger_profil_membre");
    co_return;
  }
  boost::asio::awaitable<void> presents_des_salons_vocaux(Identifiant) override {
    noter("presents_des_salons_vocaux");
    co_return;
  }
  boost::asio::awaitable<bool> recuperer_media_manquant(Identifiant, Octets, Octets) override {
    noter("recuperer_media_manquant");
    co_return false;
  }

  std::size_t nombre(std::string_view nom) const {
    std::size_t n = 0;
    for (const auto& a : actions()) n += a.nom == nom;
    return n;
  }

 private:
  void noter(std::string nom, std::string detail = {}) {
    std::lock_guard garde(verrou_);
    actions_.push_back({std::move(nom), std::move(detail)});
  }

  mutable std::mutex verrou_;
  std::vector<Action> actions_;
  std::vector<PiecePreparee> pieces_;
};

}  // namespace orvath::bureau::essai
