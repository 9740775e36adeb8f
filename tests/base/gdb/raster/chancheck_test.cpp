/*
 * Tests the checks on channel lists, channel ranges and windows, which report a bad argument by
 * raising an error and not by a return value. Trapped runs a check and turns what it raised into
 * an Outcome, so that tables of cases can compare the number and the text. The text names the
 * argument, its position counted from 1 and often its value. Some checks also write results:
 * CheckChRange expands a list, and the window checks fill in sizes.
 */
#include "base/gdb/raster/chancheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "chanfakes.h"

namespace chancheck_test {

using namespace chanfakes;

namespace {

// The number of the error the body raised (0 when none) and its text.
struct Outcome {
  int error = 0;
  std::string text;
};

template <class F>
Outcome Trapped(F&& body) {
  Outcome o;
  // IMPTrap is false when the body raised an error. The number and text are copied at once,
  // because the next trapped call may replace them.
  if (!IMPTrap(body)) {
    o.error = imp_errno;
    o.text = imp_errstring ? imp_errstring : "";
  }
  return o;
}

class ChanCheckTest : public ChanTest {};

TEST_F(ChanCheckTest, ChRangeExpandsRangesAndChecksThem) {
  // A negative entry ends a range that starts at the entry before it, so {2, -5} means 2 to 5 and
  // {5, -2} runs downwards. It needs a plain number before it: {-3} and the second end in {1, -3,
  // -5} both raise 105.
  struct Case {
    std::vector<int> list;
    int highest, capacity, noDuplicates;
    std::vector<int> expanded;
    int error;
    // Positions refer to the list as passed, not as expanded: {4, -6, 5} becomes 4, 5, 6, 5 and
    // the repeat is reported at entry 3.
    const char* shown;  // name, position and value as the report gives them
  } cases[] = {
      {{2, -5}, 8, 10, 0, {2, 3, 4, 5}, 0, ""},
      {{5, -2}, 8, 10, 0, {5, 4, 3, 2}, 0, ""},
      {{1, 7, -6, 3}, 8, 10, 1, {1, 7, 6, 3}, 0, ""},
      {{3, -3}, 8, 10, 1, {3}, 0, ""},
      {{1, 2, 1}, 8, 10, 0, {1, 2, 1}, 0, ""},
      {{1, 2, 1}, 8, 10, 1, {}, 102, "   CHANS(3) = 1"},
      {{4, -6, 5}, 8, 10, 1, {}, 102, "   CHANS(3) = 5"},
      {{-3}, 8, 10, 0, {}, 105, "   CHANS(1) = -3"},
      {{1, -3, -5}, 8, 10, 0, {}, 105, "   CHANS(3) = -5"},
      {{1, -5}, 8, 3, 0, {}, 6, "   CHANS(2) = -5"},
      {{0}, 8, 10, 0, {}, 21, "   CHANS(1)"},
      {{2, -9}, 8, 10, 0, {}, 21, "   CHANS(2) = -9"},
      {{}, 8, 10, 0, {}, 11, "  NICHAN"},
      {{1}, 0, 10, 0, {}, 11, "  MICHAN = 0"},
      {{1}, 8, 0, 0, {}, 11, "  MOCHAN = 0"},
      {{1}, 8, 10, 2, {}, 11, "  DUPFLG = 2"},
  };
  for (const Case& c : cases) {
    // The fill value and the count of -1 cannot be valid results, so matching values must have
    // been written by the check.
    std::vector<int> output(12, -99);
    int count = -1;
    Outcome o = Trapped([&] {
      CheckChRange("CHANS", c.list.data(), static_cast<int>(c.list.size()), c.highest, output.data(), &count,
                   c.capacity, c.noDuplicates);
    });
    EXPECT_EQ(o.error, c.error) << o.text;
    if (c.error) {
      EXPECT_NE(o.text.find(c.shown), std::string::npos) << o.text;
      continue;
    }
    ASSERT_EQ(count, static_cast<int>(c.expanded.size()));
    EXPECT_EQ(std::vector<int>(output.begin(), output.begin() + count), c.expanded);
  }
}

TEST_F(ChanCheckTest, ChRangeBeyondCapacityWritesTheLimitToTheReportStream) {
  FILE* stream = std::tmpfile();
  FILE* former = Report;
  Report = stream;
  const int list[2] = {1, -5};
  int output[3];
  int count = 0;
  Outcome o = Trapped([&] { CheckChRange("CHANS", list, 2, 8, output, &count, 3, 0); });
  // Restored before the assertions, since a failing ASSERT leaves the test at once and would keep
  // Report on the temporary stream.
  Report = former;
  EXPECT_EQ(o.error, 6);
  // A stream that was just written has to be repositioned before it may be read.
  std::rewind(stream);
  char line[80] = {};
  ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
  EXPECT_STREQ(line, "Maximum no. of channels allowed:     3\n");
  std::fclose(stream);
}

TEST_F(ChanCheckTest, ChanAndDvChanCheckChannelsAndRepeats) {
  FILE* fp = Open(kBytes, 4, 4, 3);
  // A valid handle whose format number has no driver raises 11, unlike an address that is no
  // handle at all, which raises 29.
  FILE* unregistered = static_cast<FILE*>(fpAlloc("no driver", 199, nullptr));
  const std::vector<int> repeated = {1, 2, 1};
  const std::vector<int> outside = {1, 4};
  // The checks run while the table is being built, and the loop below just compares the stored
  // outcomes. For CheckChan a negative count means that many channels without repeats: -3 refuses
  // {1, 2, 1} and 3 accepts it. CheckDvChan refuses repeats with a positive count. Both report the
  // first of the two equal entries, where CheckChRange reports the second.
  struct Case {
    const char* what;
    Outcome outcome;
    int error;
    const char* shown;
  } cases[] = {
      {"repeat checked", Trapped([&] { CheckChan(fp, "CHANS", repeated.data(), -3); }), 102, "CHANS(1) = 1"},
      {"repeat allowed", Trapped([&] { CheckChan(fp, "CHANS", repeated.data(), 3); }), 0, ""},
      {"outside file", Trapped([&] { CheckChan(fp, "CHANS", outside.data(), 2); }), 21, "CHANS(2) = 4"},
      {"unknown handle", Trapped([&] { CheckChan(reinterpret_cast<FILE*>(&fatal_), "CHANS", outside.data(), 1); }), 29,
       "fp"},
      {"no driver", Trapped([&] { CheckChan(unregistered, "CHANS", outside.data(), 1); }), 11, "fp"},
      {"device", Trapped([&] { CheckDvChan("DVCH", outside.data(), 2, 4); }), 0, ""},
      {"device outside", Trapped([&] { CheckDvChan("DVCH", outside.data(), 2, 3); }), 21, "DVCH(2) = 4"},
      {"device repeat", Trapped([&] { CheckDvChan("DVCH", repeated.data(), 3, 4); }), 102, "DVCH(1) = 1"},
      {"device count", Trapped([&] { CheckDvChan("DVCH", repeated.data(), 0, 4); }), 21, "CHNCNT"},
      {"device size", Trapped([&] { CheckDvChan("DVCH", repeated.data(), 3, 0); }), 21, "DVCHNS"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.outcome.error, c.error) << c.what << ": " << c.outcome.text;
    EXPECT_NE(c.outcome.text.find(c.shown), std::string::npos) << c.what << ": " << c.outcome.text;
  }
  // Allocated outside the fixture's Open, so TearDown does not know of it.
  fpDealloc(unregistered);
}

// A window is x, y, width and height. A width and height of 0 stand for the rest of the image:
// from (2, 3) on 10 x 20 they become 8 and 17. Files and devices differ at the edge, where an
// offset of 10 with width 0 passes on a file but is out of range on a device.
TEST_F(ChanCheckTest, WindowsOnFilesAndDevices) {
  FILE* fp = Open(kBytes, 10, 20, 1);
  struct Case {
    bool device;  // CheckDvWin on a 10 x 20 device, else CheckWin on the 10 x 20 file
    int window[4];
    int error;
    int position;  // of the reported value
    // Compared just for the cases without an error, so the failing ones leave it empty.
    int checked[4];
  } cases[] = {
      {false, {2, 3, 0, 0}, 0, 0, {2, 3, 8, 17}},
      {true, {2, 3, 0, 0}, 0, 0, {2, 3, 8, 17}},
      {false, {10, 0, 0, 5}, 0, 0, {10, 0, 0, 5}},  // at the edge, empty: accepted on a file
      {true, {10, 0, 0, 5}, 62, 1, {}},
      {false, {11, 0, 1, 1}, 62, 1, {}},
      {false, {0, -1, 1, 1}, 62, 2, {}},
      {true, {0, 20, 1, 1}, 62, 2, {}},
      {false, {5, 0, 6, 1}, 133, 3, {}},
      {false, {5, 0, -1, 1}, 133, 3, {}},
      {true, {5, 0, -1, 1}, 133, 3, {}},
      {false, {0, 15, 1, 6}, 133, 4, {}},
      {true, {0, 15, 1, 6}, 133, 4, {}},
  };
  // Not const, because the checks write the completed sizes back into the window.
  for (Case& c : cases) {
    Outcome o = Trapped([&] {
      if (c.device)
        CheckDvWin("WIN", c.window, 10, 20);
      else
        CheckWin(fp, "WIN", c.window);
    });
    EXPECT_EQ(o.error, c.error) << c.device << " " << c.window[0] << " " << o.text;
    if (c.error)
      EXPECT_NE(o.text.find("WIN(" + std::to_string(c.position) + ")"), std::string::npos) << o.text;
    else
      EXPECT_EQ(std::vector<int>(c.window, c.window + 4), std::vector<int>(c.checked, c.checked + 4));
  }
  int window[4] = {0, 0, 1, 1};
  // A device without width is refused with 11 even though the window itself is well formed.
  EXPECT_EQ(Trapped([&] { CheckDvWin("WIN", window, 0, 5); }).error, 11);
  EXPECT_EQ(Trapped([&] { CheckWin(reinterpret_cast<FILE*>(&fatal_), "WIN", window); }).error, 29);
}

}  // namespace

}  // namespace chancheck_test
