#include "bureau/coeur/source_communautes.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/documents_de_fil.hpp"
#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/service_des_communautes.hpp"
#include "donnees/foundation_json/base64.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;
using Service = std::shared_ptr<ServiceDesCommunautes>;
using Contexte = std::shared_ptr<const ContexteDuCoeur>;

namespace {

std::span<const std::uint8_t> vue(const auto& octets) { return {octets.data(), octets.size()}; }

// Unpadded URL-safe Base64.
std::string base64_url(std::span<const std::uint8_t> octets) {
  std::string t = donnees::encoder_base64(octets);
  while (!t.empty() && t.back() == '=') t.pop_back();
  for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return t;
}

const ValeurRequete* membre_de(const ValeurRequete& o, std::string_view cle) {
  return o.est_objet() ? o.trouver(cle) : nullptr;
}
std::string texte_de(const ValeurRequete& o, std::string_view cle) {
  const ValeurRequete* v = membre_de(o, cle);
  return v && v->est_texte() ? v->texte() : std::string();
}

void marquer(ServiceDesCommunautes& service, std::initializer_list<std::string_view> sujets) {
  for (const auto s : sujets) service.signaler_sujet(s);
}

void journaliser_si_echec(const Contexte& contexte, std::string_view tache, const IssueCommunautaire& issue) {
  if (!issue) contexte->journaliser(fmt::format("{} : {}", tache, issue.error()));
}

boost::asio::awaitable<void> charger_salon_ouvert(Contexte contexte, Service service, Identifiant communaute,
                                                  Identifiant salon) {
  // Both run, each failure logged with its own label.
  auto membres = service->charger_membres(communaute);
  journaliser_si_echec(contexte, "les membres", co_await std::move(membres));
  auto releve = service->relever_salon(communaute, salon);
  journaliser_si_echec(contexte, "relevé du salon", co_await std::move(releve));
  marquer(*service, {"communautes.membres", "communautes.fil"});
}

boost::asio::awaitable<void> tache_changer_presence(Contexte contexte, Service service, std::string presence) {
  auto action = service->definir_ma_presence(std::move(presence));
  journaliser_si_echec(contexte, "mon statut", co_await std::move(action));
  marquer(*service, {"communautes.membres", "communautes"});
}

boost::asio::awaitable<void> tache_changer_statut(Service service, std::string statut,
                                                  std::optional<std::int64_t> fin_ms) {
  auto action = service->regler_mon_activite(std::move(statut), fin_ms);
  co_await std::move(action);
  marquer(*service, {"communautes.membres", "reglages"});
}

boost::asio::awaitable<void> tache_tout_marquer_lu(Service service, Identifiant communaute) {
  if (const auto fiche = service->lire_communaute(communaute)) {
    for (const SalonDeCommunaute& s : fiche->salons) service->marquer_salon_lu(communaute, s.id);
  }
  marquer(*service, {"communautes"});
  co_return;
}

boost::asio::awaitable<void> tache_deplacer_salon(Contexte contexte, Service service, Identifiant communaute,
                                                  Identifiant salon, std::optional<Identifiant> categorie,
                                                  std::optional<Identifiant> avant) {
  auto action = service->deplacer_salon(communaute, salon, categorie, avant);
  journaliser_si_echec(contexte, "déplacer le salon", co_await std::move(action));
  marquer(*service, {"communautes"});
}

boost::asio::awaitable<void> tache_deplacer_categorie(Contexte contexte, Service service, Identifiant communaute,
                                                      Identifiant categorie, std::optional<Identifiant> avant) {
  auto action = service->deplacer_categorie(communaute, categorie, avant);
  journaliser_si_echec(contexte, "déplacer la catégorie", co_await std::move(action));
  marquer(*service, {"communautes"});
}

// An edit of the arrangement, run off the screens' thread.
boost::asio::awaitable<void> tache_du_rangement(Service service, std::function<void(ServiceDesCommunautes&)> edition) {
  edition(*service);
  marquer(*service, {"communautes"});
  co_return;
}

boost::asio::awaitable<void> relever_profils_manquants(Contexte contexte, Service service, Identifiant communaute,
                                                       std::vector<Octets> membres) {
  // One member at a time, a quarter of a second apart.
  for (Octets& membre : membres) {
    auto chargement = service->charger_profil_membre(communaute, std::move(membre));
    co_await std::move(chargement);
    contexte->sujets->marquer_sujet("communautes.membres");
    auto pause = contexte->horloge->dormir(std::chrono::milliseconds(250));
    co_await std::move(pause);
  }
}

class SourceCommunautesDuCoeur final : public SourceCommunautes {
 public:
  explicit SourceCommunautesDuCoeur(Contexte contexte) : contexte_(std::move(contexte)) {}

