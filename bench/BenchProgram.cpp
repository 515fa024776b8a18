// SPDX-License-Identifier: GPL-2.0-or-later
// The whole program from start to its orderly end, headless: as a process
// (start-up of the binary included) and in-process (the services and the tuner
// on the headless host).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ContactLines.hpp"
#include "app/TunerApplication.hpp"
#include "lifecycle/Program.hpp"
#include "hosts/headless/HeadlessHost.hpp"

extern char** environ;

namespace {

// One run of the binary with these arguments; the exit status.
int RunBinary(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  std::string binary = HM_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, HM_BINARY, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The binary: the main menu drawn, key 3, the end.
void BM_ProcessMainMenuThenExit(benchmark::State& state) {
  for (auto _ : state) {
    if (RunBinary({"--headless", "--keys", "3"}) != 0) state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_ProcessMainMenuThenExit)->Unit(benchmark::kMillisecond);

int RunInProcess(const std::string& script) {
  hm::HeadlessSettings settings;
  settings.script = hm::ParseKeyScript(script);
  hm::HeadlessHost host(std::move(settings));
  return host.Execute([&] {
    hm::Program program(host.Devices());
    return program.Run(hm::TunerApplication(hm::DefaultContactLines()));
  });
}

// In-process: the main menu, key 3, the end.
void BM_InProcessMainMenuThenExit(benchmark::State& state) {
  for (auto _ : state) {
    if (RunInProcess("3") != 0) state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_InProcessMainMenuThenExit)->Unit(benchmark::kMillisecond);

// In-process: the tuning screen, string 1's note (3.87 s of virtual time with
// its silent tail), back to the menu and out.
void BM_InProcessOneNoteThenExit(benchmark::State& state) {
  for (auto _ : state) {
    if (RunInProcess("2,1,7,3") != 0) state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_InProcessOneNoteThenExit)->Unit(benchmark::kMillisecond);

}  // namespace
