#include "bureau/coeur/lecteur_de_documents.hpp"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "bureau/composants/date_relative.hpp"
#include "bureau/coeur/glu_des_reglages.hpp"
#include "bureau/coeur/image_reduite.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "coeur/app/bureau/taille_lisible.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/espaces_unicode.hpp"
#include "coeur/reglages.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

using donnees::ValeurPlist;
using donnees::ValeurRequete;

namespace {

using Sujets = std::array<std::string_view, 2>;

// The documents and the subjects their refresh marks.
struct Document {
  std::string_view nom;
  std::span<const std::string_view> sujets;
};
constexpr std::array<std::string_view, 1> sujets_reglages = {"reglages"};
constexpr Sujets sujets_compte = {"reglages", "compte"};
constexpr Sujets sujets_communautes = {"reglages", "communautes"};
constexpr Sujets sujets_assistant = {"reglages", "assistant"};
constexpr Sujets sujets_code = {"reglages", "code"};
constexpr Document reglages_etat{"reglages.etat", sujets_reglages};
constexpr Document compte_etat{"compte.etat", sujets_compte};
constexpr Document apparence_app{"apparence.app", sujets_reglages};
constexpr Document moi_reglages{"communautes.moi.reglages", sujets_communautes};
constexpr Document veyla_etat{"veyla.etat", sujets_assistant};
constexpr Document jeton_etat{"claude.jeton.etat", sujets_code};
constexpr Document claude_lien{"claude.lien", sujets_code};
constexpr Document moderation_etat{"moderation.etat", sujets_reglages};

constexpr std::string_view modes[] = {"clair", "sombre", "noir"};
constexpr std::string_view animations[] = {"partout", "fiche", "jamais"};
constexpr std::string_view fonds_des_messages[] = {"ambiance", "couleur", "image", "neutre"};
constexpr std::string_view fonds_des_communautes[] = {"photo", "neutre"};

std::atomic<bool> g_mains_libres{false};

const ValeurRequete* membre(const ValeurRequete* v, std::string_view cle) { return v ? v->trouver(cle) : nullptr; }

std::string texte(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  const std::string* t = m ? m->comme_texte() : nullptr;
  return t ? *t : std::string();
}

const std::string* texte_ou_rien(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  return m ? m->comme_texte() : nullptr;
}

bool booleen(const ValeurRequete* v, std::string_view cle, bool defaut) {
  const ValeurRequete* m = membre(v, cle);
  return m && m->est_booleen() ? m->booleen() : defaut;
}

bool est_vrai(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  return m && m->est_booleen() && m->booleen();
}

// A count or an index: 0 when negative, real or absent.
std::int64_t compte(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  if (m == nullptr || !m->est_non_signe()) return 0;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(m->non_signe(), std::numeric_limits<std::int64_t>::max()));
}

// A JSON integer that fits a signed 64-bit value; 0 otherwise.
std::int64_t entier(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  if (m == nullptr || !m->est_entier()) return 0;
  return m->comme_i64().value_or(0);
}

std::optional<std::int64_t> entier_ou_rien(const ValeurRequete* v, std::string_view cle) {
  const ValeurRequete* m = membre(v, cle);
  if (m == nullptr || !m->est_entier()) return std::nullopt;
  return m->comme_i64();
}

bool est_booleen_vrai(const ValeurDeReglage& v) { return std::holds_alternative<bool>(v) && std::get<bool>(v); }

std::optional<std::int64_t> entier_de(const ValeurDeReglage& v) {
  if (const auto* e = std::get_if<std::int64_t>(&v)) return *e;
  return std::nullopt;
}

// The text of a choice for an integer 0, 1, ... (the last for any larger),
// the first for any other value.
std::string_view choix(std::span<const std::string_view> options, const ValeurDeReglage& v) {
  const auto e = entier_de(v);
  if (!e || *e < 0) return options[0];
  return options[std::min<std::size_t>(static_cast<std::size_t>(*e), options.size() - 1)];
}

