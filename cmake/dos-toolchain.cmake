# Cross-build of ZOVA.COM, the MS-DOS program: 16-bit real-mode code from
# clang++ (or g++, with -DCMAKE_CXX_COMPILER=g++) in -m16 mode, linked by
# GNU ld into a .COM image. The 16-bit C++ headers come with g++-multilib.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

if(NOT CMAKE_CXX_COMPILER)
  find_program(ZOVA_DOS_CXX NAMES clang++ g++ REQUIRED DOC "C++ compiler of the DOS build")
  set(CMAKE_CXX_COMPILER ${ZOVA_DOS_CXX})
endif()

# Nothing links against a C library here: compiler checks stop at objects.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(ZOVA_TARGET dos CACHE STRING "Target of the build: posix, win32 or dos" FORCE)
