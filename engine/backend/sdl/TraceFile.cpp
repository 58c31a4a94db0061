// SPDX-License-Identifier: MIT
#include "engine/backend/sdl/TraceFile.h"

#include "engine/core/Trace.h"

namespace mk::sdl {

bool TraceFile::open(const std::string& path) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_)
        return false;
    // The sink holds `this`, so the destructor must remove it before out_ goes away.
    sink_ = addTraceSink([this](const TraceEvent& e) {
        out_ << traceEventToJson(e) << '\n';
        out_.flush();
    });
    return true;
}

TraceFile::~TraceFile() {
    // sink_ stays -1 until an open succeeds, so there may be nothing to remove.
    if (sink_ >= 0)
        removeTraceSink(sink_);
}

}  // namespace mk::sdl