ValeurDeReglage depuis_le_magasin(const std::optional<ValeurPlist>& v, std::string_view cle) {
  if (!v) {
    for (std::string_view oui : {"claude.son", "veyla.lecture", "messagerie.vues_stories", "ordinateur.panneau",
                                 "ordinateur.concentration", "ordinateur.double_copie"}) {
      if (cle == oui) return true;
    }
    if (cle == "veyla.vitesse") return 1.0;
    if (cle == "ordinateur.coin") return std::int64_t{1};
    if (cle == "communautes.statut_efface") return std::int64_t{4};
    return false;
  }
  switch (v->genre()) {
    case ValeurPlist::Genre::Booleen: return v->booleen();
    case ValeurPlist::Genre::Entier: return std::max<std::int64_t>(v->entier(), 0);
    case ValeurPlist::Genre::Reel: return v->reel();
    case ValeurPlist::Genre::Texte: return v->texte();
    default: return false;
  }
}

ValeurPlist vers_le_magasin(const ValeurDeReglage& v) {
  return std::visit([](const auto& x) { return ValeurPlist(x); }, v);
}

class LecteurDuCoeur final : public LecteurDeDocuments {
 public:
  LecteurDuCoeur(std::shared_ptr<const ContexteDuCoeur> c, EnvironnementDOuverture ouverture)
      : c_(std::move(c)), ouverture_(std::move(ouverture)) {}

  // --- Reading ------------------------------------------------------------------

  ValeurDeReglage lire_document(std::string_view cle) override {
    if (cle.starts_with("profil.")) {
      const ValeurRequete r = doc(reglages_etat);
      const ValeurRequete* profil = objet(r, "profil");
      if (cle == "profil.prenom") return texte(profil, "prenom");
      if (cle == "profil.nom") return texte(profil, "nomFamille");
      if (cle == "profil.entreprise") return texte(profil, "entreprise");
    }
    if (cle == "veyla.forme") return texte(ptr(doc(reglages_etat)), "forme");
    if (cle == "veyla.saison") return texte(ptr(doc(reglages_etat)), "saison");
    if (cle == "veyla.saisons") return booleen(ptr(doc(reglages_etat)), "saisons", true);
    if (cle == "veyla.internet") return booleen(ptr(doc(reglages_etat)), "web", false);
    if (cle == "veyla.mains_libres") return g_mains_libres.load();
    if (cle == "messagerie.sauvegarde_systeme") return booleen(ptr(doc(compte_etat)), "sauvegardeSysteme", false);

    if (cle == "communautes.actives" || cle == "communautes.pseudo" || cle == "communautes.pseudo_partout" ||
        cle == "communautes.prives" || cle == "communautes.photo") {
      const ValeurRequete r = doc(reglages_etat);
      const ValeurRequete* profil = objet(r, "profil");
      if (cle == "communautes.actives") return booleen(profil, "communautes", false);
      if (cle == "communautes.pseudo") return texte(profil, "pseudo");
      if (cle == "communautes.pseudo_partout") return std::int64_t{est_vrai(profil, "pseudoMessagerie") ? 1 : 0};
      if (cle == "communautes.prives") return booleen(profil, "messagesPrives", true);
      return std::int64_t{est_vrai(profil, "photoCommunautesPropre") ? 1 : 0};
    }
    if (cle == "communautes.nom_affiche" || cle == "communautes.bio" || cle == "communautes.pronoms") {
      const ValeurRequete r = doc(moi_reglages);
      const ValeurRequete* fiche = objet(r, "fiche");
      return texte(fiche, cle == "communautes.nom_affiche" ? "nom" : cle == "communautes.bio" ? "bio" : "pronoms");
    }
    if (cle == "communautes.activite") return booleen(ptr(doc(moi_reglages)), "partage", false);
    if (cle == "communautes.jeux") return booleen(ptr(doc(moi_reglages)), "detecte", false);

    if (cle.starts_with("apparence.") && cle != "apparence.image" && cle != "apparence.couleur") {
      const ValeurRequete r = doc(apparence_app);
      const ValeurRequete* mode = membre(&r, "mode");
      if (cle == "apparence.systeme") return mode == nullptr || !mode->est_texte() || mode->texte() == "systeme";
      if (cle == "apparence.theme") {
        std::string t = texte(&r, "mode");
        if (t == "systeme") t = texte(&r, "schema");
        return static_cast<std::int64_t>(indice(modes, ValeurRequete(t)));
      }
      if (cle == "apparence.synchroniser") return booleen(&r, "synchroniser", true);
      if (cle == "apparence.themes_autres") return booleen(&r, "montrerAutres", true);
      if (cle == "apparence.animer_autres") return static_cast<std::int64_t>(indice(animations, valeur(&r, "animer")));
      const ValeurRequete* fonds = membre(&r, "fonds");
      if (cle == "apparence.fond_messages") {
        return static_cast<std::int64_t>(indice(fonds_des_messages, valeur(fonds, "messages")));
      }
      if (cle == "apparence.couleur_messages") return compte(fonds, "couleur");
      if (cle == "apparence.fond_communautes") {
        return static_cast<std::int64_t>(indice(fonds_des_communautes, valeur(fonds, "communautes")));
      }
    }
    if (cle == "ordinateur.session") return ouverture_a_la_session_active(ouverture_);
    return lire_au_magasin(cle);
  }

