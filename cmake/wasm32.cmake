# Cross-build of the web target: the core as one WebAssembly module from
# clang++ and wasm-ld (Debian: clang, lld, wasi-libc and libc++-14-dev-wasm32
# for the C++ headers). Nothing of a C library or of WASI is linked.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

if(NOT CMAKE_CXX_COMPILER)
  find_program(ZOVA_WEB_CXX NAMES clang++ clang++-14 REQUIRED DOC "C++ compiler of the web build")
  set(CMAKE_CXX_COMPILER ${ZOVA_WEB_CXX})
endif()
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

# Nothing links against a C library here: compiler checks stop at objects.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ZOVA_TARGET web CACHE STRING "Target of the build: posix, win32, dos or web" FORCE)
