#include "bureau/medias/audio_pulse.hpp"

#include <pulse/pulseaudio.h>

#include <fmt/format.h>

#include <cstring>

namespace orvath::bureau::medias {

struct FluxAudio::Interne {
  pa_threaded_mainloop* boucle = nullptr;
  pa_context* contexte = nullptr;
  pa_stream* flux = nullptr;
  RemplissageAudio remplir;
  ReceptionAudio recevoir;
  std::uint32_t frequence = 0;
  std::uint16_t canaux = 0;

  ~Interne() {
    if (boucle != nullptr) pa_threaded_mainloop_stop(boucle);
    if (flux != nullptr) {
      pa_stream_disconnect(flux);
      pa_stream_unref(flux);
    }
    if (contexte != nullptr) {
      pa_context_disconnect(contexte);
      pa_context_unref(contexte);
    }
    if (boucle != nullptr) pa_threaded_mainloop_free(boucle);
  }
};

namespace {

void signaler_contexte(pa_context*, void* boucle) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(boucle), 0);
}
void signaler_flux(pa_stream*, void* boucle) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(boucle), 0); }

void ecrire(pa_stream* flux, std::size_t voulu, void* donnee) {
  auto* i = static_cast<FluxAudio::Interne*>(donnee);
  while (voulu > 0) {
    void* tampon = nullptr;
    std::size_t taille = voulu;
    if (pa_stream_begin_write(flux, &tampon, &taille) < 0 || tampon == nullptr || taille == 0) return;
    taille -= taille % (sizeof(float) * i->canaux);
    if (taille == 0) {
      pa_stream_cancel_write(flux);
      return;
    }
    std::span<float> sortie(static_cast<float*>(tampon), taille / sizeof(float));
    if (i->remplir) i->remplir(sortie, i->canaux, i->frequence);
    else std::memset(tampon, 0, taille);
    pa_stream_write(flux, tampon, taille, nullptr, 0, PA_SEEK_RELATIVE);
    voulu = voulu > taille ? voulu - taille : 0;
  }
}

void lire(pa_stream* flux, std::size_t, void* donnee) {
  auto* i = static_cast<FluxAudio::Interne*>(donnee);
  while (pa_stream_readable_size(flux) > 0) {
    const void* tampon = nullptr;
    std::size_t taille = 0;
    if (pa_stream_peek(flux, &tampon, &taille) < 0) return;
    if (taille == 0) return;
    // A hole in the stream comes without data: nothing to hand on.
    if (tampon != nullptr && i->recevoir)
      i->recevoir(std::span(static_cast<const float*>(tampon), taille / sizeof(float)), i->canaux, i->frequence);
    pa_stream_drop(flux);
  }
}

std::string erreur_du_contexte(const FluxAudio::Interne& i) {
  return pa_strerror(i.contexte != nullptr ? pa_context_errno(i.contexte) : PA_ERR_INTERNAL);
}