  ValeurRequete liste_des_communautes() override {
    const auto s = service();
    return s ? s->vue_liste_communautes(0, 0) : ValeurRequete::tableau();
  }
  std::uint64_t nombre_de_communautes_non_lues() override {
    const auto s = service();
    return s ? s->nombre_de_communautes_non_lues() : 0;
  }
  std::uint64_t nombre_de_non_lus_notifies() override {
    const auto s = service();
    return s ? s->nombre_de_non_lus_notifies() : 0;
  }
  std::optional<ValeurRequete> page_de_communaute(Poignee communaute) override {
    const auto s = service();
    const auto c = id(communaute);
    if (!s || !c) return std::nullopt;
    ValeurRequete page = s->vue_page_communaute(*c);
    if (page.est_nul()) return std::nullopt;
    return page;
  }

  std::vector<GroupeDeMembres> membres(Poignee communaute) override;
  std::vector<CarteDActivite> activites(Poignee communaute) override;

  std::vector<LignePrive> conversations_privees() override {
    const auto s = service();
    if (!s) return {};
    const ValeurRequete document = s->vue_prives();
    if (!document.est_tableau()) return {};
    std::map<CleDeMembre, std::shared_ptr<const std::vector<std::uint8_t>>> photos;
    for (const auto& [cle, photo] : contexte_->avatars_des_membres->lire(*s)) {
      if (photo) photos.emplace(cle, photo);
    }
    std::vector<LignePrive> lignes;
    std::span<const ValeurRequete> reste(document.elements());
    while (auto l = ligne_de_prive(reste, *contexte_->identifiants, photos, {})) lignes.push_back(std::move(*l));
    return lignes;
  }

  std::optional<Poignee> salon_a_ouvrir(Poignee communaute) override {
    if (auto dernier = contexte_->fils_ouverts->dernier_salon(communaute)) return dernier;
    const auto s = service();
    const auto c = id(communaute);
    if (!s || !c) return std::nullopt;
    const auto fiche = s->lire_communaute(*c);
    if (!fiche) return std::nullopt;
    std::vector<const SalonDeCommunaute*> textes;
    for (const SalonDeCommunaute& salon : fiche->salons) {
      if (!salon.vocal) textes.push_back(&salon);
    }
    if (textes.empty()) return std::nullopt;
    std::stable_sort(textes.begin(), textes.end(), [](const SalonDeCommunaute* a, const SalonDeCommunaute* b) {
      const bool ca = a->categorie.has_value(), cb = b->categorie.has_value();
      if (ca != cb) return !ca;
      return a->position < b->position;
    });
    return contexte_->identifiants->identifiant_en_poignee(vue(textes.front()->id));
  }

  void ouvrir_salon(Poignee communaute, Poignee salon) override {
    const auto ids = poignees_du_salon(*contexte_->identifiants, communaute, salon);
    if (!ids) return;
    contexte_->fils_ouverts->ouvrir_salon(communaute, salon, SalonOuvert{ids->first, ids->second});
    const auto s = service();
    if (!s) return;
    s->noter_fil_ouvert(FilDeCommunaute{ids->first, ids->second, std::nullopt}, false);
    lancer_dans_l_environnement(charger_salon_ouvert(contexte_, s, ids->first, ids->second));
  }

  MaFiche ma_fiche() override {
    MaFiche f;
    const auto s = service();
    if (!s) return f;
    const ValeurRequete statut = s->mon_statut();
    f.emoji = texte_de(statut, "emoji");
    f.texte = texte_de(statut, "texte");
    const std::string presence = texte_de(statut, "presence");
    for (std::uint8_t n = 0; n <= 4; ++n) {
      if (texte_de_presence(static_cast<EtatDePresence>(n)) == presence) f.presence = static_cast<EtatDePresence>(n);
    }
    return f;
  }

  void changer_presence(EtatDePresence etat) override {
    if (const auto s = service()) {
      lancer_dans_l_environnement(tache_changer_presence(contexte_, s, std::string(texte_de_presence(etat))));
    }
  }