  // --- Writing ------------------------------------------------------------------

  std::expected<void, std::string> ecrire_document(std::string_view cle, ValeurDeReglage v) override {
    const bool on = est_booleen_vrai(v);
    if (cle == "profil.prenom" || cle == "profil.nom" || cle == "profil.entreprise") return ecrire_le_profil(cle, v);
    if (cle == "veyla.saisons") return envoyer("reglages.saisons", {{"oui", on}});
    if (cle == "veyla.internet") return envoyer("reglages.web", {{"oui", on}});
    if (cle == "veyla.mains_libres") {
      g_mains_libres = on;
      c_->sujets->marquer_sujet("reglages");
      return {};
    }
    if (cle == "messagerie.sauvegarde_systeme") return envoyer("compte.sauvegardeSysteme", {{"active", on}});
    if (cle == "messagerie.en_ligne") {
      const auto e = entier_de(v);
      (void)envoyer("presence.reglage", {{"oui", !(e && *e != 0)}});
      return ecrire_au_magasin(cle, v);
    }
    if (cle == "messagerie.vues_stories") {
      (void)envoyer("stories.public", {{"vues", on}});
      return ecrire_au_magasin(cle, v);
    }
    if (cle == "claude.son") {
      (void)envoyer("claude.son", {{"oui", on}});
      return ecrire_au_magasin(cle, v);
    }
    if (cle == "communautes.actives") return envoyer("reglages.communautes", {{"oui", on}});
    if (cle == "communautes.pseudo") {
      const ValeurRequete r = doc(reglages_etat);
      const ValeurRequete* communautes = membre(objet(r, "profil"), "communautes");
      const auto* t = std::get_if<std::string>(&v);
      return envoyer("reglages.pseudo",
                     {{"pseudo", t ? *t : std::string()}, {"communautes", communautes ? *communautes : ValeurRequete()}});
    }
    if (cle == "communautes.pseudo_partout") return envoyer("reglages.pseudo", {{"pseudoMessagerie", entier_de(v) == 1}});
    if (cle == "communautes.prives") return envoyer("reglages.pseudo", {{"messagesPrives", on}});
    if (cle == "communautes.photo") return envoyer("reglages.photoCommunautes", {{"propre", entier_de(v) == 1}});
    if (cle == "communautes.nom_affiche" || cle == "communautes.bio" || cle == "communautes.pronoms") return {};
    if (cle == "communautes.activite") return envoyer("communautes.moi.partager", {{"oui", on}});
    if (cle == "communautes.jeux") return envoyer("communautes.moi.detecter", {{"oui", on}});

    if (cle == "apparence.systeme") {
      if (on) return envoyer("apparence.app.mode", {{"mode", "systeme"}});
      const ValeurRequete r = doc(apparence_app);
      return envoyer("apparence.app.mode", {{"mode", modes[indice(modes, valeur(&r, "schema"))]}});
    }
    if (cle == "apparence.theme") return envoyer("apparence.app.mode", {{"mode", choix(modes, v)}});
    if (cle == "apparence.synchroniser") return envoyer("apparence.app.synchroniser", {{"actif", on}});
    if (cle == "apparence.themes_autres") return envoyer("apparence.app.autres", {{"actif", on}});
    if (cle == "apparence.animer_autres") return envoyer("apparence.animer", {{"animer", choix(animations, v)}});
    if (cle == "apparence.fond_messages") return ecrire_les_fonds("messages", ValeurRequete(choix(fonds_des_messages, v)));
    if (cle == "apparence.couleur_messages") {
      const auto e = entier_de(v);
      return ecrire_les_fonds("couleur", ValeurRequete(e && *e > 0 ? *e : std::int64_t{0}));
    }
    if (cle == "apparence.fond_communautes") {
      const auto e = entier_de(v);
      return ecrire_les_fonds("communautes", ValeurRequete(e && *e != 0 ? "neutre" : "photo"));
    }
    if (cle == "apparence.image") return ecrire_l_image(v);
    if (cle == "ordinateur.session") {
      auto fait = definir_ouverture_a_la_session(on, ouverture_);
      if (!fait) return fait;
      c_->sujets->marquer_sujet("reglages");
      return {};
    }
    if (cle == "stockage.vider_caches") {
      vider_les_entrees_temporaires(entrees_temporaires());
      c_->sujets->marquer_sujet("reglages");
      return {};
    }
    return ecrire_au_magasin(cle, v);
  }

