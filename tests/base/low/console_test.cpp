/*
 * Tests the console layer and the desktop menu entries that replace program groups. Escape
 * sequences are sent to a pseudo-terminal, where they must be carried out, and to files, where
 * they must vanish from the text. The entry points for fixed-length text get buffers prefilled
 * with a marker character, so that a stray terminator shows. For the program groups, small readers
 * undo the escaping of desktop files, and the results are compared with the original items.
 */
#include "base/low/console.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imptime.h"
#include "base/low/process.h"
#include "console_pty.h"
#include "testsupport.h"

namespace console_test {

namespace {

TEST(Console, TheTerminalIsTheConsole) {
  // Creating the console twice, or again after destroying it, succeeds each time.
  EXPECT_EQ(CreateConsole(), 1);
  EXPECT_EQ(CreateConsole(), 1);
  EXPECT_EQ(DestroyConsole(), 1);
  EXPECT_EQ(CreateConsole(), 1);
  EXPECT_EQ(IsWin32s(), 0);
  int gdi = 0, user = 0;
  EXPECT_EQ(GetResUse(&gdi, &user), 1);
  EXPECT_EQ(gdi, 100);
  EXPECT_EQ(user, 100);
}

TEST(Console, SystemVersionFromTheKernelRelease) {
  utsname u;
  ASSERT_EQ(uname(&u), 0);
  unsigned major = 0, minor = 0, patch = 0;
  // A release such as "5.15.0-generic" gives 5, 15 and 0; scanning stops at the first character
  // that does not fit. Parts that are absent stay 0.
  std::sscanf(u.release, "%u.%u.%u", &major, &minor, &patch);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%u.%u (Build: %u)", major, minor, patch);

  const char* name = nullptr;
  const char* version = nullptr;
  EXPECT_EQ(ZYQGetOSVersion(&name, &version), 101);
  EXPECT_STREQ(name, u.sysname);
  EXPECT_STREQ(version, expected);
  // Both output pointers may be null; the return value is the same.
  EXPECT_EQ(ZYQGetOSVersion(nullptr, nullptr), 101);

  char* sysVersion = nullptr;
  char* sysName = IMPGetSysName(nullptr, &sysVersion);
  EXPECT_EQ(TakeText(sysName), u.sysname);
  EXPECT_EQ(TakeText(sysVersion), expected);
}

TEST(Console, EnvironmentEntryPoint) {
  ScopedEnv env("ZYQ_CONSOLE_VALUE", "abcdefgh");
  std::string padded = "ZYQ_CONSOLE_VALUE";
  // Pads the name with blanks to 80 characters, as a fixed-length text would arrive. The name ends
  // at the first blank or, as a later case shows, at a semicolon.
  padded.resize(80, ' ');
  struct Case {
    std::string name;
    int capacity;
    int length;
    std::string value;
  } cases[] = {
      {padded, 5, 5, "abcde"},
      {padded, 20, 8, "abcdefgh"},
      {"ZYQ_CONSOLE_VALUE;other", 3, 3, "abc"},
      {"ZYQ_CONSOLE_NONE", 20, -1, ""},
  };
  for (const auto& c : cases) {
    char value[32];
    std::memset(value, 'X', sizeof value);
    int capacity = c.capacity, length = 0;
    impenv_(c.name.c_str(), value, &capacity, &length);
    // The length is the number of characters written: 5 when the capacity of 5 cuts "abcdefgh"
    // short, 8 when it fits. For an unknown variable it is -1 and the buffer stays untouched.
    EXPECT_EQ(length, c.length) << c.name;
    size_t n = c.value.size();
    EXPECT_EQ(std::string(value, n), c.value) << c.name;
    EXPECT_EQ(value[n], 'X') << "no terminator: " << c.name;
  }
}

TEST(Console, TimeEntryPointWritesSixteenCharacters) {
  for (int code : {0, 13}) {
    char text[20];
    std::memset(text, 'X', sizeof text);
    imptme_(text, &code);
    std::string now = IMPTime(nullptr, code);
    // Brings the expected text to exactly 16 characters, filling with zero bytes if IMPTime
    // returns fewer. The marker at index 16 must survive.
    now.resize(16, '\0');
    EXPECT_EQ(std::string(text, 16), now) << code;
    EXPECT_EQ(text[16], 'X') << code;
  }
}

// On a terminal each sequence is carried out (written in its plain
// terminal form); a malformed one ends the text with -1 after what came
// before it.
TEST(EscapeInterpreter, CarriesSequencesOutOnATerminal) {
  IN_FRESH_PROCESS([] {
    ConsolePty out(1);
    ASSERT_TRUE(out.ok());
    struct Case {
      std::string text;
      std::string shown;
      int result;
    } cases[] = {
        {"ab\033[2Jcd", "ab\033[2Jcd", 0},
        {"\033[J\033[K", "\033[2J\033[2K", 0},
        {"\033[12;40H", "\033[12;40H", 0},
        {"\033[5F", "\033[5;1H", 0},
        {"\033[H", "\033[H", 0},
        {"\033[3A\033[2B\033[4C\033[1D\033[0A", "\033[3A\033[2B\033[4C\033[1D", 0},
        {"\033[0m", "", 0},  // nothing saved yet
        {"\033[7mrev\033[0m", "\033[7mrev\033[27m", 0},
        {"\033[s\033[u", "\0337\0338", 0},
        {"\033[6n", "", 0},
        {"x\033[1234Ay", "x", -1},
        {"x\033Ay", "x", -1},
        {"x\033", "x", -1},
        {"\033[1;2A", "", -1},
        {"\033[1;2;3H", "", -1},
        {"\033[5n", "", -1},
        {"\033[q", "", -1},
        {"\033[12", "", -1},
    };
    // The order of the cases matters: a bare reset prints nothing as long as no attribute has been
    // switched on, so it comes before the case with reverse video. The reset there sends just the
    // code that ends reverse video.
    for (const auto& c : cases) {
      EXPECT_EQ(AParse(c.text.c_str()), c.result) << c.text;
      // Reading also empties the terminal, so each comparison sees the output of its own case
      // alone.
      EXPECT_EQ(out.Shown(), c.shown) << c.text;
    }
    // Console output of the disk layer goes the same way.
    EXPECT_EQ(DKPrintf("\033[2J%s", "x"), 0);
    EXPECT_EQ(out.Shown(), "\033[2Jx");
  });
}

TEST(EscapeInterpreter, FilesGetThePlainText) {
  std::string written = WrittenText([](FILE* f) {
    // The sequences are recognised and dropped, and the call still succeeds. The malformed one in
    // the next call gives -1, but the "x" before it has been written.
    EXPECT_EQ(AParseStream(f, "ab\033[2Jcd\033[7m\033[0m"), 0);
    EXPECT_EQ(AParseStream(f, "x\033[1234Ay"), -1);
  });
  EXPECT_EQ(written, "abcdx");

  // Longer than a chunk: nothing lost at the seams.
  std::string big;
  // Builds 6858 bytes: 429 sequences of four bytes and 2571 pairs of letters. The 5142 letters
  // must come out complete and in order.
  for (int i = 0; i < 3000; ++i) big += (i % 7 == 0) ? "\033[1A" : "ab";
  std::string plain = WrittenText([&](FILE* f) { EXPECT_EQ(AParseStream(f, big.c_str()), 0); });
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += (i % 7 == 0) ? "" : "ab";
  EXPECT_EQ(plain, expected);
}

TEST(EscapeInterpreter, FixedLengthTexts) {
  std::string late = std::string(150, 'a') + "_";
  struct Case {
    std::string text;
    int length;
    const char* carriage;
    const char* option;
    std::string written;
  } cases[] = {
      {"hello_world_", 0, "1", "  ", "hello_"},
      {"hello", 0, "1", "  ", ""},
      {late, -1, "1", "", ""},
      {"abcdef", 3, "1", "", "abc"},
      {std::string(300, 'b'), 300, "1", "", std::string(130, 'b')},
      {"abc", 3, " ", "yn", "abc\n"},
      {"abc", 3, "1", "yN", "abc\b"},
      {"abc", 3, "1", "Y ", "abc"},
      {"abc", 3, "1", "n", "abc"},
  };
  // With length 0 the text runs through its first underscore, so "hello_world_" prints "hello_"
  // and "hello" prints nothing. An underscore at index 150 is too far along to count, and a length
  // of 300 is cut to 130. A blank carriage control adds a newline; with "1", the option "yN" adds
  // a backspace.
  for (const auto& c : cases) {
    int length = c.length;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ANSIPARSE(c.text.c_str(), &length, c.carriage, c.option), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.written) << c.text;
  }
}

// Keys and values of a desktop file, unescaped as a menu reads them.
std::map<std::string, std::string> DesktopEntry(const std::string& path) {
  std::map<std::string, std::string> keys;
  std::string text = ReadFile(path);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // The last line may lack a newline. Then substr has taken the rest of the text, and the
    // position moves to the end to stop the loop.
    at = end == std::string::npos ? text.size() : end + 1;
    size_t eq = line.find('=');
    // Section headers and blank lines have no equals sign and are skipped. A key that appears
    // twice keeps its last value.
    if (eq == std::string::npos) continue;
    std::string value;
    for (size_t i = eq + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        char e = line[++i];
        // A character after a backslash that has no special meaning stands for itself, so a
        // doubled backslash becomes one.
        value += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      } else {
        value += line[i];
      }
    }
    keys[line.substr(0, eq)] = value;
  }
  return keys;
}

