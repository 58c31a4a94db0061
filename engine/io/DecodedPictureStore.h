// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/render/Image.h"

namespace mk {

// Pictures kept decoded on disk, so that a picture read again in a later run (or a frame
// animation's frame fetched again) is a file read rather than a PNG decode, about a tenth of
// its cost. An entry holds the pixels with the size and time stamp of the file they came from
// and a checksum of its own; one that does not match the file as it is now, or itself, is not
// used (and is written again by the next decode). Entries are written whole or not at all.
// Safe to use from several threads at once.
class DecodedPictureStore {
public:
    // The folder of the entries, made when first written; "" (the default) keeps none.
    static void setFolder(const std::string& folder);
    static std::string folder();

    // The pixels stored for the picture file at `path`, if they match the file as it is now.
    static bool load(const std::string& path, Image& out);
    // Stores the pixels decoded from `path`; quietly nothing where the folder cannot be written.
    static void store(const std::string& path, const Image& image);
    // Where the entry of `path` is (or would be), for tests; "" without a folder.
    static std::string entryFor(const std::string& path);
};

}  // namespace mk
