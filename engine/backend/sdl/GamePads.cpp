// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/GamePads.h"

#include <SDL.h>

#include <map>

namespace mk::sdl {

namespace {

// Keeps the open SDL controllers in one map, from joystick instance id to handle, shared by
// opening, closing and rumbling. Before a handle is used, padsUsable() checks that SDL's
// controller subsystem is still up and otherwise empties the map, because the handles died with
// it.
std::map<SDL_JoystickID, SDL_GameController*>& openPads() {
    static std::map<SDL_JoystickID, SDL_GameController*> pads;
    return pads;
}

// Shutting SDL down closed whatever was open.
bool padsUsable() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
        return true;
    openPads().clear();
    return false;
}

}  // namespace

void openGamePad(int deviceIndex) {
    if (!padsUsable() || !SDL_IsGameController(deviceIndex))
        return;
    // Device indices shift as pads come and go, while the instance id stays with a connected pad,
    // so it is the key.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || openPads().count(id))
        return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex))
        openPads()[id] = pad;
}

void closeGamePad(std::int32_t instanceId) {
    if (!padsUsable())
        return;
    auto it = openPads().find(instanceId);
    if (it == openPads().end())
        return;
    SDL_GameControllerClose(it->second);
    openPads().erase(it);
}

void closeAllGamePads() {
    if (padsUsable())
        for (auto& [id, pad] : openPads()) SDL_GameControllerClose(pad);
    openPads().clear();
}

int rumbleControllers(int milliseconds) {
    if (milliseconds <= 0 || !padsUsable())
        return 0;
    int rumbled = 0;
    // A pad that refuses the rumble is not counted: two open pads, one without motors, give 1.
    for (auto& [id, pad] : openPads())
        if (SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, static_cast<Uint32>(milliseconds)) == 0)
            ++rumbled;
    return rumbled;
}

}  // namespace mk::sdl
