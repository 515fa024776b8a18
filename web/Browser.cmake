# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build, included by the top CMakeLists.txt under emscripten
# (tools/web.sh runs it): the browser host over the layers up to hosts/, the
# entry the page calls (web/BrowserMain.cpp), and the page's own files, all in
# site/ of the build folder.

# The listening tuner (hm_listen) comes with the pitch layer over its Eigen FFT
# (HM_FFT_BACKEND), the same detector and screen as natively.
hm_layer(hm_host_browser FOLDERS hosts/browser LINKS hm_host_shared hm_app hm_listen hm_choices)

# Functions Asyncify need not instrument: they never sleep and never call
# anything that does (the detector and its FFT, the sound engine's rendering,
# the strobe, the software extended reals, strings, containers and printf).
# Asyncify would instrument every function that may call through a pointer
# or throw; these are about 27 KB of the wasm.
set(HM_ASYNCIFY_REMOVE
  "hm::PitchDetector::*" "hm::PeriodAnalysis*" "hm::*RealFft*" "Eigen::*" "hm::SoundEngine::*" "hm::ListenStrobe*"
  "hm::SoftExtended*" "std::__2::basic_string*" "std::__2::vector*" "std::__2::__tree*" printf_core fmt_fp snprintf)
list(JOIN HM_ASYNCIFY_REMOVE "\n" removeLines)
set(HM_ASYNCIFY_REMOVE_FILE ${CMAKE_BINARY_DIR}/generated/asyncify-remove.txt)
file(WRITE ${HM_ASYNCIFY_REMOVE_FILE}.new "${removeLines}\n")
file(COPY_FILE ${HM_ASYNCIFY_REMOVE_FILE}.new ${HM_ASYNCIFY_REMOVE_FILE} ONLY_IF_DIFFERENT)  # a new list relinks

add_executable(harmonimeter web/BrowserMain.cpp)
target_link_libraries(harmonimeter PRIVATE hm_host_browser)
set(HM_EXPORTS _hm_configure _hm_sample_rate _hm_run _hm_key_down _hm_render _hm_rendered_int16 _hm_close
  _hm_picture _hm_palette _hm_run_key_script _hm_script_samples _hm_script_error _malloc _free
  _hm_sound_idle _hm_screen_text _hm_choices _hm_check_setting _hm_set_listening _hm_string_count
  _hm_capture_buffer _hm_capture _hm_capture_end _hm_script_input _hm_script_snap_count _hm_script_snap_name
  _hm_script_snap_picture _hm_script_snap_palette)
list(JOIN HM_EXPORTS "," HM_EXPORT_LIST)
target_link_options(harmonimeter PRIVATE
  -fexceptions
  # The program's waits sleep: Asyncify unwinds them to the page's event loop.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_REMOVE=@${HM_ASYNCIFY_REMOVE_FILE}
  -sMODULARIZE -sEXPORT_NAME=createHarmonimeter -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH -sINVOKE_RUN=0
  -sEXPORTED_FUNCTIONS=${HM_EXPORT_LIST}
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8)
set_target_properties(harmonimeter PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site
  LINK_DEPENDS ${HM_ASYNCIFY_REMOVE_FILE})

include(${CMAKE_SOURCE_DIR}/web/Site.cmake)  # the page's own files and its service worker
