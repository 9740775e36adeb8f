// The console's code page: its maximum character size and the byte ranges
// that lead a two-byte character.
#pragma once

enum { PLT_MAX_LEAD_RANGES = 6 };

struct PLTCodePageInfo {
  int maxCharSize;
  // Inclusive first/last byte pairs, ended by a zero pair.
  unsigned char leadRanges[2 * (PLT_MAX_LEAD_RANGES + 1)];
};

// Decided from the character set named by the locale variables (LC_ALL,
// LC_CTYPE, LANG, the first one set): the double-byte sets Shift-JIS, GBK,
// Big5 and Unified Hangul have lead bytes; every other set, UTF-8 included,
// counts as single-byte. Answers 1.
int PLTGetConsoleCPInfo(PLTCodePageInfo* info);
