# SPDX-License-Identifier: GPL-2.0-or-later
# Writes SITE/sw.js from TEMPLATE: the build's name (a hash of the FILES it
# keeps, comma-separated, in SITE) and the list of those files.
#   cmake -DSITE=... -DFILES=a,b -DTEMPLATE=web/sw.js -P web/ServiceWorker.cmake
string(REPLACE "," ";" files "${FILES}")
set(hashes "")
set(quoted "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  list(APPEND quoted "'${file}'")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING "${build}" 0 16 HM_BUILD)
list(JOIN quoted ", " HM_CACHED_FILES)
configure_file(${TEMPLATE} ${SITE}/sw.js.part @ONLY)
file(RENAME ${SITE}/sw.js.part ${SITE}/sw.js)  # never half-written
