// The spatial filters on small native files: the frame (progress, stop,
// errors, mask and keep rule), the rules of each filter on tiny windows,
// and agreement with scipy.ndimage on a random window.
#include "base/raster/spatialfilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/render/renderers/bytemeans.h"
#include "filter_testutil.h"
#include "testsupport.h"

namespace spatialfilters_test {

namespace {

using filtertest::FilterFile;
using filtertest::kByteIn;
using filtertest::kByteOut;
using filtertest::kRealIn;
using filtertest::kRealOut;

// Records a filter's progress calls in order. Record is static so that it fits a plain callback;
// the object itself travels as the data pointer, so a test passes Progress::Record together with
// the address of its Progress.
struct Progress {
  std::vector<std::pair<double, std::string>> calls;
  int stopAt = -1;  // answer 0 at this call (0-based)
  static int Record(double fraction, const char* message, void* data) {
    auto* p = static_cast<Progress*>(data);
    p->calls.emplace_back(fraction, message ? message : "<none>");
    // The call is appended first, so size() - 1 is its own index. With stopAt = 2, calls 0 and 1
    // answer 1 and the third answers 0 but is still recorded.
    return p->stopAt < 0 || static_cast<int>(p->calls.size()) - 1 != p->stopAt;
  }
};

const float kSmooth[3] = {0.25f, 0.5f, 0.25f};
const float kWide[3] = {0.0f, 1.0f, 0.0f};
// The weights sum to 16. A constant image comes out unchanged only because the filter divides by
// that sum: 16 x 7 / 16 = 7, which ConstantImagesAndRounding relies on.
const float kUser[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

using Entry = std::function<int(const FilterIO_t&, ProgressFunc, void*)>;

// Every entry with 3 x 3 parameters that filter everything.
struct Named {
  // The text the filter sends with its progress calls. ConstantImagesAndRounding also picks out
  // entries by this text, so a change here has to be made there too.
  const char* message;
  Entry run;
};
// Each lambda builds its filter's own parameter struct around the given FilterIO_t, which gives
// the differing signatures one shape. The kernels they point to are constants at namespace scope,
// so the pointers outlive every call.
std::vector<Named> Entries() {
  return {
      {"Average Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         // The parameter structs are filled by position, and their order differs. Here the sizes
         // are followed by low, high, no-data value, keep, no-data flag and range mode.
         AverageFilterParms_t p{io, 3, 3, 0, 0, 0, 0, 0, 0};
         return AverageFilter(&p, f, d);
       }},
      {"Gaussian Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         GaussianFilterParms_t p{io, 3, 3, 0, kSmooth, nullptr, 0, 0, 0, 0, 0, 0};
         return GaussianFilter(&p, f, d);
       }},
      {"Median Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         // In this struct the range mode comes straight after low and high, and the no-data flag
         // is last, so an argument list cannot be carried over from the average filter.
         MedianFilterParms_t p{io, 3, 3, 0, 0, 0, 0, 0, 0};
         return MedianFilter(&p, f, d);
       }},
      {"Programmable Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         ProgrammableFilterParms_t p{io, 3, 3, 0, kUser};
         return ProgrammableFilter(&p, f, d);
       }},
      {"Prewitt Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         EdgeFilterParms_t p{io, 3, 3, 0, 1.0f};
         return PrewittFilter(&p, f, d);
       }},
      {"Sobel Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         EdgeFilterParms_t p{io, 3, 3, 0, 1.0f};
         return SobelFilter(&p, f, d);
       }},
      {"Sharp Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         SharpFilterParms_t p{io, 3, 3, 0};
         return SharpFilter(&p, f, d);
       }},
      {"Erode Hole Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         ErodeHoleFilterParms_t p{io, 3, 3, 0, 0, 0, -1, 0};
         return ErodeHoleFilter(&p, f, d);
       }},
      {"Remove Noise Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         NoiseFilterParms_t p{io, 3, 3, 0, -1, 0, 0, 0};
         return NoiseFilter(&p, f, d);
       }},
      {"Mode Filter",
       [](const FilterIO_t& io, ProgressFunc f, void* d) {
         ModeFilterParms_t p{io, 3, 3, 0, nullptr, 0, 0};
         return ModeFilter(&p, f, d);
       }},
  };
}

}  // namespace

TEST(SpatialFiltersTest, EveryEntryReportsProgressStopsAndFailsCleanly) {
  FilterFile file(4, 2);
  file.Fill(kByteIn, 5);
  for (const Named& e : Entries()) {
    SCOPED_TRACE(e.message);
    Progress all;
    ASSERT_EQ(1, e.run(file.Io(kByteIn, kByteOut), Progress::Record, &all)) << IMPErrString();
    // With two lines the fractions are 1/2 and 2/2. They are framed by an opening call with -1 and
    // a closing call with 1, both without a message, so the calls number four.
    const std::vector<std::pair<double, std::string>> expected = {
        {-1.0, "<none>"}, {0.5, e.message}, {1.0, e.message}, {1.0, "<none>"}};
    EXPECT_EQ(expected, all.calls);

    // Stopped before the second line: the first stays written.
    file.Fill(kByteOut, 77);
    Progress stop;
    // Call 2 is the one that reports 1.0 for the second line. That line must still hold 77
    // afterwards, so the filter has to ask before it writes the line, and an answer of 0 has to
    // make the whole entry return 0.
    stop.stopAt = 2;
    EXPECT_EQ(0, e.run(file.Io(kByteIn, kByteOut), Progress::Record, &stop));
    const std::vector<float> out = file.Get(kByteOut);
    // Only the change from 77 is checked, since the filters differ in what they make of a constant
    // 5: a gradient gives 0, an average 5.
    EXPECT_NE(77, out[0]);
    // Lines are four pixels wide, so index 4 is the first pixel of the second line.
    EXPECT_EQ(77, out[4]);

    // A channel the file does not have.
    EXPECT_EQ(0, e.run(file.Io(kByteIn, 9), nullptr, nullptr));
    EXPECT_NE(0, IMPErrno());
  }
}

