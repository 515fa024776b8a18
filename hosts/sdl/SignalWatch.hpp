// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SIGINT, SIGTERM and SIGHUP while the SDL host runs: each ends the program as
// closing the window does. The handler only writes the signal's number into a
// pipe (all a handler may safely do); a thread of the watch reads it and
// calls the reaction there, where anything may be done. After the first of
// them the signals have their handlers from before the watch again (by default
// their default action), so a second one ends the process at once should the
// program not end.
//
// One watch at a time in a process. The previous handlers come back when the
// watch ends.

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace hm {

class SignalWatch {
 public:
  // onSignal runs on the watch's thread with the signal's number, at most once.
  // Throws std::system_error when the pipe or the thread cannot be made.
  explicit SignalWatch(std::function<void(int signal)> onSignal);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signal that arrived, or 0.
  int Signal() const { return signal_.load(); }

 private:
  void Watch();
  void RestoreHandlers();

  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  struct sigaction previous_[3] = {};
  bool restored_ = false;  // the watch's thread only, once it has run; then the destructor
  std::atomic<int> signal_{0};
  std::thread thread_;
};

}  // namespace hm
