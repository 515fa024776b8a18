// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.hpp"
#include "input/KeyInput.hpp"
#include "input/LineInput.hpp"
#include "input/ParseNumber.hpp"
#include "common/RunTimeError.hpp"
#include "platform/NullScreen.hpp"
#include "tests/Fakes.hpp"

namespace hm {
namespace {

// Ordinary keys carry their byte with KeyId::Character, while the arrows carry byte 0 and an id of
// their own. The id has to be looked at before the byte means anything.
constexpr Keystroke kEnter{13, KeyId::Character};
constexpr Keystroke kBackspace{8, KeyId::Character};
constexpr Keystroke kEsc{27, KeyId::Character};
constexpr Keystroke kLeft{0, KeyId::Left};
constexpr Keystroke kRight{0, KeyId::Right};

using test::ScriptedKeyboard;

using Cell = std::array<std::uint8_t, kCellWidth * kCellHeight>;

// Rows and columns count from 1 and pixels from 0. With cells 8 wide and 14 high, cell (2, 3)
// starts at x = 16, y = 14, and its pixels are stored line by line.
Cell CellAt(const Picture& picture, int row, int column) {
  Cell cell{};
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      cell[static_cast<std::size_t>(y * kCellWidth + x)] =
          picture.At(kCellWidth * (column - 1) + x, kCellHeight * (row - 1) + y);
    }
  }
  return cell;
}

Cell Filled(std::uint8_t colour) {
  Cell cell;
  cell.fill(colour);
  return cell;
}

const Cell kBlankCell = Filled(0);
const Cell kBlockOnBlank = Filled(15);  // the cursor block over an empty cell

// The cell a character leaves, drawn by a display of its own.
Cell GlyphCell(char byte, std::uint8_t colour = 15) {
  // Drawing on a separate display gives a reference that neither the cursor block nor the cursor
  // position of the display under test can disturb.
  NullScreen screen;
  auto display = std::make_unique<Display>(screen);
  display->SetScreenMode(9);
  display->SetColors(colour, 0);
  display->WriteByte(static_cast<std::uint8_t>(byte));
  return CellAt(display->GetPicture(), 1, 1);
}

// Comparing both coordinates as one value lets a single expectation report a wrong row and a wrong
// column together.
struct Spot {
  int row, column;
  friend bool operator==(const Spot&, const Spot&) = default;
};

// A display in mode 9 with the line editor on a scripted keyboard.
struct Editor {
  Editor() { display->SetScreenMode(9); }
  // The order of these members matters: keys is built from keyboard, and line from display and
  // keys, so each has to be declared after what it uses. The structured bindings in the tests also
  // name them in this order, so a new member needs a new name there.
  NullScreen screen;
  std::unique_ptr<Display> display = std::make_unique<Display>(screen);
  ScriptedKeyboard keyboard;
  KeyInput keys{keyboard};
  LineInput line{*display, keys};
};

// Each TEST_F gets a fresh fixture, so the scripted keys, the picture and the cursor start anew.
// The members are declared in dependency order, as in Editor.
class LineInputTest : public ::testing::Test {
 protected:
  LineInputTest() { display_.SetScreenMode(9); }

  // The editor without prompt and question mark unless told otherwise.
  std::vector<long double> Input(InputOptions options = {"", false, true, 1}) { return line_.InputNumbers(options); }
  // Calls check(taken) while the editor waits with taken keys read.
  void AtWait(std::size_t taken, std::function<void()> check) {
    // The hook installed earlier is copied and called first, so several AtWait calls in one test
    // add up instead of replacing each other. The checks often capture locals by reference, so
    // Input must run in the same scope.
    auto previous = keyboard_.onWait;
    keyboard_.onWait = [previous, taken, check](std::size_t now) {
      if (previous) previous(now);
      // The count is of keys already read, so 0 is the wait before the first key. A check for a
      // count that is not reached does not run at all, and the test would pass without it.
      if (now == taken) check();
    };
  }
  Cell CellAt(int row, int column) const { return hm::CellAt(display_.GetPicture(), row, column); }
  Spot Cursor() const { return {display_.CursorRow(), display_.CursorColumn()}; }

  NullScreen screen_;
  Display display_{screen_};
  ScriptedKeyboard keyboard_;
  KeyInput keys_{keyboard_};
  LineInput line_{display_, keys_};
};