  // --- Summaries ----------------------------------------------------------------

  std::string resume_du_reglage(std::string_view cle) override {
    if (cle == "veyla.place" || cle == "stockage.veyla") {
      const ValeurRequete r = doc(veyla_etat);
      if (auto o = entier_ou_rien(&r, "octets")) return coeur::bureau::taille_lisible(*o);
      if (auto t = entier_ou_rien(&r, "taille")) return coeur::bureau::taille_lisible(*t);
      return "—";
    }
    if (cle == "veyla.modele") {
      const ValeurRequete r = doc(veyla_etat);
      if (const auto* n = texte_ou_rien(&r, "nom")) return *n;
      if (const auto* m = texte_ou_rien(&r, "modele")) return *m;
      return "Pas encore installé";
    }
    if (cle == "claude.jeton") {
      const ValeurRequete r = doc(jeton_etat);
      if (est_vrai(&r, "refuse")) return "Jeton refusé par Claude Code : à remplacer";
      const ValeurRequete* enregistre = membre(&r, "enregistre");
      if (enregistre == nullptr || !enregistre->est_nombre()) return "Aucun jeton";
      std::string t = "Jeton enregistré le " + date_courte(*enregistre->comme_f64());
      const ValeurRequete* expire = membre(&r, "expire");
      if (expire != nullptr && expire->est_nombre()) t += ", expire vers le " + date_courte(*expire->comme_f64());
      return t;
    }
    if (cle == "claude.etat") {
      const std::string etat = texte(ptr(doc(claude_lien)), "etat");
      if (etat == "relie") return "Relié à Orvath";
      if (etat == "autreCopie") return "Relié à une autre copie de Orvath";
      if (etat == "perime") return "Lien incomplet : à mettre à jour";
      return "Pas relié";
    }
    if (cle == "stockage.photos" || cle == "stockage.messages") {
      const ValeurRequete r = doc(reglages_etat);
      const ValeurRequete* apropos = membre(&r, "apropos");
      if (cle == "stockage.messages") return fmt::format("{} messages", entier(apropos, "messages"));
      return fmt::format("{} · {}", entier(apropos, "photos"),
                         coeur::bureau::taille_lisible(entier(apropos, "octetsPhotos")));
    }
    if (cle == "stockage.caches") return coeur::bureau::taille_lisible(borne(taille_des_caches()));
    if (cle == "stockage.total") return coeur::bureau::taille_lisible(borne(taille_du_dossier(c_->dossiers.zerval)));
    if (cle == "apparence.image") {
      const auto fond = fichier_du_fond();
      std::error_code e;
      return std::filesystem::exists(fond, e) ? texte_du_chemin(fond) : std::string();
    }
    if (cle == "apropos.version") return fmt::format("{} ({})", texte_de_version, texte_de_build);
    if (cle == "apropos.relais" || cle == "synchronisation.relais") {
      const ValeurRequete r = doc(compte_etat);
      const std::string* relais = texte_ou_rien(&r, "relais");
      if (cle == "synchronisation.relais") return relais ? "Joignable" : "Pas configuré";
      if (!relais) return {};
      std::string_view s = *relais;
      while (s.ends_with('/')) s.remove_suffix(1);
      return std::string(s);
    }
    if (cle == "communautes.jeu" || cle == "communautes.statut") {
      const ValeurRequete r = doc(moi_reglages);
      const std::string* t = cle == "communautes.jeu" ? texte_ou_rien(membre(&r, "jeuEnCours"), "nom")
                                                      : texte_ou_rien(membre(&r, "statut"), "texte");
      return t ? *t : std::string("Aucun");
    }
    if (cle.starts_with("synchronisation.")) {
      const ValeurRequete r = doc(reglages_etat);
      const ValeurRequete* synchro = membre(&r, "synchro");
      if (cle == "synchronisation.dernier") {
        const ValeurRequete* d = membre(synchro, "dernierEnvoi");
        if (d == nullptr || !d->est_nombre()) return "jamais";
        const double s = std::trunc(*d->comme_f64());
        if (!(std::abs(s) < 9.0e15)) return "jamais";
        return date_relative(static_cast<std::int64_t>(s) + 978'307'200);
      }
      if (cle == "synchronisation.probleme") return texte(synchro, "probleme");
      if (cle == "synchronisation.appareils") return fmt::format("{}", entier(synchro, "appareils"));
    }
    return {};
  }

