# The game for Node (skybird-verify.js and .wasm): the same objects and libraries as the page,
# so its float results are the page's, bit for bit. The backend server replays recordings made
# in the browser with it (`--verify-attempt`), as the desktop binary replays the desktop's. No
# window, sound or storage of the page: it runs headless, on the host's files (NODERAWFS), and
# reads the source tree's content unless `--content` names another folder (web/node_pre.js).
add_executable(skybird-verify app/main.cpp ${WEB_APP_SOURCES})
target_compile_options(skybird-verify PRIVATE ${SKYBIRD_WARNINGS})
target_include_directories(skybird-verify PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
skybird_link_whole(skybird-verify skybird_app game ${SKYBIRD_ENGINE_LIBS})
set_target_properties(skybird-verify PROPERTIES SUFFIX .js)

set(node_pre ${CMAKE_CURRENT_BINARY_DIR}/node_pre.js)
configure_file(${web_dir}/node_pre.js ${node_pre} @ONLY)
target_link_options(skybird-verify PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  # As the page: the same heap and stack, so a run that fits there fits here.
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=8388608
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1
  "SHELL:--js-library ${web_dir}/library.js" "SHELL:--pre-js ${node_pre}")
set_property(TARGET skybird-verify APPEND PROPERTY LINK_DEPENDS ${web_dir}/library.js ${node_pre})
