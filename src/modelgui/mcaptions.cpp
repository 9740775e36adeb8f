// The editors' small services: the caption scan that keeps or drops the
// ampersand markers, colour texts read as colours, an image picked by its
// place in a bar-separated list, and the text, grid and array helpers.
#include "modelgui/mcaptions.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/low/debug.h"
#include "gearkit/iconmanager.h"
#include "wux/image.h"

namespace {

// Copies a caption, a doubled ampersand as it stands and an ampersand at the
// end left out. Of a marker before a character, a kept caption keeps the
// first ampersand only; a shown one drops them all and remembers the last
// marked character.
std::string ScanCaption(const char* caption, bool keepFirstMarker, int* mark) {
  std::string out;
  bool marked = false;
  for (const char* p = caption ? caption : ""; *p; ++p) {
    if (*p != '&') {
      out += *p;
    } else if (p[1] == '&') {
      out += "&&";
      ++p;
    } else if (p[1]) {
      if (keepFirstMarker && !marked) out += '&';
      marked = true;
      *mark = static_cast<unsigned char>(*++p);
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string ValidateCaptionString(const char* caption) {
  int mark = 0;
  std::string out = ScanCaption(caption, true, &mark);
  Debug("<ValidateCaptionString(%s) returns %s>\n", caption ? caption : "", out.c_str());
  return out;
}

std::string ParseCaptionString(const char* caption, int* mnemonic) {
  int mark = 0;
  std::string out = ScanCaption(caption, false, &mark);
  if (mnemonic) *mnemonic = mark;
  Debug("<ParseCaptionString(%s) returns (%s,%d)>\n", caption ? caption : "", out.c_str(), mark);
  return out;
}

std::string BuildNameFromCaption(const char* caption, const char* suffix, const char* prefix) {
  std::string out = prefix ? prefix : "";
  for (const char* p = caption ? caption : ""; *p; ++p)
    if (*p != '&' && !std::isspace(static_cast<unsigned char>(*p))) out += *p;
  if (suffix) out += suffix;
  return out;
}

std::unique_ptr<XOMColor> ParseColorString(const char* text) {
  if (!text) return nullptr;
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() == 3) {
    long v[3];
    for (int i = 0; i < 3; ++i) {
      char* end = nullptr;
      v[i] = std::strtol(words[i].c_str(), &end, 10);
      if (*end) v[i] = 0;
      if (v[i] < 0) return nullptr;
    }
    return std::make_unique<XOMColor>(static_cast<int>(v[0] & 0xFF), static_cast<int>(v[1] & 0xFF),
                                      static_cast<int>(v[2] & 0xFF));
  }
  auto colour = std::make_unique<XOMColor>();
  if (!colour->SetByName(text)) return nullptr;
  return colour;
}

WUXImage* LoadImageFromList(const char* files, const char* mask, const XOMColor* background, int position) {
  std::vector<std::string> names;
  std::string rest = files ? files : "";
  for (size_t at; (at = rest.find('|')) != std::string::npos; rest.erase(0, at + 1))
    names.push_back(rest.substr(0, at));
  if (!rest.empty() || !names.empty()) names.push_back(rest);
  if (position < 0 || position >= static_cast<int>(names.size())) return nullptr;
  const char* name = names[position].c_str();
  std::unique_ptr<XOMColor> from = mask ? ParseColorString(mask) : nullptr;
  WUXImage* image = from && background ? PrepareIconRecolored(name, from.get(), background) : nullptr;
  return image ? image : PrepareIcon(name);
}

std::string AddDefaultExtension(const char* path, const char* extension) {
  const std::string p = path ? path : "";
  if (!extension || !*extension) return p;
  const size_t slash = p.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  if (base.find('.') != std::string::npos) return p;
  return dir + base + "." + extension;
}

void UpperCaseInPlace(char* text) {
  for (char* p = text; p && *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

void WriteIndented(FILE* file, int indent, const char* format, ...) {
  if (!file) return;
  if (indent > 0) std::fprintf(file, "%*s", indent, "");
  va_list ap;
  va_start(ap, format);
  std::vfprintf(file, format, ap);
  va_end(ap);
}

int RoundToGrid(int step, int value) { return step ? step * ((value + step / 2) / step) : value; }

int IndexOf(const XOMArray& array, const XOMObject* object) {
  for (int i = 0; i < array.GetCount(); ++i)
    if (array[i] == object) return i;
  return -1;
}

int InsertAfter(XOMArray& array, XOMObject* existing, XOMObject* object) {
  const int at = IndexOf(array, existing);
  if (at < 0) return 0;
  array.InsertAt(at + 1, object);
  return 1;
}
