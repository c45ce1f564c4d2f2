#include "bureau/exemple/messages_exemple.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bureau/exemple/texte_exemple.hpp"
#include "coeur/espaces_unicode.hpp"

namespace orvath::bureau::exemple {

std::int64_t date_a_l_age(std::int64_t maintenant, double minutes) noexcept {
  const double secondes = minutes * 60.0;
  std::int64_t s = 0;
  if (std::isnan(secondes)) {
    s = 0;
  } else if (secondes >= 9.2233720368547758e18) {
    s = std::numeric_limits<std::int64_t>::max();
  } else if (secondes <= -9.2233720368547758e18) {
    s = std::numeric_limits<std::int64_t>::min();
  } else {
    s = static_cast<std::int64_t>(secondes);
  }
  std::int64_t date = 0;
  if (__builtin_sub_overflow(maintenant, s, &date)) {
    date = s > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return date;
}

bool auteur_est_moi(std::string_view auteur) noexcept { return auteur == pseudo_exemple || auteur == vous; }

MessageExemple& message_exemple(FabriqueExemple& f, std::vector<MessageExemple>& liste, std::string_view auteur,
                                ContenuDeMessage contenu, double age_minutes) {
  MessageExemple m;
  m.id = f.etat.prochain_identifiant();
  m.de_moi = auteur_est_moi(auteur);
  m.date = date_a_l_age(f.maintenant, age_minutes);
  m.auteur = std::string(auteur);
  m.portrait = personne_exemple(m.de_moi ? vous : auteur);
  m.remise = m.de_moi ? remise::lu : remise::aucune;
  m.contenu = std::move(contenu);
  return liste.emplace_back(std::move(m));
}

MessageExemple& message_texte_exemple(FabriqueExemple& f, std::vector<MessageExemple>& liste,
                                      std::string_view auteur, std::string_view texte, double age_minutes) {
  ContenuDeMessage contenu = est_grand_emoji(texte) ? ContenuDeMessage(ContenuGrandEmoji{std::string(texte)})
                                                    : ContenuDeMessage(ContenuTexte{std::string(texte)});
  return message_exemple(f, liste, auteur, std::move(contenu), age_minutes);
}

bool est_grand_emoji(std::string_view texte) noexcept {
  std::size_t nombre = 0;
  for (std::size_t i = 0; i < texte.size();) {
    auto [c, n] = caractere_a(texte, i);
    i += n;
    if (coeur::est_espace_unicode(c)) continue;
    if (++nombre > 16) return false;
    const bool emoji = c == 0xFE0F || c == 0x200D || (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
    if (!emoji) return false;
  }
  return nombre > 0;
}

ReactionExemple reaction_exemple(std::string_view emoji, std::uint64_t nombre, bool de_moi) {
  ReactionExemple r{std::string(emoji), {}, nombre, de_moi};
  if (de_moi) r.par.emplace_back(vous);
  if (!(de_moi && nombre == 1)) r.par.emplace_back("Odile Vasseur");
  if (!de_moi && nombre >= 2) r.par.emplace_back("Éloi Marchand");
  return r;
}

CitationExemple citation_de(const MessageExemple& cite) {
  return {cite.de_moi ? std::string(vous) : cite.auteur, apercu_du_message(cite.contenu), cite.id};
}

void trier_par_date(std::vector<MessageExemple>& messages) {
  std::ranges::stable_sort(messages, {}, &MessageExemple::date);
}

ConversationExemple conversation_privee_exemple(FabriqueExemple& f, std::string_view nom,
                                                std::span<const LigneExemple> lignes, bool non_lu) {
  ConversationExemple c;
  for (const LigneExemple& l : lignes) message_texte_exemple(f, c.messages, l.de_moi ? vous : nom, l.texte, l.age);
  trier_par_date(c.messages);
  if (non_lu) {
    c.lus = 0;
    for (std::size_t i = 0; i < c.messages.size(); ++i) {
      if (c.messages[i].de_moi) c.lus = i + 1;
    }
  } else {
    c.lus = c.messages.size();
  }
  c.id = f.etat.prochain_identifiant();
  c.nom = std::string(nom);
  return c;
}

ConversationExemple groupe_exemple(FabriqueExemple& f, std::string_view nom, std::vector<std::string> membres,
                                   std::vector<MessageExemple> messages, std::uint64_t lus) {
  ConversationExemple c;
  c.id = f.etat.prochain_identifiant();
  c.nom = std::string(nom);
  c.membres = std::move(membres);
  c.messages = std::move(messages);
  c.lus = lus;
  c.groupe = true;
  return c;
}

}  // namespace orvath::bureau::exemple
