// SPDX-License-Identifier: GPL-2.0-or-later
// The program's files are whole or absent: a write that fails leaves nothing
// and says why; a signal during a long run leaves a valid WAV of what was
// rendered, with an honest length; the WAV stream on standard output; failed
// writes to standard output.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/BinaryRun.hpp"
#include "tests/WavLayout.hpp"

namespace hm {
namespace {

namespace fs = std::filesystem;
using binary_test::BinaryTest;
using binary_test::ReadFile;
using binary_test::Result;

// The signals that stop a run with its files completed.
constexpr int kStopSignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGPIPE, SIGQUIT, SIGUSR1,
                                SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

// Ten hours of virtual time in the key script.
std::string TenHours() {
  std::string keys;
  for (int hour = 0; hour < 10; ++hour) keys += "wait=3600000,";
  return keys;
}

class WholeFiles : public BinaryTest {
 protected:
  // The names the run left in the folder, besides the captured output.
  std::vector<std::string> LeftBehind() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name != "stdout" && name != "stderr") names.push_back(name);
    }
    return names;
  }

  // The size of the largest regular file of the test's folder the child
  // holds open (its temporary has no name to look at, but its descriptor
  // does). Not the bytes it has written in all (a sanitizer's runtime writes
  // too), nor files of any folder (before its exec the child holds the test's
  // own).
  std::uintmax_t WrittenBytes(pid_t child) const {
    std::uintmax_t largest = 0;
    std::error_code error;
    const std::string inFolder = fs::weakly_canonical(folder_).string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
      const fs::path target = fs::read_symlink(entry.path(), error);
      if (error || target.string().rfind(inFolder, 0) != 0) continue;
      struct stat status {};
      if (::stat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode))
        largest = std::max<std::uintmax_t>(largest, static_cast<std::uintmax_t>(status.st_size));
    }
    return largest;
  }

  bool WaitForWriting(pid_t child, std::uintmax_t bytes) const {
    for (int i = 0; i < 1000; ++i) {
      if (WrittenBytes(child) >= bytes) return true;
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
        return false;
      ::usleep(10'000);
    }
    return false;
  }

  // Starts the binary in the folder with stdout and stderr into files, the
  // stop signals at their defaults and a 64 MB limit on the files it writes.
  // Those of ignored are ignored instead, as nohup and trap '' leave them.
  pid_t Start(const std::vector<std::string>& arguments, const std::vector<int>& ignored = {}) {
    std::vector<char*> argv{const_cast<char*>(HM_BINARY)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string out = (folder_ / "stdout").string(), err = (folder_ / "stderr").string();
    const pid_t child = ::fork();
    if (child == 0) {
      for (int signal : kStopSignals) std::signal(signal, SIG_DFL);
      for (int signal : ignored) std::signal(signal, SIG_IGN);
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64 << 20, 64 << 20};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const int outFile = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (outFile < 0 || errFile < 0 || ::chdir(folder_.c_str()) != 0) ::_exit(126);
      ::dup2(outFile, STDOUT_FILENO);
      ::dup2(errFile, STDERR_FILENO);
      ::execv(HM_BINARY, argv.data());
      ::_exit(127);
    }
    return child;
  }
};

TEST_F(WholeFiles, AFailedWriteLeavesNoFileAndGivesTheSystemsReason) {
  struct Case {
    const char* name;
    const char* arguments;
    const char* limit;  // shell commands before the binary
    int status;
    std::string says;   // all of stderr
  };
  const std::string sizeLimit100k = "trap '' XFSZ; ulimit -f 100;", sizeLimit1k = "trap '' XFSZ; ulimit -f 1;";
  const Case cases[] = {
      {"tuner WAV", "--headless --keys 2,1,7,3 --wav f.wav", sizeLimit100k.c_str(), 1,
       "harmonimeter: cannot write f.wav: File too large\n"},
      {"play WAV", "play --wav q.wav 'l1 c c c c'", sizeLimit100k.c_str(), 1,
       "harmonimeter: cannot write q.wav: File too large\n"},
      {"past the size limit, SIGXFSZ at its default", "play --wav q.wav 'l1 c c c c'", "ulimit -f 100;", 1,
       "harmonimeter: cannot write q.wav: File too large\n"},
      {"end picture", "--headless --keys 3 --snap-end end.png", sizeLimit1k.c_str(), 1,
       "harmonimeter: cannot write end.png: File too large\n"},
      {"snapshot", "--headless --keys 2,snap=tuning,7,3", sizeLimit1k.c_str(), 1,
       "harmonimeter: cannot write ./tuning.png: File too large\n"},
      {"WAV on a full device", "--headless --keys 3 --wav /dev/full", "", 1,
       "harmonimeter: cannot write /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = Run(c.arguments, c.limit);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.says);
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{});
    for (const std::string& name : LeftBehind()) fs::remove(folder_ / name);
  }
}

