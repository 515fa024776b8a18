// SPDX-License-Identifier: GPL-2.0-or-later
// Process start: "harmonimeter --version" against a main that does nothing,
// linked the same way (bench/startup/TrivialMain.cpp), spawned in turn in one
// loop and timed apart. What is left over the peer is the program's own start.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the binary with its output thrown away; true when it exits with 0.
bool Spawn(const char* binary, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), binary);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int status = 0;
  const bool ran = posix_spawn(&pid, binary, &actions, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid;
  posix_spawn_file_actions_destroy(&actions);
  return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_StartupOverTrivialMain(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Clock::duration programTime{}, trivialTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!Spawn(HM_BINARY, {"--version"})) state.SkipWithError("harmonimeter --version failed");
    const auto middle = Clock::now();
    if (!Spawn(HM_TRIVIAL_BINARY, {})) state.SkipWithError("the trivial main failed");
    const auto end = Clock::now();
    programTime += middle - start;
    trivialTime += end - middle;
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["versionMs"] = ms(programTime);
  state.counters["trivialMs"] = ms(trivialTime);
  state.counters["overTrivialMs"] = ms(programTime - trivialTime);
}
BENCHMARK(BM_StartupOverTrivialMain)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
