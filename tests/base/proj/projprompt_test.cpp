/*
 * Drives the interactive projection questions with prepared answers and checks the resulting
 * record, system name, printed text or error. Console swaps the process's standard input and
 * output for a pipe and a temporary file, and puts both back when it goes. Tests mark parameters
 * as unset first, so that get_proj has to fill them from the area, a default or an answer. It
 * returns 'C' when the record is complete and 'E' when the user leaves; bad systems in mode "E"
 * raise an error that IMPTrap catches.
 */
#include "base/proj/projprompt.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "projtest.h"
#include "testsupport.h"

namespace projprompt_test {

namespace {

// Standard input reads the given answers, then comes to its end; what
// goes to standard output is collected.
class Console {
 public:
  // The answers go into the pipe in full before anyone reads, so they must fit in its buffer or
  // the write would block. Closing the write end is what lets the reader meet the end of input
  // after the last answer.
  explicit Console(const std::string& answers) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    EXPECT_EQ(write(fds[1], answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    close(fds[1]);
    savedIn = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    // Text buffered from an earlier Console, or its end-of-file mark, would otherwise be met
    // before the new answers.
    __fpurge(stdin);
    clearerr(stdin);
    // Flushing first sends text already waiting to the real output and not into the collected
    // file.
    std::fflush(stdout);
    savedOut = dup(1);
    dup2(fileno(output.get()), 1);
  }
  // Unread answers are purged before the real input returns, so they cannot leak into the next
  // test.
  ~Console() {
    Restore();
    __fpurge(stdin);
    clearerr(stdin);
    dup2(savedIn, 0);
    close(savedIn);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Ends the collecting as well as returning the text, so whatever is printed afterwards goes to
  // the real output.
  std::string Output() {
    Restore();
    std::rewind(output.get());
    std::string text;
    for (int c; (c = std::fgetc(output.get())) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  // Runs from both Output and the destructor; the -1 turns the second call into a no-op. The flush
  // comes before the switch so that the last buffered text still reaches the file.
  void Restore() {
    if (savedOut < 0) return;
    std::fflush(stdout);
    dup2(savedOut, 1);
    close(savedOut);
    savedOut = -1;
  }
  struct Closer {
    void operator()(FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<FILE, Closer> output{std::tmpfile()};
  int savedIn = -1;
  int savedOut = -1;
};

// Zero is a valid parameter, so a separate marker is needed to tell a value not yet given from a
// real 0.
ProjInfo_t Unset() {
  ProjInfo_t info = Make("METRE");
  for (double& p : info.parms) p = PROMPT_UNSET;
  return info;
}

TEST(ProjPrompt, DefaultsFromTheAreaWithoutAsking) {
  ProjInfo_t info = Unset();
  char geosys[20] = "LCC         E008";
  // The area runs from 120 W to 110 W and from 30 N to 40 N. Its middle gives the meridian -115
  // and the origin 35, and its upper and lower edges give the parallels 40 and 30.
  EXPECT_EQ(get_proj(27, geosys, "D", &info, "Y", -120, 30, -110, 40), 'C');
  EXPECT_EQ(info.parms[2], -115);
  EXPECT_EQ(info.parms[3], 35);
  EXPECT_EQ(info.parms[4], 40);
  EXPECT_EQ(info.parms[5], 30);
  EXPECT_EQ(info.parms[6], 0);
  EXPECT_EQ(info.parms[7], 0);
  EXPECT_EQ(info.parms[8], 0) << "parameters LCC does not use are cleared";
  EXPECT_EQ(info.flags, 1);
  EXPECT_STREQ(info.geosys, "LCC         E008");
}

TEST(ProjPrompt, AskedAnswersWithDefaultsAndBackup) {
  ProjInfo_t info = Unset();
  char geosys[20] = "TM          E012";
  // Central meridian, back up, central meridian again, default origin,
  // scale, default false origin.
  Console console("-123 30 0\nB\n-123\n\n0.9996\n\n\n");
  // The first answer means -123.5 and is replaced by -123 after the backup. The empty answer for
  // the origin takes the middle of 44 and 46, which is 45.
  EXPECT_EQ(get_proj(38, geosys, "A", &info, "Y", -124, 44, -122, 46), 'C');
  // Taking the output here also restores it, so messages from the checks below are not swallowed.
  const std::string shown = console.Output();
  EXPECT_EQ(info.parms[2], -123);
  EXPECT_EQ(info.parms[3], 45);
  EXPECT_EQ(info.parms[8], 0.9996);
  EXPECT_EQ(info.parms[6], 0);
  EXPECT_NE(shown.find("For TM (Transverse Mercator)"), std::string::npos);
  EXPECT_NE(shown.find(" central meridian         : [B]ackup; e[X]it;"), std::string::npos) << shown;
}

TEST(ProjPrompt, BackingOutOfTheFirstQuestionAndEndOfInputLeave) {
  struct Case {
    const char* answers;
    int result;
  };
  // Backing out of the first question asks whether to leave. Only Y does so; an empty answer
  // counts as no, and the last case then carries on to the end with -100.
  const Case cases[] = {{"B\nY\n", 'E'}, {"X\n", 'E'}, {"", 'E'}, {"B\nN\n", 'E'}, {"B\n\n-100\n\n\n\n", 'C'}};
  for (const Case& c : cases) {
    ProjInfo_t info = Unset();
    char geosys[20] = "MC          E012";
    Console console(c.answers);
    // "N" asks the first question again, which then meets the end of input.
    EXPECT_EQ(get_proj(28, geosys, "D", &info, "N", 0, 0, 0, 0), c.result) << c.answers;
  }
}

TEST(ProjPrompt, UTMZoneFromASampleAndChecksInOtherModes) {
  ProjInfo_t info = Unset();
  char geosys[20] = "UTM         E012";
  // Zone 0 asks for a sample point instead. Longitude -123.1 is 56.9 degrees east of 180 W, which
  // falls in the tenth 6-degree zone, and latitude -20 makes it negative.
  Console console("0\n-123.1\n-20\n12\n");
  EXPECT_EQ(get_proj(2, geosys, "A", &info, "N", 0, 0, 0, 0), 'C');
  EXPECT_NE(console.Output().find(" UTM Zone will be -10 (where a negative zone means South of the equator)."),
            std::string::npos);
  // The letter C only marks the southern half; it is not the band of latitude -20.
  EXPECT_STREQ(geosys, "UTM    10 C E012");
  EXPECT_STREQ(info.geosys, "UTM    10 C E012");

  struct Case {
    const char* geosys;
    int error;
  };
  for (const Case& c : {Case{"UTM         E012", 309}, Case{"UTM    11 S E021", 331}, Case{"SPCS 101    E005", 331},
                        Case{"NOT A SYSTEM", 32}}) {
    // get_proj can rewrite the system name, as the UTM case above shows, so it gets a writable
    // copy.
    char text[20];
    std::snprintf(text, sizeof text, "%s", c.geosys);
    ProjInfo_t record = Unset();
    const int code = std::strncmp(c.geosys, "SPCS", 4) == 0 ? 37 : 2;
    EXPECT_FALSE(IMPTrap([&] { get_proj(code, text, "E", &record, "N", 0, 0, 0, 0); })) << c.geosys;
    EXPECT_EQ(imp_errno, c.error) << c.geosys;
  }
}

TEST(ProjPrompt, EllipsoidAnswers) {
  double a = 0, b = 0;
  EXPECT_EQ(get_ell("E12", &a, &b), 12);
  EXPECT_EQ(get_ell(" 8 ", &a, &b), 8);
  EXPECT_EQ(get_ell("", &a, &b), 0);
  // Two numbers, parted by a comma or a blank, are taken as the axes themselves and answered with
  // 999. A single number picks a listed ellipsoid, and 21 is refused.
  EXPECT_EQ(get_ell("6378137,6356752.3", &a, &b), 999);
  EXPECT_EQ(a, 6378137);
  EXPECT_EQ(b, 6356752.3);
  EXPECT_EQ(get_ell("6370997 6370000", &a, &b), 999);
  EXPECT_EQ(b, 6370000);
  EXPECT_FALSE(IMPTrap([&] { get_ell("21", &a, &b); }));
  EXPECT_EQ(imp_errno, 32);
}

}  // namespace

}  // namespace projprompt_test