// Stopped in the middle of ten hours of virtual time, the program completes the
// WAV with the sound so far and ends with the shell's status for the signal.
TEST_F(WholeFiles, ASignalDuringALongRunLeavesAValidWavOfWhatWasRendered) {
  for (const int signal : kStopSignals) {
    SCOPED_TRACE(signal);
    const std::string wav = (folder_ / "long.wav").string();
    const pid_t child = Start({"--headless", "--rate", "8000", "--wav", wav, "--keys", TenHours()});
    ASSERT_GT(child, 0);
    const bool writing = WaitForWriting(child, 1 << 20);
    ::kill(child, signal);
    int raw = 0;
    ASSERT_EQ(::waitpid(child, &raw, 0), child);
    ASSERT_TRUE(writing) << ReadFile(folder_ / "stderr");
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + signal);
    const std::string err = ReadFile(folder_ / "stderr");
    EXPECT_EQ(err.rfind(std::string("harmonimeter: stopped by SIG") + ::sigabbrev_np(signal) + ";", 0), 0u) << err;
    EXPECT_NE(err.find(wav + " holds the first "), std::string::npos) << err;

    const std::string bytes = ReadFile(wav);
    const auto layout = wav_test::ParseWavLayout(bytes);
    ASSERT_TRUE(layout);
    EXPECT_GE(bytes.size(), std::size_t{1} << 20);
    EXPECT_EQ(layout->dataSize, bytes.size() - layout->dataOffset) << "the header's length is the samples present";
    EXPECT_EQ(layout->riffSize, bytes.size() - 8);
    EXPECT_EQ(LeftBehind(), std::vector<std::string>{"long.wav"});
    fs::remove(wav);
  }
}

// SIGKILL cannot be caught: the temporary, which has no name, goes with the
// process. A signal ignored as the program starts stays ignored.
TEST_F(WholeFiles, SigkillLeavesNothingAndIgnoredSignalsStayIgnored) {
  const std::string wav = (folder_ / "long.wav").string();
  pid_t child = Start({"--headless", "--rate", "8000", "--wav", wav, "--keys", TenHours()});
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitForWriting(child, 1 << 20));
  ::kill(child, SIGKILL);
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  EXPECT_TRUE(WIFSIGNALED(raw));
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{});

  child = Start({"--headless", "--rate", "8000", "--wav", wav, "--keys", TenHours()}, {SIGUSR1, SIGPIPE});
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitForWriting(child, 1 << 20));
  ::kill(child, SIGUSR1);
  ::kill(child, SIGPIPE);
  EXPECT_TRUE(WaitForWriting(child, 4 << 20)) << "ended by an ignored signal";
  ::kill(child, SIGTERM);
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{"long.wav"});
}

// Waiting to open a FIFO that has no reader, SIGTERM stops the program as it
// stops a run.
TEST_F(WholeFiles, SigtermWhileWaitingForAFifosReaderGivesItsStatus) {
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t child = Start({"--headless", "--keys", "3", "--wav", fifo});
  ASSERT_GT(child, 0);
  // Blocked in open: its wait channel says so once it is there.
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/wchan");
    std::string where;
    stat >> where;
    if (where.find("partner") != std::string::npos || where.find("fifo") != std::string::npos) break;
    ::usleep(10'000);
  }
  ::kill(child, SIGTERM);
  int raw = 0;
  ASSERT_EQ(::waitpid(child, &raw, 0), child);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_EQ(ReadFile(folder_ / "stderr"), "harmonimeter: stopped by SIGTERM\n");
}

