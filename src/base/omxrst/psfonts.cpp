// PostScript fonts: registering those of "fontlist.aux" and finding their files, downloading a font program into the
// document the first time a page uses it, and writing text in it, Thai tone marks included.

#include "base/omxrst/psfonts.h"

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/tablet.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/psdevice.h"
#include "base/omxrst/psescape.h"
#include "base/omxrst/pstext.h"
#include "base/omxrst/vecfonts.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every PostScript device shares the size last written with "@sf".
double gLastSize = -1.0;

// Text is not placed this far outside the page.
constexpr double kTextMargin = 1000.0;

HeapText Expanded(const std::string& text) { return HeapText(HStringExpand(text.c_str())); }

// A new text with the first of the names that exists, or null.
HeapText FirstExisting(const std::vector<std::string>& names) {
  // The order of the names is their priority: the search stops at the first one that exists.
  for (const std::string& name : names) {
    HeapText path = Expanded(name);
    if (path && DKCheck(path.get())) return path;
  }
  return nullptr;
}

// The etc folders are asked only when none of the three names exists. The result can still be
// null, which _OMXRegisterPostScriptFonts takes as no fonts at all.
HeapText FindFontList() {
  if (HeapText found = FirstExisting({"$(PSFONTLIST)", "fontlist.aux", "$(HOME)/fontlist.aux"})) return found;
  return HeapText(IMPFindFile("etc", "fontlist.aux"));
}

// Empty fields are kept and at least one field comes back, so RegisterEntry may read fields[0]
// without a check: "a,,b" gives "a", "" and "b", and an empty text gives one empty field.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    fields.push_back(text.substr(start, at - start));
  fields.push_back(text.substr(start));
  return fields;
}

// The name is tried as written first. After that only the part behind the last slash or backslash
// counts, so "x/y.pfb" is looked for as "$(ZYQGROUP)/psfonts/y.pfb" and then in the other two
// folders.
HeapText FindFontFile(const std::string& file) {
  if (HeapText path = FirstExisting({file})) return path;
  const size_t slash = file.find_last_of("/\\");
  const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  return FirstExisting({"$(ZYQGROUP)/psfonts/" + base, "$(ZYQHOME)/psfonts/" + base, "$(ZYQMASTER)/psfonts/" + base});
}

// One entry "name:file,option,...", blanks and comments already gone; 1
// when a font was registered.
int RegisterEntry(const std::string& entry) {
  // Only the first colon separates, so a file name may hold one itself: "F:C:/x.pfb" gives the
  // name "F" and the file "C:/x.pfb".
  const size_t colon = entry.find(':');
  if (colon == std::string::npos || colon == 0) return 0;
  std::vector<std::string> fields = Split(entry.substr(colon + 1), ',');
  if (fields[0].empty()) return 0;
  HeapText path = FindFontFile(fields[0]);
  if (!path) return 0;
  int32_t script = OMX_SCRIPT_WESTERN;
  // An option counts when it starts with L in either case; its second character is not looked at
  // and the value starts at the third. "L=Th" and "l=thai" both select Thai, and the last option
  // that matches wins.
  for (size_t i = 1; i < fields.size(); ++i) {
    const std::string& option = fields[i];
    if (option.size() < 2 || (option[0] != 'L' && option[0] != 'l')) continue;
    if (strncasecmp(option.c_str() + 2, "Th", 2) == 0)
      script = OMX_SCRIPT_THAI;
    else if (strncasecmp(option.c_str() + 2, "En", 2) == 0)
      script = OMX_SCRIPT_WESTERN;
  }
  OMXAddFontParamsInList(entry.substr(0, colon).c_str(), path.get(), OMX_FONT_OUTLINE, nullptr, 1, script);
  return 1;
}