TEST_F(LineInputTest, BackspaceCorrectsTheLastCharacter) {
  // The question mark takes column 1 and a blank column 2, so "1" and "2" land in columns 3 and 4.
  // Backspace moves the cursor back to column 4, where "5" then replaces the "2".
  keyboard_.Type("12");
  keyboard_.Add(kBackspace);
  keyboard_.Type("5");
  keyboard_.Add(kEnter);
  AtWait(3, [&] {  // after the Backspace: the block where the "2" was
    EXPECT_EQ(CellAt(1, 4), kBlockOnBlank);
    EXPECT_EQ(CellAt(1, 5), kBlankCell);
    EXPECT_EQ(Cursor(), (Spot{1, 4}));
  });
  // The options are, in order, the prompt, whether a question mark follows it, whether Enter
  // starts a new row, and the number of items to return.
  EXPECT_EQ(Input({"", true, true, 1}), std::vector<long double>{15.0L});
  EXPECT_EQ(line_.LastLine(), "15");
  EXPECT_EQ(CellAt(1, 1), GlyphCell('?'));
  EXPECT_EQ(CellAt(1, 2), kBlankCell);
  EXPECT_EQ(CellAt(1, 3), GlyphCell('1'));
  EXPECT_EQ(CellAt(1, 4), GlyphCell('5'));
  EXPECT_EQ(CellAt(1, 5), kBlankCell);
  EXPECT_EQ(Cursor(), (Spot{2, 1}));
}

TEST_F(LineInputTest, EscErasesTheWholeLine) {
  keyboard_.Type("abc");
  keyboard_.Add(kEsc);
  keyboard_.Add(kEnter);
  // This looks at the line just before Esc is read, to prove that the block stood in column 4. The
  // check after Esc can then show that the old block was removed as well as the letters.
  AtWait(3, [&] { EXPECT_EQ(CellAt(1, 4), kBlockOnBlank); });
  AtWait(4, [&] {
    EXPECT_EQ(CellAt(1, 1), kBlockOnBlank);
    EXPECT_EQ(CellAt(1, 2), kBlankCell);
    EXPECT_EQ(CellAt(1, 3), kBlankCell);
    EXPECT_EQ(CellAt(1, 4), kBlankCell);  // the old block is gone too
    EXPECT_EQ(Cursor(), (Spot{1, 1}));
  });
  EXPECT_EQ(Input(), std::vector<long double>{0.0L});
  EXPECT_EQ(line_.LastLine(), "");
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(CellAt(1, column), kBlankCell) << "column " << column;
}

TEST_F(LineInputTest, ErasingKeysOnAnEmptyLineChangeNothing) {
  // Starting in the middle of the screen makes an erase past the start of the line visible: it
  // would move the cursor to column 9 or touch the cell there.
  display_.LocateCursor(3, 10);
  keyboard_.Add(kBackspace);
  keyboard_.Add(kLeft);
  keyboard_.Add(kEsc);
  keyboard_.Add(kEnter);
  // The baseline is taken at the first wait, when the cursor block is already drawn, so the
  // comparisons cover the block too.
  auto first = std::make_shared<Picture>();
  AtWait(0, [&] { *first = display_.GetPicture(); });
  for (std::size_t taken = 1; taken <= 3; ++taken) {
    // taken is captured by value because the check runs later, during Input, when the loop
    // variable no longer exists.
    AtWait(taken, [&, taken] {
      SCOPED_TRACE("after key " + std::to_string(taken));
      EXPECT_TRUE(display_.GetPicture().pixels == first->pixels);
      EXPECT_EQ(Cursor(), (Spot{3, 10}));
    });
  }
  EXPECT_EQ(Input(), std::vector<long double>{0.0L});
  EXPECT_EQ(CellAt(3, 10), kBlankCell);
}

TEST_F(LineInputTest, LeftArrowErasesLikeBackspace) {
  keyboard_.Type("34");
  keyboard_.Add(kLeft);
  keyboard_.Add(kEnter);
  AtWait(3, [&] { EXPECT_EQ(CellAt(1, 2), kBlockOnBlank); });
  EXPECT_EQ(Input(), std::vector<long double>{3.0L});
  EXPECT_EQ(CellAt(1, 1), GlyphCell('3'));
  EXPECT_EQ(CellAt(1, 2), kBlankCell);
}