// The arguments of an (unescaped) Exec value.
std::vector<std::string> ExecArguments(const std::string& exec) {
  // Undoes the second layer of escaping, after DesktopEntry has undone the first. A backslash
  // inside quotes is thus written four times in the file, is two here and ends as one.
  std::vector<std::string> args;
  size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i >= exec.size()) break;
    std::string arg;
    bool quoted = false;
    // A blank ends the argument only outside quotes, which keeps "my file.pix" in one piece.
    for (; i < exec.size() && (quoted || exec[i] != ' '); ++i) {
      char c = exec[i];
      if (c == '"') {
        // The quote switches the state and is not copied.
        quoted = !quoted;
      } else if (quoted && c == '\\' && i + 1 < exec.size()) {
        arg += exec[++i];
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        // A literal percent sign is doubled in an Exec value, so "100%%" gives "100%".
        arg += '%';
        ++i;
      } else {
        arg += c;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code a folder that does not exist gives an empty list instead of an exception,
  // and the size checks of the test then report it.
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) files.push_back(e.path());
  // Directory order is unspecified, so the paths are sorted.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ProgramGroups, GroupsBecomeDesktopMenuEntries) {
  TempDir dir;
  // Points the data and configuration folders into the temporary directory, so the test does not
  // touch the user's own menus.
  ScopedEnv data("XDG_DATA_HOME", dir.file("data").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", dir.file("config").c_str());
  // The names contain ")][", the punctuation of a command text such as the one at the end of this
  // test. They must arrive as plain characters.
  ProgmanGroupItem items[] = {
      {"C:\\ZYQ\\exe\\focus.exe -f \"my file.pix\" 100%", "Focus )][ View", "/icons/focus.png", nullptr, nullptr,
       nullptr, "/work/dir", nullptr, nullptr},
      {"plain", "Plain", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  EXPECT_EQ(ProgmanBuildGroup("Tools )][ X", items, 2), 1);

  auto directories = FilesIn(dir.file("data/desktop-directories"));
  ASSERT_EQ(directories.size(), 1u);
  EXPECT_EQ(DesktopEntry(directories[0])["Name"], "Tools )][ X");
  auto entries = FilesIn(dir.file("data/applications"));
  ASSERT_EQ(entries.size(), 2u);
  std::map<std::string, std::map<std::string, std::string>> byName;
  // Looks the entries up by their Name, as the test does not rely on how the files are called.
  for (const auto& e : entries) byName[DesktopEntry(e)["Name"]] = DesktopEntry(e);
  ASSERT_EQ(byName.count("Focus )][ View"), 1u);
  auto focus = byName["Focus )][ View"];
  EXPECT_EQ(focus["Type"], "Application");
  EXPECT_EQ(ExecArguments(focus["Exec"]),
            (std::vector<std::string>{"C:\\ZYQ\\exe\\focus.exe", "-f", "my file.pix", "100%"}));
  EXPECT_EQ(focus["Path"], "/work/dir");
  EXPECT_EQ(focus["Icon"], "/icons/focus.png");
  auto plain = byName["Plain"];
  EXPECT_EQ(ExecArguments(plain["Exec"]), std::vector<std::string>{"plain"});
  // Keys for null fields must be absent, not empty. Using count avoids creating them, which
  // operator[] would do.
  EXPECT_EQ(plain.count("Path") + plain.count("Icon"), 0u);

  // The menu file puts the items under the group's directory entry.
  auto menus = FilesIn(dir.file("config/menus/applications-merged"));
  ASSERT_EQ(menus.size(), 1u);
  std::string menu = ReadFile(menus[0]);
  std::string directory = std::filesystem::path(directories[0]).filename();
  EXPECT_NE(menu.find("<Directory>" + directory + "</Directory>"), std::string::npos) << menu;
  // Drops the last character, the semicolon that ends the category list. The shared category is
  // what ties both items to the group's menu.
  std::string category = focus["Categories"].substr(0, focus["Categories"].size() - 1);
  EXPECT_NE(menu.find("<Category>" + category + "</Category>"), std::string::npos) << menu;
  EXPECT_EQ(plain["Categories"], focus["Categories"]);

  // An item of the same name is replaced, not added.
  items[1][0] = "other";
  EXPECT_EQ(ProgmanBuildGroup("Tools )][ X", items + 1, 1), 1);
  EXPECT_EQ(FilesIn(dir.file("data/applications")).size(), 2u);

  // Command texts are not carried out here; the call returns 0.
  EXPECT_EQ(ProgmanExecute(0, "[CreateGroup(x)]"), 0);
}

}  // namespace

}  // namespace console_test
