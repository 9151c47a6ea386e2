/*
 * Exercises WriteLog and WriteServiceLog. Each appends a CR LF line with a millisecond time stamp,
 * in Windows-1252, to a daily file named after the date and the executable inside a log folder.
 * Each also mirrors a line with the regional date to stderr. LogTest points the folder at a fresh
 * temporary directory through SetLogFolderForTesting. TearDown restores the default folder and the
 * regional settings. The last test copies the test executable under another name and spawns it
 * with an environment variable, so the static initializer below writes one line from the program's
 * own folder and exits.
 */
#include "service/log.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "service/date_time.h"
#include "service/log_testing.h"
#include "service/program_info.h"
#include "service/regional_settings.h"
#include "service/text_encoding.h"
#include "support/temp_dir.h"

// Declared so the current environment can be copied for posix_spawn.
extern char** environ;

namespace fs = std::filesystem;

namespace morvik {
namespace {

using testing::ReadFile;

// When started with this variable, the test executable writes one log line as an ordinary
// program would (into its own program folder) and exits before any test runs.
constexpr const char* kChildTextVariable = "MORVIK_LOG_TEST_CHILD_TEXT";

// Runs during static initialization, before main and any test. std::_Exit skips atexit handlers
// and static destructors, so the child ends right after writing its line with status 0, which the
// parent checks.
[[maybe_unused]] const bool kRanAsChild = [] {
  if (const char* text = std::getenv(kChildTextVariable)) {
    WriteLog(text);
    std::_Exit(0);
  }
  return false;
}();

// Eight zero-padded digits, year then month then day, the prefix the log file names use.
std::string DayText(const DateTime& t) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year, t.month, t.day);
  return buffer;
}

// File name -> content of every file in the folder.
std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  // A missing folder gives an empty map, so the tests fail on the file count rather than on an
  // exception.
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// The lines of a log file; fails the test when the file does not end in CR LF or holds a bare
// CR or LF.
std::vector<std::string> SplitCrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < content.size()) {
    const auto end = content.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log content does not end in CR LF: " << content.substr(start);
      break;
    }
    const std::string line = content.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "morvik_log_test_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, giving each test its own root.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The log folder does not exist yet, so the writer must create it on the first line.
    SetLogFolderForTesting(LogFolder());
  }

  void TearDown() override {
    // An empty path returns the logger to its default folder for later tests.
    SetLogFolderForTesting({});
    RegionalSettings::SetCurrent(savedSettings_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  fs::path LogFolder() const { return root_ / "log"; }

  // Writes through `write` and returns the only log file's name and content.
  std::pair<std::string, std::string> WriteOneLine(void (*write)(const std::string&) noexcept,
                                                   const std::string& text,
                                                   std::string* expectedName) {
    // The day is sampled before and after the write, so a run crossing midnight accepts either
    // date's file name.
    const std::string before = DayText(DateTime::Today());
    write(text);
    const std::string after = DayText(DateTime::Today());
    const auto files = ReadFolder(LogFolder());
    EXPECT_EQ(files.size(), 1u);
    if (files.empty()) return {};
    const auto& [name, content] = *files.begin();
    const std::string suffix = "_" + ExecutableBaseName() + ".log";
    *expectedName = name == after + suffix ? after + suffix : before + suffix;
    return {name, content};
  }

  fs::path root_;
  // Captured when the fixture is built, before any test changes the current settings.
  RegionalSettings savedSettings_ = RegionalSettings::Current();
};

TEST_F(LogTest, WriteLogAppendsTimedLineToTheDailyFileOfTheExecutable) {
  std::string expectedName;
  const auto [name, content] = WriteOneLine(WriteLog, "ERRO AO CRIAR LEITURA RPS", &expectedName);
  EXPECT_EQ(name, expectedName);
  const auto lines = SplitCrLfLines(content);
  ASSERT_EQ(lines.size(), 1u) << content;
  EXPECT_TRUE(std::regex_match(lines[0],
                               std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d - ERRO AO CRIAR LEITURA RPS)")))
      << lines[0];
}

TEST_F(LogTest, WriteServiceLogPutsNfseMarkerRightAfterTheTime) {
  std::string expectedName;
  const auto [name, content] = WriteOneLine(WriteServiceLog, "INICIANDO VALIDADOR RPS",
                                            &expectedName);
  EXPECT_EQ(name, expectedName);
  const auto lines = SplitCrLfLines(content);
  ASSERT_EQ(lines.size(), 1u) << content;
  EXPECT_TRUE(std::regex_match(
      lines[0], std::regex(R"(\d\d:\d\d:\d\d\.\d\d\d\[NFSE\] - INICIANDO VALIDADOR RPS)")))
      << lines[0];
}

// The files are concatenated so both lines are found even if midnight splits them.
TEST_F(LogTest, LaterLinesAreAppendedInWindows1252) {
  WriteLog("primeira");
  WriteLog("não");
  std::string content;
  for (const auto& [name, text] : ReadFolder(LogFolder())) content += text;
  const auto lines = SplitCrLfLines(content);
  ASSERT_EQ(lines.size(), 2u) << content;
  // substr(12) skips the HH:MM:SS.mmm stamp. The UTF-8 "ã" of the source must be stored as the
  // single Windows-1252 byte E3.
  EXPECT_EQ(lines[0].substr(12), " - primeira");
  EXPECT_EQ(lines[1].substr(12), " - n\xE3o");
}

TEST_F(LogTest, DebuggerTextCarriesTheRegionalDateAndLongTime) {
  const struct {
    const char* name;
    RegionalSettings settings;
    // Positional printf arguments let one call order the fields differently for each case.
    const char* dateFormat;  // day, month, year arguments in that order
  } cases[] = {
      {"Brazilian", RegionalSettings::Brazilian(), "%1$02d/%2$02d/%3$04d"},
      {"English", RegionalSettings::English(), "%2$02d/%1$02d/%3$04d"},
  };
  for (const auto& c : cases) {
    RegionalSettings::SetCurrent(c.settings);
    const auto expectedDate = [&](const DateTime& t) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, c.dateFormat, t.day, t.month, t.year);
      return std::string(buffer);
    };
    // As in WriteOneLine, either the day before or the day after the write is accepted.
    const std::string before = expectedDate(DateTime::Today());
    ::testing::internal::CaptureStderr();
    WriteLog("texto do depurador");
    const std::string captured = ::testing::internal::GetCapturedStderr();
    const std::string after = expectedDate(DateTime::Today());

    std::smatch match;
    // The stderr text has seconds without milliseconds and ends in a bare LF, unlike the file
    // lines.
    ASSERT_TRUE(std::regex_match(
        captured, match,
        std::regex(R"((\d\d/\d\d/\d\d\d\d) \d\d:\d\d:\d\d - texto do depurador\n)")))
        << c.name << ": " << captured;
    EXPECT_TRUE(match[1] == before || match[1] == after) << c.name << ": " << captured;
  }
}

