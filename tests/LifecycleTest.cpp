// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lifecycle/ErrorReport.hpp"
#include "lifecycle/Lifecycle.hpp"
#include "lifecycle/Program.hpp"
#include "tests/Fakes.hpp"
#include "common/RunTimeError.hpp"
#include "lifecycle/StartUp.hpp"

namespace hm {
namespace {

// --- the report ----------------------------------------------------------------

TEST(ErrorReport, NumberTextHasASignPositionAndATrailingBlank) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // The first position holds '-' for a negative value and a blank otherwise, so 5 gives " 5 " and
  // -3 gives "-3 ". 4294967295 is the top of the 32-bit program counter, and the smallest 64-bit
  // value has no positive counterpart, so a conversion that negates first would overflow on it.
  const Case cases[] = {
      {0, " 0 "}, {5, " 5 "}, {14, " 14 "}, {668, " 668 "}, {-3, "-3 "}, {-40, "-40 "},
      {4294967295, " 4294967295 "}, {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(NumberText(c.value), c.text);
  }
}

TEST(ErrorReport, ReportReadsErrorNumberAtProgramCounter) {
  struct Case {
    std::uint16_t number;
    std::uint32_t programCounter;
    const char* report;
  };
  // The two blanks before "at" are the number's own trailing blank followed by the blank of the
  // fixed text. The last row puts both arguments at the top of their types, 16 bits for the number
  // and 32 for the counter.
  const Case cases[] = {
      {5, 668, "Error 5  at pgm-ctr: 668 "},
      {14, 2030, "Error 14  at pgm-ctr: 2030 "},
      {6, 0, "Error 6  at pgm-ctr: 0 "},
      {65535, 4294967295u, "Error 65535  at pgm-ctr: 4294967295 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EQ(ErrorReportText(c.number, c.programCounter), c.report);
  }
}

// --- numeric faults --------------------------------------------------------------

std::uint16_t ErrorOfCheck(Lifecycle& lifecycle) {
  // A check that returns normally falls through to the 0 below, so 0 stands for "nothing was
  // pending". Any other exception type passes through and fails the calling test.
  try {
    lifecycle.CheckNumericFault();
  } catch (const RunTimeError& error) {
    return error.Number();
  }
  return 0;
}

TEST(NumericFault, EachKindOfFaultHasItsErrorNumber) {
  struct Case {
    NumericFault fault;
    FaultingOperation operation;
    std::uint16_t number;
  };
  // The operation decides the number just for InvalidOperation: 6 when storing to an integer, 11
  // in a division, 5 otherwise. The rows for the other two kinds vary the operation and expect the
  // same number.
  const Case cases[] = {
      {NumericFault::DivisionByZero, FaultingOperation::Other, 11},
      {NumericFault::DivisionByZero, FaultingOperation::Division, 11},
      {NumericFault::Overflow, FaultingOperation::Other, 6},
      {NumericFault::Overflow, FaultingOperation::StoreToInteger, 6},
      {NumericFault::InvalidOperation, FaultingOperation::StoreToInteger, 6},
      {NumericFault::InvalidOperation, FaultingOperation::Division, 11},
      {NumericFault::InvalidOperation, FaultingOperation::Other, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // A new Lifecycle for each row, because a fault left pending from one row would take
    // precedence over the next one recorded.
    Lifecycle lifecycle;
    lifecycle.RecordNumericFault(c.fault, c.operation);
    EXPECT_EQ(ErrorOfCheck(lifecycle), c.number);
    EXPECT_EQ(ErrorOfCheck(lifecycle), 0) << "the check clears the fault";
  }
}

TEST(NumericFault, OnlyTheFirstFaultIsReported) {
  Lifecycle lifecycle;
  // On their own these three would give 6, 11 and 5. The first check yields 6, and the second
  // yields 0, which shows that the later two were dropped and not queued behind the first.
  lifecycle.RecordNumericFault(NumericFault::Overflow);
  lifecycle.RecordNumericFault(NumericFault::DivisionByZero);
  lifecycle.RecordNumericFault(NumericFault::InvalidOperation);
  EXPECT_EQ(ErrorOfCheck(lifecycle), 6);
  EXPECT_EQ(ErrorOfCheck(lifecycle), 0);
}

TEST(NumericFault, CheckWithoutFaultReturns) {
  Lifecycle lifecycle;
  EXPECT_EQ(ErrorOfCheck(lifecycle), 0);
  // The direct query uses the same 0 for "no fault" that ErrorOfCheck returns, but without a
  // throw.
  EXPECT_EQ(lifecycle.TakePendingFault(), 0);
}

TEST(StoreSingle, ValuesBeyondTheSingleRangeOverflow) {
  // FLT_MAX is 2^128 - 2^104 and the next step would be 2^128, so this bound lies exactly halfway.
  // Rounding ties to even picks 2^128, which a single can't hold.
  const long double bound = 0x1p128L - 0x1p103L;  // the first magnitude that rounds to infinity
  struct Case {
    long double value;
    bool overflows;
  };
  // The row just below the bound relies on a long double with a 64-bit significand. In a plain
  // double, subtracting 2^64 here would round back to the bound itself, and the row would expect
  // the wrong outcome.
  const Case cases[] = {
      {0.0L, false},
      {3.0L, false},
      {1e-50L, false},  // underflow is silent
      {1e38L, false},
      {-1e38L, false},
      {static_cast<long double>(FLT_MAX), false},
      {bound - 0x1p64L, false},  // one extended step below: still rounds down to the largest single
      {bound, true},
      {-bound, true},
      {1e39L, true},
      {-1e39L, true},
      {1e306L, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    Lifecycle lifecycle;
    const float stored = lifecycle.StoreSingle(c.value);
    EXPECT_EQ(ErrorOfCheck(lifecycle), c.overflows ? 6 : 0);
    if (!c.overflows) {
      EXPECT_LE(std::fabs(stored), FLT_MAX);
      // The clamp matters for the row one step below the bound: converting it to double rounds it
      // up to the bound, which would become infinity as a float. fmin brings it back to FLT_MAX,
      // the value StoreSingle is expected to return.
      EXPECT_EQ(stored, static_cast<float>(std::fmin(static_cast<double>(c.value), FLT_MAX)));
    }
  }
}

TEST(StoreSingle, AStoreAfterAFaultKeepsTheFirst) {
  Lifecycle lifecycle;
  lifecycle.RecordNumericFault(NumericFault::DivisionByZero);
  // Alone this store would leave overflow, number 6, pending. The division by zero recorded before
  // it must survive, so the check gives 11.
  lifecycle.StoreSingle(1e39L);
  EXPECT_EQ(ErrorOfCheck(lifecycle), 11);
}

TEST(EndProgram, ThrowsProgramEnd) {
  Lifecycle lifecycle;
  EXPECT_THROW(lifecycle.EndProgram(), ProgramEnd);
}

// --- start-up checks ---------------------------------------------------------------

TEST(StartUp, TheFirstFailingCheckGivesItsMessage) {
  struct Case {
    unsigned osMajorVersion;
    bool storageObtained;
    const char* message;  // null: the program runs
  };
  // Version 2 is the lowest accepted and 1 the highest refused. The row {0, false} fails both
  // checks and expects the version message, which pins the order: version first, storage second.
  const Case cases[] = {
      {6, true, nullptr},
      {2, true, nullptr},
      {1, true, "Requires DOS #2.XX/3.XX"},
      {0, true, "Requires DOS #2.XX/3.XX"},
      {0, false, "Requires DOS #2.XX/3.XX"},
      {6, false, "Program too big to fit in memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.osMajorVersion);
    StartUpFacts facts;
    facts.osMajorVersion = c.osMajorVersion;
    facts.storageObtained = c.storageObtained;
    facts.coprocessorPresent = false;  // never demanded
    const auto failure = FailedStartUpCheck(facts);
    if (c.message) {
      // This has to be an ASSERT, since the next line dereferences the optional and that is
      // undefined when it is empty.
      ASSERT_TRUE(failure);
      EXPECT_EQ(*failure, c.message);
    } else {
      EXPECT_FALSE(failure);
    }
  }
}

TEST(StartUp, ThisKernelIsNewEnough) { EXPECT_GE(ReadOsMajorVersion(), 2u); }

// --- the program's frame around an application ----------------------------------------

using test::ClosedKeyboard;
using test::RecordingScreen;
using test::StepClock;
using test::RecordingConsole;

// The devices of a host that records what the program does with them.
struct FakeHost {
  // The lambda captures this, so the host must outlive the Program and stay at its address; the
  // tests therefore declare the host before the program. One StepClock fills two device slots, so
  // ticks, handler and divisor can be read from the same object.
  ProgramDevices Devices() {
    return ProgramDevices{screen, keyboard, clock, clock, console, [this](const Picture& picture, const Palette&) {
                            events.push_back("end picture");
                            endPicture = picture;
                          }};
  }

  // The screen and the end-picture callback write into this one list, which is what lets a test
  // compare the order of mode changes and the final picture.
  std::vector<std::string> events;
  RecordingScreen screen{events};
  ClosedKeyboard keyboard;
  StepClock clock;
  RecordingConsole console;
  Picture endPicture;
};

constexpr StartUpFacts kGoodFacts{6, true, true};

// The number of pixels of a colour in the cells of one text row.
int PixelsInRow(const Picture& picture, int row, std::uint8_t colour) {
  int count = 0;
  // Text rows count from 1 and are 14 pixel lines high, so row 21 covers y 280 to 293.
  for (int y = (row - 1) * 14; y < row * 14; ++y)
    for (int x = 0; x < kPictureWidth; ++x) count += picture.At(x, y) == colour;
  return count;
}

TEST(Program, AReportBeforeTheFirstScreenModeGoesToTheTerminal) {
  FakeHost host;
  // With mode 9 refused, SetScreenMode raises error 5 while the host is still in text mode. The
  // report then goes to the console text after a line break, and to the error stream without one.
  host.screen.offersMode9 = false;
  Program program(host.Devices());
  const int status = program.Run(
      [](ProgramServices& s) {
        s.lifecycle.At(1000);
        s.display.SetScreenMode(9);
        ADD_FAILURE() << "SetScreenMode returned without mode 9";
      },
      kGoodFacts);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.console.text, "\nError 5  at pgm-ctr: 1000 ");
  EXPECT_EQ(host.console.errors, std::vector<std::string>{"Error 5  at pgm-ctr: 1000 "});
}

TEST(Program, AReportInMode9IsDrawnInWhiteOnTheNextRowAndGoesToStandardError) {
  FakeHost host;
  Program program(host.Devices());
  const int status = program.Run(
      [](ProgramServices& s) {
        s.display.SetScreenMode(9);
        // Foreground 4 differs from the report's white 15, so the pixel counts below can tell
        // whether the report switched the colour itself.
        s.display.SetColors(4, 0);
        s.display.LocateCursor(20, 27);
        // The counter has to be set before the failing call, because the report prints the last
        // value given to At. ReadKeys(-1) then raises error 5 with the cursor on row 20, which
        // puts the report on row 21.
        s.lifecycle.At(2030);
        s.keys.ReadKeys(-1);
      },
      kGoodFacts);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(host.console.text, "");
  EXPECT_EQ(host.console.errors, std::vector<std::string>{"Error 5  at pgm-ctr: 2030 "});
  EXPECT_GT(PixelsInRow(host.endPicture, 21, 15), 0) << "the report is on row 21, in white";
  EXPECT_EQ(PixelsInRow(host.endPicture, 20, 15), 0);
  EXPECT_EQ(PixelsInRow(host.endPicture, 21, 4), 0) << "not in the foreground colour it found";
  EXPECT_EQ(host.events, (std::vector<std::string>{"mode 9", "end picture", "text mode"}));
}

TEST(Program, APendingNumericFaultIsReportedInsteadOfTheErrorRaised) {
  FakeHost host;
  Program program(host.Devices());
  program.Run(
      [](ProgramServices& s) {
        s.lifecycle.At(3040);
        // The store does not throw; it leaves overflow pending. The raise of error 5 that follows
        // ends the application, yet the report carries the pending 6.
        s.lifecycle.StoreSingle(1e39L);
        RaiseRunTimeError(5);
      },
      kGoodFacts);
  EXPECT_EQ(host.console.errors, std::vector<std::string>{"Error 6  at pgm-ctr: 3040 "});
}

TEST(Program, EndProgramLetsTheQueuedNotesPlayOutAndEndsWithStatus0) {
  FakeHost host;
  Program program(host.Devices());
  const int status = program.Run(
      [](ProgramServices& s) {
        s.toneOutput.EnqueueNote(1807, 1974, 281);
        s.lifecycle.EndProgram();
      },
      kGoodFacts);
  EXPECT_EQ(status, 0);
  // The note's two lengths add up to 1974 + 281 = 2255 ticks, so a smaller count would mean that
  // Run returned before the queue was empty.
  EXPECT_GE(host.clock.ticks_, 1974u + 281u);
  EXPECT_EQ(host.clock.handler_, nullptr) << "the time base is back at its ordinary rate";
  EXPECT_EQ(host.clock.divisor_, 0) << "the speaker is off";
  EXPECT_TRUE(host.console.errors.empty());
}

TEST(Program, ClosingEndsAtOnceWithTheSoundSilenced) {
  FakeHost host;
  Program program(host.Devices());
  const int status = program.Run(
      [](ProgramServices& s) {
        s.display.SetScreenMode(9);
        // The same note as in the test of EndProgram, but here the run ends through the closed
        // keyboard. The clock must stay at 0 ticks although a note is queued.
        s.toneOutput.EnqueueNote(1807, 1974, 281);
        s.keys.ReadKeys(1);  // the keyboard is closed
      },
      kGoodFacts);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.clock.ticks_, 0u) << "no note was played out";
  EXPECT_EQ(host.clock.handler_, nullptr);
  EXPECT_EQ(host.clock.divisor_, 0);
  EXPECT_EQ(host.events, (std::vector<std::string>{"mode 9", "end picture", "text mode"}));
}

TEST(Program, AnApplicationThatReturnsEndsNormally) {
  FakeHost host;
  Program program(host.Devices());
  EXPECT_EQ(program.Run([](ProgramServices&) {}, kGoodFacts), 0);
}

TEST(Program, AFailedStartUpCheckWritesItsMessageAndNeverRunsTheApplication) {
  struct Case {
    StartUpFacts facts;
    const char* message;
  };
  const Case cases[] = {
      {{1, true, true}, "Requires DOS #2.XX/3.XX"},
      {{6, false, true}, "Program too big to fit in memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeHost host;
    Program program(host.Devices());
    bool ran = false;
    EXPECT_EQ(program.Run([&](ProgramServices&) { ran = true; }, c.facts), 1);
    EXPECT_FALSE(ran);
    // The start-up message is written without the leading line break that a run-time error report
    // gets.
    EXPECT_EQ(host.console.text, c.message);
    EXPECT_EQ(host.console.errors, std::vector<std::string>{c.message});
    EXPECT_TRUE(host.events.empty()) << "the display was never touched";
  }
}

}  // namespace
}  // namespace hm
