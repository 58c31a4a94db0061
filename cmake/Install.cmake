# SPDX-License-Identifier: MIT
# What `cmake --install` puts where; debian/ packages the same install (tools/packaging/deb.sh).
# The runtime finds its assets in <prefix>/share/movrik-kota/assets beside <prefix>/bin (or
# <prefix>/games) /movrik-kota.
include(GNUInstallDirs)

set(MK_PROGRAM movrik-kota)
set(MK_RELEASE_DATE 2026-12-24)
set(MK_DESKTOP_OUT "${PROJECT_BINARY_DIR}/desktop")
set(MK_SUMMARY "Pull the lever against long odds and chase the freeze")
set(MK_DESCRIPTION "Movrik KOTA is a pachislot freeze game: every pull of the lever is one game \
drawn against odds from 1/2 to 1/98304, and a hit is a freeze, a full-screen presentation with \
music, flashes and vibration. Around it are modes and STEP-UP missions, unlocks, auto-turbo, \
statistics and settings.")

# The id the menu entry and the metainfo are named by: reverse DNS under example.org, a name
# reserved for examples, since the project owns no domain yet.
set(MK_APP_ID org.example.MovrikKota)
configure_file("${PROJECT_SOURCE_DIR}/dist/${MK_APP_ID}.metainfo.xml.in"
               "${MK_DESKTOP_OUT}/${MK_APP_ID}.metainfo.xml" @ONLY)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Install needs the program and its asset tree built (what ./play.sh builds); everything else it
# makes itself, and it says so before copying anything rather than stopping half way.
install(CODE "
  foreach(f \"$<TARGET_FILE:movrik-kota>\" \"${MK_ASSETS_OUT}/assets.stamp\"
            \"${MK_DESKTOP_OUT}/icons/hicolor/48x48/apps/${MK_PROGRAM}.png\")
    if(NOT EXISTS \"\${f}\")
      message(FATAL_ERROR \"\${f} is not built yet: cmake --build ${PROJECT_BINARY_DIR} --target movrik-kota, then install again\")
    endif()
  endforeach()
  # The manual page is the program's --help, and its FILES section names the folder this
  # install puts the assets in. (One command per call: the commands of one call run at once.)
  file(MAKE_DIRECTORY \"${MK_DESKTOP_OUT}/install\")
  execute_process(
    COMMAND \"${MK_DEBIAN_PYTHON}\" \"${PROJECT_SOURCE_DIR}/tools/packaging/manpage.py\"
            --program \"$<TARGET_FILE:movrik-kota>\"
            --name ${MK_PROGRAM} --section 6 --version ${PROJECT_VERSION} --date ${MK_RELEASE_DATE}
            --summary \"a pachislot freeze game\" --description \"${MK_DESCRIPTION}\"
            \"--file=$XDG_DATA_HOME/${MK_PROGRAM}/Data_Mode.plist|the save data (in ~/.local/share/${MK_PROGRAM} when XDG_DATA_HOME is not set)\"
            \"--file=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/${MK_PROGRAM}/assets|pictures, sounds, music and fonts\"
            --out \"${MK_DESKTOP_OUT}/install/${MK_PROGRAM}.6.gz\"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND \"${MK_DEBIAN_PYTHON}\" \"${PROJECT_SOURCE_DIR}/tools/packaging/debian_docs.py\"
            --changelog \"${PROJECT_SOURCE_DIR}/debian/changelog\" --out \"${MK_DESKTOP_OUT}/install\"
    COMMAND_ERROR_IS_FATAL ANY)
")
install(TARGETS movrik-kota RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The generated tree, without the build system's own files that share its folder.
install(DIRECTORY "${MK_ASSETS_OUT}/"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${MK_PROGRAM}/assets
        PATTERN CMakeFiles EXCLUDE
        PATTERN "*.cmake" EXCLUDE
        PATTERN "assets.stamp" EXCLUDE
        # The browser page's own pictures.
        PATTERN "web" EXCLUDE
        PATTERN "*.tmp*" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/dist/${MK_APP_ID}.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES "${MK_DESKTOP_OUT}/${MK_APP_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY "${MK_DESKTOP_OUT}/icons/" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${MK_DESKTOP_OUT}/install/${MK_PROGRAM}.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${PROJECT_SOURCE_DIR}/debian/copyright" "${MK_DESKTOP_OUT}/install/changelog.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${MK_PROGRAM})
