# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a source file includes a header of a higher layer, or of another
# folder of its own layer, or a third-party header its layer does not link; and
# when it names a project header other than by its path from the repository
# root in quotes ("display/Display.hpp"): not "../display/Display.hpp", not
# "Display.hpp" from its own folder, not <display/Display.hpp>, each of which
# would slip past the rules above.
# Run by the build (cmake -DSOURCE_DIR=... -DSTAMP=... -P CheckLayers.cmake)
# before anything is compiled; tests/, bench/ and fuzz/ may include any layer.
#
# Ranks, from the ground up. A file may include its own folder and folders of
# a lower rank only; folders of one rank never include each other.
# The pitch layer needs nothing but common: it ranks beside platform, so that
# it includes nothing else and no service includes it; its FFT backends rank
# above it (they include its interface). The listening tuner is an
# application above the others (it shares their tunings and colours).
set(HM_LAYER_RANKS
  common 0
  platform 1  pitch 1
  display 2  sound 2  pitch/fftw 2  pitch/eigen 2
  input 3
  lifecycle 4
  app 5
  listen 6
  hosts 7
  hosts/headless 8  hosts/sdl 8  hosts/browser 8
  cli 9)
# Third-party headers and the only folder that may include each.
set(HM_THIRD_PARTY
  "SDL" hosts/sdl
  "png.h" hosts/headless
  "sndfile" hosts/headless
  "fftw3" pitch/fftw
  "Eigen/" pitch/eigen
  "unsupported/Eigen" pitch/eigen
  "CLI/" cli
  "emscripten" hosts/browser)

function(hm_rank folder out)
  set(rank "")
  list(LENGTH HM_LAYER_RANKS count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET HM_LAYER_RANKS ${i} name)
    if(name STREQUAL folder)
      math(EXPR j "${i} + 1")
      list(GET HM_LAYER_RANKS ${j} rank)
    endif()
  endforeach()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

# The layer folder of a path relative to the source root: hosts/sdl/X.cpp ->
# hosts/sdl, display/X.cpp -> display; "" when not in a layer.
function(hm_folder path out)
  get_filename_component(folder "${path}" DIRECTORY)
  hm_rank("${folder}" rank)
  if(rank STREQUAL "")
    set(folder "")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Every source below the layers' top folders.
set(globs "")
list(LENGTH HM_LAYER_RANKS count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  list(GET HM_LAYER_RANKS ${i} name)
  string(REGEX REPLACE "/.*" "" top "${name}")
  list(APPEND globs "${SOURCE_DIR}/${top}/*.?pp")
endforeach()
list(REMOVE_DUPLICATES globs)

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" ${globs})
foreach(source ${sources})
  hm_folder("${source}" folder)
  if(folder STREQUAL "")
    list(APPEND faults "${source}: not in a layer folder")
    continue()
  endif()
  hm_rank("${folder}" rank)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    if(line MATCHES "\"([^\"]+)\"")
      set(target "${CMAKE_MATCH_1}")
      if(target MATCHES "(^|/)\\.\\.?/" OR NOT EXISTS "${SOURCE_DIR}/${target}")
        list(APPEND faults "${source}: includes \"${target}\", which is not a path from the repository root")
        continue()
      endif()
      hm_folder("${target}" targetFolder)
      if(targetFolder STREQUAL "" OR targetFolder STREQUAL folder)
        continue()
      endif()
      hm_rank("${targetFolder}" targetRank)
      if(NOT targetRank LESS rank)
        list(APPEND faults "${source}: includes ${target}, but ${folder} (layer ${rank}) may not include ${targetFolder} (layer ${targetRank}): only its own folder and lower layers")
      endif()
    elseif(line MATCHES "<([^>]+)>")
      set(target "${CMAKE_MATCH_1}")
      if(EXISTS "${SOURCE_DIR}/${target}")
        list(APPEND faults "${source}: includes <${target}>, a project header: write it in quotes, \"${target}\"")
        continue()
      endif()
      list(LENGTH HM_THIRD_PARTY count)
      math(EXPR last "${count} - 1")
      foreach(i RANGE 0 ${last} 2)
        list(GET HM_THIRD_PARTY ${i} prefix)
        math(EXPR j "${i} + 1")
        list(GET HM_THIRD_PARTY ${j} owner)
        string(FIND "${target}" "${prefix}" at)
        if(at EQUAL 0 AND NOT folder STREQUAL owner)
          list(APPEND faults "${source}: includes <${target}>, which only ${owner} may use")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
file(WRITE "${STAMP}" "layers checked\n")