// Keys that neither add nor erase leave the picture, the cursor and the line alone.
TEST(LineInputKeys, OtherKeysAreIgnored) {
  struct Case {
    const char* name;
    Keystroke keystroke;
  };
  // Besides keys with an id of their own, the rows cover bytes that are characters by id but must
  // not be echoed: control bytes, 127, and 128 and 255 from the upper half.
  const Case cases[] = {
      {"right arrow", kRight},      {"up arrow", {0, KeyId::Up}},   {"home", {0, KeyId::Home}},
      {"delete", {0, KeyId::Delete}}, {"f1", {0, KeyId::F1}},        {"ctrl-break", {0, KeyId::Break}},
      {"alt combination", {0, KeyId::Other}}, {"tab", {9, KeyId::Character}}, {"ctrl-c", {3, KeyId::Character}},
      {"line feed", {10, KeyId::Character}}, {"bell", {7, KeyId::Character}}, {"byte 127", {127, KeyId::Character}},
      {"byte 128", {128, KeyId::Character}}, {"byte 255", {255, KeyId::Character}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Editor editor;
    auto& [screen, display, keyboard, keys, line] = editor;
    keyboard.Type("1");
    keyboard.Add(row.keystroke);
    keyboard.Type("2");
    keyboard.Add(kEnter);
    auto before = std::make_shared<Picture>();
    const Display& shown = *display;  // a plain reference: clang 14's lambdas cannot capture a structured binding
    // The picture after "1" is the baseline, and the wait after the key under test must show the
    // same one with the cursor still in column 2. The "2" typed next proves that the editor goes
    // on normally, giving 12.
    keyboard.onWait = [&](std::size_t taken) {
      if (taken == 1) *before = shown.GetPicture();
      if (taken == 2) {
        EXPECT_TRUE(shown.GetPicture().pixels == before->pixels);
        EXPECT_EQ(shown.CursorColumn(), 2);
      }
    };
    EXPECT_EQ(line.InputNumbers({"", false, true, 1}), std::vector<long double>{12.0L});
    EXPECT_EQ(line.LastLine(), "12");
  }
}

TEST_F(LineInputTest, EchoWrapsAndBackspaceReturnsToColumn80) {
  // From column 75 the digits 1 to 6 fill the row up to column 80, and 7 and 8 go to row 2. The
  // three Backspaces then step the cursor to (2, 2), (2, 1) and, across the row boundary, (1, 80).
  display_.LocateCursor(1, 75);
  keyboard_.Type("12345678");
  for (int i = 0; i < 3; ++i) keyboard_.Add(kBackspace);
  keyboard_.Add(kEnter);
  AtWait(8, [&] {
    EXPECT_EQ(CellAt(1, 80), GlyphCell('6'));
    EXPECT_EQ(CellAt(2, 1), GlyphCell('7'));
    EXPECT_EQ(CellAt(2, 2), GlyphCell('8'));
    EXPECT_EQ(CellAt(2, 3), kBlockOnBlank);
  });
  AtWait(10, [&] { EXPECT_EQ(Cursor(), (Spot{2, 1})); });
  AtWait(11, [&] {
    EXPECT_EQ(Cursor(), (Spot{1, 80}));
    EXPECT_EQ(CellAt(1, 80), kBlockOnBlank);
    EXPECT_EQ(CellAt(1, 79), GlyphCell('5'));
    EXPECT_EQ(CellAt(2, 1), kBlankCell);
    EXPECT_EQ(CellAt(2, 2), kBlankCell);
    EXPECT_EQ(CellAt(2, 3), kBlankCell);
  });
  EXPECT_EQ(Input(), std::vector<long double>{12345.0L});
  EXPECT_EQ(CellAt(1, 80), kBlankCell);
  // Enter is pressed with the cursor in column 80 of row 1, and the new line is row 2. A blank
  // written over the block that wrapped forward without being undone would end up on row 3.
  EXPECT_EQ(Cursor(), (Spot{2, 1}));
}

// Erasing the one character of row 1, column 80: back across the row boundary,
// the blank wraps forward again, and back once more.
TEST_F(LineInputTest, ErasingAtColumn80CrossesTheRowBoundary) {
  display_.LocateCursor(1, 80);
  keyboard_.Type("9");
  keyboard_.Add(kBackspace);
  keyboard_.Add(kEnter);
  // A character in column 80 moves the cursor to the next row at once, so the Backspace has to
  // start from row 2.
  AtWait(1, [&] { EXPECT_EQ(Cursor(), (Spot{2, 1})); });
  AtWait(2, [&] {
    EXPECT_EQ(Cursor(), (Spot{1, 80}));
    EXPECT_EQ(CellAt(1, 80), kBlockOnBlank);
  });
  EXPECT_EQ(Input(), std::vector<long double>{0.0L});
}

TEST_F(LineInputTest, LineHolds255Characters) {
  const std::string full(kLineCapacity, '7');
  keyboard_.Type(full);
  // The line is full, so "8" and "9" are ignored without echo. The Backspace after them therefore
  // removes the last 7, and "x" takes its place as character 255.
  keyboard_.Type("89");
  keyboard_.Add(kBackspace);
  keyboard_.Type("x");
  keyboard_.Add(kEnter);
  // 255 characters from row 1, column 1: three full rows and 15 on row 4.
  auto atFull = std::make_shared<Picture>();
  AtWait(255, [&] {
    *atFull = display_.GetPicture();
    EXPECT_EQ(Cursor(), (Spot{4, 16}));
    EXPECT_EQ(CellAt(4, 15), GlyphCell('7'));
    EXPECT_EQ(CellAt(4, 16), kBlockOnBlank);
  });
  AtWait(257, [&] {
    EXPECT_TRUE(display_.GetPicture().pixels == atFull->pixels);
    EXPECT_EQ(Cursor(), (Spot{4, 16}));
  });
  AtWait(258, [&] {
    EXPECT_EQ(Cursor(), (Spot{4, 15}));
    EXPECT_EQ(CellAt(4, 15), kBlockOnBlank);
  });
  Input();
  EXPECT_EQ(line_.LastLine(), full.substr(0, 254) + "x");
  EXPECT_EQ(CellAt(4, 15), GlyphCell('x'));
  EXPECT_EQ(CellAt(4, 16), kBlankCell);
}

// The items read from a typed line.
TEST(LineInputItems, TypedLines) {
  struct Case {
    const char* line;
    int itemCount;
    std::vector<long double> expected;
  };
  // Blanks and commas both separate items, and an empty or absent item reads as 0. In "x,5" the
  // unreadable x leaves the second item 0 as well, while the incomplete number in "12E,4" costs
  // just its own item and 4 is still read.
  const Case cases[] = {
      {"7, 8", 1, {7.0L}},
      {"7, 8", 2, {7.0L, 8.0L}},
      {"7 ,  8 9", 3, {7.0L, 8.0L, 9.0L}},
      {"7,,8", 3, {7.0L, 0.0L, 8.0L}},
      {"x", 1, {0.0L}},
      {"x,5", 2, {0.0L, 0.0L}},
      {"", 2, {0.0L, 0.0L}},
      {"5", 3, {5.0L, 0.0L, 0.0L}},
      {"&H10,&B11", 2, {16.0L, 3.0L}},
      {"  -2.5E1", 1, {-25.0L}},
      {"1E39", 1, {1e39L}},
      {"12E,4", 2, {0.0L, 4.0L}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string("line \"") + row.line + "\", " + std::to_string(row.itemCount) + " items");
    Editor editor;
    auto& [screen, display, keyboard, keys, line] = editor;
    keyboard.Type(row.line);
    keyboard.Add(kEnter);
    EXPECT_EQ(line.InputNumbers({"", true, true, row.itemCount}), row.expected);
    // The whole typed text is kept, whatever the items used: "7, 8" read for one item still leaves
    // "7, 8" here.
    EXPECT_EQ(line.LastLine(), row.line);
  }
}

TEST_F(LineInputTest, ItemCountOutside1To64IsError5AndWritesNothing) {
  // 0 and 65 are the nearest counts outside the range on either side. The expectations after the
  // loop show that the count is checked before the prompt is written or a key is read.
  for (const int count : {0, -1, 65}) {
    SCOPED_TRACE(count);
    try {
      Input({"prompt", true, true, count});
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.Number(), kIllegalFunctionCall);
    }
  }
  EXPECT_EQ(keyboard_.Taken(), 0U);
  EXPECT_EQ(Cursor(), (Spot{1, 1}));
  EXPECT_EQ(CellAt(1, 1), kBlankCell);
  // The upper limit itself is accepted, and one Enter on an empty line is enough to supply 64
  // items.
  keyboard_.Add(kEnter);
  EXPECT_EQ(Input({"", false, true, 64}).size(), 64U);
}

