#pragma once

#include <functional>

#include "engine/render/Image.h"
#include "engine/testing/ScriptRunner.h"

namespace mk {
class Renderer;
}

namespace mk::sdl {

class Lifecycle;

// The running scene drawn into `renderer` now, as a picture; the director's own renderer is
// put back afterwards.
Image captureWith(Renderer& renderer);

// What a script reaches of a desktop run: the app's lifecycle through `lifecycle`, so that a
// script's background and the window's count as one, and shots made by `capture`.
ScriptRunner::Hooks scriptHooks(Lifecycle& lifecycle, std::function<Image()> capture);

}  // namespace mk::sdl