  // --- Account ------------------------------------------------------------------

  std::vector<AppareilDuCompte> appareils_du_compte() override {
    const ValeurRequete r = doc(compte_etat);
    std::vector<AppareilDuCompte> appareils;
    const ValeurRequete* liste = membre(&r, "appareils");
    if (liste == nullptr || !liste->est_tableau()) return appareils;
    for (const ValeurRequete& e : liste->elements()) {
      AppareilDuCompte a;
      a.identifiant = c_->identifiants->identifiant_en_poignee(std::string_view(texte(&e, "numero")));
      a.nom = texte(&e, "nom");
      a.detail = est_vrai(&e, "moi") ? std::string("cet appareil") : texte(&e, "activite");
      a.maitre = est_vrai(&e, "maitre");
      const std::string sorte = texte(&e, "sorte");
      if (sorte == "iphone" || sorte == "android" || sorte == "telephone") {
        a.sorte = SorteDAppareil::Telephone;
      } else if (sorte == "ipad" || sorte == "tablette") {
        a.sorte = SorteDAppareil::Tablette;
      } else if (sorte == "portable") {
        a.sorte = SorteDAppareil::Portable;
      }
      appareils.push_back(std::move(a));
    }
    return appareils;
  }

  bool demande_attention(std::string_view rubrique) override {
    if (rubrique == "synchronisation") {
      const ValeurRequete r = doc(reglages_etat);
      return texte_ou_rien(membre(&r, "synchro"), "probleme") != nullptr;
    }
    if (rubrique == "moderation") {
      const ValeurRequete r = doc(moderation_etat);
      const ValeurRequete* s = membre(&r, "signalements");
      return s && s->est_tableau() && !s->elements().empty();
    }
    return false;
  }

  bool est_moderateur() override { return est_vrai(ptr(doc(moderation_etat)), "moderateur"); }

  DroitsDuCompte droits_du_compte() override {
    const ValeurRequete r = doc(compte_etat);
    return {est_vrai(&r, "maitre"),        est_vrai(&r, "peutCreer"),         est_vrai(&r, "peutRetrouver"),
            est_vrai(&r, "peutSupprimer"), est_vrai(&r, "peutSeDeconnecter"), est_vrai(&r, "peutRetirer")};
  }

  std::expected<void, std::string> retirer_appareil(Poignee poignee) override {
    const ValeurRequete r = doc(compte_etat);
    const ValeurRequete* liste = membre(&r, "appareils");
    if (liste && liste->est_tableau()) {
      for (const ValeurRequete& e : liste->elements()) {
        const std::string* numero = texte_ou_rien(&e, "numero");
        if (numero == nullptr) continue;
        if (c_->identifiants->identifiant_en_poignee(std::string_view(*numero)) == poignee) {
          return envoyer("compte.retirerAppareil", {{"numero", *numero}});
        }
      }
    }
    return std::unexpected(std::string(texte_appareil_parti));
  }

