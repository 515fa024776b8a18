// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/headless/StopSignals.hpp"

#include <cstring>
#include <string>

namespace hm {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

StopSignals::StopSignals() {
  stopSignal = 0;
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking call (opening a FIFO) returns with EINTR. A
    // second signal ends the process at once; not so SIGPIPE, which each
    // write to the closed pipe raises again while the run comes to its end.
    action.sa_flags = kSignals[i] == SIGPIPE ? 0 : SA_RESETHAND;
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
  }
  // A write past the file-size limit fails (EFBIG), handled as any failed write.
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousFileSize_);
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  sigaction(SIGXFSZ, &previousFileSize_, nullptr);
}

const volatile std::sig_atomic_t& StopSignals::Flag() { return stopSignal; }

std::string StopSignals::Name(int signal) {
  const char* name = ::sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace hm