TEST(SpatialFiltersTest, BadSizesAndMissingKernelsAreParameterErrors) {
  FilterFile file(4, 2);
  const FilterIO_t io = file.Io(kByteIn, kByteOut);
  // A width of 4 is even, so the window would have no centre pixel; the next struct has odd sizes,
  // but a height of 1.
  AverageFilterParms_t even{io, 4, 3, 0, 0, 0, 0, 0, 0};
  AverageFilterParms_t small{io, 3, 1, 0, 0, 0, 0, 0, 0};
  // Both sizes are odd, yet the Gaussian refuses 3 x 5, whereas the average filter takes unequal
  // sizes such as 5 x 7.
  GaussianFilterParms_t oblong{io, 3, 5, 0, kSmooth, nullptr, 0, 0, 0, 0, 0, 0};
  // The same arguments as the working Gaussian entry, except for the 1 after the sizes: with it
  // the second kernel is needed, and that is null here.
  GaussianFilterParms_t noSecond{io, 3, 3, 1, kSmooth, nullptr, 0, 0, 0, 0, 0, 0};
  ProgrammableFilterParms_t noKernel{io, 3, 3, 0, nullptr};
  EdgeFilterParms_t wide{io, 5, 3, 0, 1.0f};
  // Wrapping the calls delays them until the loop, where each IMPErrno() is read right after the
  // call that set it. The lambdas hold references to the structs above, which therefore have to
  // stay in scope.
  const std::vector<std::function<int()>> calls = {
      [&] { return AverageFilter(&even, nullptr, nullptr); },
      [&] { return AverageFilter(&small, nullptr, nullptr); },
      [&] { return GaussianFilter(&oblong, nullptr, nullptr); },
      [&] { return GaussianFilter(&noSecond, nullptr, nullptr); },
      [&] { return ProgrammableFilter(&noKernel, nullptr, nullptr); },
      [&] { return SobelFilter(&wide, nullptr, nullptr); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(0, calls[i]()) << i;
    EXPECT_EQ(177, IMPErrno()) << i;
  }
}

TEST(SpatialFiltersTest, MaskBitsAndTheKeepRule) {
  // The window starts at pixel 2; the mask is read for it, first pixel in
  // the most significant bit. The input 2.7 filtered into an 8-bit channel
  // is rounded to 3; kept, it goes as read and the channel truncates it.
  FilterFile file(5, 1);
  file.Fill(kRealIn, 2.7f);
  for (int keep : {0, 1}) {
    FilterIO_t io = file.Io(kRealIn, kByteOut);
    // Mask takes file coordinates: pixel (2, 0) becomes window pixel 0 once inputXOffset is 2.
    // Window pixels 1 and 2 stay unfiltered.
    io.maskSegment = file.Mask({{2, 0}});
    io.width = 3;
    io.inputXOffset = 2;
    AverageFilterParms_t p{io, 3, 3, 0, 0, 0, keep, 0, 0};
    ASSERT_EQ(1, AverageFilter(&p, nullptr, nullptr)) << IMPErrString();
    // The first pixel is filtered either way and gives floor(2.7 + 0.5) = 3. The two unfiltered
    // ones are 2.7 cut to 2 with keep 1, and 0 with keep 0.
    const std::vector<float> expected = keep ? std::vector<float>{3, 2, 2} : std::vector<float>{3, 0, 0};
    // The output offsets are not moved along with the input offset, so the result is read from
    // column 0, not column 2.
    EXPECT_EQ(expected, file.Get(kByteOut, 0, 0, 3, 1)) << "keep " << keep;
  }
}

TEST(SpatialFiltersTest, FilterRules) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<float> input;  // channel kRealIn of the whole file
    // Only the geometry of this is used; the loop over the cases takes the files and channels from
    // FilterFile::Io.
    FilterIO_t window;         // x, y, width, height of the input window
    std::function<int(const FilterIO_t&)> run;
    std::vector<float> expected;  // the output window in kRealOut
    int only = -1;                // or just this pixel of it
  };
  // FilterIO_t holds the size before the offsets, while this helper takes the offsets first: io(2,
  // 0, 3, 2) sets width 3, height 2 and input x offset 2.
  auto io = [](int x, int y, int w, int h) { return FilterIO_t{nullptr, nullptr, nullptr, 0, 0, 0, w, h, x, y, 0, 0}; };
  // The inner lambda captures by value because it runs after mean has returned. In the case 9 3 6
  // with no-data 9 and keep 1, the middle pixel averages 3 and 6 to 4.5, the last averages 3 6 6
  // to 5, and the first, itself no-data, stays 9.
  auto mean = [](int noDataFlag, float noData, int keep) {
    return [=](const FilterIO_t& i) {
      AverageFilterParms_t p{i, 3, 3, 0, 0, noData, keep, noDataFlag, 0};
      return AverageFilter(&p, nullptr, nullptr);
    };
  };
  // The lambda owns a copy of the kernel, so k.data() stays valid until the case runs. A kernel
  // summing to 0 is not divided: -1 0 1 over 1 2 4 gives 4 - 1 = 3 in the middle. Nine ones are
  // divided by 9: over 0 9 18 the first pixel is (0 + 0 + 9) / 3 = 3.
  auto user = [](std::vector<float> k) {
    return [k](const FilterIO_t& i) {
      ProgrammableFilterParms_t p{i, 3, 3, 0, k.data()};
      return ProgrammableFilter(&p, nullptr, nullptr);
    };
  };
  // The last argument turns on the no-data value 0, which leaves 1 2 3 4 around the centre of the
  // case below. Their number is even, so the first counts again: 1 1 2 3 4 has the median 2.
  auto median = [](const FilterIO_t& i) {
    MedianFilterParms_t p{i, 3, 3, 0, 0, 0, 0, 0, 1};
    return MedianFilter(&p, nullptr, nullptr);
  };
  // In 8 8 1 / 5 5 5 / 8 8 2 the centre value 5 occurs three times and 8 four times. Rule 0 lets a
  // centre with three occurrences win; rule 1 goes by the larger count and gives 8. Turning the
  // last pixel into a 5 makes it four against four, and the centre wins the tie.
  auto mode = [](int rule) {
    return [rule](const FilterIO_t& i) {
      ModeFilterParms_t p{i, 3, 3, rule, nullptr, 0, 0};
      return ModeFilter(&p, nullptr, nullptr);
    };
  };
  auto noise = [](const FilterIO_t& i) {
    NoiseFilterParms_t p{i, 3, 3, 1, 0, 0, 0, 0};
    return NoiseFilter(&p, nullptr, nullptr);
  };
  // The first two cases put 100 just outside the window. On the one-line window the vertical
  // kernel meets the same line three times, so a 2 gives (2 + 2 + 2) / 3 = 2; reading the
  // neighbouring lines would give 202 / 3. In the second case the left edge averages 1 1 4 to 2
  // and the right edge 4 7 7 to 6.
  const std::vector<Case> cases = {
      {"one line high, vertical kernel",
       5,
       3,
       {100, 100, 100, 100, 100, 1, 2, 3, 4, 5, 100, 100, 100, 100, 100},
       io(0, 1, 5, 1),
       user({0, 1, 0, 0, 1, 0, 0, 1, 0}),
       {1, 2, 3, 4, 5}},
      {"left edge repeats the first column, outside never counts",
       5,
       2,
       {100, 100, 1, 4, 7, 100, 100, 1, 4, 7},
       io(2, 0, 3, 2),
       mean(0, 0, 0),
       {2, 4, 6, 2, 4, 6}},
      {"no-data left out, a no-data centre kept", 3, 1, {9, 3, 6}, io(0, 0, 3, 1), mean(1, 9, 1), {9, 4.5f, 5}},
      {"median of 1 2 3 4 counts the first twice", 3, 3, {1, 2, 0, 0, 3, 0, 0, 4, 0}, io(0, 0, 3, 3), median, {2}, 4},
      {"kernel summing to 0 used as given",
       3,
       1,
       {1, 2, 4},
       io(0, 0, 3, 1),
       user({0, 0, 0, -1, 0, 1, 0, 0, 0}),
       {1, 3, 2}},
      {"kernel summing to 9 divided by 9",
       3,
       1,
       {0, 9, 18},
       io(0, 0, 3, 1),
       user({1, 1, 1, 1, 1, 1, 1, 1, 1}),
       {3, 9, 15}},
      {"mode: centre 3 times wins under rule 0", 3, 3, {8, 8, 1, 5, 5, 5, 8, 8, 2}, io(0, 0, 3, 3), mode(0), {5}, 4},
      {"mode: the other 4 times wins otherwise", 3, 3, {8, 8, 1, 5, 5, 5, 8, 8, 2}, io(0, 0, 3, 3), mode(1), {8}, 4},
      {"mode: 4 against 4 goes to the centre", 3, 3, {8, 8, 1, 5, 5, 5, 8, 8, 5}, io(0, 0, 3, 3), mode(1), {5}, 4},
      {"noise: a pixel among fail values becomes one",
       3,
       3,
       {0, 0, 0, 0, 50, 0, 0, 0, 0},
       io(0, 0, 3, 3),
       noise,
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterFile file(c.width, c.height);
    // The whole file is written, not just the window, so that pixels beside the window exist and
    // would show up in the result if a filter read them.
    file.Put(kRealIn, 0, 0, c.width, c.height, c.input);
    FilterIO_t w = file.Io(kRealIn, kRealOut);
    w.inputXOffset = c.window.inputXOffset;
    w.inputYOffset = c.window.inputYOffset;
    w.width = c.window.width;
    w.height = c.window.height;
    ASSERT_EQ(1, c.run(w)) << IMPErrString();
    std::vector<float> out = file.Get(kRealOut, 0, 0, w.width, w.height);
    // The braces copy the chosen pixel before the assignment replaces the vector. Index 4 is the
    // centre of a 3 x 3 output, the one pixel whose window needs no repeated edges.
    if (c.only >= 0) out = {out[c.only]};
    EXPECT_EQ(c.expected, out);
  }
}

