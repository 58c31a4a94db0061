#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A whole file as bytes; "" when it is missing.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