  std::expected<void, std::string> ecrire_profil(FormulaireDeProfil f) override {
    const std::string prenom(coeur::rogner_espaces(f.prenom));
    if (prenom.empty()) return std::unexpected(std::string(texte_prenom_demande));
    ValeurRequete arguments = ValeurRequete::objet({{"prenom", prenom},
                                                    {"nom", std::string(coeur::rogner_espaces(f.nom))},
                                                    {"entreprise", std::string(coeur::rogner_espaces(f.entreprise))}});
    if (std::holds_alternative<FormulaireDeProfil::Retiree>(f.photo)) {
      arguments.inserer("retirerPhoto", true);
    } else if (const auto* octets = std::get_if<std::vector<std::uint8_t>>(&f.photo)) {
      arguments.inserer("photo", donnees::encoder_base64(*octets));
    }
    envoyer_au_coeur(c_, "reglages.profil", std::move(arguments));
    return {};
  }

  CaseDeCompte supprimer_le_compte() override { return lancer_demande_du_compte(c_, "compte.supprimer"); }
  CaseDeCompte se_deconnecter() override { return lancer_demande_du_compte(c_, "compte.seDeconnecter"); }

 private:
  ValeurRequete doc(const Document& d) { return demander_en_cache(c_, d.nom, ValeurRequete::objet(), d.sujets); }
  static const ValeurRequete* ptr(const ValeurRequete& v) { return &v; }
  static const ValeurRequete* objet(const ValeurRequete& r, std::string_view cle) {
    const ValeurRequete* m = r.trouver(cle);
    return m && m->est_objet() ? m : nullptr;
  }
  static ValeurRequete valeur(const ValeurRequete* v, std::string_view cle) {
    const ValeurRequete* m = membre(v, cle);
    return m ? *m : ValeurRequete();
  }
  static std::size_t indice(std::span<const std::string_view> liste, const ValeurRequete& v) {
    return indice_du_texte(liste, v);
  }
  static std::int64_t borne(std::uint64_t n) {
    return static_cast<std::int64_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::int64_t>::max()));
  }
  static std::string texte_du_chemin(const std::filesystem::path& p) {
    const std::string& s = p.native();
    std::string t;
    for (std::size_t i = 0; i < s.size();) {
      const auto c = static_cast<unsigned char>(s[i]);
      const std::size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
      bool ok = n != 0 && i + n <= s.size();
      for (std::size_t j = 1; ok && j < n; ++j) ok = (static_cast<unsigned char>(s[i + j]) & 0xC0) == 0x80;
      if (!ok) {
        t += "\xEF\xBF\xBD";
        ++i;
      } else {
        t.append(s, i, n);
        i += n;
      }
    }
    return t;
  }
  std::filesystem::path fichier_du_fond() const { return c_->dossiers.zerval / "fond-messages.jpg"; }

  std::expected<void, std::string> envoyer(std::string_view nom, std::initializer_list<donnees::MembreRequete> membres) {
    envoyer_au_coeur(c_, nom, ValeurRequete::objet(membres));
    return {};
  }

  ValeurDeReglage lire_au_magasin(std::string_view cle) {
    std::optional<ValeurPlist> v;
    if (c_->app) {
      std::lock_guard garde(c_->app->verrou);
      if (const auto& reglages = c_->app->contexte.reglages) v = coeur::lire_reglage(*reglages, cle_de_stockage(cle));
    }
    return depuis_le_magasin(v, cle);
  }

  std::expected<void, std::string> ecrire_au_magasin(std::string_view cle, const ValeurDeReglage& v) {
    if (!c_->app) return std::unexpected(std::string("Les réglages de ce compte ne sont pas ouverts."));
    std::lock_guard garde(c_->app->verrou);
    const auto& reglages = c_->app->contexte.reglages;
    if (!reglages) return std::unexpected(std::string("Les réglages de ce compte ne sont pas ouverts."));
    reglages->ecrire(cle_de_stockage(cle), vers_le_magasin(v));
    const bool enregistre = reglages->enregistrer();
    c_->sujets->marquer_sujet("reglages");
    // The value stays in the working table, saved with the next write.
    if (!enregistre) return std::unexpected(std::string("Le réglage est changé, mais il n'a pas pu être enregistré."));
    return {};
  }

  std::expected<void, std::string> ecrire_le_profil(std::string_view cle, const ValeurDeReglage& v) {
    const ValeurRequete r = doc(reglages_etat);
    const ValeurRequete* profil = membre(&r, "profil");
    ValeurRequete arguments = ValeurRequete::objet(
        {{"prenom", texte(profil, "prenom")}, {"nom", texte(profil, "nomFamille")}, {"entreprise", texte(profil, "entreprise")}});
    const auto* t = std::get_if<std::string>(&v);
    arguments.inserer(std::string(cle.substr(std::string_view("profil.").size())), t ? *t : std::string());
    if (coeur::rogner_espaces(arguments.trouver("prenom")->texte()).empty()) {
      return std::unexpected(std::string(texte_prenom_demande));
    }
    envoyer_au_coeur(c_, "reglages.profil", std::move(arguments));
    return {};
  }

  std::expected<void, std::string> ecrire_les_fonds(std::string_view membre_change, ValeurRequete valeur) {
    const ValeurRequete r = doc(apparence_app);
    const ValeurRequete* actuels = membre(&r, "fonds");
    ValeurRequete fonds = actuels && actuels->est_objet()
                              ? *actuels
                              : ValeurRequete::objet({{"messages", "ambiance"}, {"couleur", 0}, {"voile", 0.0}, {"communautes", "photo"}});
    fonds.inserer(std::string(membre_change), std::move(valeur));
    envoyer_au_coeur(c_, "apparence.app.fonds", std::move(fonds));
    return {};
  }

  std::expected<void, std::string> ecrire_l_image(const ValeurDeReglage& v) {
    const auto* source = std::get_if<std::string>(&v);
    const auto cible = fichier_du_fond();
    if (source == nullptr || source->empty()) {
      std::error_code ignoree;
      std::filesystem::remove(cible, ignoree);
      c_->sujets->marquer_sujet("reglages");
      return {};
    }
    auto copie = images::copier_image_en_jpeg(*source, cible);
    if (!copie) return copie;
    c_->sujets->marquer_sujet("reglages");
    return {};
  }

  std::shared_ptr<const ContexteDuCoeur> c_;
  EnvironnementDOuverture ouverture_;
};

}  // namespace