TEST(SpatialFiltersTest, ConstantImagesAndRounding) {
  FilterFile file(5, 4);
  file.Fill(kRealIn, 7);
  const std::vector<Named> entries = Entries();
  for (const Named& e : entries) {
    if (std::string(e.message) == "Remove Noise Filter") continue;  // a constant is noise-free already
    // The weights of the two gradient filters cancel on a constant, so they give 0; the other
    // filters tested here have to return the constant itself.
    const bool gradient = std::string(e.message) == "Prewitt Filter" || std::string(e.message) == "Sobel Filter";
    ASSERT_EQ(1, e.run(file.Io(kRealIn, kRealOut), nullptr, nullptr)) << e.message;
    EXPECT_EQ(std::vector<float>(file.Size(), gradient ? 0.0f : 7.0f), file.Get(kRealOut)) << e.message;
  }
  // A mean of 2.5 is 3 in an 8-bit channel and stays 2.5 in a real one.
  file.Fill(kRealIn, 2.5f);
  // 2.5 tells rounding half up from rounding half to even, which would give 2 in the 8-bit
  // channel.
  for (int out : {kByteOut, kRealOut}) {
    AverageFilterParms_t p{file.Io(kRealIn, out), 3, 3, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(1, AverageFilter(&p, nullptr, nullptr));
    EXPECT_EQ(std::vector<float>(file.Size(), out == kByteOut ? 3.0f : 2.5f), file.Get(out));
  }
}

TEST(SpatialFiltersTest, FindDemRangeReadsEveryValue) {
  FilterFile file(3, 2);
  // The extremes sit in the middle of the data, and 1e30 counts like any other value: no large
  // number is taken for no-data.
  file.Put(kRealIn, 0, 0, 3, 2, {4, -2.5f, 9, 1e30f, 0, 3});
  double lo = 0, hi = 0;
  FindDemRange(file.fp(), kRealIn, 3, 2, &lo, &hi);
  EXPECT_EQ(-2.5, lo);
  // 1e30f is the nearest float to 1e30, not the same double, so the expected value is widened from
  // the float.
  EXPECT_EQ(static_cast<double>(1e30f), hi);
}

namespace {

// The median and mean of window pixel (x, y) as the lists give them: the
// counted values of the fx x fy window collected row by row with the
// window's edges repeated, the first counted once more when their number
// is even (the median), or their sum in doubles over their number (the
// mean). Pixels that are not filtered get the keep rule.
struct ListFilters {
  // Held by reference: the vector has to outlive the object. It contains the window alone, in rows
  // of w values.
  const std::vector<float>& in;
  int w, h, fx, fy;
  // 0 excludes nothing, 1 excludes values equal to low, and 2 or more excludes low to high with
  // both ends included.
  int rangeMode = 0;
  float low = 0, high = 0;
  int noDataFlag = 0;
  float noData = 0;
  // In window coordinates, row by row; null means that every pixel is filtered.
  const std::vector<bool>* filtered = nullptr;
  int keep = 0;
  // Set for whole-number output channels, where the result is rounded half up; cleared for real
  // ones.
  bool round = true;

  // The no-data test adds to the range test. With mode 2, range 30 to 80 and no-data 255, the
  // values 30, 80 and 255 are out, and 29 and 81 count.
  bool Excluded(float v) const {
    const bool inRange = rangeMode == 1 ? v == low : rangeMode >= 2 && low <= v && v <= high;
    return inRange || (noDataFlag > 0 && v == noData);
  }
  // Coordinates are clamped to the window, not to the file, so a pixel beyond an edge takes the
  // nearest edge value. At(-2, 0) is the same as At(0, 0).
  float At(int x, int y) const {
    return in[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
  }
  // With fx = 5 the columns run from x - 2 to x + 2. An edge pixel that is met several times is
  // counted each time, and the row-by-row order matters because Median repeats the first value.
  std::vector<float> Counted(int x, int y) const {
    std::vector<float> values;
    for (int r = 0; r < fy; ++r)
      for (int c = 0; c < fx; ++c)
        if (!Excluded(At(x + c - fx / 2, y + r - fy / 2))) values.push_back(At(x + c - fx / 2, y + r - fy / 2));
    return values;
  }
  // Walks the window and applies `value` to the counted list of each filtered pixel. An excluded
  // centre is skipped beforehand, so the centre is in its own list and the list is never empty:
  // Median may use front() and Mean may divide by size().
  template <class F>
  std::vector<float> Each(F&& value) const {
    std::vector<float> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const float centre = At(x, y);
        const bool on = !filtered || (*filtered)[static_cast<size_t>(y) * w + x];
        if (!on || Excluded(centre)) {
          // A kept value is passed on unrounded; what becomes of its fraction is left to the
          // output channel.
          out.push_back(keep == 1 ? centre : 0.0f);
          continue;
        }
        const double v = value(Counted(x, y));
        // floor(v + 0.5) rounds a half upwards for both signs: 2.5 becomes 3 and -2.5 becomes -2.
        out.push_back(round ? static_cast<float>(std::floor(v + 0.5)) : static_cast<float>(v));
      }
    return out;
  }
  std::vector<float> Median() const {
    return Each([](std::vector<float> v) {
      // The extra value has to be added before sorting, while front() is still the first in window
      // order and not the smallest. The size is then odd, and size() / 2 is the exact middle:
      // index 2 of 5.
      if (v.size() % 2 == 0) v.push_back(v.front());
      std::sort(v.begin(), v.end());
      return static_cast<double>(v[v.size() / 2]);
    });
  }
  std::vector<float> Mean() const {
    return Each([](const std::vector<float>& v) {
      double sum = 0;
      for (float x : v) sum += x;
      return sum / static_cast<double>(v.size());
    });
  }
};

}  // namespace

// 8-bit data takes other paths than the lists (window histograms for the
// median, whole-number sums for the mean, and rows of bytes from end to end
// between 8-bit channels); they must give the lists' answers bit for bit,
// for every window size, edge, exclusion, mask and output type, and when a
// real row turns up in the middle of a run.
TEST(SpatialFiltersTest, ByteMedianAndMeanGiveTheListsAnswers) {
  struct Case {
    const char* what;
    int w, h, fx, fy;
    int rangeMode;
    float low, high;
    int noDataFlag;
    float noData;
    bool masked;
    int keep;
    int fractionRow;  // a row of the input given fractions, or -1
  };
  // Several windows are larger than the image, so nearly all their values are repeated edges. The
  // sizes also straddle limits of the mean's arithmetic: 15 x 15 is 225 values and 17 x 17 is 289,
  // on either side of 255, and 65 x 65 is 4225, above 4096.
  const Case cases[] = {
      {"3 x 3", 23, 17, 3, 3, 0, 0, 0, 0, 0, false, 0, -1},
      {"7 x 7 over fewer lines than the filter", 40, 5, 7, 7, 0, 0, 0, 0, 0, false, 0, -1},
      {"31 x 31 wider than the window", 29, 36, 31, 31, 0, 0, 0, 0, 0, false, 0, -1},
      {"5 x 3 and one column", 1, 12, 5, 3, 0, 0, 0, 0, 0, false, 0, -1},
      {"3 x 9 and one line", 30, 1, 3, 9, 0, 0, 0, 0, 0, false, 0, -1},
      {"no-data 0 left out, even counts", 26, 19, 5, 5, 0, 0, 0, 1, 0, false, 1, -1},
      {"one excluded value", 26, 19, 3, 3, 1, 40, 0, 0, 0, false, 0, -1},
      {"an excluded range and no-data", 26, 19, 7, 5, 2, 30, 80, 1, 255, false, 1, -1},
      {"masked, kept", 24, 14, 3, 5, 0, 0, 0, 0, 0, true, 1, -1},
      {"masked, zero", 24, 14, 9, 3, 0, 0, 0, 1, 0, true, 0, -1},
      {"a real row in the middle of the run", 21, 18, 5, 5, 0, 0, 0, 0, 0, false, 0, 9},
      {"a real row and no-data", 21, 18, 3, 3, 0, 0, 0, 1, 0, false, 0, 4},
      {"3 x 3 masked, kept, over more than a vector", 70, 6, 3, 3, 0, 0, 0, 0, 0, true, 1, -1},
      {"3 x 3 masked, zero, one column", 1, 9, 3, 3, 0, 0, 0, 0, 0, true, 0, -1},
      {"3 x 3 over two columns and two lines", 2, 2, 3, 3, 0, 0, 0, 0, 0, false, 0, -1},
      {"15 x 15 masked, kept", 37, 20, 15, 15, 0, 0, 0, 0, 0, true, 1, -1},
      {"17 x 17 over two columns", 2, 5, 17, 17, 0, 0, 0, 0, 0, false, 0, -1},
      {"15 x 21 masked, zero", 25, 30, 15, 21, 0, 0, 0, 0, 0, true, 0, -1},
      {"65 x 65", 20, 9, 65, 65, 0, 0, 0, 0, 0, false, 0, -1},
  };
  // The fixed seed repeats the same data in each run. The generator is shared by all cases, so
  // inserting one changes the data of those after it.
  std::mt19937 random(228);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Few distinct values, so that ties, exclusions and even counts abound;
    // the input window starts inside the file, whose other pixels are 255.
    const int x0 = 2, y0 = 1;
    // With the window at (2, 1) this leaves two columns on each side, one line above and two lines
    // below it.
    FilterFile file(c.w + 4, c.h + 3);
    file.Fill(kRealIn, 255);
    file.Fill(kByteIn, 255);
    std::vector<float> in(static_cast<size_t>(c.w) * c.h);
    // Multiples of 35 from 0 to 245 plus 0 to 2, so the largest value is 247: it fits a byte, and
    // the 255 of the surrounding pixels does not occur inside the window.
    for (float& v : in) v = static_cast<float>(random() % 8 * 35 % 256 + random() % 3);
    // One row gets fractions, with whole-number rows before and after it, so the filter has to
    // leave its byte path and can return to it.
    if (c.fractionRow >= 0)
      for (int x = 0; x < c.w; ++x) in[static_cast<size_t>(c.fractionRow) * c.w + x] += 0.25f;
    file.Put(kRealIn, x0, y0, c.w, c.h, in);
    file.Put(kByteIn, x0, y0, c.w, c.h, in);
    std::vector<std::pair<int, int>> set;
    std::vector<bool> filtered(in.size(), true);
    if (c.masked)
      for (size_t i = 0; i < in.size(); ++i) {
        filtered[i] = random() % 3 != 0;
        // `filtered` is indexed within the window, but the mask wants file coordinates, hence the
        // added x0 and y0. With c.w = 24, i = 25 is window pixel (1, 1) and file pixel (3, 2).
        if (filtered[i]) set.emplace_back(x0 + static_cast<int>(i % c.w), y0 + static_cast<int>(i / c.w));
      }
    const int mask = c.masked ? file.Mask(set) : 0;
    for (int input : {kByteIn, kRealIn}) {
      // The byte channel holds the fraction row truncated.
      const std::vector<float> held = file.Get(input, x0, y0, c.w, c.h);
      for (int output : {kByteOut, kRealOut}) {
        SCOPED_TRACE((input == kByteIn ? "8-bit in, " : "real in, ") +
                     std::string(output == kByteOut ? "8-bit out" : "real out"));
        // The lists work on what the input channel really holds, so filter and lists start from
        // the same values. Rounding is on just for the 8-bit output.
        ListFilters lists{held, c.w, c.h, c.fx, c.fy};
        lists.rangeMode = c.rangeMode;
        lists.low = c.low;
        lists.high = c.high;
        lists.noDataFlag = c.noDataFlag;
        lists.noData = c.noData;
        lists.filtered = c.masked ? &filtered : nullptr;
        lists.keep = c.keep;
        lists.round = output == kByteOut;
        FilterIO_t io{file.fp(), file.fp(), file.fp(), input, output, mask, c.w, c.h, x0, y0, 0, 0};
        // The 8-bit channel takes kept fractions as it takes any.
        auto stored = [&](std::vector<float> want) {
          // For 8-bit output the expected values take the same way through the channel as the
          // filter's own, so a kept fraction is cut identically on both sides.
          if (output == kByteOut) {
            file.Put(kByteOut, 0, 0, c.w, c.h, want);
            want = file.Get(kByteOut, 0, 0, c.w, c.h);
          }
          return want;
        };
        // stored() may write to the output channel, so it has to run before the filter; called
        // afterwards it would overwrite the result under test. The same holds for the mean below.
        std::vector<float> want = stored(lists.Median());
        MedianFilterParms_t median{io, c.fx, c.fy, c.low, c.high, c.rangeMode, c.noData, c.keep, c.noDataFlag};
        ASSERT_EQ(1, MedianFilter(&median, nullptr, nullptr)) << IMPErrString();
        EXPECT_EQ(want, file.Get(output, 0, 0, c.w, c.h)) << "median";
        want = stored(lists.Mean());
        AverageFilterParms_t mean{io, c.fx, c.fy, c.low, c.high, c.noData, c.keep, c.noDataFlag, c.rangeMode};
        ASSERT_EQ(1, AverageFilter(&mean, nullptr, nullptr)) << IMPErrString();
        EXPECT_EQ(want, file.Get(output, 0, 0, c.w, c.h)) << "mean";
      }
    }
  }
}

