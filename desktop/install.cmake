# The desktop install: the game under bin/, its content under share/skybird/ (where the game
# looks first, beside its executable: engine/device/content_dir.h), the launcher, the icon at
# the hicolor theme's sizes and the AppStream metadata; and the Debian package CPack makes of
# them (bash tools/setup.sh package).

# Where the game's page and the screenshots of its metadata are published
# (<homepage>/screenshots/*.png, made by tools/desktop/screenshots.sh).
set(SKYBIRD_HOMEPAGE "https://skybird.example.org" CACHE STRING "The game's home page")
# The day PROJECT_VERSION was released, as the metadata and the package name it.
set(SKYBIRD_RELEASE_DATE 2027-01-04)
set(SKYBIRD_APP_ID org.skybird.skybird)
set(desktop_out ${CMAKE_BINARY_DIR}/desktop)

install(TARGETS skybird RUNTIME DESTINATION bin)
install(DIRECTORY content/ DESTINATION share/skybird)
install(FILES desktop/${SKYBIRD_APP_ID}.desktop DESTINATION share/applications)
configure_file(desktop/${SKYBIRD_APP_ID}.metainfo.xml.in ${desktop_out}/${SKYBIRD_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${desktop_out}/${SKYBIRD_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES content/sprites/ui/icon.svg DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${SKYBIRD_APP_ID}.svg)

find_program(SKYBIRD_RSVG_CONVERT rsvg-convert)
if(SKYBIRD_RSVG_CONVERT)
  set(icon_sizes 16 22 24 32 48 64 128 256 512)
  set(icon_pngs "")
  foreach(n ${icon_sizes})
    list(APPEND icon_pngs ${desktop_out}/icons/${n}x${n}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${icon_pngs}
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/desktop/icons.sh
            ${CMAKE_SOURCE_DIR}/content/sprites/ui/icon.svg ${desktop_out}/icons
    DEPENDS ${CMAKE_SOURCE_DIR}/content/sprites/ui/icon.svg ${CMAKE_SOURCE_DIR}/tools/desktop/icons.sh
    COMMENT "Rasterising the launcher's icon")
  add_custom_target(skybird_icons ALL DEPENDS ${icon_pngs})
  foreach(n ${icon_sizes})
    install(FILES ${desktop_out}/icons/${n}x${n}.png DESTINATION share/icons/hicolor/${n}x${n}/apps
            RENAME ${SKYBIRD_APP_ID}.png)
  endforeach()
else()
  message(STATUS "rsvg-convert (librsvg2-bin) not found: the install has the scalable icon only")
endif()

if(SKYBIRD_TESTS)
  # The launcher and the metadata as the desktop's own tools read them.
  find_program(SKYBIRD_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(SKYBIRD_APPSTREAMCLI appstreamcli)
  if(SKYBIRD_DESKTOP_FILE_VALIDATE)
    add_test(NAME desktop.launcher_validates
             COMMAND ${SKYBIRD_DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/desktop/${SKYBIRD_APP_ID}.desktop)
    set_tests_properties(desktop.launcher_validates PROPERTIES LABELS desktop FAIL_REGULAR_EXPRESSION ".")
  endif()
  if(SKYBIRD_APPSTREAMCLI)
    # Without the network: the screenshots' addresses are checked for form, not fetched.
    add_test(NAME desktop.metainfo_validates
             COMMAND ${SKYBIRD_APPSTREAMCLI} validate --no-net --strict
                     ${desktop_out}/${SKYBIRD_APP_ID}.metainfo.xml)
    set_tests_properties(desktop.metainfo_validates PROPERTIES LABELS desktop)
  endif()
  # The install rules whole: installed into a folder of its own, the game starts from there,
  # outside the build tree, and reaches the menu with what was installed.
  add_test(NAME desktop.installed_game_reaches_the_menu
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/desktop/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop.installed_game_reaches_the_menu PROPERTIES LABELS desktop
                       ENVIRONMENT "SKYBIRD_SOUND_CACHE=${CMAKE_BINARY_DIR}/tests/sound-cache")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skybird)
set(CPACK_PACKAGE_VENDOR "The Sky Bird developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: a bird climbs the sky by releasing droppings")
set(CPACK_PACKAGE_DESCRIPTION
    "Sky Bird is a single-player arcade game played with clicks or taps. Every dropping the bird releases spends one shot and kicks it up; droppings that hit the walkers below and the things flying by pay points and shots back. 31 campaign levels, three birds with upgrades, 19 languages.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${SKYBIRD_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Sky Bird developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries it links (SDL2 and its image, font and mixer libraries, SQLite, Box2D) as
# dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
