// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/audio/AudioEngine.h"

namespace mk::sdl {

// Opens the default audio device through SDL_mixer and returns a backend that plays on it.
// Every sound, music included, is decoded into memory and plays on a mixer channel of its own:
// the game plays one short looping track at a time beside many effects, and one code path gives
// every sound the same pause, volume and finish handling. When no device opens, says so once on
// stderr and returns the silent recording backend, so the game runs without sound.
// After beginOpeningSdlAudio, the backend is that opening's and returns at once.
std::unique_ptr<AudioBackend> makeSdlAudioBackend();

// Starts opening the device on a worker thread, so that nothing waits for it until a sound
// plays; the next makeSdlAudioBackend takes it over. The worker initialises (and, without a
// device, quits) SDL's audio: no other thread may initialise or quit SDL subsystems until the
// backend or abandonSdlAudioOpening has waited for it. Without threads it does nothing.
void beginOpeningSdlAudio();
// In the page: while no sound plays, the browser's audio stops asking for samples (it would
// mix silence on the main thread); the next sound or resumed sound starts it again. Elsewhere,
// and while anything plays, it does nothing.
void restSilentAudio();
// Waits for an opening no backend took over and closes its device (before SDL_Quit).
void abandonSdlAudioOpening();

}  // namespace mk::sdl
