#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Marks every tracked source file with the project's licence, once:
#   C++ sources and headers   "// SPDX-License-Identifier: GPL-2.0-or-later" as the first line;
#   shell scripts             "# SPDX-License-Identifier: GPL-2.0-or-later" after the #! line
#                             (the first line when there is none);
#   CMake files               "# SPDX-License-Identifier: GPL-2.0-or-later" as the first line.
# A file whose first or second line is already such a line is left as it is,
# so running the script again changes nothing. Each file is rewritten through
# a temporary file beside it, keeping its mode. Prints what it marked.
set -euo pipefail
cd "$(dirname "$0")/.."
licence="SPDX-License-Identifier: GPL-2.0-or-later"

# True when the file's first or second line is a licence line already.
marked() { head -n 2 "$1" | grep -Eq '^(//|#) SPDX-License-Identifier:'; }

# mark FILE LINE AFTER_SHEBANG: writes LINE first, or second after a #! line.
mark() {
  local file="$1" line="$2" after_shebang="$3" temporary
  temporary="$(mktemp "$file.spdx.XXXXXX")"
  if [ "$after_shebang" = yes ] && head -n 1 "$file" | grep -q '^#!'; then
    { head -n 1 "$file"; echo "$line"; tail -n +2 "$file"; } >"$temporary"
  else
    { echo "$line"; cat "$file"; } >"$temporary"
  fi
  chmod --reference="$file" "$temporary"
  mv "$temporary" "$file"
  echo "marked $file"
}

is_shell_script() {
  case "$1" in
    *.sh | *.bash) return 0 ;;
  esac
  head -n 1 "$1" | grep -q '^#!.*\b\(ba\)\?sh\b'
}

git ls-files -z | while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case "$file" in
    tests/fixtures/*) continue ;;
  esac
  case "$file" in
    *.cpp | *.hpp | *.h | *.cc) kind=cpp ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake) kind=cmake ;;
    *)
      if is_shell_script "$file"; then kind=shell; else continue; fi ;;
  esac
  marked "$file" && continue
  case "$kind" in
    cpp) mark "$file" "// $licence" no ;;
    cmake) mark "$file" "# $licence" no ;;
    shell) mark "$file" "# $licence" yes ;;
  esac
done
