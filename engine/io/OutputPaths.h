// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace mk {

// What no output of a run (a trace, a recording, a plot, a script's shot or dump) may write
// over: the script being run, the save file and its temporary files, and the asset folder.
// Files are compared by what they are (device and inode), not by how their paths are spelt;
// a file that does not exist yet is compared by its folder and name.
struct ProtectedFiles {
    std::string script;                  // "" when none
    std::vector<std::string> saveFiles;  // full paths of the save file (and any like it)
    std::string assets;                  // the asset folder; "" when none
};

// "" when `output` may be written; otherwise what it would overwrite, for a message.
std::string protectedTarget(const std::string& output, const ProtectedFiles& files);

}  // namespace mk
