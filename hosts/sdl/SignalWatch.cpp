// SPDX-License-Identifier: GPL-2.0-or-later
#include "hosts/sdl/SignalWatch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace hm {
namespace {

constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
// The pipe's writing end for the handler; -1 when no watch runs.
std::atomic<int> writeEnd{-1};

void OnSignal(int signal) {
  const int fd = writeEnd.load();
  if (fd < 0) return;
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);  // a full pipe already holds a signal
  errno = saved;
}

}  // namespace

SignalWatch::SignalWatch(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal)) {
  if (pipe2(pipe_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe for signals");
  fcntl(pipe_[1], F_SETFL, O_NONBLOCK);  // the handler never blocks
  writeEnd.store(pipe_[1]);
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &previous_[i]);
  thread_ = std::thread([this] { Watch(); });
}

SignalWatch::~SignalWatch() {
  const unsigned char stop = 0;
  [[maybe_unused]] const ssize_t written = write(pipe_[1], &stop, 1);
  thread_.join();
  if (!restored_) RestoreHandlers();
  writeEnd.store(-1);
  close(pipe_[0]);
  close(pipe_[1]);
}

void SignalWatch::RestoreHandlers() {
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  restored_ = true;
}

void SignalWatch::Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t got = read(pipe_[0], &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1 || byte == 0) return;
    if (signal_.load() != 0) continue;
    signal_.store(byte);
    RestoreHandlers();  // a second signal acts as it would without the watch
    onSignal_(byte);
  }
}

}  // namespace hm