  void changer_statut(std::string statut, std::optional<std::uint64_t> minutes) override {
    const auto s = service();
    if (!s) return;
    std::optional<std::int64_t> fin;
    if (minutes) {
      const auto m = static_cast<std::int64_t>(std::min<std::uint64_t>(*minutes, 1'000'000'000));
      fin = contexte_->maintenant_ms() + m * 60'000;
    }
    lancer_dans_l_environnement(tache_changer_statut(s, std::move(statut), fin));
  }

  std::optional<std::string> base64_d_identifiant(Poignee poignee) override {
    const auto octets = contexte_->identifiants->identifiant_en_texte(poignee);
    if (!octets) return std::nullopt;
    return donnees::encoder_base64(*octets);
  }

  Poignee identifiant_de_base64(std::string_view texte) override {
    if (auto octets = donnees::decoder_base64(texte, donnees::BitsRestants::Toleres)) {
      return contexte_->identifiants->identifiant_en_poignee(vue(*octets));
    }
    return contexte_->identifiants->identifiant_en_poignee(texte);
  }

  std::vector<EntreeDeRangement> rangement() override {
    const auto s = service();
    if (!s) return {};
    std::vector<EntreeDeRangement> entrees;
    for (const EntreeDuRangement& e : s->rangement()) {
      if (const auto* c = std::get_if<Identifiant>(&e)) {
        entrees.emplace_back(contexte_->identifiants->identifiant_en_poignee(vue(*c)));
        continue;
      }
      const auto& d = std::get<DossierDeCommunautes>(e);
      DossierDuRangement dossier{d.id, d.nom, {}, d.icone, std::clamp<std::int64_t>(d.couleur, 0, 7), d.ouvert};
      for (const Identifiant& c : d.communautes) {
        dossier.communautes.push_back(contexte_->identifiants->identifiant_en_poignee(vue(c)));
      }
      entrees.emplace_back(std::move(dossier));
    }
    return entrees;
  }

  void deplacer_entree(CleDeRangement deplacee, std::optional<CleDeRangement> cible, bool apres) override {
    const auto s = service();
    const auto cle = texte_de_cle(deplacee);
    if (!s || !cle) return;
    std::optional<std::string> cible_texte;
    if (cible) {
      cible_texte = texte_de_cle(*cible);
      if (!cible_texte) return;
    }
    lancer_dans_l_environnement(tache_du_rangement(
        s, [cle = *cle, cible_texte, apres](ServiceDesCommunautes& x) { x.deplacer_dans_le_rangement(cle, cible_texte, apres); }));
  }

  void defaire_dossier(std::string cle) override {
    if (const auto s = service()) {
      lancer_dans_l_environnement(tache_du_rangement(s, [cle](ServiceDesCommunautes& x) { x.defaire_dossier(cle); }));
    }
  }

  void modifier_dossier(std::string cle, std::optional<std::string> nom, std::optional<std::int64_t> couleur,
                        std::optional<bool> ouvert) override {
    if (const auto s = service()) {
      lancer_dans_l_environnement(tache_du_rangement(s, [=](ServiceDesCommunautes& x) {
        x.modifier_dossier(cle, nom, couleur, ouvert);
      }));
    }
  }

  void changer_icone_de_dossier(std::string cle, std::string icone) override {
    if (const auto s = service()) {
      lancer_dans_l_environnement(
          tache_du_rangement(s, [=](ServiceDesCommunautes& x) { x.changer_icone_de_dossier(cle, icone); }));
    }
  }

  void tout_lire(Poignee communaute) override {
    const auto s = service();
    const auto c = id(communaute);
    if (s && c) lancer_dans_l_environnement(tache_tout_marquer_lu(s, *c));
  }

  void deplacer_salon(Poignee communaute, Poignee salon, std::optional<Poignee> categorie,
                      std::optional<Poignee> avant) override {
    const auto s = service();
    const auto c = id(communaute);
    const auto r = id(salon);
    if (!s || !c || !r) return;
    lancer_dans_l_environnement(tache_deplacer_salon(contexte_, s, *c, *r, facultatif(categorie), facultatif(avant)));
  }

  void deplacer_categorie(Poignee communaute, Poignee categorie, std::optional<Poignee> avant) override {
    const auto s = service();
    const auto c = id(communaute);
    const auto k = id(categorie);
    if (!s || !c || !k) return;
    lancer_dans_l_environnement(tache_deplacer_categorie(contexte_, s, *c, *k, facultatif(avant)));
  }

 private:
  Service service() const { return contexte_->service_communautes; }
  std::optional<Identifiant> id(Poignee p) const { return identifiant_de_poignee(*contexte_->identifiants, p); }
  std::optional<Identifiant> facultatif(std::optional<Poignee> p) const { return p ? id(*p) : std::nullopt; }
  std::optional<std::string> texte_de_cle(const CleDeRangement& cle) const {
    if (const auto* t = std::get_if<std::string>(&cle)) return *t;
    const auto octets = contexte_->identifiants->identifiant_en_texte(std::get<Poignee>(cle));
    if (!octets) return std::nullopt;
    return base64_url(*octets);
  }

  Contexte contexte_;
};

std::vector<GroupeDeMembres> SourceCommunautesDuCoeur::membres(Poignee communaute) {
  const auto s = service();
  const auto c = id(communaute);
  if (!s || !c) return {};
  const ValeurRequete document = s->vue_membres(*c);
  const ValeurRequete activite = s->vue_activites(*c);
  const ValeurRequete* lignes = membre_de(activite, "lignes");
  const PhotosDesMembres photos = contexte_->avatars_des_membres->lire(*s);
  const std::vector<MembreDeCommunaute> fiches = s->membres_de_la_communaute(*c);
  if (!document.est_tableau()) return {};
  std::vector<GroupeDeMembres> groupes;
  std::vector<Octets> manquants;
  for (const ValeurRequete& g : document.elements()) {
    if (!g.est_objet()) continue;
    GroupeDeMembres groupe;
    if (const ValeurRequete* liste = g.trouver("membres"); liste && liste->est_tableau()) {
      for (const ValeurRequete& element : liste->elements()) {
        // An element names the member by its identifier in Base64, alone
        // or as the member "id" of an object that may carry its presence.
        const std::string texte = element.est_texte() ? element.texte() : texte_de(element, "id");
        auto octets = donnees::decoder_base64(texte, donnees::BitsRestants::Toleres);
        if (!octets) continue;
        const auto fiche = std::find_if(fiches.begin(), fiches.end(), [&](const MembreDeCommunaute& m) { return m.cle == *octets; });
        if (fiche == fiches.end()) {
          manquants.push_back(std::move(*octets));
          continue;
        }
        LigneDeMembre l;
        l.poignee = contexte_->identifiants->identifiant_en_poignee(vue(*octets));
        l.pseudo = fiche->nom;
        if (lignes) l.ligne = texte_de(*lignes, texte);
        l.presence = texte_de(element, "presence");
        if (octets->size() == 32) {
          CleMembre k;
          std::copy(octets->begin(), octets->end(), k.begin());
          if (const auto it = photos.find(k); it != photos.end()) l.photo = it->second;
        }
        const std::int64_t couleur = s->couleur_du_membre(*octets, *c);
        l.a_une_couleur = couleur > 0 ? 1 : 0;
        l.couleur = static_cast<std::uint32_t>(couleur) & 0xFFFFFF;
        groupe.membres.push_back(std::move(l));
      }
    }
    groupe.titre = fmt::format("{} — {}", texte_de(g, "titre"), groupe.membres.size());
    const ValeurRequete* hors_ligne = g.trouver("horsLigne");
    groupe.hors_ligne = hors_ligne && hors_ligne->est_booleen() && hors_ligne->booleen();
    groupes.push_back(std::move(groupe));
  }
  if (!manquants.empty()) {
    auto a_demander = contexte_->profils_demandes->a_demander(*c, manquants);
    if (!a_demander.empty()) {
      lancer_dans_l_environnement(relever_profils_manquants(contexte_, s, *c, std::move(a_demander)));
    }
  }
  return groupes;
}

std::vector<CarteDActivite> SourceCommunautesDuCoeur::activites(Poignee communaute) {
  const auto s = service();
  const auto c = id(communaute);
  if (!s || !c) return {};
  const ValeurRequete document = s->vue_activites(*c);
  if (const ValeurRequete* active = membre_de(document, "active"); active && active->est_booleen() && !active->booleen()) {
    return {};
  }
  const ValeurRequete* cartes = membre_de(document, "cartes");
  if (!cartes || !cartes->est_tableau()) return {};
  std::vector<CarteDActivite> liste;
  for (const ValeurRequete& carte : cartes->elements()) {
    CarteDActivite a;
    a.pseudo = texte_de(carte, "pseudo");
    a.ligne = texte_de(carte, "ligne");
    if (const ValeurRequete* couleur = membre_de(carte, "couleur"); couleur && couleur->est_non_signe()) {
      const std::uint64_t v = couleur->non_signe();
      if (v >= 1 && v <= static_cast<std::uint64_t>(INT64_MAX)) a.couleur = static_cast<std::uint32_t>(v & 0xFFFFFF);
    }
    liste.push_back(std::move(a));
  }
  return liste;
}

}  // namespace

std::string_view texte_de_presence(EtatDePresence etat) noexcept {
  switch (etat) {
    case EtatDePresence::EnLigne:
      return "en_ligne";
    case EtatDePresence::Absent:
      return "absent";
    case EtatDePresence::Occupe:
      return "occupe";
    case EtatDePresence::Invisible:
      return "invisible";
    case EtatDePresence::HorsLigne:
      return "hors_ligne";
  }
  return "en_ligne";
}

std::shared_ptr<SourceCommunautes> source_communautes_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceCommunautesDuCoeur>(std::move(contexte));
}

}  // namespace orvath::bureau
