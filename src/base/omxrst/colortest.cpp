// The self-check of the colour conversions: pairs of colours read from a data file, then random colours sent
// through every space, each logged in the test logs.

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/random.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/testlog.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Formats a colour for one log column; grey 7 gives "GREY   7". A space outside the four cases
// shows as its number, so a bad value still appears in the log. Returning a std::string copies the
// text out of the local buffer.
std::string Show(const OMXColor2_t& c) {
  char text[64];
  switch (c.space) {
    case OMX_GREY:
      std::snprintf(text, sizeof text, "GREY %3d", c.c.byte[0]);
      break;
    case OMX_RGB:
      std::snprintf(text, sizeof text, "RGB %3d,%3d,%3d", c.c.byte[0], c.c.byte[1], c.c.byte[2]);
      break;
    case OMX_CMYK:
      std::snprintf(text, sizeof text, "CMYK%3d,%3d,%3d,%3d", c.c.byte[0], c.c.byte[1], c.c.byte[2], c.c.byte[3]);
      break;
    case OMX_HLS:
      std::snprintf(text, sizeof text, "HLS %4.1f,%4.1f,%4.1f", c.c.real[0], c.c.real[1], c.c.real[2]);
      break;
    default:
      std::snprintf(text, sizeof text, "SPACE %d", static_cast<int>(c.space));
      break;
  }
  return text;
}

// A pair that is not near fails when the conversion must keep the colour
// and only warns when it loses information.
void LogPair(const OMXColor2_t& a, const OMXColor2_t& b, const OMXColor2_t& result, bool near, bool strict) {
  // The first column is the starting colour and the third the result. The middle one depends on
  // the caller: the expected colour in HardRun, the intermediate colour in RandomRun.
  if (near)
    TUFLogMsg("%-23s%-23s%s\n", Show(a).c_str(), Show(b).c_str(), Show(result).c_str());
  else if (strict)
    TUFLogErr("%-23s%-23s%-23s FAILED\n", Show(a).c_str(), Show(b).c_str(), Show(result).c_str());
  else
    TUFLogMsg("%-23s%-23s%-23s WARN\n", Show(a).c_str(), Show(b).c_str(), Show(result).c_str());
}

// Stops at the null entry, so each text array passed in must end with nullptr.
void Explain(const char* const* lines) {
  for (; *lines; ++lines) TUFLogMsg("%s\n", *lines);
  TUFLogMsg("\n");
}

bool Skipped(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  // A line holding only spaces or tabs ends up at the terminator and counts as blank; a '#' may be
  // indented.
  return *line == '\0' || *line == '#';
}

// Each usable line becomes one comparison. A missing file or a malformed line is logged as an
// error, and the test still reaches TUFEndTest.
void HardRun(const char* path) {
  static const char* const kText[] = {
      "This test determines whether the colour conversion", "functions work properly.  The goal of this test is",
      "to compare a colour in two known colour spaces.",    "Each line of the data file holds a colour, a colon",
      "and the same colour in another space; the first is", "converted into the space of the second and both",
      "must agree within one unit per component.",          nullptr};
  TUFStartTest("omxhard");
  Explain(kText);
  char* found = TUFFindDataFile(path);
  // When no file was found the open is skipped, and both failures share the error branch below.
  FILE* fp = found ? DKOpen(found, 4, "r") : nullptr;
  if (!fp) {
    TUFLogErr("Unable to open auxiliary color test file '%s'\n", path ? path : "");
  } else {
    DKReadLine(fp);  // the heading
    int number = 1;
    while (const char* text = DKReadLine(fp)) {
      ++number;
      if (Skipped(text)) continue;
      std::string line = text;
      size_t colon = line.find(':');
      OMXColor2_t from{}, want{};
      if (colon == std::string::npos || !OMXStrToColor(line.substr(0, colon).c_str(), &from) ||
          !OMXStrToColor(line.substr(colon + 1).c_str(), &want)) {
        TUFLogErr("Unrecognized item on line %d in AUX color test\n", number);
        TUFLogErr("file '%s' -- ignoring line for color tests.\n", found);
        continue;
      }
      // Starting from a copy gives got a defined value before the conversion writes to it. The
      // target space comes from the right-hand colour, so the file decides which conversion is
      // tested.
      OMXColor2_t got = from;
      OMXConvertColor(&from, &got, want.space);
      LogPair(from, want, got, OMXAreColorsNear(&got, &want, 1) != 0, true);
    }
    DKClose(fp);
  }
  // Runs on both branches; free accepts the null left when the file was not found.
  std::free(found);
  TUFEndTest(TUF_AUTO);
}

