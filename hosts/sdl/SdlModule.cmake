# SPDX-License-Identifier: GPL-2.0-or-later
# harmonimeter-sdl.so: the SDL host as a module the program loads on demand
# (hosts/sdl/SdlHostModule.hpp). It links the SDL host's layer and those below
# it privately and exports only its entry point; it is built beside the
# program (the build folder is one of the places the program looks) and
# installed under LIBDIR/harmonimeter/, found relative to the executable.
include(GNUInstallDirs)
# The window draws its picture in an X child window of its own (SdlWindow.hpp).
find_package(X11 REQUIRED)
target_link_libraries(hm_host_sdl PRIVATE X11::X11)
add_library(harmonimeter-sdl MODULE ${CMAKE_SOURCE_DIR}/hosts/sdl/SdlHostModule.cpp)
set_target_properties(harmonimeter-sdl PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(harmonimeter-sdl PRIVATE hm_host_sdl)
target_link_options(harmonimeter-sdl PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/hosts/sdl/SdlModule.map -Wl,--as-needed)
if(NOT HM_SANITIZE AND NOT HM_SANITIZE_THREAD AND NOT HM_FUZZ)  # the sanitizers' runtime lives in the executable
  target_link_options(harmonimeter-sdl PRIVATE -Wl,--no-undefined)
endif()
set_property(TARGET harmonimeter-sdl APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/hosts/sdl/SdlModule.map)

set(HM_SDL_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/harmonimeter)
file(RELATIVE_PATH HM_SDL_MODULE_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${HM_SDL_MODULE_INSTALL_DIR})
install(TARGETS harmonimeter-sdl LIBRARY DESTINATION ${HM_SDL_MODULE_INSTALL_DIR})
