// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// The catalogues of assets/text, written into the program by the build (TextCatalogues.cmake).
namespace text {

struct EmbeddedCatalogue {
    const char* code;
    const char* json;
};

extern const EmbeddedCatalogue kEmbeddedCatalogues[];
extern const std::size_t kEmbeddedCatalogueCount;

}  // namespace text