// Blanks go everywhere, not just at the ends: "Abc : a.pfb, L=Th # x" becomes "Abc:a.pfb,L=Th". A
// line with nothing but a comment comes out empty and the caller passes over it.
std::string CleanLine(const char* line) {
  std::string out;
  for (const char* c = line; *c && *c != '#'; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n') out += *c;
  return out;
}

// Font programs go to the document in large pieces, byte for byte; it
// knows whether the current output line is open, since a line end is due
// after a copied segment.
struct SegmentWriter {
  explicit SegmentWriter(VDS_t* v) : vds(v) {}
  VDS_t* vds;
  std::string pending;
  bool lineOpen = false;
  // lineOpen follows the last byte put, not the buffer, so it stays right after a Flush has
  // emptied pending.
  void Put(char c) {
    pending += c;
    lineOpen = c != '\n';
    if (pending.size() >= 4096) Flush();
  }
  void Flush() {
    if (!pending.empty()) PSGOutBytes(vds, pending.data(), pending.size());
    pending.clear();
  }
  void EndSegment() {
    if (lineOpen) Put('\n');
    Flush();
  }
};

void DownloadFont(VDS_t* vds, const OMXFont_t* font) {
  FILE* file = font->path ? std::fopen(font->path, "rb") : nullptr;
  if (!file) {
    IMPError(1, IMP_WARNING, NLSLookup("@UnableToDownloadFont_EXP_:Unable to download font %s"), font->name);
    return;
  }
  // A first byte of 128 marks a segmented font. The rewind gives that byte back, because
  // PSGCopyPFBFont has to find it again as the start of the first segment header.
  const int first = std::fgetc(file);
  std::rewind(file);
  if (first == 128) {
    PSGCopyPFBFont(vds, file);
  } else {
    SegmentWriter out(vds);
    for (int c; (c = std::fgetc(file)) != EOF;) out.Put(static_cast<char>(c));
    out.Flush();
  }
  std::fclose(file);
  if (!font->value) PSGOut(vds, "/%s /%s ISOLatin1Encoding ReEncode\n", font->name, font->name);
}

// A font is downloaded the first time a page uses it.
void UseFont(VDS_t* vds, PSGDevice_t* dev) {
  const OMXFont_t* font = vds->font;
  if (IsInStringList(dev->usedFonts, font->name)) return;
  // The name is listed before the download, so a font whose file cannot be opened is warned about
  // once and not tried again for every text.
  dev->usedFonts = AddStringToList(dev->usedFonts, font->name);
  DownloadFont(vds, font);
}

void SelectFont(VDS_t* vds, PSGDevice_t* dev) {
  const double size = vds->rep2pix * vds->fontSize;
  const char* name = vds->font->name;
  // This return also bypasses UseFont, so whoever empties usedFonts must clear fontWritten too, or
  // the font would be missing from the new list's pages.
  if (dev->fontWritten && std::strcmp(dev->fontName, name) == 0 && size == gLastSize) return;
  UseFont(vds, dev);
  PSGOut(vds, "/%s %.2f @sf\n", name, size);
  std::snprintf(dev->fontName, sizeof dev->fontName, "%s", name);
  gLastSize = size;
  dev->fontWritten = 1;
}

bool IsToneMark(unsigned char b) { return b >= 0xE8 && b <= 0xEC; }

// Tone marks that RaiseToneChar does not keep raised cut the text into runs. For the bytes A1 E8
// A2, A1 goes out with @t, E8 with @tone and a shift of -0.2 times the size (-2.00 at size 10),
// then A2 with @t. Raised marks stay in their run.
void WriteThai(VDS_t* vds, const char* text) {
  const double lower = -0.2 * vds->rep2pix * vds->fontSize;
  std::string run;
  bool open = false;
  for (int i = 0; text[i]; ++i) {
    const char one[2] = {text[i], '\0'};
    if (IsToneMark(static_cast<unsigned char>(text[i])) && !RaiseToneChar(text, i)) {
      if (open) PSGOut(vds, "(%s) @t", PSEscapedText(run.c_str()).c_str());
      run.clear();
      open = false;
      PSGOut(vds, " (%s) %.2f @tone\n", PSEscapedText(one).c_str(), lower);
      continue;
    }
    run += text[i];
    open = true;
  }
  if (open) PSGOut(vds, "(%s) @t", PSEscapedText(run.c_str()).c_str());
  PSGOut(vds, " @gr\n");
}

void WriteOutlineText(VDS_t* vds, PSGDevice_t* dev, const char* text, const GDBVertex& at) {
  // The font is selected ahead of @gs, outside the @gs and @gr pair, since SelectFont leaves out a
  // repeated selection and relies on the earlier one still holding.
  SelectFont(vds, dev);
  // The angle is in radians and is written in degrees with one decimal, so pi/2 becomes 90.0; a
  // practically zero angle writes no rotation.
  if (std::fabs(vds->angle) >= 1e-9)
    PSGOut(vds, " @gs %.2f %.2f @m %.1f @ro ", at.x, at.y, vds->angle * 57.29577951308232);
  else
    PSGOut(vds, " @gs %.2f %.2f @m ", at.x, at.y);
  const std::string escaped = PSEscapedText(text);
  const int code = vds->anchor ? vds->anchor->code : 0;
  // Justify gets the whole text, even for Thai, whose pieces are written separately afterwards.
  if (code == 1 || code == 2) PSGOut(vds, "(%s) %d Justify\n", escaped.c_str(), code);
  if (vds->font->script == OMX_SCRIPT_THAI)
    WriteThai(vds, text);
  else
    PSGOut(vds, "(%s) @t @gr\n", escaped.c_str());
}

}  // namespace

