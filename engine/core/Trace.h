// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/base/Value.h"

namespace mk {

// Every call across the platform edge (audio, vibration, open link, share, save-file writes,
// application end) is reported here. Script mode writes each event as one JSON line stamped
// with game time; tests may install a sink to watch what the game did.
struct TraceEvent {
    double time = 0;   // game time in seconds
    std::string kind;  // "audio.play", "vibrate", "openLink", "share.post", "save.write", ...
    ValueMap fields;   // the call's arguments and result: file, id, loop, volume, ...
};

using TraceSink = std::function<void(const TraceEvent&)>;

// Adds a sink and returns its id; several may listen (a script's trace file, a test).
int addTraceSink(TraceSink sink);
void removeTraceSink(int id);
// The game-time source used for stamps (the director installs it).
void setTraceClock(std::function<double()> clock);
void trace(const std::string& kind, ValueMap fields = {});

// One event as a single line of JSON (no trailing newline).
std::string traceEventToJson(const TraceEvent& event);
// Any value as JSON; maps as objects, vectors as arrays.
std::string valueToJson(const Value& value);

}  // namespace mk