// The frame reads and writes lines in blocks of many: a channel filtered in
// place over several blocks gets what a separate output channel gets.
TEST(SpatialFiltersTest, InPlaceOverSeveralBlocksOfLines) {
  const int w = 700, h = 450;
  FilterFile file(w, h);
  std::mt19937 random(5);
  std::vector<float> in(file.Size());
  for (float& v : in) v = static_cast<float>(random() % 256);
  using Run = std::function<int(const FilterIO_t&)>;
  // A window 7 lines high needs the three lines above the current one as they were before
  // filtering. In place those may already be overwritten in the file, so the frame has to hold on
  // to the originals, also across blocks.
  const std::pair<const char*, Run> filters[] = {{"median 3 x 3",
                                                  [](const FilterIO_t& io) {
                                                    MedianFilterParms_t p{io, 3, 3, 0, 0, 0, 0, 0, 0};
                                                    return MedianFilter(&p, nullptr, nullptr);
                                                  }},
                                                 {"mean 5 x 7", [](const FilterIO_t& io) {
                                                    AverageFilterParms_t p{io, 5, 7, 0, 0, 0, 0, 0, 0};
                                                    return AverageFilter(&p, nullptr, nullptr);
                                                  }}};
  for (const auto& [what, run] : filters)
    for (auto [input, output] : {std::pair{kByteIn, kByteOut}, std::pair{kRealIn, kRealOut}}) {
      SCOPED_TRACE(std::string(what) + (input == kByteIn ? ", 8-bit" : ", real"));
      // The input is written afresh for each filter because the in-place run of the one before
      // replaced it.
      file.Put(input, 0, 0, w, h, in);
      // The separate output has to come first: the in-place run destroys the input that both
      // share.
      ASSERT_EQ(1, run(file.Io(input, output))) << IMPErrString();
      ASSERT_EQ(1, run(file.Io(input, input))) << IMPErrString();
      EXPECT_EQ(file.Get(output), file.Get(input));
    }
}

