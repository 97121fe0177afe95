# gau_add_module(<target> OUTPUT_NAME <name> SOURCES ... [MANIFESTS ...] [RESOURCE_DEPENDS ...])
#
# Builds <target>_objects (an object library that unit tests may link) and the
# shared library <name>.gau in ${CMAKE_BINARY_DIR}/modules, which exports only
# Linkage and ImportTable and carries the resources listed in the manifests.
# In the Windows cross build (cmake/mingw-i686.cmake) the library is a 32-bit
# DLL with its resources compiled by windres: see cmake/GauWindowsModule.cmake.
set(GAU_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(GAU_MODULE_DIR ${CMAKE_BINARY_DIR}/modules)
if(WIN32)
  include(${GAU_CMAKE_DIR}/GauWindowsModule.cmake)
endif()

function(gau_add_module target)
  cmake_parse_arguments(GAU "" "OUTPUT_NAME" "SOURCES;MANIFESTS;RESOURCE_DEPENDS" ${ARGN})
  if(WIN32)
    gau_add_windows_module(${target} ${ARGN})
    return()
  endif()
  add_library(${target}_objects OBJECT ${GAU_SOURCES})
  target_include_directories(${target}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Without gnu-unique symbols the library can be unloaded, so every load
  # starts from the module's initial static state.
  # (-fno-gnu-unique is GCC's; Clang makes no such symbols.)
  target_compile_options(${target}_objects PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique> -fvisibility=hidden)

  set(resources_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  # A list cannot cross the command line: the manifests travel joined by '|'.
  string(REPLACE ";" "|" manifests_argument "${GAU_MANIFESTS}")
  add_custom_command(
    OUTPUT ${resources_cpp}
    COMMAND ${CMAKE_COMMAND} "-DMANIFESTS=${manifests_argument}" -DOUTPUT=${resources_cpp}
            -P ${GAU_CMAKE_DIR}/embed_resources.cmake
    DEPENDS ${GAU_MANIFESTS} ${GAU_RESOURCE_DEPENDS} ${GAU_CMAKE_DIR}/embed_resources.cmake
    COMMENT "Embedding the resources of ${GAU_OUTPUT_NAME}"
    VERBATIM)
  # Files named in the manifests are dependencies too: rebuild when one changes.
  set_property(SOURCE ${resources_cpp} APPEND PROPERTY OBJECT_DEPENDS ${GAU_RESOURCE_DEPENDS})

  add_library(${target} SHARED $<TARGET_OBJECTS:${target}_objects> ${resources_cpp})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique> -fvisibility=hidden)
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".gau" OUTPUT_NAME ${GAU_OUTPUT_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${GAU_MODULE_DIR})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${GAU_CMAKE_DIR}/exports.map
    # Every symbol resolved at link time; not so for the fuzzing build, whose
    # sanitizer and coverage hooks the fuzzer program provides.
    $<$<NOT:$<BOOL:${GAU_FUZZ}>>:-Wl,-z,defs>
    # The module's own Linkage and ImportTable, even in a program that links
    # the module's code as well (unit tests) and exports its symbols.
    -Wl,-Bsymbolic)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${GAU_CMAKE_DIR}/exports.map)
  set_property(GLOBAL APPEND PROPERTY GAU_MODULE_TARGETS ${target})
endfunction()
