# zova.wasm: the core and src/platform/web as one WebAssembly module with a
# fixed memory, beside the JavaScript API (zova.js) and the Node launcher
# (zova.mjs) that drive it.

if(ZOVA_UTF8_MESSAGES)
  message(WARNING "ZOVA_UTF8_MESSAGES is ignored: the web build prints Shift-JIS")
endif()

# Memory, fixed at start: the stack first, then the module's static data
# (the merge buffers and the argument areas); 2 MiB in all.
set(ZOVA_WEB_STACK 65536)
set(ZOVA_WEB_MEMORY 2097152)

add_executable(zova_wasm ${zova_core_sources} src/platform/web/main.cc
  src/platform/web/memory.cc src/platform/web/platform.cc src/platform/web/recover.cc)
set_target_properties(zova_wasm PROPERTIES OUTPUT_NAME zova.wasm)
target_include_directories(zova_wasm PRIVATE src src/platform/web)
# -Os comes after the flags of the build type and wins.
target_compile_options(zova_wasm PRIVATE -Os -fno-exceptions -fno-rtti -ffreestanding
  -fno-threadsafe-statics -mbulk-memory -mmutable-globals -ffunction-sections -fdata-sections)
target_link_options(zova_wasm PRIVATE -nostdlib -nostartfiles
  -Wl,--no-entry,--gc-sections,--strip-all,--stack-first
  -Wl,-z,stack-size=${ZOVA_WEB_STACK}
  -Wl,--initial-memory=${ZOVA_WEB_MEMORY},--max-memory=${ZOVA_WEB_MEMORY}
  -Wl,--export=__stack_pointer)

foreach(script zova.js zova.mjs)
  add_custom_command(OUTPUT ${script}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/${script} ${script}
    DEPENDS web/${script} VERBATIM)
endforeach()
add_custom_target(zova ALL DEPENDS zova_wasm zova.js zova.mjs)