std::string cle_de_stockage(std::string_view cle) {
  struct Ancienne {
    std::string_view ecran;
    std::string_view magasin;
  };
  static constexpr Ancienne anciennes[] = {
      {"barre.disque", "zerval-barre-disk"},
      {"barre.reseau", "zerval-barre-network"},
      {"barre.memoire", "zerval-barre-memory"},
      {"barre.batterie", "zerval-barre-battery"},
      {"barre.processeur", "zerval-barre-cpu"},
      {"barre.temperature", "zerval-barre-temperature"},
      {"barre.disposition", "zerval-barre-disposition"},
      {"ordinateur.double_copie", "zerval-translate-double-copy"},
  };
  for (const Ancienne& a : anciennes) {
    if (a.ecran == cle) return std::string(a.magasin);
  }
  return "bureau." + std::string(cle);
}

std::size_t indice_du_texte(std::span<const std::string_view> liste, const ValeurRequete& valeur) {
  const std::string* t = valeur.comme_texte();
  if (t == nullptr) return 0;
  for (std::size_t i = 0; i < liste.size(); ++i) {
    if (liste[i] == *t) return i;
  }
  return 0;
}

bool mains_libres_actif() { return g_mains_libres.load(); }

std::shared_ptr<LecteurDeDocuments> lecteur_de_documents(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                         EnvironnementDOuverture ouverture) {
  return std::make_shared<LecteurDuCoeur>(std::move(contexte), std::move(ouverture));
}

}  // namespace orvath::bureau
