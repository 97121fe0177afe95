# The resource script of a Windows module (cmake/windows_resources.cmake),
# written from manifests as the Linux build reads them:
#   cmake -DSOURCE_DIR=<repository> -DCONVERTER=<bmp_from_png> -DPNG=<a PNG> -DWORK=<folder>
#         -P resource_script_test.cmake
cmake_minimum_required(VERSION 3.25)
set(script ${SOURCE_DIR}/cmake/windows_resources.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/sounds ${WORK}/art)
file(WRITE ${WORK}/sounds/click.wav "RIFF")
file(WRITE ${WORK}/art/plate.bmp "BM")
file(COPY ${PNG} DESTINATION ${WORK}/art)
get_filename_component(png_name ${PNG} NAME)
set(failures "")

# Runs the script on the manifests (a list); result, output and script text.
function(generate name)
  set(manifests "")
  foreach(text IN LISTS ARGN)
    list(LENGTH manifests index)
    set(manifest ${WORK}/${name}_${index}.txt)
    string(REPLACE "|" "\n" text "${text}")
    file(WRITE ${manifest} "${text}\n")
    list(APPEND manifests ${manifest})
  endforeach()
  string(REPLACE ";" "|" joined "${manifests}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} "-DMANIFESTS=${joined}" -DOUTPUT=${WORK}/${name}.rc -DBITMAP_DIR=${WORK}/${name}_bitmaps
            -DCONVERTER=${CONVERTER} -DDEPFILE=${WORK}/${name}.rc.d -P ${script}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \t\r\n]+" " " err "${err}")
  set(result ${result} PARENT_SCOPE)
  set(message "${err}" PARENT_SCOPE)
  set(rc "")
  if(EXISTS ${WORK}/${name}.rc)
    file(READ ${WORK}/${name}.rc rc)
  endif()
  set(rc "${rc}" PARENT_SCOPE)
endfunction()

function(expect condition what)
  separate_arguments(condition UNIX_COMMAND "${condition}")
  if(NOT (${condition}))
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()

# Two manifests, comments and blank lines, each path relative to its manifest;
# WAVE stays a file of its own type, a BMP is taken as it is, a PNG becomes a BMP.
generate(good "# sounds||10 WAVE sounds/click.wav" "20 BITMAP art/plate.bmp|  30 BITMAP art/${png_name}")
expect("result EQUAL 0" "a good manifest fails: ${message}")
string(FIND "${rc}" "10 WAVE \"${WORK}/sounds/click.wav\"\n" wave_at)
expect("NOT wave_at EQUAL -1" "no WAVE line in: ${rc}")
string(FIND "${rc}" "20 BITMAP \"${WORK}/art/plate.bmp\"\n" bmp_at)
expect("NOT bmp_at EQUAL -1" "the BMP is not taken as it is: ${rc}")
string(FIND "${rc}" "30 BITMAP \"${WORK}/good_bitmaps/30.bmp\"\n" png_at)
expect("NOT png_at EQUAL -1" "the PNG is not replaced by its BMP: ${rc}")
set(converted FALSE)
if(EXISTS ${WORK}/good_bitmaps/30.bmp)
  file(READ ${WORK}/good_bitmaps/30.bmp head LIMIT 2 HEX)
  if(head STREQUAL "424d")  # "BM"
    set(converted TRUE)
  endif()
endif()
expect(converted "the PNG was not converted")
file(READ ${WORK}/good.rc.d depfile)
string(FIND "${depfile}" "${WORK}/art/${png_name}" depends_at)
expect("NOT depends_at EQUAL -1" "the depfile does not name the PNG: ${depfile}")

# Each bad manifest fails, naming the manifest's line and what is wrong.
set(cases
  "missing file|10 WAVE sounds/click.wav|11 WAVE sounds/none.wav|_0.txt:2: resource 11 WAVE: no file"
  "bad line|# header|WAVE sounds/click.wav|_0.txt:2: expected '<id> <TYPE> <path>'"
  "id too large|70000 WAVE sounds/click.wav|_0.txt:1: resource id 70000 does not fit")
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 what)
  list(GET parts -1 wanted)
  list(SUBLIST parts 1 -1 lines)
  list(POP_BACK lines)
  list(JOIN lines "|" text)
  generate(bad${number} "${text}")
  expect("NOT result EQUAL 0" "${what}: accepted")
  string(FIND "${message}" "bad${number}${wanted}" at)
  expect("NOT at EQUAL -1" "${what}: the message does not say '${wanted}': ${message}")
  math(EXPR number "${number} + 1")
endforeach()

file(REMOVE_RECURSE ${WORK})
if(failures)
  message(FATAL_ERROR "resource script:${failures}")
endif()
