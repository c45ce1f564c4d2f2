#include "bureau/exemple/fils_exemple.hpp"

#include <charconv>

#include <fmt/format.h>

#include "bureau/exemple/texte_exemple.hpp"

namespace orvath::bureau::exemple {

FilTrouve trouver_fil(EtatExemple& etat, const CleDeFil& cle) {
  FilTrouve f;
  switch (cle.genre) {
    case CleDeFil::Genre::Conversation:
      for (ConversationExemple& c : etat.conversations) {
        if (c.id != cle.premiere) continue;
        f.conversation = &c;
        f.messages = &c.messages;
        f.lus = &c.lus;
        break;
      }
      break;
    case CleDeFil::Genre::Salon:
      for (CommunauteExemple& c : etat.communautes) {
        if (c.id != cle.premiere) continue;
        for (SalonExemple& s : c.salons) {
          if (s.id != cle.seconde) continue;
          f.communaute = &c;
          f.salon = &s;
          f.messages = &s.messages;
          f.lus = &s.lus;
          break;
        }
        break;  // a later community of the same id is not looked at
      }
      break;
    case CleDeFil::Genre::Membre:
      for (PriveExemple& p : etat.prives) {
        if (p.id != cle.premiere) continue;
        f.prive = &p;
        f.messages = &p.messages;
        f.lus = &p.lus;
        break;
      }
      break;
  }
  return f;
}

void marquer_sujets_du_fil(SujetsChanges& sujets, const CleDeFil& cle) {
  if (cle.genre == CleDeFil::Genre::Conversation) {
    sujets.marquer_sujet("messages.fil");
    sujets.marquer_sujet("messages");
  } else {
    sujets.marquer_sujet("communautes.fil");
    sujets.marquer_sujet("communautes");
  }
}

std::optional<ContenuDeMessage> contenu_de_message_exemple(EtatPartage& partage, std::uint64_t identifiant) {
  std::lock_guard garde(partage.verrou);
  const EtatExemple& e = partage.etat;
  auto chercher = [&](const std::vector<MessageExemple>& l) -> const MessageExemple* {
    for (const MessageExemple& m : l) {
      if (m.id == identifiant) return &m;
    }
    return nullptr;
  };
  for (const ConversationExemple& c : e.conversations) {
    if (auto* m = chercher(c.messages)) return m->contenu;
  }
  for (const CommunauteExemple& c : e.communautes) {
    for (const SalonExemple& s : c.salons) {
      if (auto* m = chercher(s.messages)) return m->contenu;
    }
  }
  for (const PriveExemple& p : e.prives) {
    if (auto* m = chercher(p.messages)) return m->contenu;
  }
  return std::nullopt;
}

std::unique_lock<std::mutex> verrouiller_etat_exemple(EtatPartage& partage) {
  std::unique_lock garde(partage.verrou);
  EtatExemple& e = partage.etat;
  if (e.taches.empty()) {
    const std::tuple<std::uint8_t, const char*, const char*, bool> graines[] = {
        {0, "Payer la cantine", "Aujourd'hui, 18 h", false},
        {0, "Réserver le train pour Noël", "Dans 4 jours", false},
        {0, "Appeler le plombier", "Pour vous", false},
        {0, "Arroser les plantes", "Fait par Odile", true},
        {1, "Lait", "", false},
        {1, "Pommes", "", false},
        {1, "Café en grains", "", false},
        {1, "Pain", "", true},
    };
    for (const auto& [genre, titre, detail, fait] : graines) {
      e.taches.push_back({genre, 1, e.prochain_identifiant(), titre, detail, fait});
    }
  }
  return garde;
}

std::pair<bool, std::uint64_t> poster_dans_fil_exemple(EtatPartage& partage, SujetsChanges& sujets,
                                                        const CleDeFil& cle, ContenuDeMessage contenu,
                                                        std::int64_t maintenant) {
  std::uint64_t id = 0;
  {
    std::lock_guard garde(partage.verrou);
    EtatExemple& e = partage.etat;
    id = e.prochain_identifiant();
    MessageExemple m;
    m.id = id;
    m.auteur = std::string(cle.genre == CleDeFil::Genre::Conversation ? vous : pseudo_exemple);
    m.portrait = personne_exemple(vous);
    m.de_moi = true;
    m.date = maintenant;
    m.contenu = std::move(contenu);
    m.remise = remise::envoye;
    FilTrouve fil = trouver_fil(e, cle);
    if (!fil) return {false, id};
    fil.messages->push_back(std::move(m));
    *fil.lus = fil.messages->size();
  }
  marquer_sujets_du_fil(sujets, cle);
  return {true, id};
}

std::optional<std::uint64_t> numero_exemple(const donnees::ValeurRequete& valeur) {
  const std::string* texte = valeur.comme_texte();
  if (texte == nullptr || !texte->starts_with("ex")) return std::nullopt;
  std::string_view chiffres = std::string_view(*texte).substr(2);
  if (chiffres.starts_with('+')) chiffres.remove_prefix(1);
  if (chiffres.empty()) return std::nullopt;
  for (char c : chiffres) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t n = 0;
  const auto lu = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), n);
  if (lu.ec != std::errc{} || lu.ptr != chiffres.data() + chiffres.size()) return std::nullopt;
  return n;
}

std::optional<CleDeFil> cible_des_arguments(const donnees::ValeurRequete& arguments) {
  if (!arguments.est_objet()) return std::nullopt;
  static const donnees::ValeurRequete nul;
  auto membre = [&](std::string_view cle) -> const donnees::ValeurRequete& {
    const auto* v = arguments.trouver(cle);
    return v ? *v : nul;
  };
  if (auto salon = numero_exemple(membre("salon"))) {
    auto communaute = numero_exemple(membre("communaute"));
    if (!communaute) return std::nullopt;
    return CleDeFil::salon(*communaute, *salon);
  }
  if (auto m = numero_exemple(membre("membre"))) return CleDeFil::membre(*m);
  return std::nullopt;
}

std::string apercu_de_liste_exemple(const MessageExemple& message, bool nommer) {
  const std::string base =
      message.expiration ? std::string("⏱ Message éphémère") : apercu_du_message(message.contenu);
  if (message.de_moi) return "Vous : " + base;
  if (nommer) return std::string(premier_mot(message.auteur)) + " : " + base;
  return base;
}

std::string nom_d_espace_exemple(const std::vector<EspaceExemple>& espaces, std::string_view identifiant) {
  if (identifiant == "00000000-0000-4000-8000-0000000000e0") return "Mon espace";
  for (const EspaceExemple& e : espaces) {
    if (fmt::format("00000000-0000-0000-0000-{:012X}", e.id) == identifiant && !e.nom.empty()) return e.nom;
  }
  return {};
}

std::expected<ProfilExemple, std::string> verifier_profil_exemple(ProfilExemple profil) {
  profil.prenom = std::string(rogner(profil.prenom));
  profil.nom = std::string(rogner(profil.nom));
  profil.entreprise = std::string(rogner(profil.entreprise));
  if (profil.prenom.empty()) return std::unexpected(std::string("Votre prénom est demandé."));
  return profil;
}

}  // namespace orvath::bureau::exemple
