# The browser build's page: index.html, index.js, index.wasm and index.data (the content with its
# fonts, preloaded into the page's file system before the game starts).
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/web/*.cpp)
add_executable(skybird app/main.cpp ${WEB_APP_SOURCES})
target_compile_options(skybird PRIVATE ${SKYBIRD_WARNINGS})
target_include_directories(skybird PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
skybird_link_whole(skybird skybird_app game ${SKYBIRD_ENGINE_LIBS})
set_target_properties(skybird PROPERTIES OUTPUT_NAME index SUFFIX .html)

# The content folder at /content ("SHELL:" keeps CMake from folding repeated option flags into
# one), but for the fonts of other scripts (Arabic, CJK): a third of the package, which the
# menu in a language of Latin letters never draws, so the page fetches them after the rest and
# puts them in place (tools/web/package.py finds which fonts are left out here).
set(web_preload "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/content@/content"
                "SHELL:--exclude-file */content/fonts/NotoSans*")

set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/web)
target_link_options(skybird PRIVATE
  # emcc 3.1.6 fails in its HTML minifier at -O2.
  -sMINIFY_HTML=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1
  -sEXPORTED_FUNCTIONS=_main,_skybird_web_visibility,_skybird_web_dump,_skybird_web_tap_point,_skybird_web_touch_targets,_skybird_web_fonts_arrived,_skybird_web_text_sizes
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  "SHELL:--js-library ${web_dir}/library.js" "SHELL:--pre-js ${web_dir}/pre.js"
  "SHELL:--shell-file ${web_dir}/shell.html"
  ${web_preload})
# The page is linked again when its scripts or the content change (the content is packed then).
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/content/*)
set_property(TARGET skybird APPEND PROPERTY LINK_DEPENDS
  ${web_dir}/library.js ${web_dir}/pre.js ${web_dir}/shell.html ${web_content})

# The site a host serves (tools/web/package.py): the linked files under names with their hashes,
# compressed copies, the manifest, icons and the service worker, in site/.
file(GLOB web_icons CONFIGURE_DEPENDS ${web_dir}/icons/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/site/index.html
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/tools/web/package.py ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS skybird ${CMAKE_CURRENT_SOURCE_DIR}/tools/web/package.py ${web_dir}/sw.js
          ${web_dir}/manifest.webmanifest ${web_icons}
  COMMENT "Packing the web site" VERBATIM)
add_custom_target(site ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/site/index.html)
