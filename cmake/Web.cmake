# SPDX-License-Identifier: MIT
# The browser build: the same tree compiled by emscripten (emcmake cmake ... -DMK_WEB_PREFIX=DIR).
# The libraries come from tools/web/libs.sh as static archives in MK_WEB_PREFIX and are linked by
# path: emscripten's own ports are not available here, and those builds write no pkg-config files.
set(MK_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built by tools/web/libs.sh")
if(NOT EXISTS "${MK_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "MK_WEB_PREFIX must name the prefix that tools/web/libs.sh built")
endif()

# The program is downloaded before the page's first frame: it is built for size, which costs
# the game nothing it would notice.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-Os -DNDEBUG")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os")

# A malformed save is set aside by catching the parser's exception, as on the desktop. These are
# WebAssembly's own exceptions (every browser the page is tested in has them), not emulated ones,
# which wrap each call that may throw in a call out to JavaScript: 0.2 MB more to download
# before the first frame, and time at every such call.
add_compile_options(-fwasm-exceptions)
include_directories(SYSTEM "${MK_WEB_PREFIX}/include")
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# The same imported names as the desktop's pkg-config targets, so that no module changes.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE
  "${MK_WEB_PREFIX}/include/SDL2" "${MK_WEB_PREFIX}/include")
target_link_libraries(PkgConfig::SDL2 INTERFACE
  "${MK_WEB_PREFIX}/lib/libSDL2_mixer.a" "${MK_WEB_PREFIX}/lib/libSDL2_ttf.a"
  "${MK_WEB_PREFIX}/lib/libfreetype.a" "${MK_WEB_PREFIX}/lib/libSDL2_image.a"
  "${MK_WEB_PREFIX}/lib/libSDL2.a" -lGL
  "--js-library=${PROJECT_SOURCE_DIR}/web/sdl-deps.js" -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=mk_sdl_js_deps)
add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::PNG INTERFACE "${MK_WEB_PREFIX}/lib/libpng16.a"
  "${MK_WEB_PREFIX}/lib/libz.a")
add_library(PkgConfig::PUGIXML INTERFACE IMPORTED)
target_include_directories(PkgConfig::PUGIXML SYSTEM INTERFACE "${MK_WEB_PREFIX}/include")
target_link_libraries(PkgConfig::PUGIXML INTERFACE "${MK_WEB_PREFIX}/lib/libpugixml.a")

# GoogleTest from Debian's sources, compiled for the browser's node twin.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# Programs that run under node (tests, script mode) read and write the real file system.
function(mk_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1
    # The emscripten of this Debian fetches the wasm through node's fetch, which takes no paths.
    -sWASM_ASYNC_COMPILATION=0)
endfunction()
