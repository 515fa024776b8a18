// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// While a StopSignals object lives, SIGINT, SIGTERM and SIGHUP do not end the
// process: the first one only sets a flag, which the virtual time base looks
// at between blocks of samples, so that the program stops there and its files
// are completed. The handler is then back to the default, so a second signal
// ends the process at once (a writer stuck on a FIFO nobody reads, say). A
// signal the process was started with ignored (nohup) stays ignored.
//
// One object at a time; the flag is process-wide, as signals are.

#include <csignal>

namespace hm {

class StopSignals {
 public:
  // Clears the flag and installs the handlers.
  StopSignals();
  // Puts back the actions there were before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // 0, or the number of the signal that came.
  static const volatile std::sig_atomic_t& Flag();
  // The signal's name, "SIGTERM".
  static const char* Name(int signal);

 private:
  struct sigaction previous_[3];
};

}  // namespace hm
