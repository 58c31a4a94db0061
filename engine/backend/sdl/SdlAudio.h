#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace mk::sdl {

// Opens the default audio device through SDL_mixer and returns a backend that plays on it.
// Every sound, music included, is decoded into memory and plays on a mixer channel of its own:
// the game plays one short looping track at a time beside many effects, and one code path gives
// every sound the same pause, volume and finish handling. When no device opens, says so once on
// stderr and returns the silent recording backend, so the game runs without sound.
std::unique_ptr<AudioBackend> makeSdlAudioBackend();

}  // namespace mk::sdl
