# zova.wasm: the core and src/platform/web as one WebAssembly module with a
# fixed memory, beside the JavaScript API (zova.js) and the Node launcher
# (zova.mjs) that drive it.

if(ZOVA_UTF8_MESSAGES)
  message(WARNING "ZOVA_UTF8_MESSAGES is ignored: the web build prints Shift-JIS")
endif()
if(ZOVA_MESSAGES STREQUAL "English")
  message(WARNING "ZOVA_MESSAGES is ignored: the web module holds both languages, and its runs "
                  "print Japanese")
endif()

# Memory: the stack first, then the module's static data (the merge
# buffers, the argument areas, the doll's tables), 8 MiB at start; then the
# doll's canvas, for which it grows as a playfield needs, up to 4096 x 4096
# pixels of 6 bytes (112 MiB in all).
set(ZOVA_WEB_STACK 65536)
set(ZOVA_WEB_MEMORY 8388608)
set(ZOVA_WEB_MAX_MEMORY 117440512)

add_executable(zova_wasm ${zova_core_sources} ${zova_doll_sources} ${zova_exchange_sources}
  ${zova_exchange_images}
  src/platform/web/doll.cc src/platform/web/exchange.cc
  src/platform/web/main.cc
  src/platform/web/memory.cc src/platform/web/platform.cc src/platform/web/recover.cc)
