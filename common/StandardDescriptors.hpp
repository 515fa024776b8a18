// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A program started with standard input, output or error closed (">&-")
// would give those numbers to the first files it opens, and its printed lines
// or error reports would then be written into them (a WAV file, say). So each
// of descriptors 0-2 that is closed is opened first of all on /dev/null, read
// only: no file the program opens takes those numbers, and a write to a closed
// standard output or error still fails (and is reported) as it would have.
// POSIX only.

namespace hm {

// Call first thing in main, before anything opens a file.
void OpenClosedStandardDescriptors();

}  // namespace hm
