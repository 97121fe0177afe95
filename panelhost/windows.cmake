# The Windows console host, panelhost.exe: the gauge engine (core), what the
# simulator provides (sim, without the live feed's sockets), the bench and the
# command. Included from CMakeLists.txt for the Windows build.

# Header-only libraries come from the build machine, but only their own
# folders: the machine's other headers must not reach the cross compiler.
set(panelhost_header_only_dir ${CMAKE_CURRENT_BINARY_DIR}/header_only)
file(MAKE_DIRECTORY ${panelhost_header_only_dir})
foreach(package nlohmann/json.hpp CLI/CLI.hpp)
  string(MAKE_C_IDENTIFIER ${package} variable)
  find_path(${variable}_root ${package} PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${variable}_root)
    message(FATAL_ERROR "The Windows host needs the header-only ${package} of the build machine (Debian: "
                        "nlohmann-json3-dev, libcli11-dev)")
  endif()
  get_filename_component(folder ${package} DIRECTORY)
  file(CREATE_LINK ${${variable}_root}/${folder} ${panelhost_header_only_dir}/${folder} SYMBOLIC)
endforeach()
add_library(panelhost_header_only INTERFACE)
target_include_directories(panelhost_header_only SYSTEM INTERFACE ${panelhost_header_only_dir})

file(GLOB panelhost_core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp)
list(FILTER panelhost_core_sources EXCLUDE REGEX "_posix\\.cpp$")
add_library(panelhost_core STATIC ${panelhost_core_sources})
target_include_directories(panelhost_core PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(panelhost_core PUBLIC GAU_MODULE_DIR="${GAU_MODULE_DIR}")

file(GLOB panelhost_sim_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sim/*.cpp)
list(FILTER panelhost_sim_sources EXCLUDE REGEX "/live_feed\\.cpp$")
add_library(panelhost_sim STATIC ${panelhost_sim_sources})
target_link_libraries(panelhost_sim PUBLIC panelhost_core)

file(GLOB panelhost_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
list(FILTER panelhost_bench_sources EXCLUDE REGEX "/picture_command\\.cpp$")
add_library(panelhost_bench STATIC ${panelhost_bench_sources})
target_link_libraries(panelhost_bench PUBLIC panelhost_sim panelhost_header_only)

# The modules ask the system for the version of the program that loaded them:
# panelhost.exe carries the simulator's 9.1, as the Linux host reports it.
enable_language(RC)
add_executable(panelhost main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/windows/panelhost.rc)
target_link_libraries(panelhost PRIVATE panelhost_bench)