// The main loop started and the context connected; the error text
// otherwise.
std::expected<void, std::string> connecter(FluxAudio::Interne& i, const std::string& nom) {
  i.boucle = pa_threaded_mainloop_new();
  if (i.boucle == nullptr) return std::unexpected(std::string("boucle du son impossible"));
  i.contexte = pa_context_new(pa_threaded_mainloop_get_api(i.boucle), nom.c_str());
  if (i.contexte == nullptr) return std::unexpected(std::string("contexte du son impossible"));
  pa_context_set_state_callback(i.contexte, signaler_contexte, i.boucle);
  if (pa_context_connect(i.contexte, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return std::unexpected(erreur_du_contexte(i));
  pa_threaded_mainloop_lock(i.boucle);
  if (pa_threaded_mainloop_start(i.boucle) < 0) {
    pa_threaded_mainloop_unlock(i.boucle);
    return std::unexpected(std::string("boucle du son impossible"));
  }
  while (true) {
    const pa_context_state_t etat = pa_context_get_state(i.contexte);
    if (etat == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(etat)) {
      pa_threaded_mainloop_unlock(i.boucle);
      return std::unexpected(erreur_du_contexte(i));
    }
    pa_threaded_mainloop_wait(i.boucle);
  }
  pa_threaded_mainloop_unlock(i.boucle);
  return {};
}

enum class Sens { sortie, capture };

// The stream connected and ready; its error text otherwise. `ouverture`
// tells whether the failure came before the stream existed.
std::expected<void, std::pair<bool, std::string>> brancher(FluxAudio::Interne& i, Sens sens, const OptionsDeFlux& o) {
  pa_sample_spec format{};
  format.format = PA_SAMPLE_FLOAT32LE;
  format.rate = o.frequence;
  format.channels = static_cast<std::uint8_t>(o.canaux);
  if (!pa_sample_spec_valid(&format)) return std::unexpected(std::pair{true, std::string("format invalide")});
  pa_threaded_mainloop_lock(i.boucle);
  i.flux = pa_stream_new(i.contexte, o.nom.c_str(), &format, nullptr);
  if (i.flux == nullptr) {
    pa_threaded_mainloop_unlock(i.boucle);
    return std::unexpected(std::pair{true, erreur_du_contexte(i)});
  }
  pa_stream_set_state_callback(i.flux, signaler_flux, i.boucle);
  pa_buffer_attr tampon{};
  tampon.maxlength = static_cast<std::uint32_t>(-1);
  tampon.prebuf = static_cast<std::uint32_t>(-1);
  tampon.minreq = static_cast<std::uint32_t>(-1);
  // About 40 ms of sound in flight: short enough for a call's ring or a
  // video's sound to follow the picture.
  const std::uint32_t trame = sizeof(float) * o.canaux;
  tampon.tlength = o.frequence / 25 * trame;
  tampon.fragsize = o.frequence / 50 * trame;
  const char* appareil = o.appareil ? o.appareil->c_str() : nullptr;
  int connecte = 0;
  if (sens == Sens::sortie) {
    pa_stream_set_write_callback(i.flux, ecrire, &i);
    connecte = pa_stream_connect_playback(i.flux, appareil, &tampon, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
  } else {
    pa_stream_set_read_callback(i.flux, lire, &i);
    connecte = pa_stream_connect_record(i.flux, appareil, &tampon, PA_STREAM_ADJUST_LATENCY);
  }
  if (connecte < 0) {
    pa_threaded_mainloop_unlock(i.boucle);
    return std::unexpected(std::pair{false, erreur_du_contexte(i)});
  }
  while (true) {
    const pa_stream_state_t etat = pa_stream_get_state(i.flux);
    if (etat == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(etat)) {
      pa_threaded_mainloop_unlock(i.boucle);
      return std::unexpected(std::pair{false, erreur_du_contexte(i)});
    }
    pa_threaded_mainloop_wait(i.boucle);
  }
  const pa_sample_spec* reel = pa_stream_get_sample_spec(i.flux);
  i.frequence = reel->rate;
  i.canaux = reel->channels;
  pa_threaded_mainloop_unlock(i.boucle);
  return {};
}

}  // namespace

FluxAudio::FluxAudio(std::unique_ptr<Interne> interne) : interne_(std::move(interne)) {}

FluxAudio::~FluxAudio() = default;

std::uint32_t FluxAudio::frequence() const { return interne_->frequence; }
std::uint16_t FluxAudio::canaux() const { return interne_->canaux; }

std::expected<std::unique_ptr<FluxAudio>, std::string> FluxAudio::ouvrir_sortie(RemplissageAudio remplir,
                                                                                OptionsDeFlux options) {
  auto i = std::make_unique<Interne>();
  i->remplir = std::move(remplir);
  i->canaux = options.canaux;
  i->frequence = options.frequence;
  if (auto c = connecter(*i, options.nom); !c) return std::unexpected(fmt::format("la sortie du son ne s'ouvre pas ({})", c.error()));
  if (auto b = brancher(*i, Sens::sortie, options); !b)
    return std::unexpected(fmt::format("la sortie du son ne s'ouvre pas ({})", b.error().second));
  return std::unique_ptr<FluxAudio>(new FluxAudio(std::move(i)));
}

std::expected<std::unique_ptr<FluxAudio>, std::string> FluxAudio::ouvrir_capture(ReceptionAudio recevoir,
                                                                                OptionsDeFlux options) {
  auto i = std::make_unique<Interne>();
  i->recevoir = std::move(recevoir);
  i->canaux = options.canaux;
  i->frequence = options.frequence;
  if (auto c = connecter(*i, options.nom); !c) return std::unexpected(fmt::format("Le micro ne s'ouvre pas ({}).", c.error()));
  if (auto b = brancher(*i, Sens::capture, options); !b) {
    if (b.error().first) return std::unexpected(fmt::format("Le micro ne s'ouvre pas ({}).", b.error().second));
    return std::unexpected(fmt::format("Le micro ne démarre pas ({}).", b.error().second));
  }
  return std::unique_ptr<FluxAudio>(new FluxAudio(std::move(i)));
}

}  // namespace orvath::bureau::medias
