// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "input/KeyInput.hpp"
#include "input/ParseNumber.hpp"
#include "common/RunTimeError.hpp"
#include "tests/Fakes.hpp"
#include "platform/TypeAheadBuffer.hpp"

namespace hm {
namespace {

using test::UntouchableKeyboard;

// The keyboard every host builds: the type-ahead buffer behind the interface.
struct BufferKeyboard {
  TypeAheadBuffer buffer;
  // Members are initialised in declaration order, so buffer has to stay above keyboard. The tests
  // press keys into buffer and read them back through keyboard.
  TypeAheadKeyboard keyboard{buffer};
};

// Turns the outcome of an action into a number that EXPECT_EQ can compare: the error's number, or
// 0 when the action returns normally. Exceptions of other types pass through to the test.
std::uint16_t ErrorNumberOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunTimeError& error) {
    return error.Number();
  }
  return 0;
}

TEST(KeyInput, NegativeCountIsError5BeforeAnyKey) {
  UntouchableKeyboard keyboard;
  KeyInput input(keyboard);
  // The keyboard double reports a failure on being read, so the count has to be rejected before
  // the first wait. The two counts are the negative value nearest zero and the lowest 16-bit one.
  EXPECT_EQ(ErrorNumberOf([&] { input.ReadKeys(-1); }), kIllegalFunctionCall);
  EXPECT_EQ(ErrorNumberOf([&] { input.ReadKeys(-32768); }), kIllegalFunctionCall);
}

TEST(KeyInput, ZeroCountIsEmptyWithoutTouchingTheKeyboard) {
  UntouchableKeyboard keyboard;
  KeyInput input(keyboard);
  EXPECT_EQ(input.ReadKeys(0), "");
}

// One keystroke on a menu: its key byte from ReadKeys, then the menu's value.
TEST(KeyInput, MenuKeystrokes) {
  struct Case {
    const char* name;
    Keystroke keystroke;
    std::uint8_t keyByte;
    // Is 0 for the digit 0 and for keys that are not digits alike, so only keyByte tells those
    // rows apart.
    long double menuValue;
  };
  const Case cases[] = {
      {"digit 1", {'1', KeyId::Character}, '1', 1.0L},
      {"digit 0", {'0', KeyId::Character}, '0', 0.0L},
      {"digit 9", {'9', KeyId::Character}, '9', 9.0L},
      {"letter a", {'a', KeyId::Character}, 'a', 0.0L},
      {"letter E", {'E', KeyId::Character}, 'E', 0.0L},
      {"space", {' ', KeyId::Character}, ' ', 0.0L},
      {"tab", {9, KeyId::Character}, 9, 0.0L},
      {"ctrl-enter", {10, KeyId::Character}, 10, 0.0L},
      {"enter", {13, KeyId::Character}, 13, 0.0L},
      {"esc", {27, KeyId::Character}, 27, 0.0L},
      {"backspace", {8, KeyId::Character}, 8, 0.0L},
      {"ctrl-c", {3, KeyId::Character}, 3, 0.0L},
      {"ampersand", {'&', KeyId::Character}, '&', 0.0L},
      {"byte 200", {200, KeyId::Character}, 200, 0.0L},
      {"left arrow", {0, KeyId::Left}, 0, 0.0L},
      {"page down", {0, KeyId::PageDown}, 0, 0.0L},
      {"f10", {0, KeyId::F10}, 0, 0.0L},
      {"alt combination", {0, KeyId::Other}, 0, 0.0L},
      {"ctrl-break", {0, KeyId::Break}, 0, 0.0L},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh buffer for each row, so a key left over from one row cannot be read in the next.
    BufferKeyboard keyboard;
    KeyInput input(keyboard.keyboard);
    ASSERT_TRUE(keyboard.buffer.Press(row.keystroke));
    const std::string text = input.ReadKeys(1);
    // Guards the text[0] below. Keys without a character must also give one byte, a zero, and not
    // an empty string.
    ASSERT_EQ(text.size(), 1U);
    // Where char is signed, byte 200 reads as -56, so it is cast back before the comparison.
    EXPECT_EQ(static_cast<std::uint8_t>(text[0]), row.keyByte);
    EXPECT_EQ(ParseNumber(text), row.menuValue);
    EXPECT_TRUE(keyboard.buffer.Empty());
  }
}

TEST(KeyInput, CursorKeyGivesOneZeroByteAndNothingMore) {
  BufferKeyboard keyboard;
  KeyInput input(keyboard.keyboard);
  keyboard.buffer.Press({0, KeyId::Up});
  keyboard.buffer.Press({'2', KeyId::Character});
  // Built with an explicit length, because a literal holding only a zero byte would compare as an
  // empty string.
  EXPECT_EQ(input.ReadKeys(1), std::string(1, '\0'));
  EXPECT_EQ(input.ReadKeys(1), "2");
}

TEST(KeyInput, TypeAheadIsReadOldestFirst) {
  BufferKeyboard keyboard;
  KeyInput input(keyboard.keyboard);
  for (const char key : std::string("21a")) keyboard.buffer.Press({static_cast<std::uint8_t>(key), KeyId::Character});
  EXPECT_EQ(input.ReadKeys(1), "2");
  EXPECT_EQ(input.ReadKeys(2), "1a");
}

