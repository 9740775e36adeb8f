// The CGM reader's element list and its metafile-descriptor checks: records of attributes copied element by
// element, outlines added for filled areas, and the begin-metafile, delimiter and font-list elements.
#include "base/gdbfrmts/cgm/cgmelements.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes counted strings and the opening elements of a metafile, and keeps a growing list of
// elements with their attributes. The functions share a CGMReaderState: problems are noted in its
// error flags, which are set here but not cleared, and progress shows in parserState.
// CGMBeginMetafile moves that to 2, and CGMDelimiter to 3 when a picture begins. CGMAddEdgeOutline
// builds on CGMAddElement, which keeps the parallel lists the same length.
constexpr size_t kLongestName = 254;
constexpr size_t kLongestFontList = 1024;

}  // namespace

std::string CGMReadString(const unsigned char* bytes, size_t count, size_t at, size_t* used) {
  const size_t start = at;
  std::string text;
  if (at < count) {
    size_t n = bytes[at++];
    // The long form needs two more bytes: FF 01 2C announces 300 characters. If they are not
    // there, 255 is taken as a plain length and cut below.
    if (n == 255 && at + 1 < count) {
      n = static_cast<size_t>(bytes[at] << 8 | bytes[at + 1]) & 0x7FFF;
      at += 2;
    }
    n = std::min(n, count - at);
    text.assign(reinterpret_cast<const char*>(bytes + at), n);
    at += n;
  }
  // The count includes the length bytes, so a three-letter string in the short form takes 4.
  if (used) *used = at - start;
  return text;
}

void CGMInitAttributes(CGMAttributes* records, int k) {
  // Record k - 1 must be set up already, since its values are carried forward.
  if (k > 0) {
    records[k] = records[k - 1];
    return;
  }
  CGMAttributes& a = records[0];
  a.lineType = a.lineWidth = a.lineColour = a.textFont = a.textColour = a.charHeight = -1;
  a.real = -1.0;
  a.interior = a.fillColour = a.edgeType = a.edgeWidth = a.edgeColour = a.edgeVisible = -1;
}

int CGMAddElement(CGMReaderState* state, int code) {
  if (state->attributes.empty()) {
    state->attributes.resize(1);
    CGMInitAttributes(state->attributes.data(), 0);
  }
  state->codes.push_back(code);
  state->pointCounts.push_back(0);
  state->points.emplace_back();
  state->texts.emplace_back();
  const int k = ++state->elementCount;
  // The records are one longer than the other lists because record 0 holds the defaults. The
  // resize comes before data() is taken, as it may move the records.
  state->attributes.resize(static_cast<size_t>(k) + 1);
  CGMInitAttributes(state->attributes.data(), k);
  return k;
}

int CGMAddEdgeOutline(CGMReaderState* state, int code, int k, int c) {
  if (k < 1 || k > state->elementCount || c < 0) return 0;
  const CGMAttributes& a = state->attributes[static_cast<size_t>(k) - 1];
  if (a.edgeWidth == 0 || a.edgeVisible != 1 || a.interior != 1 || a.edgeColour == a.fillColour) return 0;
  // The area's own values, copied before the lists grow.
  const std::vector<double>& area = state->points[static_cast<size_t>(k) - 1];
  std::vector<double> values(area.begin(), area.begin() + std::min<size_t>(area.size(), static_cast<size_t>(c)));
  const int added = CGMAddElement(state, code);
  const size_t at = static_cast<size_t>(added) - 1;
  // The outline code replaces the one handed to CGMAddElement.
  state->codes[at] = CGM_OUTLINE_ELEMENT;
  state->pointCounts[at] = static_cast<int32_t>(values.size() / 2);
  state->points[at] = std::move(values);
  return 1;
}

char* CGMCountedString(unsigned char* parameter) {
  const size_t n = parameter[0];
  // Overwrites the byte after the text, so the buffer must be writable there and that byte must
  // have been used already.
  parameter[1 + n] = 0;
  return reinterpret_cast<char*>(parameter + 1);
}

void CGMBeginMetafile(CGMReaderState* state, int elementClass, int id, const unsigned char* bytes, size_t count) {
  if (elementClass != 0) {
    state->unexpectedElement = 1;
    return;
  }
  if (id != 1) {
    state->formatError = 1;
    return;
  }
  state->metafileName = CGMReadString(bytes, count, 0, nullptr);
  // A name that is too long only raises the flag; the parser still moves on.
  if (state->metafileName.size() > kLongestName) state->formatError = 1;
  state->beginMetafileSeen = 1;
  state->parserState = 2;
}

void CGMDelimiter(CGMReaderState* state, int id, const unsigned char* bytes, size_t count) {
  switch (id) {
    case 2:
      state->endMetafileSeen = 1;
      break;
    case 3:
      state->pictureName = CGMReadString(bytes, count, 0, nullptr);
      if (state->pictureName.size() > kLongestName) state->formatError = 1;
      state->beginPictureSeen = 1;
      state->parserState = 3;
      // The element list has to come before the picture; a missing one is flagged without holding
      // back the state.
      if (!state->elementListSeen) state->formatError = 1;
      break;
    default:
      state->unexpectedElement = 1;
      break;
  }
}

int CGMFontList(CGMReaderState* state, const unsigned char* bytes, int n) {
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  state->fonts.clear();
  size_t at = 0;
  while (at < count && state->fonts.size() < CGM_MAX_FONTS) {
    // `at` is below count here, so the subtraction cannot wrap; a name running past the end is
    // cut.
    const size_t length = std::min<size_t>(bytes[at], count - at - 1);
    state->fonts.emplace_back(reinterpret_cast<const char*>(bytes + at + 1), length);
    at += 1 + length;
  }
  const bool full = state->fonts.size() == CGM_MAX_FONTS;
  // An element too short for a name, more than 1024 bytes used, or bytes left after the 32nd font
  // count as a format error; the names read are kept.
  if (n < 2 || at > kLongestFontList || (full && at < count)) state->formatError = 1;
  return full ? n : static_cast<int>(state->fonts.size());
}
