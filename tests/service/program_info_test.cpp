/*
 * Tests the process-information helpers: the executable's path, folder and base name, the
 * ten-digit version text built from the four version macros, and the debugger check that gates
 * SaveDebugDump. The debugger test forks a child for each case, so tracing never touches the test
 * process itself. Each child reports why it failed through its exit code, and RunInChild turns a
 * refused PTRACE_TRACEME into -1 so that the traced case is skipped rather than failed.
 */
#include "service/program_info.h"

#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace morvik {
namespace {

TEST(ProgramInfo, NamesTheRunningExecutableAndItsFolder) {
  EXPECT_TRUE(fs::equivalent(ExecutablePath(), "/proc/self/exe"));
  EXPECT_EQ(ProgramFolder(), ExecutablePath().parent_path());
  EXPECT_EQ(ExecutableBaseName(), "program_info_test");
}

TEST(GetFileVersionText, GivesTenDigitsForThisProgramAndNothingForOtherFiles) {
  char expected[32];
  std::snprintf(expected, sizeof expected, "%02d%02d%02d%04d", MORVIK_VERSION_MAJOR,
                MORVIK_VERSION_MINOR, MORVIK_VERSION_PATCH, MORVIK_VERSION_TWEAK);
  const struct {
    std::string path, expected;
  } cases[] = {
      {"", expected},
      {ExecutablePath().string(), expected},
      {"/proc/self/exe", expected},
      {"/bin/sh", ""},
      {"/nao/existe.exe", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileVersionText(c.path), c.expected) << "path \"" << c.path << "\"";
  }
}

// Runs `check` in a child process, traced by this process when `traced`; returns the child's
// exit code, or -1 when tracing is not permitted here.
int RunInChild(bool traced, int (*check)()) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Exit code 99 marks a refused ptrace, so check() must never return 99 itself;
    // CheckDebuggerAndDump returns only 0 to 3.
    if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(99);
    _exit(check());
  }
  int status = 0;
  // -2 covers a failed fork, a failed wait and a child ended by a signal, and it can never equal
  // the expected 0.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == 99 ? -1 : WEXITSTATUS(status);
}

// 0: the debugger state is `expected` and a dump was written exactly when one is attached.
template <bool kExpectAttached>
int CheckDebuggerAndDump() {
  if (IsDebuggerAttached() != kExpectAttached) return 1;
  // The pid in the name keeps the two children's dump files apart.
  const std::string name = "program_info_test_dump_" + std::to_string(getpid()) + ".json";
  const fs::path path = ProgramFolder() / name;
  SaveDebugDump(name, "{\"a\":1}");
  const bool written = fs::exists(path);
  std::ostringstream content;
  // When no dump was written, the file does not open and content stays empty.
  content << std::ifstream(path, std::ios::binary).rdbuf();
  std::error_code ec;
  // The error_code overload keeps a missing file from throwing.
  fs::remove(path, ec);
  if (written != kExpectAttached) return 2;
  if (written && content.str() != "{\"a\":1}") return 3;
  return 0;
}

TEST(IsDebuggerAttached, FollowsTheTracerAndGatesDebugDumps) {
  EXPECT_EQ(RunInChild(false, CheckDebuggerAndDump<false>), 0);
  const int traced = RunInChild(true, CheckDebuggerAndDump<true>);
  if (traced == -1) GTEST_SKIP() << "ptrace is not permitted here";
  EXPECT_EQ(traced, 0);
}

}  // namespace
}  // namespace morvik
