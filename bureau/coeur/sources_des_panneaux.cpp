#include "bureau/coeur/sources_des_panneaux.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <cmath>
#include <limits>

#include "bureau/coeur/pont_des_ecrans.hpp"
#include "donnees/utf8.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

constexpr std::array<std::string_view, 1> sujet_assistant = {"assistant"};
constexpr std::array<std::string_view, 1> sujet_espaces = {"espaces"};
constexpr std::array<std::string_view, 1> sujet_jour = {"jour"};
constexpr std::array<std::string_view, 1> sujet_code = {"code"};

std::string texte(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = v.trouver(cle);
  const std::string* t = m ? m->comme_texte() : nullptr;
  return t ? *t : std::string();
}

const ValeurRequete::Tableau* liste(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = v.trouver(cle);
  return m && m->est_tableau() ? &m->elements() : nullptr;
}

Poignee poignee_du_texte(TableDesIdentifiants& table, const ValeurRequete& v, std::string_view cle) {
  return table.identifiant_en_poignee(std::string_view(texte(v, cle)));
}

bool est_utf8(std::span<const std::uint8_t> s) {
  return donnees::est_utf8_valide({reinterpret_cast<const char*>(s.data()), s.size()});
}

// The identifier of a handle as text, when it is one.
std::optional<std::string> identifiant_texte(const ContexteDuCoeur& c, Poignee poignee) {
  auto octets = c.identifiants->identifiant_en_texte(poignee);
  if (!octets || !est_utf8(*octets)) return std::nullopt;
  return std::string(octets->begin(), octets->end());
}

class SourceAssistantDuCoeur final : public SourceAssistant {
 public:
  explicit SourceAssistantDuCoeur(std::shared_ptr<const ContexteDuCoeur> c) : c_(std::move(c)) {}

  std::vector<MessageAssistant> messages() override {
    const ValeurRequete r = etat();
    std::vector<MessageAssistant> m;
    if (const auto* l = liste(r, "messages")) {
      for (const ValeurRequete& e : *l) {
        const ValeurRequete* veyla = e.trouver("deVeyla");
        m.push_back({texte(e, "texte"), !(veyla && veyla->est_booleen() && veyla->booleen()), false});
      }
    }
    if (auto en_cours = en_cours_de(r)) m.push_back({std::move(*en_cours), false, true});
    return m;
  }

  void envoyer(std::string_view t) override {
    envoyer_au_coeur(c_, "assistant.envoyer", ValeurRequete::objet({{"texte", t}}));
  }

  std::optional<std::string> message_en_cours() override { return en_cours_de(etat()); }

 private:
  ValeurRequete etat() { return demander_en_cache(c_, "assistant.etat", ValeurRequete::objet(), sujet_assistant); }
  static std::optional<std::string> en_cours_de(const ValeurRequete& r) {
    std::string t = texte(r, "enCours");
    if (t.empty()) return std::nullopt;
    return t;
  }
  std::shared_ptr<const ContexteDuCoeur> c_;
};

class SourceNotesDuCoeur final : public SourceNotes {
 public:
  explicit SourceNotesDuCoeur(std::shared_ptr<const ContexteDuCoeur> c) : c_(std::move(c)) {}

  std::vector<EspaceResume> espaces() override {
    const ValeurRequete r = demander_en_cache(c_, "espaces.liste", ValeurRequete::objet(), sujet_espaces);
    std::vector<EspaceResume> espaces;
    if (const auto* l = liste(r, "espaces")) {
      for (const ValeurRequete& e : *l) {
        EspaceResume s;
        s.poignee = poignee_du_texte(*c_->identifiants, e, "id");
        s.nom = texte(e, "nom");
        if (const auto* noms = liste(e, "noms")) {
          for (const ValeurRequete& n : *noms) {
            if (const std::string* t = n.comme_texte()) s.noms.push_back(*t);
          }
        }
        espaces.push_back(std::move(s));
      }
    }
    return espaces;
  }

  std::vector<NoteResume> notes() override {
    const ValeurRequete r = demander_en_cache(c_, "notes.liste", ValeurRequete::objet(), sujet_espaces);
    std::vector<NoteResume> notes;
    if (!r.est_tableau()) return notes;
    const std::vector<EspaceResume> connus = espaces();
    for (const ValeurRequete& n : r.elements()) {
      NoteResume note;
      note.poignee = poignee_du_texte(*c_->identifiants, n, "id");
      note.texte = texte(n, "texte");
      note.date = secondes_depuis_ms(n.trouver("date"));
      const ValeurRequete* espace = n.trouver("espace");
      if (espace && espace->est_texte()) {
        const Poignee p = c_->identifiants->identifiant_en_poignee(std::string_view(espace->texte()));
        for (const EspaceResume& s : connus) {
          if (s.poignee == p) {
            note.espace = s.nom;
            break;
          }
        }
      }
      notes.push_back(std::move(note));
    }
    return notes;
  }

  void ajouter_note(std::string_view t) override {
    envoyer_au_coeur(c_, "notes.ajouter", ValeurRequete::objet({{"texte", t}}));
  }

 private:
  std::shared_ptr<const ContexteDuCoeur> c_;
};