TEST_F(LineInputTest, PromptAndNoNewLine) {
  keyboard_.Type("4");
  keyboard_.Add(kEnter);
  EXPECT_EQ(Input({"N=", false, false, 1}), std::vector<long double>{4.0L});
  EXPECT_EQ(CellAt(1, 1), GlyphCell('N'));
  EXPECT_EQ(CellAt(1, 2), GlyphCell('='));
  EXPECT_EQ(CellAt(1, 3), GlyphCell('4'));
  // Without the new line the cursor stays right behind the echoed "4" in column 3, ready for more
  // text on the same row.
  EXPECT_EQ(Cursor(), (Spot{1, 4}));
}

// The block inverts whatever the cell holds, colour c to 15 - c, and Enter puts
// every pixel back.
TEST_F(LineInputTest, BlockInvertsDrawnPixelsAndRestoresThem) {
  display_.LocateCursor(2, 3);
  display_.DrawLine(16, 14, 23, 27, 4);  // a diagonal through cell (2, 3)
  // The cell is copied before the editor draws its block. Inverted, the line's colour 4 becomes 11
  // and the background 0 becomes 15, so a block that merely painted white would fail the
  // comparison.
  const Cell drawn = CellAt(2, 3);
  keyboard_.Add(kEnter);
  AtWait(0, [&] {
    Cell inverted = drawn;
    for (auto& pixel : inverted) pixel = static_cast<std::uint8_t>(15 - pixel);
    EXPECT_EQ(CellAt(2, 3), inverted);
  });
  Input();
  EXPECT_EQ(CellAt(2, 3), drawn);
}

