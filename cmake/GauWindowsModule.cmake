# The Windows branch of gau_add_module: each module as a 32-bit DLL <name>.gau
# built by mingw-w64 (cmake/mingw-i686.cmake).
#
# - Sources as on Linux, plus the module's entry point (platform/windows/dll_main.cpp).
# - Resources are real Windows resources: a resource script generated at build
#   time from the same manifests the Linux build embeds, bitmaps converted from
#   the generated PNGs to BMP files (type BITMAP), WAVEs as type "WAVE". The
#   artwork generators need Cairo and run on Linux only, so the art comes from a
#   Linux build folder: -DGAU_ART_DIR=<folder> (scripts/windows.sh builds it).
# - Exports: exactly Linkage and ImportTable (cmake/exports.def). After each
#   link, check_windows_module.cmake fails naming any other export and any DLL
#   beyond the system's own.
# - The C and C++ runtimes are linked in: a user copies one file.
enable_language(RC)

set(GAU_ART_DIR "" CACHE PATH "Linux build folder whose generated art (and bmp_from_png) the Windows modules use")
# (Needed by the modules whose art is generated; a module without, such as
# the host's test fixtures, builds without it.)
set(GAU_BMP_CONVERTER "")
if(GAU_ART_DIR)
  get_filename_component(GAU_ART_DIR "${GAU_ART_DIR}" ABSOLUTE)
  set(GAU_BMP_CONVERTER ${GAU_ART_DIR}/art/bmp_from_png)
endif()
if(CMAKE_OBJDUMP)
  set(GAU_OBJDUMP ${CMAKE_OBJDUMP})
else()
  find_program(GAU_OBJDUMP NAMES i686-w64-mingw32-objdump REQUIRED)
endif()

# The system libraries the platform layer calls (an import library adds an
# import only when the module uses one of its functions).
set(GAU_WINDOWS_SYSTEM_LIBRARIES dsound winmm gdiplus version user32)

function(gau_add_windows_module target)
  cmake_parse_arguments(GAU "" "OUTPUT_NAME" "SOURCES;MANIFESTS;RESOURCE_DEPENDS" ${ARGN})
  add_library(${target}_objects OBJECT ${GAU_SOURCES} ${PROJECT_SOURCE_DIR}/platform/windows/dll_main.cpp)
  target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR})

  # Manifests made in this build tree on Linux (the generated art) are read
  # from the Linux build; the others (in the sources) stay where they are.
  set(manifests "")
  foreach(manifest IN LISTS GAU_MANIFESTS)
    string(FIND "${manifest}" "${CMAKE_BINARY_DIR}/" at)
    if(at EQUAL 0)
      if(NOT GAU_ART_DIR OR NOT EXISTS "${GAU_BMP_CONVERTER}")
        message(FATAL_ERROR "${GAU_OUTPUT_NAME} needs the art of a Linux build: -DGAU_ART_DIR=<Linux build "
                            "folder, built> (scripts/windows.sh does both builds)")
      endif()
      file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${manifest})
      set(manifest ${GAU_ART_DIR}/${relative})
      if(NOT EXISTS ${manifest})
        message(FATAL_ERROR "${GAU_OUTPUT_NAME}: no ${manifest}: build the Linux tree ${GAU_ART_DIR} first")
      endif()
    endif()
    list(APPEND manifests ${manifest})
  endforeach()

  set(resource_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  set(bitmap_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_bitmaps)
  string(REPLACE ";" "|" manifests_argument "${manifests}")
  add_custom_command(
    OUTPUT ${resource_script}
    COMMAND ${CMAKE_COMMAND} "-DMANIFESTS=${manifests_argument}" -DOUTPUT=${resource_script}
            -DBITMAP_DIR=${bitmap_dir} -DCONVERTER=${GAU_BMP_CONVERTER} -DDEPFILE=${resource_script}.d
            -P ${GAU_CMAKE_DIR}/windows_resources.cmake
    DEPENDS ${manifests} ${GAU_CMAKE_DIR}/windows_resources.cmake ${GAU_BMP_CONVERTER}
    # Every file a manifest names: a changed picture or sound rebuilds the script.
    DEPFILE ${resource_script}.d
    COMMENT "Resource script of ${GAU_OUTPUT_NAME}"
    VERBATIM)

  add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects> ${resource_script}
              ${GAU_CMAKE_DIR}/exports.def)
  target_link_libraries(${target} PRIVATE ${GAU_WINDOWS_SYSTEM_LIBRARIES})
  # -s: no symbols or debugging sections (the static runtime brings its own);
  # no time stamp: the same sources give the same file.
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols -s
                      -Wl,--no-insert-timestamp)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".gau" OUTPUT_NAME ${GAU_OUTPUT_NAME}
    RUNTIME_OUTPUT_DIRECTORY ${GAU_MODULE_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${GAU_MODULE_DIR}
    # The import library nobody links: kept out of the modules folder.
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${GAU_CMAKE_DIR}/exports.def)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:${target}> -DOBJDUMP=${GAU_OBJDUMP}
            -P ${GAU_CMAKE_DIR}/check_windows_module.cmake
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY GAU_MODULE_TARGETS ${target})
endfunction()