// A reader that goes away (head) stops the run as SIGTERM does: the other
// files are completed, and the status tells of SIGPIPE.
TEST_F(WholeFiles, AReaderThatGoesAwayStopsTheRunWithItsFilesComplete) {
  const std::string command = "cd '" + folder_.string() + "' && bash -c \"'" HM_BINARY
                              "' --headless --rate 8000 --keys " + TenHours() +
                              " --wav - --snap-end end.png 2>stderr </dev/null | head -c 100000 >/dev/null;"
                              " exit \\${PIPESTATUS[0]}\"";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 128 + SIGPIPE);
  EXPECT_EQ(ReadFile(folder_ / "stderr"),
            "harmonimeter: cannot write to standard output: Broken pipe\nharmonimeter: stopped by SIGPIPE\n");
  EXPECT_EQ(binary_test::ReadPng(folder_ / "end.png").width, 640);
  EXPECT_EQ(LeftBehind(), std::vector<std::string>{"end.png"});
}

TEST_F(WholeFiles, OnStandardOutputTheWavIsAStreamOfUnknownLength) {
  ASSERT_EQ(Run("play --wav f.wav --rate 22050 'l8 cdefgab'").status, 0);
  ASSERT_EQ(Run("play --wav - --rate 22050 'l8 cdefgab'").status, 0);
  const std::string stream = ReadFile(folder_ / "stdout");
  const auto layout = wav_test::ParseWavLayout(stream);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->pcm);
  EXPECT_EQ(layout->sampleRate, 22050u);
  EXPECT_EQ(layout->dataOffset, 44u);
  EXPECT_EQ(layout->riffSize, wav_test::kUnknownSize);
  EXPECT_EQ(layout->dataSize, wav_test::kUnknownSize);
  std::uint32_t rate = 0;
  const auto fromFile = binary_test::ReadWav(folder_ / "f.wav", rate);
  const auto fromStream = binary_test::ReadWav(folder_ / "stdout", rate);
  EXPECT_GT(fromFile.size(), 22050u);
  EXPECT_EQ(fromStream, fromFile) << "the same samples either way";
}

TEST_F(WholeFiles, AFailedWriteToStandardOutputGivesStatus1) {
  for (const char* arguments : {"--help", "--version", "play --help", "play --entries --wav e.wav c",
                                "play --wav - c", "--headless --keys 3 --wav -"}) {
    SCOPED_TRACE(arguments);
    const Result result = Run(arguments, "", "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "harmonimeter: cannot write to standard output: No space left on device\n");
  }
}

// Started with standard output or error closed, the program writes its lines
// nowhere, never into the WAV file that would take the descriptor's number.
TEST_F(WholeFiles, AClosedStandardOutputOrErrorTakesNoOutputFile) {
  ASSERT_EQ(Run("play --wav in.wav 'l4 a'").status, 0);
  struct Case {
    const char* name;
    std::string command;  // after the binary
    int status;
  };
  const Case cases[] = {
      {"--print with standard output closed", "listen --headless --input-wav in.wav --print --wav out.wav >&- 2>err", 1},
      {"an error report with standard error closed", "--headless --keys 1,text=1E39,enter --wav out.wav 2>&- >/dev/null", 1},
      {"both closed", "listen --headless --input-wav in.wav --print --wav out.wav >&- 2>&-", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string command = "cd '" + folder_.string() + "' && '" HM_BINARY "' " + c.command + " </dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
    const std::string bytes = ReadFile(folder_ / "out.wav");
    const auto layout = wav_test::ParseWavLayout(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->dataOffset + layout->dataSize, bytes.size()) << "nothing but the samples in the file";
    EXPECT_EQ(layout->riffSize, bytes.size() - 8);
    fs::remove(folder_ / "out.wav");
  }
  EXPECT_EQ(ReadFile(folder_ / "err"), "harmonimeter: cannot write to standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace hm