TEST_F(LineInputTest, EnterAloneOnTheAboutScreen) {
  display_.SetColors(14, 0);
  display_.LocateCursor(20, 46);
  // The text has 27 characters and fills columns 46 to 72. The question mark follows in 73, its
  // blank in 74, and the block waits in 75.
  display_.PrintText("Hit enter to return to menu", false);
  keyboard_.Add(kEnter);
  AtWait(0, [&] {
    EXPECT_EQ(CellAt(20, 73), GlyphCell('?', 14));
    EXPECT_EQ(CellAt(20, 74), kBlankCell);
    EXPECT_EQ(CellAt(20, 75), kBlockOnBlank);
    EXPECT_EQ(Cursor(), (Spot{20, 75}));
  });
  const std::vector<long double> items = Input({"", true, true, 1});
  EXPECT_EQ(items, std::vector<long double>{0.0L});
  EXPECT_EQ(CellAt(20, 72), GlyphCell('u', 14));
  EXPECT_EQ(CellAt(20, 73), GlyphCell('?', 14));
  EXPECT_EQ(CellAt(20, 75), kBlankCell);
  EXPECT_EQ(Cursor(), (Spot{21, 1}));
  EXPECT_EQ(keyboard_.Taken(), 1U);
}

TEST_F(LineInputTest, EchoUsesTheForegroundColour) {
  display_.SetColors(14, 0);
  keyboard_.Type("5");
  keyboard_.Add(kEnter);
  Input();
  EXPECT_EQ(CellAt(1, 1), GlyphCell('5', 14));
}

TEST_F(LineInputTest, EachCallStartsWithAnEmptyLine) {
  keyboard_.Type("12");
  keyboard_.Add(kEnter);
  keyboard_.Type("3");
  keyboard_.Add(kEnter);
  // Both lines are typed in advance, and the first call must stop at the first Enter and leave the
  // rest. If the editor kept its old text, the second call would return 123 instead of 3.
  EXPECT_EQ(Input(), std::vector<long double>{12.0L});
  EXPECT_EQ(Input(), std::vector<long double>{3.0L});
  EXPECT_EQ(line_.LastLine(), "3");
}

}  // namespace
}  // namespace hm
