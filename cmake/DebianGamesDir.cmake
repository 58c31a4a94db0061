# SPDX-License-Identifier: MIT
# Run by CPack on the staged files before it builds the Debian package: Debian keeps games in
# /usr/games (on every player's PATH), so the program moves there from usr/bin, where
# `cmake --install` puts it. The runtime finds <prefix>/share/movrik-kota/assets from either.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(EXISTS "${staged}/bin/movrik-kota")
  file(MAKE_DIRECTORY "${staged}/games")
  file(RENAME "${staged}/bin/movrik-kota" "${staged}/games/movrik-kota")
  file(GLOB left "${staged}/bin/*")
  if(NOT left)
    file(REMOVE_RECURSE "${staged}/bin")
  endif()
endif()