// The byte means' row loops round every sum a window of n bytes can have
// as floor((2 sum + n) / 2n), on both sides of the window sizes where
// their arithmetic changes (16-bit lanes up to 255 values, floats up to
// 4096, doubles beyond): windows one column wide, each column one sum.
TEST(SpatialFiltersTest, ByteMeansRoundEverySum) {
  for (int n : {9, 255, 257, 961, 4095, 4097}) {
    SCOPED_TRACE(n);
    // A window of n bytes sums to anything from 0 to 255 n, which makes 255 n + 1 different sums.
    const int count = 255 * n + 1;
    std::vector<uint32_t> columns(static_cast<size_t>(count)), sums(columns.size()), levels(columns.size());
    for (int s = 0; s < count; ++s) columns[s] = static_cast<uint32_t>(s);
    std::vector<int32_t> scratch(columns.size());
    std::vector<unsigned char> out(columns.size());
    // For n = 9 the sum 4 gives 17 / 18 = 0 and the sum 5 gives 19 / 18 = 1; the largest sum
    // always gives 255. ASSERT_EQ leaves just this lambda, so one wrong sum does not flood the
    // log, and the 16-bit check still runs.
    auto check = [&](const char* what) {
      for (int s = 0; s < count; ++s) ASSERT_EQ((2 * int64_t{s} + n) / (2 * n), out[s]) << what << ", sum " << s;
    };
    TYRNWindowMeans(columns.data(), 1, n, sums.data(), levels.data(), scratch.data(), out.data(), count);
    check("32-bit");
    // Larger windows have no 16-bit form. At n = 255 the largest sum is 65025, which a uint16_t
    // holds, so the copy below loses nothing.
    if (n > kTYRNShortMeanValues) continue;
    std::vector<uint16_t> shortColumns(columns.begin(), columns.end()), shortSums(columns.size()),
        shortLevels(columns.size());
    TYRNShortWindowMeans(shortColumns.data(), 1, n, shortSums.data(), shortLevels.data(), out.data(), count);
    check("16-bit");
  }
}

