// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// While a StopSignals object lives, the signals that would end the process
// and leave its files half-written (SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU) do not end it: the
// first one only sets a flag, which the virtual time base looks
// at between blocks of samples, so that the program stops there and its files
// are completed. The handler is then back to the default, so a second signal
// ends the process at once (a writer stuck on a FIFO nobody reads, say). A
// signal the process was started with ignored (nohup, trap '') stays ignored.
// SIGXFSZ is ignored, so that a write past the file-size limit fails as a
// write does (and the file is removed) instead of ending the process.
//
// One object at a time; the flag is process-wide, as signals are.

#include <array>
#include <csignal>
#include <string>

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
  static std::string Name(int signal);

  static constexpr std::array<int, 11> kSignals = {SIGINT,  SIGTERM, SIGHUP,    SIGPIPE, SIGQUIT, SIGUSR1,
                                                   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

 private:
  struct sigaction previous_[kSignals.size()];
  struct sigaction previousFileSize_;
};

}  // namespace hm
