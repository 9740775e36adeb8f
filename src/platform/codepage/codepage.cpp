// The code page read from the codeset of the locale (LC_ALL, LC_CTYPE, then LANG): the Japanese, Chinese and
// Korean double-byte sets bring their lead-byte ranges, every other set is single-byte.
#include "platform/codepage/codepage.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct DoubleByteSet {
  const char* names;  // normalised names, blank-separated
  unsigned char ranges[4];
};

const DoubleByteSet kSets[] = {
    {" SJIS SHIFTJIS CP932 WINDOWS31J MSKANJI ", {0x81, 0x9F, 0xE0, 0xFC}},
    {" GBK CP936 GB2312 EUCCN ", {0x81, 0xFE, 0, 0}},
    {" BIG5 BIG5HKSCS CP950 ", {0x81, 0xFE, 0, 0}},
    {" CP949 UHC EUCKR ", {0x81, 0xFE, 0, 0}},
};

// "ja_JP.Shift_JIS@euro" gives "SHIFTJIS".
std::string Codeset() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  if (!locale) return "";
  const char* dot = std::strchr(locale, '.');
  if (!dot) return "";
  std::string set;
  for (const char* p = dot + 1; *p && *p != '@'; ++p) {
    if (*p == '-' || *p == '_') continue;
    set += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }
  return set;
}

}  // namespace

int PLTGetConsoleCPInfo(PLTCodePageInfo* info) {
  std::memset(info, 0, sizeof *info);
  info->maxCharSize = 1;
  std::string set = Codeset();
  if (set.empty()) return 1;
  std::string word = " " + set + " ";
  for (const DoubleByteSet& s : kSets) {
    if (!std::strstr(s.names, word.c_str())) continue;
    info->maxCharSize = 2;
    std::memcpy(info->leadRanges, s.ranges, sizeof s.ranges);
    break;
  }
  return 1;
}
