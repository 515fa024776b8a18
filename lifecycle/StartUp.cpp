// SPDX-License-Identifier: GPL-2.0-or-later
#include "lifecycle/StartUp.hpp"

#include <sys/utsname.h>

#include <cctype>

namespace hm {
namespace {

// The oldest system the program runs on: major version 2.
constexpr unsigned kLowestOsMajorVersion = 2;
// This program computes without a co-processor of its own.
constexpr bool kDemandsCoprocessor = false;

}  // namespace

unsigned ReadOsMajorVersion() {
  utsname name{};
  if (uname(&name) != 0) return 0;
  unsigned major = 0;
  for (const char* c = name.release; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
    major = major * 10 + static_cast<unsigned>(*c - '0');
    if (major > 100000) break;  // no real release is this long; stop before wrapping
  }
  return major;
}

std::optional<std::string_view> FailedStartUpCheck(const StartUpFacts& facts) {
  if (facts.osMajorVersion < kLowestOsMajorVersion) return kOldSystemMessage;
  if (!facts.storageObtained) return kNoMemoryMessage;
  if (kDemandsCoprocessor && !facts.coprocessorPresent) return kNoCoprocessorMessage;
  return std::nullopt;
}

}  // namespace hm
