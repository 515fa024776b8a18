# SPDX-License-Identifier: GPL-2.0-or-later
# The layer check (tools/CheckLayers.cmake) on a copy of the layers: the copy
# as it is passes, and each include of the table below, added to one file of
# the copy, fails it with its message.
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -P CheckLayersTest.cmake

# file of the copy | the line added | what the check must say
set(cases
  "app/Tuner.cpp|#include \"../display/Display.hpp\"|which is not a path from the repository root"
  "app/Tuner.cpp|#include \"./Tuner.hpp\"|which is not a path from the repository root"
  "app/Tuner.cpp|#include \"Tuner.hpp\"|which is not a path from the repository root"
  "app/Tuner.cpp|#include <app/Tuner.hpp>|a project header"
  "sound/SoundEngine.cpp|#  include <common/Bell.hpp>|a project header"
  "display/Display.cpp|#include \"app/Tuner.hpp\"|may not include app"
  "display/Display.cpp|#include \"sound/SoundEngine.hpp\"|may not include sound"
  "pitch/PitchDetector.cpp|#include \"platform/Screen.hpp\"|may not include platform"
  "app/Tuner.cpp|#include <SDL.h>|which only hosts/sdl may use"
  "pitch/PitchDetector.cpp|#include <fftw3.h>|which only pitch/fftw may use")

set(copy "${WORK}/tree")
file(REMOVE_RECURSE "${WORK}")
file(GLOB entries RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
foreach(entry ${entries})
  if(IS_DIRECTORY "${SOURCE_DIR}/${entry}" AND NOT entry MATCHES "^(\\.|build)"
     AND NOT entry MATCHES "^(web|docs|desktop|tests|bench|fuzz|tools)$")
    file(COPY "${SOURCE_DIR}/${entry}" DESTINATION "${copy}")
  endif()
endforeach()

function(run_check result output)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${copy} -DSTAMP=${WORK}/stamp -P "${SOURCE_DIR}/tools/CheckLayers.cmake"
    RESULT_VARIABLE status ERROR_VARIABLE text OUTPUT_VARIABLE ignored)
  set(${result} "${status}" PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
run_check(status text)
if(NOT status EQUAL 0)
  list(APPEND failures "the unchanged copy fails the check:\n${text}")
endif()

foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 expected)
  file(READ "${copy}/${file}" original)
  file(WRITE "${copy}/${file}" "${original}${line}\n")
  run_check(status text)
  file(WRITE "${copy}/${file}" "${original}")
  string(FIND "${text}" "${expected}" at)
  if(status EQUAL 0)
    list(APPEND failures "${file} with '${line}' passes the check")
  elseif(at EQUAL -1)
    list(APPEND failures "${file} with '${line}' fails without saying '${expected}':\n${text}")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