// Whole means below 0 into a signed 16-bit channel round down from the
// half as the lists' floor does: -2.6 is -3, not -2.
TEST(SpatialFiltersTest, NegativeWholeMeansRoundAsTheLists) {
  const int w = 17, h = 9;
  FilterFile file(w, h);
  std::mt19937 random(30);
  std::vector<float> in(static_cast<size_t>(w) * h);
  // The inner cast is needed because random() is unsigned: without it, subtracting 300 from a
  // smaller number would wrap around. The values run from -300 to 99.
  for (float& v : in) v = static_cast<float>(static_cast<int>(random() % 400) - 300);
  file.Put(kRealIn, 0, 0, w, h, in);
  TempDir dir;
  FILE* out = IDBCreate(dir.file("s16.zyq").c_str(), w, h, 0, 1, 0, 0, "BAND");
  ASSERT_NE(out, nullptr) << IMPErrString();
  FilterIO_t io = file.Io(kRealIn, 1);
  // Io names the test file for both sides; the output goes to the separate file, whose channel 1
  // is the signed 16-bit one.
  io.outputFile = out;
  AverageFilterParms_t p{io, 5, 3, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(1, AverageFilter(&p, nullptr, nullptr)) << IMPErrString();
  std::vector<float> got(in.size());
  const int channel = 1;
  GDBRealChanIO(out, 0, 0, 0, w, h, got.data(), w, h, 1, &channel);
  IDBClose(out);
  // The window has 15 values: a sum of -39 is a mean of -2.6, and floor(-2.1) is -3, while cutting
  // -2.1 would give -2. The outer parentheses keep the commas in the braces from splitting the
  // macro's arguments.
  EXPECT_EQ((ListFilters{in, w, h, 5, 3}.Mean()), got);
}

// -0 is no byte: the median of a real window of -0 values stays -0.
TEST(SpatialFiltersTest, MedianKeepsTheSignOfZero) {
  FilterFile file(6, 4);
  file.Fill(kRealIn, -0.0f);
  MedianFilterParms_t p{file.Io(kRealIn, kRealOut), 3, 3, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(1, MedianFilter(&p, nullptr, nullptr)) << IMPErrString();
  // -0 compares equal to 0, so the sign bit has to be looked at separately.
  for (float v : file.Get(kRealOut)) EXPECT_TRUE(v == 0.0f && std::signbit(v));
}

namespace {

// Tries the import in the same interpreter that later runs the comparison script, and goes by its
// exit status.
bool HaveScipy() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import scipy.ndimage' 2>/dev/null", &status);
  return status == 0;
}

// The window (x0, y0, w, h) of a fw x fh real channel through the filters
// and through scipy.ndimage applied to the window alone with mode
// "nearest": median and mode exactly, the others within float rounding.
// The mode is scipy's generic filter running the majority rule.
void CompareWithScipy(const std::vector<float>& all, int fw, int fh, int x0, int y0, int w, int h) {
  FilterFile file(fw, fh);
  file.Put(kRealIn, 0, 0, fw, fh, all);
  // The script gets the window alone, so scipy cannot see the pixels around it. Agreement
  // therefore also shows that the filters repeat the window's edges and do not read the file
  // beyond them.
  const std::vector<float> window = file.Get(kRealIn, x0, y0, w, h);
  TempDir dir;
  WriteFile(dir.file("in.f32"), std::string(reinterpret_cast<const char*>(window.data()), window.size() * 4));
  // Sizes in the script are rows first, the reverse of the filter parameters. Its mode function
  // swaps the centre to the front of the list; since a later value needs a strictly higher count,
  // the centre wins ties. A centre with three or more occurrences is returned outright, which is
  // rule 0.
  WriteFile(dir.file("run.py"),
            "import numpy as np, scipy.ndimage as nd\n"
            "a = np.fromfile('" +
                dir.file("in.f32") + "', dtype=np.float32).reshape(" + std::to_string(h) + "," + std::to_string(w) +
                R"().astype(np.float64)
g = np.array([0.05,0.25,0.4,0.25,0.05], dtype=np.float32).astype(np.float64)
k = np.array([1,-2,0,3,1,0,2,5,-1,0,1,1,-3,2,4], dtype=np.float64).reshape(3,5) / 14
def mode(v):
  v = list(v); c = v[4]; v[0], v[4] = v[4], v[0]; best, count = v[0], 0
  for i, x in enumerate(v):
    if x not in v[:i] and v[i:].count(x) > count: best, count = x, v[i:].count(x)
  return c if v.count(c) >= 3 else best
out = [nd.uniform_filter(a, size=(3,5), mode='nearest'),
       nd.median_filter(a, size=(5,3), mode='nearest'),
       nd.correlate1d(nd.correlate1d(a, g, axis=0, mode='nearest'), g, axis=1, mode='nearest'),
       nd.correlate(a, k, mode='nearest'),
       np.hypot(nd.prewitt(a, 0, mode='nearest'), nd.prewitt(a, 1, mode='nearest')) * 0.5,
       np.hypot(nd.sobel(a, 0, mode='nearest'), nd.sobel(a, 1, mode='nearest')) * 0.5,
       nd.generic_filter(a, mode, size=(3,3), mode='nearest')]
np.array(out, dtype=np.float32).tofile(')" +
                dir.file("out.f32") + "')\n");
  CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("run.py")));
  const std::string expected = ReadFile(dir.file("out.f32"));
  const size_t n = static_cast<size_t>(w) * h;
  // Seven images of n floats with 4 bytes each, 9660 bytes for a 23 x 15 window. A script that
  // failed is noticed here, before the bytes are read as floats.
  ASSERT_EQ(expected.size(), 7 * n * 4);

  FilterIO_t io = file.Io(kRealIn, kRealOut);
  io.inputXOffset = x0;
  io.inputYOffset = y0;
  io.width = w;
  io.height = h;
  const float gauss[5] = {0.05f, 0.25f, 0.4f, 0.25f, 0.05f};
  // Passed undivided: the filter divides by the sum 14 itself, while the script divides its copy
  // of the kernel.
  const float userKernel[15] = {1, -2, 0, 3, 1, 0, 2, 5, -1, 0, 1, 1, -3, 2, 4};  // 3 high, 5 wide, sum 14
  // The entries have to stand in the order of the script's `out` list, because entry r is compared
  // with the r-th image.
  struct Run {
    const char* what;
    std::function<int()> run;
    bool exact;
  } runs[] = {
      {"mean",
       [&] {
         // 5 wide and 3 high, which is size=(3,5) in the script.
         AverageFilterParms_t p{io, 5, 3, 0, 0, 0, 0, 0, 0};
         return AverageFilter(&p, nullptr, nullptr);
       },
       false},
      {"median",
       [&] {
         MedianFilterParms_t p{io, 3, 5, 0, 0, 0, 0, 0, 0};
         return MedianFilter(&p, nullptr, nullptr);
       },
       true},
      {"gaussian",
       [&] {
         GaussianFilterParms_t p{io, 5, 5, 0, gauss, nullptr, 0, 0, 0, 0, 0, 0};
         return GaussianFilter(&p, nullptr, nullptr);
       },
       false},
      {"user kernel",
       [&] {
         ProgrammableFilterParms_t p{io, 5, 3, 0, userKernel};
         return ProgrammableFilter(&p, nullptr, nullptr);
       },
       false},
      {"prewitt",
       [&] {
         // The factor 0.5 scales the gradient's length, as the script does after np.hypot.
         EdgeFilterParms_t p{io, 3, 3, 0, 0.5f};
         return PrewittFilter(&p, nullptr, nullptr);
       },
       false},
      {"sobel",
       [&] {
         EdgeFilterParms_t p{io, 3, 3, 0, 0.5f};
         return SobelFilter(&p, nullptr, nullptr);
       },
       false},
      {"mode",
       [&] {
         ModeFilterParms_t p{io, 3, 3, 0, nullptr, 0, 0};
         return ModeFilter(&p, nullptr, nullptr);
       },
       true},
  };
  for (size_t r = 0; r < std::size(runs); ++r) {
    ASSERT_EQ(1, runs[r].run()) << runs[r].what << IMPErrString();
    const std::vector<float> got = file.Get(kRealOut, 0, 0, w, h);
    const float* want = reinterpret_cast<const float*>(expected.data()) + r * n;
    for (size_t i = 0; i < n; ++i) {
      // The tolerance grows with the value: 0.0002 at 0 and about 0.02 at 100. Median and mode
      // merely pick an input value, so they have to match exactly.
      if (runs[r].exact)
        ASSERT_EQ(want[i], got[i]) << runs[r].what << " at " << i;
      else
        ASSERT_NEAR(want[i], got[i], 2e-4 * (1 + std::fabs(want[i]))) << runs[r].what << " at " << i;
    }
  }
}

}  // namespace

