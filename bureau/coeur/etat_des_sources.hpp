#pragma once
// The small tables of the host's data sources, held by the core host
// context for its whole life, each behind its own mutex taken for one
// lookup or one update, never while another of them is held and never
// across a call into the core or the communities service.
//
// - `FilsOuverts` ("les fils ouverts"): the thread the user has open (a
//   room, or the private conversation with a member) and the room last
//   opened in each community.
// - `Frappes` ("les frappes"): when each private conversation last sent
//   the user's typing signal.
// - `MediasAffiches` ("les médias affichés"): the pictures and files that
//   community threads show, by message handle, and when each missing media
//   file was last fetched.
// - `ErreursDesFils`: at most one error note per thread, shown once.
// - `AvatarsDesMembres`: the member photos of the joined communities,
//   rebuilt only when the member lists' fingerprint changes.
// - `ProfilsDemandes`: the member profiles whose fetch was started.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "bureau/coeur/ligne_de_fil.hpp"
#include "bureau/coeur/service_des_communautes.hpp"

namespace orvath::bureau {

using InstantDuHote = std::chrono::steady_clock::time_point;

struct SalonOuvert {
  Identifiant communaute{};
  Identifiant salon{};
  friend bool operator==(const SalonOuvert&, const SalonOuvert&) = default;
};
// Nothing, a room, or the private conversation with a member (its key).
using FilOuvert = std::variant<std::monostate, SalonOuvert, Octets>;

class FilsOuverts {
 public:
  FilOuvert fil_ouvert() const;
  void ouvrir(FilOuvert fil);
  // The room last opened in a community, without checking it still exists.
  std::optional<Poignee> dernier_salon(Poignee communaute) const;
  // Records the room and makes it the open thread, in one step.
  void ouvrir_salon(Poignee communaute, Poignee salon, SalonOuvert fil);

 private:
  mutable std::mutex verrou_;
  FilOuvert fil_;
  std::unordered_map<Poignee, Poignee> dernier_salon_;
};

class Frappes {
 public:
  // Whether the conversation may signal at `maintenant`: never signalled,
  // or at least 3 whole seconds since its last signal (a clock standing
  // before it counts as too soon). When it may, `maintenant` is stored.
  bool prendre(Poignee conversation, InstantDuHote maintenant);

 private:
  std::mutex verrou_;
  std::unordered_map<Poignee, InstantDuHote> dernieres_;
};

class MediasAffiches {
 public:
  ImagePartagee image(Poignee poignee) const;
  std::optional<std::filesystem::path> chemin(Poignee poignee) const;
  // Adds the image unless the handle has one.
  void ajouter_image(Poignee poignee, const std::vector<std::uint8_t>& octets);
  void fixer_chemin(Poignee poignee, std::filesystem::path chemin);
  void retirer_chemin(Poignee poignee);
  // True (and the instant recorded) unless a fetch of that message started
  // less than 60 seconds before `maintenant`.
  bool tenter_la_recuperation(std::span<const std::uint8_t> message, InstantDuHote maintenant);

 private:
  mutable std::mutex verrou_;
  std::unordered_map<Poignee, ImagePartagee> images_;
  std::unordered_map<Poignee, std::filesystem::path> chemins_;
  std::map<Octets, InstantDuHote> tentatives_;
};

class ErreursDesFils {
 public:
  // Stores or replaces the thread's note.
  void noter(const CleDeFil& cle, std::string texte);
  // Removes and gives the thread's note.
  std::optional<std::string> prendre(const CleDeFil& cle);

 private:
  std::mutex verrou_;
  std::unordered_map<CleDeFil, std::string, HachageDeCleDeFil, EgaliteDeCleDeFil> notes_;
};

// Member key (32 bytes) → the member's photo (empty: none).
using PhotosDesMembres = std::map<CleMembre, ImagePartagee>;

class AvatarsDesMembres {
 public:
  // The map for the joined communities' member lists: the cached one when
  // the fingerprint is unchanged, else rebuilt from `service`.
  PhotosDesMembres lire(ServiceDesCommunautes& service);

 private:
  std::mutex verrou_;
  std::optional<std::string> empreinte_;
  PhotosDesMembres photos_;
};

class ProfilsDemandes {
 public:
  // The members of `manquants` whose profile of that community was not
  // requested yet, in order; they count as requested from now on.
  std::vector<Octets> a_demander(const Identifiant& communaute, const std::vector<Octets>& manquants);

 private:
  std::mutex verrou_;
  std::vector<Octets> demandes_;
};

// Whether two pictures are the same object or hold the same bytes.
bool memes_octets(const ImagePartagee& a, const ImagePartagee& b) noexcept;

}  // namespace orvath::bureau