int _OMXRegisterPostScriptFonts() {
  HeapText path = FindFontList();
  if (!path) return 0;
  StringList lines = TextFileToStringList(path.get());
  int registered = 0;
  for (int i = 0; lines && lines[i]; ++i) {
    // Only the first line can carry the version. 2.1 itself is still accepted; anything above it
    // ends the loop before a font is registered, so the result is 0.
    if (i == 0 && strncasecmp(lines[0], "#FONTLIST ", 10) == 0) {
      if (std::atof(lines[0] + 10) > 2.1) {
        IMPError(11, IMP_WARNING, "%s", NLSLookup("@FontListVersionTooYoung:FontList file version too young.\n"));
        break;
      }
      continue;
    }
    const std::string entry = CleanLine(lines[i]);
    if (!entry.empty()) registered += RegisterEntry(entry);
  }
  DestroyStringList(lines);
  return registered;
}

void PSGCopyPFBFont(VDS_t* vds, FILE* file) {
  static const char kHex[] = "0123456789ABCDEF";
  SegmentWriter out(vds);
  for (int c; (c = std::fgetc(file)) != EOF;) {
    // Bytes outside a segment are skipped until the next 128.
    if (c != 128) continue;
    const int type = std::fgetc(file);
    if (type == 3 || type == EOF) break;
    uint32_t length = 0;
    // The length is stored lowest byte first: the bytes 0, 2, 0, 0 mean 512.
    for (int shift = 0; shift < 32; shift += 8) {
      const int b = std::fgetc(file);
      // Nothing is lost by leaving here, because EndSegment has flushed every earlier segment.
      if (b == EOF) return;
      length |= static_cast<uint32_t>(b) << shift;
    }
    // Such a header is dropped without skipping any data; the search for a 128 goes on right
    // behind it.
    if (length == 0 || (length & 0x80000000u) || (type != 1 && type != 2)) continue;
    int digits = 0;
    for (uint32_t n = 0; n < length; ++n) {
      const int b = std::fgetc(file);
      // A file that ends inside a segment keeps the bytes read so far, and EndSegment still closes
      // the line.
      if (b == EOF) break;
      if (type == 1) {
        out.Put(b == '\r' ? '\n' : static_cast<char>(b));
      } else {
        out.Put(kHex[b >> 4]);
        out.Put(kHex[b & 15]);
        // 72 digits are 36 bytes, so a segment of 40 bytes gives one full line and one of 8
        // digits, which EndSegment closes.
        if ((digits += 2) % 72 == 0) out.Put('\n');
      }
    }
    out.EndSegment();
  }
  out.Flush();
}

// Returns 0 only when there is nothing to work with. A text left out on purpose, by overprint or
// for lying far off the page, counts as handled and returns 1.
int PSGDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  PSGDevice_t* dev = PSGGetPostScriptDevice(vds);
  if (!dev || !position || !text || IsBlank(text) || !vds->font) return 0;
  if (PSGSkippedByOverprint(vds)) return 1;
  const GDBVertex at = *PSGScaleVector(vds, position, 1);
  const double* b = dev->bbox;
  // Only the position is tested, not the extent of the text, so the margin lets a text that starts
  // off the page reach into it: with a left edge of 0, x = -1000 is still written and -1001 is
  // not.
  if (at.x < b[0] - kTextMargin || at.x > b[2] + kTextMargin || at.y < b[1] - kTextMargin || at.y > b[3] + kTextMargin)
    return 1;
  PSGSetColor(vds);
  PSGInitClipPath(vds);
  switch (vds->font->kind) {
    case OMX_FONT_OUTLINE:
      WriteOutlineText(vds, dev, text, at);
      break;
    case OMX_FONT_FILLED:
    case OMX_FONT_STROKED:
      _OMXDrawVecText(vds, text, &at, 0);
      break;
    default:
      // System fonts are drawn by the printer's own device.
      break;
  }
  return 1;
}
