# ZOVA.COM: the core, the DOS command line and src/platform/dos compiled as
# freestanding 16-bit code, linked by GNU ld with src/platform/dos/zova.ld and
# written out by objcopy as one flat image that runs at offset 0100h of its
# segment. Nothing is linked but these objects: no C library, no libgcc.

if(ZOVA_UTF8_MESSAGES)
  message(WARNING "ZOVA_UTF8_MESSAGES is ignored: ZOVA.COM prints Shift-JIS")
endif()

find_program(ZOVA_DOS_LD NAMES ld.bfd ld REQUIRED DOC "GNU ld for the link of ZOVA.COM")
find_program(ZOVA_DOS_OBJCOPY NAMES objcopy REQUIRED DOC "objcopy that writes ZOVA.COM")

# -march=i386 keeps cmov out, which dosbox does not run.
set(zova_dos_options -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib
  -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics
  -ffunction-sections -fdata-sections)
set(zova_dos_script ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/dos/zova.ld)

# Links the objects of `objects` into the image `com`: `elf` is the linked
# program, for objdump; `map` its layout.
function(zova_dos_image target objects com elf map)
  add_custom_command(OUTPUT ${com}
    COMMAND ${ZOVA_DOS_LD} -m elf_i386 -T ${zova_dos_script} -nostdlib --no-undefined
      --orphan-handling=error --gc-sections --no-warn-rwx-segments -Map=${map} -o ${elf}
      $<TARGET_OBJECTS:${objects}>
    COMMAND ${ZOVA_DOS_OBJCOPY} -O binary ${elf} ${com}
    DEPENDS ${objects} $<TARGET_OBJECTS:${objects}> ${zova_dos_script}
    BYPRODUCTS ${elf} ${map}
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${com})
endfunction()

set(zova_dos_platform src/dos_command_line.cc src/platform/dos/arguments.cc
  src/platform/dos/platform.cc src/platform/dos/recover.cc src/platform/dos/start.cc)

add_library(zova_dos OBJECT ${zova_core_sources} ${zova_dos_platform} src/platform/dos/main.cc)
target_include_directories(zova_dos PRIVATE src src/platform/dos)
if(ZOVA_MESSAGES STREQUAL "English")
  target_compile_definitions(zova_dos PRIVATE ZOVA_ENGLISH_MESSAGES)
endif()
# -Os comes after the flags of the build type and wins.
target_compile_options(zova_dos PRIVATE -Os ${zova_dos_options})
zova_dos_image(zova zova_dos ZOVA.COM zova.elf ZOVA.MAP)

# ZOVAPAL.COM: zova-pal on the same platform layer, at -Oz, since the
# program and its palette of names take most of the segment.
add_library(zovapal_dos OBJECT ${zova_core_sources} ${zova_exchange_sources}
  ${zova_dos_platform} tools/pal/pal.cc tools/pal/main_dos.cc)
target_include_directories(zovapal_dos PRIVATE src src/platform/dos tools/pal)
target_compile_options(zovapal_dos PRIVATE -Oz ${zova_dos_options})
zova_dos_image(zova-pal zovapal_dos ZOVAPAL.COM zovapal.elf ZOVAPAL.MAP)

# zova-1.02-dos.zip (cmake --build build-dos --target package): ZOVA.COM,
# ZOVAPAL.COM and
# its texts with DOS line ends and 8.3 names, in the folder ZOVA-102.
# README.TXT quotes the Japanese messages in Shift-JIS, the bytes that zova
# prints: a DOS shows both alike.
find_program(ZOVA_ICONV iconv REQUIRED DOC "iconv, for README.TXT in Shift-JIS")
configure_file(packaging/README-DOS.txt README-UTF8.TXT @ONLY NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT README.TXT
  COMMAND ${ZOVA_ICONV} -f UTF-8 -t CP932 -o README.TXT README-UTF8.TXT
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/README-UTF8.TXT VERBATIM)
add_custom_target(zova_readme ALL DEPENDS README.TXT)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/ZOVA.COM ${CMAKE_CURRENT_BINARY_DIR}/ZOVAPAL.COM
  DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.TXT DESTINATION .)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  configure_file(LICENSE LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.TXT DESTINATION .)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME zova)
set(CPACK_PACKAGE_VENDOR "the zova developers")
set(CPACK_PACKAGE_FILE_NAME zova-${PROJECT_VERSION}-dos)
# One top folder, as in every package of zova, with an 8.3 name: the zip is
# made with the install prefix as its top.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /ZOVA-102)
include(CPack)
