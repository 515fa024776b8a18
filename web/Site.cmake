# SPDX-License-Identifier: GPL-2.0-or-later
# The page's own files beside the program in site/, and its service worker,
# which keeps them for offline use in a cache named by the build: the worker is
# made after the program is linked, from a hash of every file it keeps, so a
# new build is a new worker and replaces the cache on the next online load.
set(HM_SITE ${CMAKE_BINARY_DIR}/site)
set(HM_PAGE_FILES index.html page.js harmonimeter.css harmonimeter.webmanifest icon-256.png)
set(pageSources "")
foreach(file ${HM_PAGE_FILES})
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${HM_SITE}/${file} COPYONLY)
  list(APPEND pageSources ${CMAKE_SOURCE_DIR}/web/${file})
endforeach()
set(servedFiles ${HM_PAGE_FILES} harmonimeter.js harmonimeter.wasm)
list(JOIN servedFiles "," servedList)
add_custom_command(
  OUTPUT ${HM_SITE}/sw.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${HM_SITE} -DFILES=${servedList} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/web/ServiceWorker.cmake
  DEPENDS harmonimeter ${pageSources} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/web/ServiceWorker.cmake
  COMMENT "Making the page's service worker"
  VERBATIM)
add_custom_target(hm_service_worker ALL DEPENDS ${HM_SITE}/sw.js)
