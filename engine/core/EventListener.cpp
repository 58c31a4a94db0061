// SPDX-License-Identifier: MIT
#include "engine/core/EventListener.h"

namespace mk {

// The caller must retain the result or register it, since the pool drops its own reference later.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return makeAutoreleased<EventListenerTouchOneByOne>();
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return makeAutoreleased<EventListenerKeyboard>();
}

}  // namespace mk
