/*
 * Rumbles the attached game controllers through one process-wide map of open handles, keyed by
 * joystick instance id. Each rumble call first makes sure the controller subsystem is up, then
 * closes detached pads, opens new ones and rumbles what the map holds.
 */
#include "engine/backend/sdl/SdlRumble.h"

#include <SDL.h>

#include <map>

namespace mk::sdl {

namespace {

std::map<SDL_JoystickID, SDL_GameController*>& openControllers() {
    static std::map<SDL_JoystickID, SDL_GameController*> controllers;
    return controllers;
}

bool subsystemReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
        return true;
    // Shutting SDL down closed whatever we had opened.
    openControllers().clear();
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

}  // namespace

int rumbleControllers(int milliseconds) {
    if (milliseconds <= 0 || !subsystemReady())
        return 0;
    auto& controllers = openControllers();
    for (auto it = controllers.begin(); it != controllers.end();) {
        if (SDL_GameControllerGetAttached(it->second)) {
            ++it;
        } else {
            SDL_GameControllerClose(it->second);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = controllers.erase(it);
        }
    }
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        // Device indices shift as pads come and go, while an instance id stays with one
        // connection, so the id is the key.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || controllers.count(id))
            continue;
        if (SDL_GameController* pad = SDL_GameControllerOpen(i))
            controllers[id] = pad;
    }
    int rumbled = 0;
    for (auto& [id, pad] : controllers)
        if (SDL_GameControllerRumble(pad, 0xFFFF, 0xFFFF, static_cast<Uint32>(milliseconds)) == 0)
            ++rumbled;
    return rumbled;
}

void closeRumbleControllers() {
    auto& controllers = openControllers();
    // With the subsystem down the handles are already dead, so they are only forgotten.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0)
        for (auto& [id, pad] : controllers) SDL_GameControllerClose(pad);
    controllers.clear();
}

}  // namespace mk::sdl