TEST(SpatialFiltersTest, AgreesWithScipyOnARandomWindow) {
  if (!HaveScipy()) GTEST_SKIP() << "python3-scipy is not installed";
  const int fw = 30, fh = 20;
  std::mt19937 random(185);
  std::uniform_real_distribution<float> value(-50, 200);
  std::vector<float> all(static_cast<size_t>(fw) * fh);
  for (float& v : all) v = value(random);
  CompareWithScipy(all, fw, fh, 3, 2, 23, 15);
}

// The elevations of a real DEM (its no-data pixels set to 0), a window
// inside it.
TEST(SpatialFiltersTest, AgreesWithScipyOnADem) {
  const std::string dem = ZYQ_TERRA_DIR "/elev.tif";
  if (!HaveScipy()) GTEST_SKIP() << "python3-scipy is not installed";
  if (ReadFile(dem).empty()) GTEST_SKIP() << dem << " was not fetched (tools/install-deps.sh test)";
  TempDir dir;
  GdalPython(dir,
             "import numpy as np\n"
             "d = gdal.Open('" +
                 dem +
                 "')\nb = d.GetRasterBand(1)\n"
                 "a = b.ReadAsArray().astype(np.float32)\n"
                 "a[a == b.GetNoDataValue()] = 0\n"
                 "a.tofile('" +
                 dir.file("dem.f32") + "')\n");
  const std::string bytes = ReadFile(dir.file("dem.f32"));
  // Checked before the bytes are read as 95 x 90 floats below; a failed script would otherwise
  // lead to reading past the end.
  ASSERT_EQ(95u * 90u * 4u, bytes.size());
  const float* values = reinterpret_cast<const float*>(bytes.data());
  CompareWithScipy(std::vector<float>(values, values + 95 * 90), 95, 90, 6, 4, 81, 77);
}

}  // namespace spatialfilters_test