class SourceJourDuCoeur final : public SourceJour {
 public:
  explicit SourceJourDuCoeur(std::shared_ptr<const ContexteDuCoeur> c) : c_(std::move(c)) {}

  std::vector<LigneRappel> apercu() override {
    const ValeurRequete r = demander_en_cache(
        c_, "jour.apercu", ValeurRequete::objet({{"evenements", ValeurRequete::tableau()}}), sujet_jour);
    std::vector<LigneRappel> lignes;
    for (std::string_view membre : {"rappels", "aVenir", "sansDate"}) {
      if (const auto* l = liste(r, membre)) {
        for (const ValeurRequete& e : *l) lignes.push_back(ligne_de_rappel(e, *c_->identifiants));
      }
    }
    return lignes;
  }

  void ajouter_rappel(std::string_view t) override {
    envoyer_au_coeur(c_, "rappels.ajouter", ValeurRequete::objet({{"texte", t}}));
  }

  void basculer(Poignee poignee, bool courses) override {
    auto id = identifiant_texte(*c_, poignee);
    if (!id) return;
    envoyer_au_coeur(c_, courses ? "courses.basculer" : "rappels.basculer",
                     ValeurRequete::objet({{"id", std::move(*id)}}));
  }

 private:
  std::shared_ptr<const ContexteDuCoeur> c_;
};

class SourceClaudeDuCoeur final : public SourceClaude {
 public:
  explicit SourceClaudeDuCoeur(std::shared_ptr<const ContexteDuCoeur> c) : c_(std::move(c)) {}

  std::vector<ProjetClaude> projets() override {
    const ValeurRequete r = demander_en_cache(c_, "claude.projets", ValeurRequete::objet(), sujet_code);
    std::vector<ProjetClaude> projets;
    if (!r.est_tableau()) return projets;
    for (const ValeurRequete& p : r.elements()) {
      ProjetClaude projet;
      projet.etat_git = etat_git_du_projet(p);
      projet.poignee = poignee_du_texte(*c_->identifiants, p, "chemin");
      projet.chemin = texte(p, "chemin");
      projet.nom = texte(p, "nom");
      projet.branche = texte(p, "branche");
      projet.sujet = texte(p, "sujet");
      projet.date_commit = secondes_depuis_ms(p.trouver("dateCommit"));
      projets.push_back(std::move(projet));
    }
    return projets;
  }

  std::optional<DemandeClaude> demande() override {
    const ValeurRequete r = demander_en_cache(c_, "claude.etat", ValeurRequete::objet(), sujet_code);
    const ValeurRequete* d = r.trouver("demande");
    if (d == nullptr || !d->est_objet()) return std::nullopt;
    DemandeClaude demande;
    demande.poignee = poignee_du_texte(*c_->identifiants, *d, "id");
    demande.dossier = texte(*d, "dossier");
    demande.libelle = texte(*d, "libelle");
    demande.resume = texte(*d, "resume");
    return demande;
  }

  void decider(Poignee poignee, bool autoriser) override {
    auto id = identifiant_texte(*c_, poignee);
    if (!id) return;
    envoyer_au_coeur(c_, "claude.decider",
                     ValeurRequete::objet({{"id", std::move(*id)}, {"decision", autoriser ? "autoriser" : "refuser"}}));
  }

 private:
  std::shared_ptr<const ContexteDuCoeur> c_;
};

}  // namespace

std::int64_t secondes_depuis_ms(const ValeurRequete* ms) {
  if (ms == nullptr) return 0;
  if (ms->est_non_signe()) return static_cast<std::int64_t>(std::min<std::uint64_t>(ms->non_signe() / 1000, INT64_MAX));
  if (ms->est_negatif()) return ms->negatif() / 1000;
  if (ms->est_reel()) {
    const double s = std::trunc(ms->reel() / 1000.0);
    if (std::isnan(s)) return 0;
    if (s >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (s <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(s);
  }
  return 0;
}

std::string etat_git_du_projet(const ValeurRequete& projet) {
  const auto nombre = [&](std::string_view cle) -> std::optional<std::uint64_t> {
    const ValeurRequete* v = projet.trouver(cle);
    if (v == nullptr || !v->est_non_signe()) return std::nullopt;
    const std::uint64_t n = v->non_signe();
    if (n < 1 || n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return n;
  };
  std::vector<std::string> parties;
  if (auto n = nombre("avance")) parties.push_back(fmt::format("+{}", *n));
  if (auto n = nombre("retard")) parties.push_back(fmt::format("\u2212{}", *n));
  if (auto n = nombre("modifies")) parties.push_back(fmt::format("{} modifiés", *n));
  if (auto n = nombre("nonSuivis")) parties.push_back(fmt::format("{} non suivis", *n));
  if (parties.empty()) return "à jour";
  return fmt::format("{}", fmt::join(parties, " · "));
}

std::shared_ptr<SourceAssistant> source_assistant(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceAssistantDuCoeur>(std::move(contexte));
}
std::shared_ptr<SourceNotes> source_notes(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceNotesDuCoeur>(std::move(contexte));
}
std::shared_ptr<SourceJour> source_jour(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceJourDuCoeur>(std::move(contexte));
}
std::shared_ptr<SourceClaude> source_claude(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceClaudeDuCoeur>(std::move(contexte));
}

}  // namespace orvath::bureau
