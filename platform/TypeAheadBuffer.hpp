// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The platform's type-ahead buffer, shared by every host: keystrokes wait here,
// oldest first, until the program reads them. Like the original platform's buffer
// it holds 15 keystrokes; a key pressed while 15 wait is dropped.
//
// Threading: any thread may press (the SDL event thread, the headless script) and
// any thread may take (the application's thread); every member locks one mutex.
// A host's keyboard is TypeAheadKeyboard below, or takes with TryTake itself.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

#include "platform/Keyboard.hpp"

namespace hm {

class TypeAheadBuffer {
 public:
  // The number of keystrokes the buffer holds.
  static constexpr std::size_t kCapacity = 15;

  // Appends a keystroke and wakes a waiting taker. False (and nothing kept) when
  // 15 keystrokes already wait.
  bool Press(Keystroke keystroke);
  // Ctrl-Break: everything typed ahead is discarded and one keystroke with code 0
  // and identity Break is left.
  void PressBreak();
  // The oldest keystroke, or nothing when none waits. Never blocks.
  std::optional<Keystroke> TryTake();
  // The oldest keystroke, sleeping until one is pressed. Throws ProgramClosed once
  // Close has been called, also for keystrokes still waiting.
  Keystroke WaitTake();
  // The host is going away: wakes every WaitTake, which then throws ProgramClosed.
  void Close();

  bool Empty() const;
  std::size_t Size() const;
  bool Closed() const;

 private:
  // Appends to the ring; the caller holds the lock and has checked for room.
  void PushLocked(Keystroke keystroke);
  Keystroke PopLocked();

  mutable std::mutex mutex_;
  std::condition_variable pressed_;
  std::array<Keystroke, kCapacity> ring_{};
  std::size_t head_ = 0;   // index of the oldest keystroke
  std::size_t count_ = 0;  // 0..kCapacity
  bool closed_ = false;
};

// The keyboard over a type-ahead buffer: each wait sleeps until a keystroke is
// there; a wait or a try throws ProgramClosed once the buffer is closed.
class TypeAheadKeyboard final : public Keyboard {
 public:
  explicit TypeAheadKeyboard(TypeAheadBuffer& buffer) : buffer_(buffer) {}
  Keystroke WaitKeystroke() override { return buffer_.WaitTake(); }
  std::optional<Keystroke> TryKeystroke() override;

 private:
  TypeAheadBuffer& buffer_;
};

}  // namespace hm
