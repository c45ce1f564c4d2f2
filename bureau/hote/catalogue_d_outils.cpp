#include "bureau/hote/catalogue_d_outils.hpp"

namespace orvath::bureau {

namespace {

constexpr char texte_du_catalogue[] = R"CATALOGUE({
  "agenda.creer": {
    "domaine": "agenda",
    "description": "Ajoute un rendez-vous à l'agenda (commun si c'est avec un proche qui partage l'agenda).",
    "parametres": {
      "titre": "ce qu'on fait",
      "quand": "la date et l'heure, en mots",
      "lieu": "où",
      "avec": "les personnes"
    },
    "obligatoires": [
      "titre",
      "quand"
    ]
  },
  "agenda.lire": {
    "domaine": "agenda",
    "description": "Les rendez-vous d'une période.",
    "parametres": {
      "quand": "aujourd'hui, demain, cette semaine…"
    },
    "obligatoires": [
      "quand"
    ]
  },
  "rappel.creer": {
    "domaine": "rappel",
    "description": "Crée un rappel, avec ou sans échéance.",
    "parametres": {
      "titre": "quoi",
      "quand": "l'échéance, en mots"
    },
    "obligatoires": [
      "titre"
    ]
  },
  "rappel.lire": {
    "domaine": "rappel",
    "description": "Les rappels en cours.",
    "parametres": {},
    "obligatoires": []
  },
  "note.creer": {
    "domaine": "note",
    "description": "Écrit une note.",
    "parametres": {
      "titre": "le titre",
      "texte": "le contenu"
    },
    "obligatoires": [
      "texte"
    ]
  },
  "note.chercher": {
    "domaine": "note",
    "description": "Cherche dans les notes personnelles de l'utilisateur (ce qu'il a noté lui-même) ; jamais pour une question de culture générale.",
    "parametres": {
      "requete": "ce qu'on cherche"
    },
    "obligatoires": [
      "requete"
    ]
  },
  "message.envoyer": {
    "domaine": "message",
    "description": "Envoie un message dans la messagerie de Orvath.",
    "parametres": {
      "a": "le destinataire",
      "texte": "le message"
    },
    "obligatoires": [
      "a",
      "texte"
    ]
  },
  "message.lire": {
    "domaine": "message",
    "description": "Lit les messages non lus (d'une personne, ou de tous).",
    "parametres": {
      "de": "la personne"
    },
    "obligatoires": []
  },
  "musique.jouer": {
    "domaine": "musique",
    "description": "Lance de la musique.",
    "parametres": {
      "requete": "titre, album, artiste ou playlist",
      "type": "chanson, album, artiste ou playlist"
    },
    "obligatoires": [
      "requete"
    ]
  },
  "musique.commande": {
    "domaine": "musique",
    "description": "Commande la lecture.",
    "parametres": {
      "action": "pause, reprendre, suivant, precedent, aleatoire, repeter"
    },
    "obligatoires": [
      "action"
    ]
  },
  "meteo": {
    "domaine": "meteo",
    "description": "La météo.",
    "parametres": {
      "lieu": "la ville (par défaut : ici)",
      "quand": "aujourd'hui, demain…"
    },
    "obligatoires": []
  },
  "minuteur": {
    "domaine": "minuteur",
    "description": "Lance un minuteur.",
    "parametres": {
      "duree": "la durée, en mots"
    },
    "obligatoires": [
      "duree"
    ]
  },
  "traduire": {
    "domaine": "traduction",
    "description": "Traduit entre le français et l'anglais.",
    "parametres": {
      "texte": "le texte",
      "vers": "anglais ou français"
    },
    "obligatoires": [
      "texte",
      "vers"
    ]
  },
  "memoire.retenir": {
    "domaine": "memoire",
    "description": "Retient un fait sur l'utilisateur.",
    "parametres": {
      "fait": "le fait"
    },
    "obligatoires": [
      "fait"
    ]
  },
  "memoire.chercher": {
    "domaine": "memoire",
    "description": "Ce que l'utilisateur a confié à Veyla sur lui et ses proches (famille, préférences, habitudes).",
    "parametres": {
      "requete": "le sujet"
    },
    "obligatoires": [
      "requete"
    ]
  },
  "lieux.chercher": {
    "domaine": "lieux",
    "description": "Cherche des lieux près de l'utilisateur ou d'une ville, sur Plans (balades, forêts, parcs, restaurants, magasins, pharmacies, piscines…).",
    "parametres": {
      "requete": "ce qu'on cherche",
      "pres_de": "une ville ou un lieu (par défaut : ici)"
    },
    "obligatoires": [
      "requete"
    ]
  },
  "web.chercher": {
    "domaine": "web",
    "description": "Cherche sur internet une information récente ou précise (actualité, résultats, horaires, prix, recette) ; la réponse cite ses sources.",
    "parametres": {
      "requete": "la recherche"
    },
    "obligatoires": [
      "requete"
    ]
  }
}
)CATALOGUE";

}  // namespace

const std::string_view catalogue_d_outils(texte_du_catalogue, sizeof texte_du_catalogue - 1);

donnees::ValeurRequete arguments_du_catalogue() {
  return donnees::ValeurRequete::objet({{"texte", std::string(catalogue_d_outils)}});
}

}  // namespace orvath::bureau
