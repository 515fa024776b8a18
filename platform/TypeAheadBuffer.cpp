// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/TypeAheadBuffer.hpp"

#include "common/RunTimeError.hpp"

namespace hm {

bool TypeAheadBuffer::Press(Keystroke keystroke) {
  {
    std::lock_guard lock(mutex_);
    if (count_ == kCapacity) return false;
    PushLocked(keystroke);
  }
  // The lock is released first, so the woken taker does not run into a held mutex; one keystroke
  // can serve only one taker.
  pressed_.notify_one();
  return true;
}

void TypeAheadBuffer::PressBreak() {
  {
    std::lock_guard lock(mutex_);
    // Emptying the ring first gives PushLocked its room, so a break gets in even when 15
    // keystrokes wait.
    head_ = 0;
    count_ = 0;
    PushLocked(Keystroke{0, KeyId::Break});
  }
  pressed_.notify_one();
}

std::optional<Keystroke> TypeAheadBuffer::TryTake() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return PopLocked();
}

Keystroke TypeAheadBuffer::WaitTake() {
  std::unique_lock lock(mutex_);
  pressed_.wait(lock, [this] { return closed_ || count_ > 0; });
  // Tested before the pop, so closing wins over keystrokes still in the ring.
  if (closed_) throw ProgramClosed();
  return PopLocked();
}

void TypeAheadBuffer::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // Every waiter has to wake and throw, not just one.
  pressed_.notify_all();
}

bool TypeAheadBuffer::Empty() const {
  std::lock_guard lock(mutex_);
  return count_ == 0;
}

std::size_t TypeAheadBuffer::Size() const {
  std::lock_guard lock(mutex_);
  return count_;
}

bool TypeAheadBuffer::Closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void TypeAheadBuffer::PushLocked(Keystroke keystroke) {
  // The slot after the newest, wrapping round: head_ 13 with count_ 4 writes slot 2.
  ring_[(head_ + count_) % kCapacity] = keystroke;
  ++count_;
}

Keystroke TypeAheadBuffer::PopLocked() {
  const Keystroke keystroke = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return keystroke;
}

}  // namespace hm

namespace hm {

std::optional<Keystroke> TypeAheadKeyboard::TryKeystroke() {
  // TryTake ignores closed_, so this check is what makes a closed buffer throw.
  if (buffer_.Closed()) throw ProgramClosed();
  return buffer_.TryTake();
}

}  // namespace hm