TEST(KeyInput, ReadKeystrokeKeepsTheIdentity) {
  BufferKeyboard keyboard;
  KeyInput input(keyboard.keyboard);
  keyboard.buffer.Press({0, KeyId::Left});
  // ReadKeys would give just a zero byte here, the same as for any other cursor key; ReadKeystroke
  // has to keep KeyId::Left. The outer parentheses keep the macro from splitting its argument at
  // the comma inside the braces.
  EXPECT_EQ(input.ReadKeystroke(), (Keystroke{0, KeyId::Left}));
}

TEST(TypeAheadBuffer, CtrlBreakDiscardsTypeAhead) {
  BufferKeyboard keyboard;
  KeyInput input(keyboard.keyboard);
  keyboard.buffer.Press({'a', KeyId::Character});
  keyboard.buffer.Press({'b', KeyId::Character});
  keyboard.buffer.PressBreak();
  keyboard.buffer.Press({'c', KeyId::Character});
  // The break replaced a and b with one keystroke of its own, and c queued behind it: two entries.
  EXPECT_EQ(keyboard.buffer.Size(), 2U);
  EXPECT_EQ(input.ReadKeystroke(), (Keystroke{0, KeyId::Break}));
  EXPECT_EQ(input.ReadKeys(1), "c");
  EXPECT_TRUE(keyboard.buffer.Empty());
}

TEST(TypeAheadBuffer, CtrlBreakOnAFullBufferLeavesOneKeystroke) {
  TypeAheadBuffer buffer;
  for (std::size_t i = 0; i < TypeAheadBuffer::kCapacity; ++i) buffer.Press({'x', KeyId::Character});
  // An ordinary Press would be refused now that all places are taken; the break has to empty the
  // buffer first and then get in.
  buffer.PressBreak();
  EXPECT_EQ(buffer.TryTake(), (Keystroke{0, KeyId::Break}));
  EXPECT_EQ(buffer.TryTake(), std::nullopt);
}

TEST(TypeAheadBuffer, SixteenthKeyIsDroppedUntilOneIsRead) {
  TypeAheadBuffer buffer;
  // The counts and letters below are written for 15 places, so the test stops here if the capacity
  // changes.
  ASSERT_EQ(TypeAheadBuffer::kCapacity, 15U);
  for (std::uint8_t i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Press({static_cast<std::uint8_t>('a' + i), KeyId::Character}));
  EXPECT_FALSE(buffer.Press({'!', KeyId::Character}));
  EXPECT_FALSE(buffer.Press({'?', KeyId::Character}));
  EXPECT_EQ(buffer.Size(), 15U);
  EXPECT_EQ(buffer.TryTake(), (Keystroke{'a', KeyId::Character}));
  // Taking a freed exactly one place: z gets it and the next key is refused again.
  EXPECT_TRUE(buffer.Press({'z', KeyId::Character}));
  EXPECT_FALSE(buffer.Press({'!', KeyId::Character}));
  std::string order;
  while (const auto keystroke = buffer.TryTake()) order.push_back(static_cast<char>(keystroke->code));
  // The 14 letters b to o left from the first fill, then z; none of the refused keys turns up.
  EXPECT_EQ(order, "bcdefghijklmnoz");
}

TEST(TypeAheadBuffer, CloseWakesAWaitingTaker) {
  TypeAheadBuffer buffer;
  std::atomic<bool> closedOut{false};
  std::thread taker([&] {
    try {
      buffer.WaitTake();
    } catch (const ProgramClosed&) {
      closedOut = true;
    }
  });
  // May run before or after the taker has begun to wait; WaitTake has to throw in both cases, or
  // the join below would never return.
  buffer.Close();
  taker.join();
  EXPECT_TRUE(closedOut);
  EXPECT_TRUE(buffer.Closed());
  // Once closed, every wait ends at once, even with keys typed ahead.
  buffer.Press({'1', KeyId::Character});
  EXPECT_THROW(buffer.WaitTake(), ProgramClosed);
}

// A producer thread presses keys as fast as the buffer takes them while the
// application's thread reads them: every key arrives once, in order.
TEST(TypeAheadBuffer, ProducerThreadSmoke) {
  // Over 300 times the buffer's 15 places, so the keys can only get through while the reader keeps
  // freeing places.
  constexpr int kKeys = 5000;
  BufferKeyboard keyboard;
  KeyInput input(keyboard.keyboard);
  // Cycles through the codes 32 to 126: i = 94 gives 126 and i = 95 gives 32 again. Neighbouring
  // keys differ, so a lost or doubled key shows as a mismatch.
  auto codeOf = [](int i) { return static_cast<std::uint8_t>(32 + i % 95); };
  std::thread producer([&] {
    for (int i = 0; i < kKeys; ++i) {
      while (!keyboard.buffer.Press({codeOf(i), KeyId::Character})) std::this_thread::yield();
    }
  });
  int mismatches = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::string key = input.ReadKeys(1);
    if (static_cast<std::uint8_t>(key[0]) != codeOf(i)) ++mismatches;
  }
  // Joined before the last check, so that no Press is still under way when the buffer is tested
  // for being empty.
  producer.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(keyboard.buffer.Empty());
}

}  // namespace
}  // namespace hm
