// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way a service reports that it cannot do what it was asked: it throws
// a RunTimeError carrying the run-time error number. The lifecycle catches it in
// one place, writes the report and ends the program; no service returns error codes.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace hm {

// Run-time error numbers raised by the services.
inline constexpr std::uint16_t kIllegalFunctionCall = 5;  // bad argument, macro string or operation
inline constexpr std::uint16_t kOverflow = 6;             // a value too large for its format
inline constexpr std::uint16_t kOutOfMemory = 7;          // the area fill ran out of room
inline constexpr std::uint16_t kDivisionByZero = 11;
inline constexpr std::uint16_t kOutOfStringSpace = 14;    // no room for a new text

class RunTimeError : public std::exception {
 public:
  explicit RunTimeError(std::uint16_t number) noexcept : number_(number) {}
  std::uint16_t Number() const noexcept { return number_; }
  const char* what() const noexcept override { return "run-time error"; }

 private:
  std::uint16_t number_;
};

// Throws RunTimeError(number); never returns.
[[noreturn]] inline void RaiseRunTimeError(std::uint16_t number) { throw RunTimeError(number); }

// Thrown out of any wait when the host is going away (the window was closed, or
// the headless key script ran out while the program waits for a key). The
// lifecycle ends the program at once: sound silenced, exit status 0.
class ProgramClosed : public std::exception {
 public:
  const char* what() const noexcept override { return "program closed by the host"; }
};

// Thrown when a file the program was asked to write cannot be written; the
// text names the file and the reason. The lifecycle reports it on standard
// error and ends the program with status 1.
class OutputError : public std::runtime_error {
 public:
  explicit OutputError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace hm