TEST_F(LogTest, CreatesMissingParentFolders) {
  // Two parents above the log folder are missing as well.
  const fs::path deep = root_ / "a" / "b" / "log";
  SetLogFolderForTesting(deep);
  WriteLog("linha");
  const auto files = ReadFolder(deep);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(SplitCrLfLines(files.begin()->second).size(), 1u);
}

TEST_F(LogTest, FolderThatCannotBeCreatedDropsTheLineAndStillSendsTheDebuggerText) {
  // A regular file stands where the folder, or one of its parents, should be.
  const struct {
    const char* what;
    fs::path blocker, folder;
  } cases[] = {
      {"file named log", root_ / "log", root_ / "log"},
      {"file as a parent", root_ / "arquivo", root_ / "arquivo" / "log"},
  };
  // Each case blocks creation with a regular file. The write must not throw, must leave the
  // blocker's content as it was, and must still print to stderr.
  for (const auto& c : cases) {
    // The temporary stream writes and closes at the end of the statement, before the log write.
    std::ofstream(c.blocker, std::ios::binary) << "conteudo";
    SetLogFolderForTesting(c.folder);
    ::testing::internal::CaptureStderr();
    WriteLog("linha perdida");
    const std::string captured = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(captured.find(" - linha perdida\n"), std::string::npos) << c.what << ": " << captured;
    EXPECT_TRUE(fs::is_regular_file(c.blocker)) << c.what;
    EXPECT_EQ(ReadFile(c.blocker), "conteudo") << c.what;
  }
}

TEST_F(LogTest, ConcurrentWritersNeitherInterleaveNorLoseLines) {
  constexpr int kThreads = 16;
  constexpr int kLinesPerThread = 200;
  // The 300-character padding makes each line long enough that writes from different threads would
  // show if they interleaved.
  const std::string padding(300, 'x');
  const auto textOf = [&](int thread, int line) {
    return "thread " + std::to_string(thread) + " line " + std::to_string(line) + " ação " +
           padding;
  };
  {
    // jthreads join when this block ends, so every write is done before the folder is read.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&, t] {
        for (int l = 0; l < kLinesPerThread; ++l) {
          if (l % 2 == 0) {
            WriteLog(textOf(t, l));
          } else {
            WriteServiceLog(textOf(t, l));
          }
        }
      });
    }
  }

  std::map<std::string, int> expected;
  for (int t = 0; t < kThreads; ++t) {
    // Each text must appear exactly once, in its Windows-1252 form. A lost line or a duplicate
    // changes the counts.
    for (int l = 0; l < kLinesPerThread; ++l) expected[Utf8ToAnsi(textOf(t, l))] = 1;
  }
  std::map<std::string, int> seen;
  const std::regex lineFormat(R"(\d\d:\d\d:\d\d\.\d\d\d(\[NFSE\])? - (.*))");
  for (const auto& [name, content] : ReadFolder(LogFolder())) {  // two files past midnight
    for (const auto& line : SplitCrLfLines(content)) {
      std::smatch match;
      // A line broken by interleaving fails this match or the CR LF split.
      ASSERT_TRUE(std::regex_match(line, match, lineFormat)) << line;
      ++seen[match[2]];
    }
  }
  EXPECT_EQ(seen, expected);
}

TEST(LogProgram, WritesToLogFolderBesideTheExecutableNamedAfterIt) {
  std::string pattern = (fs::temp_directory_path() / "morvik_log_prog_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // The log file is named after the base name without ".exe", as the regex below requires.
  const fs::path program = folder / "OutroServico.exe";
  fs::copy_file(ExecutablePath(), program);
  // Adds owner permissions so the copy can be run.
  fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);

  const std::string variable = std::string(kChildTextVariable) + "=linha do programa";
  std::vector<char*> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
  // The variable goes after the inherited entries, and the array ends with a null pointer as
  // posix_spawn requires.
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);
  std::string programText = program.string();
  char* argv[] = {programText.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, programText.c_str(), nullptr, nullptr, argv, environment.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

  const auto files = ReadFolder(folder / "log");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files.begin()->first, std::regex(R"(\d{8}_OutroServico\.log)")))
      << files.begin()->first;
  const auto lines = SplitCrLfLines(files.begin()->second);
  ASSERT_EQ(lines.size(), 1u);
  // Skips the 12-character time stamp.
  EXPECT_EQ(lines[0].substr(12), " - linha do programa");

  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace morvik
