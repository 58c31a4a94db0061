# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the Debian package made of it (cpack -G DEB, or
# `cmake --build <dir> --target package`). The runtime finds its assets in
# <prefix>/share/movrik-kota/assets beside <prefix>/bin/movrik-kota.
include(GNUInstallDirs)

set(MK_PROGRAM movrik-kota)
set(MK_RELEASE_DATE 2026-12-24)
set(MK_DESKTOP_OUT "${PROJECT_BINARY_DIR}/desktop")
set(MK_SUMMARY "Pull the lever against long odds and chase the freeze")
set(MK_DESCRIPTION "Movrik KOTA is a pachislot freeze game: every pull of the lever is one game \
drawn against odds from 1/2 to 1/98304, and a hit is a freeze, a full-screen presentation with \
music, flashes and vibration. Around it are modes and STEP-UP missions, unlocks, auto-turbo, \
statistics and settings.")

# The manual page is the program's --help, so it is made by running the program once built.
add_custom_command(
  OUTPUT "${MK_DESKTOP_OUT}/${MK_PROGRAM}.6.gz"
  COMMAND "${MK_DEBIAN_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/packaging/manpage.py"
          --program $<TARGET_FILE:movrik-kota>
          --name ${MK_PROGRAM} --section 6 --version ${PROJECT_VERSION} --date ${MK_RELEASE_DATE}
          --summary "a pachislot freeze game" --description "${MK_DESCRIPTION}"
          "--file=$XDG_DATA_HOME/${MK_PROGRAM}/Data_Mode.plist|the save data (in ~/.local/share/${MK_PROGRAM} when XDG_DATA_HOME is not set)"
          "--file=${CMAKE_INSTALL_FULL_DATADIR}/${MK_PROGRAM}/assets|pictures, sounds, music and fonts"
          --out "${MK_DESKTOP_OUT}/${MK_PROGRAM}.6.gz"
  DEPENDS movrik-kota "${PROJECT_SOURCE_DIR}/tools/packaging/manpage.py"
  COMMENT "Writing the manual page from movrik-kota --help"
  VERBATIM)
# The copyright file with every font's licence, and the Debian changelog.
add_custom_command(
  OUTPUT "${MK_DESKTOP_OUT}/copyright" "${MK_DESKTOP_OUT}/changelog.Debian.gz"
  COMMAND "${MK_DEBIAN_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/packaging/debian_docs.py"
          --copyright "${PROJECT_SOURCE_DIR}/dist/copyright"
          --changelog "${PROJECT_SOURCE_DIR}/dist/changelog"
          --fonts "${MK_ASSETS_OUT}/fonts" --out "${MK_DESKTOP_OUT}"
  DEPENDS "${PROJECT_SOURCE_DIR}/dist/changelog" "${PROJECT_SOURCE_DIR}/dist/copyright"
          "${PROJECT_SOURCE_DIR}/tools/packaging/debian_docs.py" mk_assets
  VERBATIM)
configure_file("${PROJECT_SOURCE_DIR}/dist/${MK_PROGRAM}.metainfo.xml.in"
               "${MK_DESKTOP_OUT}/${MK_PROGRAM}.metainfo.xml" @ONLY)
add_custom_target(mk_desktop_files ALL DEPENDS
  "${MK_DESKTOP_OUT}/${MK_PROGRAM}.6.gz" "${MK_DESKTOP_OUT}/changelog.Debian.gz"
  "${MK_DESKTOP_OUT}/copyright")

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS movrik-kota RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The generated tree, without the build system's own files that share its folder.
install(DIRECTORY "${MK_ASSETS_OUT}/"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${MK_PROGRAM}/assets
        PATTERN CMakeFiles EXCLUDE
        PATTERN "*.cmake" EXCLUDE
        PATTERN "assets.stamp" EXCLUDE
        PATTERN "*.tmp*" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/dist/${MK_PROGRAM}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${MK_DESKTOP_OUT}/${MK_PROGRAM}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY "${MK_DESKTOP_OUT}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${MK_DESKTOP_OUT}/${MK_PROGRAM}.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${MK_DESKTOP_OUT}/copyright" "${MK_DESKTOP_OUT}/changelog.Debian.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${MK_PROGRAM})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${MK_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Movrik KOTA developers")
set(CPACK_PACKAGE_CONTACT "Movrik KOTA developers <games@movrik.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pachislot freeze game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.movrik.example/kota/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianGamesDir.cmake")
# The long description below the summary line; CPack indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Movrik KOTA is a pachislot freeze game: every pull of the lever is one
game drawn against odds from 1/2 to 1/98304, and a hit is a freeze, a
full-screen presentation with music, flashes and vibration. Around it are
modes and STEP-UP missions, unlocks, auto-turbo, statistics and settings.

Play with the mouse, a touch screen, the keyboard (Space is the lever) or a
game pad.")
include(CPack)
