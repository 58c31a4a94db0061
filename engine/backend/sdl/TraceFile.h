// SPDX-License-Identifier: MIT
#pragma once

#include <fstream>
#include <string>

namespace mk::sdl {

// Writes every trace event as one JSON line while it is open; flushed per line so that a
// crash keeps them.
class TraceFile {
public:
    TraceFile() = default;
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;
    ~TraceFile();

    bool open(const std::string& path);

private:
    std::ofstream out_;
    int sink_ = -1;
};

}  // namespace mk::sdl