set_target_properties(zova_wasm PROPERTIES OUTPUT_NAME zova.wasm)
# The palette exchange runs once a file: made as small as it goes, so that
# the module stays within 64 KiB.
set(zova_web_exchange ${zova_exchange_sources} ${zova_exchange_images} src/platform/web/exchange.cc)
list(TRANSFORM zova_web_exchange PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set_source_files_properties(${zova_web_exchange} TARGET_DIRECTORY zova_wasm PROPERTIES COMPILE_OPTIONS -Oz)
# So is the doll's reader: it runs once a drawing.
set(zova_web_doll_reader src/doll/config.cc src/doll/report.cc)
list(TRANSFORM zova_web_doll_reader PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
set_source_files_properties(${zova_web_doll_reader} TARGET_DIRECTORY zova_wasm PROPERTIES COMPILE_OPTIONS -Oz)
target_include_directories(zova_wasm PRIVATE src src/platform/web)
# -Os comes after the flags of the build type and wins.
target_compile_options(zova_wasm PRIVATE -Os -fno-exceptions -fno-rtti -ffreestanding
  -fno-threadsafe-statics -mbulk-memory -mmutable-globals -ffunction-sections -fdata-sections)
target_link_options(zova_wasm PRIVATE -nostdlib -nostartfiles
  -Wl,--no-entry,--gc-sections,--strip-all,--stack-first
  -Wl,-z,stack-size=${ZOVA_WEB_STACK}
  -Wl,--initial-memory=${ZOVA_WEB_MEMORY},--max-memory=${ZOVA_WEB_MAX_MEMORY}
  -Wl,--export=__stack_pointer)

foreach(script zova.js zova.mjs)
  add_custom_command(OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${script} ${script}
    DEPENDS web/${script} VERBATIM)
endforeach()
add_custom_target(zova ALL DEPENDS zova_wasm zova.js zova.mjs)

# lzh.wasm: liblhasa, the LZH library, as a second small module that the
# page's worker loads to unpack a doll's .lzh. Its source is Debian's
# (bookworm's lhasa 0.3.1-4), fetched into the build tree by
# web/lzh/fetch-lhasa.sh through apt-get, which checks it against the
# archive's signed index; or named with ZOVA_LHASA_SOURCE. Without it the
# page is built without .lzh.
set(ZOVA_LHASA_SOURCE "" CACHE PATH "liblhasa 0.3.1's source tree, for the page's .lzh (default: fetched)")
set(zova_lhasa "${ZOVA_LHASA_SOURCE}")
if(NOT zova_lhasa)
  set(zova_lhasa ${CMAKE_CURRENT_BINARY_DIR}/lhasa-source/lhasa-0.3.1)
  if(NOT EXISTS ${zova_lhasa}/lib/lha_reader.c)
    message(STATUS "fetching liblhasa's source for the page's .lzh")
    execute_process(COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/lzh/fetch-lhasa.sh
      ${CMAKE_CURRENT_BINARY_DIR}/lhasa-source RESULT_VARIABLE zova_lhasa_fetched OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
set(zova_lzh_wasm "")
find_file(ZOVA_WASI_REACTOR crt1-reactor.o PATHS /usr/lib/wasm32-wasi NO_DEFAULT_PATH)
find_file(ZOVA_WASI_LIBC libc.a PATHS /usr/lib/wasm32-wasi NO_DEFAULT_PATH)
if(NOT EXISTS ${zova_lhasa}/lib/lha_reader.c)
  message(STATUS "no liblhasa source (see web/lzh/fetch-lhasa.sh): the page is built without .lzh")
elseif(NOT ZOVA_WASI_REACTOR OR NOT ZOVA_WASI_LIBC)
  message(STATUS "no wasm32-wasi libc.a (Debian: wasi-libc): the page is built without .lzh")
else()
  # Every unit of lib/ but those that others include.
  file(GLOB zova_lhasa_units ${zova_lhasa}/lib/*.c)
  list(FILTER zova_lhasa_units EXCLUDE REGEX "/(bit_stream_reader|lh_new_decoder|pma_common|tree_decode)\\.c$")
  set(zova_lzh_units ${zova_lhasa_units} ${CMAKE_CURRENT_SOURCE_DIR}/web/lzh/small_libc.c
    ${CMAKE_CURRENT_SOURCE_DIR}/web/lzh/module.cc ${CMAKE_CURRENT_SOURCE_DIR}/tools/lzh/lzh_unpack.cc)
  set(zova_lzh_flags --target=wasm32-wasi -Oz -ffunction-sections -fdata-sections
    -I${zova_lhasa}/lib -I${zova_lhasa}/lib/public -I${CMAKE_CURRENT_SOURCE_DIR}/tools/lzh)
  set(zova_lzh_objects)
  foreach(unit ${zova_lzh_units})
    get_filename_component(stem ${unit} NAME_WE)
    set(object ${CMAKE_CURRENT_BINARY_DIR}/lzh-objects/${stem}.o)
    if(unit MATCHES "\\.cc$")
      set(language -x c++ -std=c++20 -fno-exceptions -fno-rtti -Wall -Wextra -Wpedantic)
    else()
      # liblhasa's own code, as its authors wrote it; its warnings are not ours.
      set(language -x c -std=gnu99 -w)
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/lzh-objects
      COMMAND ${CMAKE_CXX_COMPILER} ${zova_lzh_flags} ${language} -c ${unit} -o ${object}
      DEPENDS ${unit} ${CMAKE_CURRENT_SOURCE_DIR}/tools/lzh/lzh_unpack.h VERBATIM)
    list(APPEND zova_lzh_objects ${object})
  endforeach()
  # The reactor's start code: no exit code, so no stdio to flush at the end.
  add_custom_command(OUTPUT lzh.wasm
    COMMAND ${CMAKE_CXX_COMPILER} --target=wasm32-wasi -nostdlib -nostartfiles
      -Wl,--no-entry,--gc-sections,--strip-all ${ZOVA_WASI_REACTOR} ${zova_lzh_objects}
      ${ZOVA_WASI_LIBC} -o lzh.wasm
    DEPENDS ${zova_lzh_objects} VERBATIM)
  add_custom_target(zova_lzh ALL DEPENDS lzh.wasm)
  # The page holds liblhasa: its notice goes in the page and beside it.
  set(zova_lzh_wasm ${CMAKE_CURRENT_BINARY_DIR}/lzh.wasm ${CMAKE_CURRENT_BINARY_DIR}/LICENSE-liblhasa.txt)
  configure_file(${zova_lhasa}/COPYING LICENSE-liblhasa.txt COPYONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE-liblhasa.txt DESTINATION .)
endif()

# zova.html: the page's modules bundled by esbuild, at the version that
# web/package-lock.json pins, installed into the build tree by npm ci; its
# style, scripts and the module inline.
find_program(ZOVA_NODE node REQUIRED DOC "Node.js, for the page's build step and the web build's tests")
find_program(ZOVA_NPM npm REQUIRED DOC "npm, which installs the page's bundler")
set(zova_page_tools ${CMAKE_CURRENT_BINARY_DIR}/page-tools)
add_custom_command(OUTPUT ${zova_page_tools}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zova_page_tools}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/package.json
    ${CMAKE_CURRENT_SOURCE_DIR}/web/package-lock.json ${zova_page_tools}
  COMMAND ${ZOVA_NPM} ci --no-audit --no-fund --ignore-scripts --prefix ${zova_page_tools}
  DEPENDS web/package.json web/package-lock.json VERBATIM)
file(GLOB zova_page_modules CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/page/*)
add_custom_command(OUTPUT zova.html
  COMMAND ${ZOVA_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/web/make_page.mjs $<TARGET_FILE:zova_wasm> zova.html
    ${zova_page_tools}/node_modules ${zova_lzh_wasm}
  DEPENDS zova_wasm web/make_page.mjs web/zova.js ${zova_page_modules} ${zova_lzh_wasm}
    ${zova_page_tools}/node_modules/.package-lock.json VERBATIM)
add_custom_target(zova_page ALL DEPENDS zova.html)

if(ZOVA_BUILD_TESTS)
  # The module's runs are compared with the native build's, byte for byte:
  # one named with ZOVA_NATIVE_BINARY, or one built here for the host.
  find_program(ZOVA_NODE node REQUIRED DOC "Node.js, for the web build's tests")
  set(ZOVA_NATIVE_BINARY "" CACHE FILEPATH "native zova for the web build's tests (default: built here)")
  set(zova_native "${ZOVA_NATIVE_BINARY}")
  if(NOT zova_native)
    include(ExternalProject)
    ExternalProject_Add(zova_native SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${CMAKE_BINARY_DIR}/native
      CMAKE_ARGS -DZOVA_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
      # zova-doll only where libpng is: without it the doll's comparison is skipped.
      BUILD_COMMAND ${CMAKE_COMMAND} --build . --target zova zova-pal
        COMMAND sh -c "${CMAKE_COMMAND} --build . --target help | grep -q zova-doll && ${CMAKE_COMMAND} --build . --target zova-doll || true"
      INSTALL_COMMAND "" BUILD_ALWAYS ON)
    set(zova_native ${CMAKE_BINARY_DIR}/native/zova)
  endif()
  enable_testing()
  add_test(NAME web_api COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/api.test.mjs)
  set_tests_properties(web_api PROPERTIES LABELS web
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  # The module's palette exchange against the native zova-pal beside zova.
  add_test(NAME web_pal COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/pal.test.mjs)
  set_tests_properties(web_pal PROPERTIES LABELS web
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  # The doll drawn by the module against the native zova-doll beside zova.
  add_test(NAME web_doll COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/doll.test.mjs)
  set_tests_properties(web_doll PROPERTIES LABELS web
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  # The page's colour arithmetic and palette edits in Node.
  add_test(NAME web_editor COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/editor.test.mjs)
  set_tests_properties(web_editor PROPERTIES LABELS web ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR}")
  # The page's LZH module in Node.
  add_test(NAME web_lzh COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/lzh.test.mjs)
  set_tests_properties(web_lzh PROPERTIES LABELS web ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR}")
  # The page in chromium, driven by playwright-core, which is installed from
  # tests/web's lock file where it is not there yet.
  add_test(NAME web_driver
    COMMAND sh -c "test -d node_modules/playwright-core -a -d node_modules/axe-core || npm ci --no-audit --no-fund")
  set_tests_properties(web_driver PROPERTIES WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/web
    FIXTURES_SETUP driver LABELS browser)
  add_test(NAME web_exchange_page
    COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/exchange_page.test.mjs)
  set_tests_properties(web_exchange_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  add_test(NAME web_doll_page COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/doll_page.test.mjs)
  set_tests_properties(web_doll_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR}")
  add_test(NAME web_editor_page COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/editor_page.test.mjs)
  set_tests_properties(web_editor_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  add_test(NAME web_studio COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/studio.test.mjs)
  set_tests_properties(web_studio PROPERTIES LABELS web ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR}")
  add_test(NAME web_studio_page COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/studio_page.test.mjs)
  set_tests_properties(web_studio_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  add_test(NAME web_play_page COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/play_page.test.mjs)
  set_tests_properties(web_play_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
  add_test(NAME web_page COMMAND ${ZOVA_NODE} --test ${CMAKE_SOURCE_DIR}/tests/web/page.test.mjs)
  set_tests_properties(web_page PROPERTIES LABELS browser FIXTURES_REQUIRED driver
    ENVIRONMENT "ZOVA_WEB_DIR=${CMAKE_BINARY_DIR};ZOVA_NATIVE=${zova_native}")
endif()

# zova-1.02-web.zip (cmake --build build-web --target package): the page,
# which needs nothing beside it, and the licence.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zova.html DESTINATION .)
configure_file(LICENSE LICENSE.txt COPYONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zova)
set(CPACK_PACKAGE_VENDOR "the zova developers")
# One top folder, zova-1.02-web, as in every package of zova.
set(CPACK_PACKAGE_FILE_NAME zova-${PROJECT_VERSION}-web)
include(CPack)
