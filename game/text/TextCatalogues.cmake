# SPDX-License-Identifier: MIT
# Writes the text catalogues of assets/text into a source of the game, so that every program
# (tests included) has its texts without looking for files. Editing a catalogue reconfigures.
file(GLOB mk_text_catalogues CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/text/*.json")
set(mk_text_entries "")
foreach(catalogue IN LISTS mk_text_catalogues)
  get_filename_component(code "${catalogue}" NAME_WE)
  file(READ "${catalogue}" body)
  string(APPEND mk_text_entries "    {\"${code}\", R\"mkjson(${body})mkjson\"},\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${catalogue}")
endforeach()
set(mk_text_source "${CMAKE_CURRENT_BINARY_DIR}/EmbeddedCatalogues.cpp")
file(CONFIGURE OUTPUT "${mk_text_source}" CONTENT
"// Generated from assets/text by game/text/TextCatalogues.cmake.
#include \"game/text/EmbeddedCatalogues.h\"

namespace text {

const EmbeddedCatalogue kEmbeddedCatalogues[] = {
@mk_text_entries@};
const std::size_t kEmbeddedCatalogueCount = sizeof kEmbeddedCatalogues / sizeof kEmbeddedCatalogues[0];

}  // namespace text
" @ONLY)
target_sources(mk_game PRIVATE "${mk_text_source}")
