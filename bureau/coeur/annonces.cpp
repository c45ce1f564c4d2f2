#include "bureau/coeur/annonces.hpp"

#include <fmt/format.h>

#include "bureau/journal.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

void FileDesAnnonces::ajouter_annonces(std::vector<Annonce> annonces) {
  std::lock_guard garde(verrou_);
  for (auto& a : annonces) file_.push_back(std::move(a));
  while (file_.size() > annonces_gardees) file_.pop_front();
}

std::vector<Annonce> FileDesAnnonces::prendre() {
  std::lock_guard garde(verrou_);
  std::vector<Annonce> tout(std::make_move_iterator(file_.begin()),
                            std::make_move_iterator(file_.end()));
  file_.clear();
  return tout;
}

Annonce annonce_d_evenement(const EvenementDeCommunaute& e, TableDesIdentifiants& table,
                            const AdresseDuMembre& adresse) {
  Annonce a;
  if (e.de_salon) {
    a.genre = 2;
    a.poignee = table.identifiant_en_poignee(e.communaute);
    a.poignee_salon = table.identifiant_en_poignee(e.salon);
  } else if (e.cle_de_membre && e.cle_de_membre->size() == 32) {
    a.genre = 3;
    a.poignee = table.identifiant_en_poignee(adresse(e.communaute, *e.cle_de_membre));
  }
  if (e.nom_de_salon && e.de_salon && e.mention) {
    const std::string lieu = e.nom_de_communaute.empty()
                                 ? fmt::format("#{}", *e.nom_de_salon)
                                 : fmt::format("{} • #{}", e.nom_de_communaute, *e.nom_de_salon);
    a.titre = fmt::format("{} vous a mentionné·e dans {}", e.auteur, lieu);
  } else {
    a.titre = e.titre;
  }
  a.texte = e.corps;
  return a;
}

std::vector<Annonce> annonces_des_messages(const ValeurRequete& reponse,
                                           TableDesIdentifiants& table) {
  std::vector<Annonce> annonces;
  if (!reponse.est_objet()) return annonces;
  const auto* liste = reponse.trouver("annonces");
  if (!liste || !liste->est_tableau()) return annonces;
  auto texte = [](const ValeurRequete& o, std::string_view cle) {
    const auto* m = o.trouver(cle);
    const auto* t = m ? m->comme_texte() : nullptr;
    return t ? *t : std::string();
  };
  for (const auto& element : liste->elements()) {
    if (!element.est_objet()) continue;
    const auto* conversation = element.trouver("conversation");
    const auto* id_texte = conversation ? conversation->comme_texte() : nullptr;
    const auto id = id_texte ? donnees::lire_uuid(*id_texte) : std::nullopt;
    if (!id) continue;
    Annonce a;
    a.genre = 1;
    a.poignee = table.identifiant_en_poignee(*id);
    const auto* mention = element.trouver("mention");
    const bool est_mention = mention && mention->comme_booleen().value_or(false);
    const std::string sous_titre = texte(element, "sousTitre");
    if (est_mention && !sous_titre.empty()) {
      a.titre = sous_titre;
      a.texte = fmt::format("{} : {}", texte(element, "nom"), texte(element, "corps"));
    } else {
      a.titre = texte(element, "titre");
      a.texte = texte(element, "corps");
    }
    annonces.push_back(std::move(a));
  }
  return annonces;
}

bool cycle_d_annonces(SourceDesAnnonces& source, FileDesAnnonces& file,
                      const std::function<void()>& reveiller_le_notificateur) {
  auto evenements = source.prendre_evenements();
  if (!evenements) return false;
  std::vector<Annonce> annonces;
  AdresseDuMembre adresse = [&](const auto& c, const auto& k) {
    return source.adresse_du_membre(c, k);
  };
  for (const auto& e : *evenements) {
    annonces.push_back(annonce_d_evenement(e, source.identifiants(), adresse));
  }
  auto reponse = source.executer_requete("messages.aAnnoncer", ValeurRequete::objet());
  for (auto& a : annonces_des_messages(reponse, source.identifiants())) {
    annonces.push_back(std::move(a));
  }
  if (!annonces.empty()) {
    file.ajouter_annonces(std::move(annonces));
    if (reveiller_le_notificateur) reveiller_le_notificateur();
  }
  return true;
}

void annoncer(std::weak_ptr<SourceDesAnnonces> hote, FileDesAnnonces& file,
              const std::function<void()>& reveiller_le_notificateur,
              const std::function<void()>& attendre) {
  for (;;) {
    attendre();
    auto source = hote.lock();
    if (!source) return;
    if (!cycle_d_annonces(*source, file, reveiller_le_notificateur)) {
      journal("orvath::coeur::annonces").error("l'état des communautés");
      return;
    }
  }
}

}  // namespace orvath::bureau
