# The browser build's libraries, built by tools/web/deps.sh into SKYBIRD_WEB_PREFIX, under the
# target names the desktop build gets from find_package and pkg-config.
if(NOT SKYBIRD_WEB_PREFIX OR NOT EXISTS "${SKYBIRD_WEB_PREFIX}/.done")
  message(FATAL_ERROR "SKYBIRD_WEB_PREFIX must name a folder made by tools/web/deps.sh")
endif()
set(_web_inc "${SKYBIRD_WEB_PREFIX}/include")
set(_web_lib "${SKYBIRD_WEB_PREFIX}/lib")

# NAME: an imported target with the prefix's include folder (SDL: its SDL2 folder, as plain -I,
# because Emscripten's own SDL 1 headers are on its system path and must lose) and the static
# libraries LIBS (in link order, names under the prefix's lib folder).
function(skybird_web_target name)
  cmake_parse_arguments(arg "SDL" "" "LIBS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(incs "${_web_inc}")
  if(arg_SDL)
    set(incs "${_web_inc}/SDL2")
    set_target_properties(${name} PROPERTIES SYSTEM OFF)
  endif()
  set(libs "")
  foreach(l ${arg_LIBS})
    if(NOT EXISTS "${_web_lib}/${l}")
      message(FATAL_ERROR "web deps: ${_web_lib}/${l} is missing")
    endif()
    list(APPEND libs "${_web_lib}/${l}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${incs}"
                                           INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

skybird_web_target(box2d::box2d LIBS libbox2d.a)
skybird_web_target(nlohmann_json::nlohmann_json)
skybird_web_target(glm::glm)
skybird_web_target(CLI11::CLI11)
skybird_web_target(SQLite::SQLite3 LIBS libsqlite3.a)
skybird_web_target(SDL2::SDL2 SDL LIBS libSDL2.a)
skybird_web_target(PkgConfig::SDL2_EXTRA SDL
  LIBS libSDL2_image.a libSDL2_ttf.a libharfbuzz.a libfreetype.a libSDL2_mixer.a)
skybird_web_target(PkgConfig::XXHASH LIBS libxxhash.a)
skybird_web_target(Vorbis::vorbisfile LIBS libvorbisfile.a libvorbis.a libogg.a)
# No threads in the browser build: the workers run between frames (engine/core/between_frames.h).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set(SKYBIRD_VORBIS_LIBS Vorbis::vorbisfile)