// Hue is drawn from 0 up to but not including 360, lightness and saturation are scaled to 100, and
// the other spaces take bytes from 0 to 255.
OMXColor2_t RandomColour(OMXColorSpace space) {
  OMXColor2_t c{};
  c.space = space;
  auto byte = [] { return static_cast<uint8_t>(IMPRandInt() % 256); };
  if (space == OMX_HLS) {
    c.c.real[0] = static_cast<float>(IMPRandom() * 360.0);
    // Narrowing to float can round up: 359.99999 becomes 360.0f. That is the same hue as 0, so it
    // is wrapped to keep the range half open.
    if (c.c.real[0] >= 360.0f) c.c.real[0] = 0;
    c.c.real[1] = static_cast<float>(IMPRandom() * 100.0);
    c.c.real[2] = static_cast<float>(IMPRandom() * 100.0);
  } else {
    for (int i = 0; i < 4; ++i) c.c.byte[i] = byte();
  }
  // The loop filled four bytes, but grey uses only the first; the rest go back to zero.
  if (space == OMX_GREY) std::memset(c.c.byte + 1, 0, 3);
  return c;
}

// Logs count round trips for each of the 16 pairs, so a count of 10 gives 160 result lines. A
// count of 0 or less logs the headings and no pairs.
void RandomRun(int count) {
  static const char* const kText[] = {
      "This test converts random colours into another", "colour space and back, and compares the result",
      "with the starting colour.  Round trips through a", "space that loses information only warn.", nullptr};
  // Each of the four spaces is paired with all four as the middle one. Going through grey drops
  // hue, so only a grey start is strict there. Starts in CMYK are never strict: four components
  // have no unique counterpart in three.
  static const struct {
    OMXColorSpace from, middle;
    bool strict;
  } kPairs[] = {
      {OMX_RGB, OMX_HLS, true},   {OMX_RGB, OMX_RGB, true},   {OMX_RGB, OMX_CMYK, true},   {OMX_RGB, OMX_GREY, false},
      {OMX_HLS, OMX_HLS, true},   {OMX_HLS, OMX_RGB, true},   {OMX_HLS, OMX_CMYK, true},   {OMX_HLS, OMX_GREY, false},
      {OMX_CMYK, OMX_HLS, false}, {OMX_CMYK, OMX_RGB, false}, {OMX_CMYK, OMX_CMYK, false}, {OMX_CMYK, OMX_GREY, false},
      {OMX_GREY, OMX_HLS, true},  {OMX_GREY, OMX_RGB, true},  {OMX_GREY, OMX_CMYK, true},  {OMX_GREY, OMX_GREY, true},
  };
  TUFStartTest("omxrand");
  Explain(kText);
  for (const auto& pair : kPairs) {
    for (int i = 0; i < count; ++i) {
      OMXColor2_t start = RandomColour(pair.from), middle{}, back{};
      OMXConvertColor(&start, &middle, pair.middle);
      OMXConvertColor(&middle, &back, pair.from);
      // Only the start and the returned colour are compared; middle is passed along to be shown in
      // the log.
      LogPair(start, middle, back, OMXAreColorsNear(&start, &back, 1) != 0, pair.strict);
    }
  }
  TUFEndTest(TUF_AUTO);
}

}  // namespace

// The runs share one trap, so an error in HardRun also skips RandomRun. Colours that fail to match
// are only logged and do not change the return value.
int OMXColorTestUnit(const char* path, int count) {
  if (IMPTrap([&] {
        HardRun(path);
        RandomRun(count);
      }))
    return 0;
  // The handler gets a trap of its own because it may raise an error in turn; the answer is -1
  // either way.
  IMPTrap([] { TUFHandleIMPError(); });
  return -1;
}
