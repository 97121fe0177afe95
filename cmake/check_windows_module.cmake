# Checks a Windows module (MODULE, a .gau file) with OBJDUMP -p:
# - it is a 32-bit (i386) DLL;
# - it exports exactly Linkage and ImportTable;
# - it imports from the system's own DLLs only (no C or C++ runtime DLL of
#   the compiler: libstdc++, libgcc, winpthread).
# Fails naming every offending export or DLL, and removes the module so that
# a failed check leaves nothing to ship.
#   cmake -DMODULE=<file.gau> -DOBJDUMP=<objdump> -P check_windows_module.cmake
cmake_minimum_required(VERSION 3.25)
set(allowed_exports ImportTable Linkage)
# Compared in lower case.
set(allowed_dlls kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll winmm.dll dsound.dll gdiplus.dll
                 version.dll)

if(NOT EXISTS "${MODULE}")
  message(FATAL_ERROR "no module ${MODULE}")
endif()
execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

get_filename_component(name "${MODULE}" NAME)
set(problems "")
if(NOT dump MATCHES "file format pei-i386")
  list(APPEND problems "not a 32-bit Windows (pei-i386) file")
endif()
if(NOT dump MATCHES "Characteristics [^\n]*\n([^\n]*\n)*[ \t]*DLL\n")
  list(APPEND problems "not a DLL")
endif()

# Exports: the lines "[   n] Name" of the name pointer table.
set(exports "")
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*)" table "${dump}")
string(REGEX MATCHALL "\\[[ 0-9]+\\] [^\n]+" entries "${CMAKE_MATCH_1}")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^\\[[ 0-9]+\\] " "" symbol "${entry}")
  string(STRIP "${symbol}" symbol)
  list(APPEND exports "${symbol}")
  if(NOT symbol IN_LIST allowed_exports)
    list(APPEND problems "exports ${symbol}")
  endif()
endforeach()
foreach(symbol IN LISTS allowed_exports)
  if(NOT symbol IN_LIST exports)
    list(APPEND problems "does not export ${symbol}")
  endif()
endforeach()

# Imports: one "DLL Name: X" line per imported DLL.
string(REGEX MATCHALL "DLL Name: [^\n]+" dll_lines "${dump}")
set(imports "")
foreach(line IN LISTS dll_lines)
  string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
  string(STRIP "${dll}" dll)
  list(APPEND imports "${dll}")
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST allowed_dlls)
    list(APPEND problems "imports ${dll}")
  endif()
endforeach()

if(problems)
  file(REMOVE "${MODULE}")
  list(JOIN problems "; " text)
  message(FATAL_ERROR "${name}: ${text} (module removed)")
endif()
list(JOIN imports " " import_text)
message(STATUS "${name}: exports Linkage, ImportTable; imports ${import_text}")
