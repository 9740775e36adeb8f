// Character sets, bidi and shaping: bytes become code points through the
// font's code page (iconv), FriBidi gives the embedding levels and
// classes, HarfBuzz the glyphs of each level run.
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/nw/text/textint.h"

namespace nw {
namespace {

// Ties a character set to the iconv name of its code page; dbcs marks pages with two-byte
// characters, for which SetCharSet looks for lead bytes and keeps the converter open.
struct CodePage {
  uint8_t charSet;
  const char* name;
  bool dbcs;
};

// A set without a row here reads as Windows-1252. Shaping is not chosen here but by SetCharSet's
// own test.
const CodePage kCodePages[] = {
    {NW_SHIFTJIS_CHARSET, "CP932", true},     {NW_HANGUL_CHARSET, "CP949", true},
    {NW_GB2312_CHARSET, "CP936", true},       {NW_CHINESEBIG5_CHARSET, "CP950", true},
    {NW_GREEK_CHARSET, "CP1253", false},      {NW_TURKISH_CHARSET, "CP1254", false},
    {NW_VIETNAMESE_CHARSET, "CP1258", false}, {NW_HEBREW_CHARSET, "CP1255", false},
    {NW_ARABIC_CHARSET, "CP1256", false},     {NW_BALTIC_CHARSET, "CP1257", false},
    {NW_RUSSIAN_CHARSET, "CP1251", false},    {NW_THAI_CHARSET, "CP874", false},
    {NW_EASTEUROPE_CHARSET, "CP1250", false}, {NW_OEM_CHARSET, "CP437", false},
};

// Converts in into one code point; 0 when the bytes are no whole
// character, with errno telling an incomplete one (EINVAL) from a bad one.
uint32_t Convert(iconv_t cd, const uint8_t* in, size_t n) {
  // The converter is shared between calls, so it goes back to its initial state first; what an
  // earlier, failed conversion left behind must not reach this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = (char*)in;
  uint32_t out[2] = {};
  char* dst = (char*)out;
  size_t left = n, room = sizeof out;
  if (iconv(cd, &src, &left, &dst, &room) == (size_t)-1) return 0;
  // Code pages that compose a base with its points hold the last
  // character back until they are flushed.
  iconv(cd, nullptr, nullptr, &dst, &room);
  // Exactly one code point counts: four bytes written leave room 4, while none (8) or two (0)
  // answer 0. A NUL byte answers 0 as well, without any error.
  return room == sizeof out - 4 ? out[0] : 0;
}

char ClassOf(FriBidiCharType t) {
  switch (t) {
    case FRIBIDI_TYPE_LTR:
      return NW_GCPCLASS_LATIN;
    case FRIBIDI_TYPE_RTL:
    case FRIBIDI_TYPE_AL:
      return NW_GCPCLASS_ARABIC;
    case FRIBIDI_TYPE_EN:
      return NW_GCPCLASS_LATINNUMBER;
    case FRIBIDI_TYPE_AN:
      return NW_GCPCLASS_LOCALNUMBER;
    case FRIBIDI_TYPE_ET:
      return NW_GCPCLASS_LATINNUMERICTERMINATOR;
    case FRIBIDI_TYPE_ES:
      return NW_GCPCLASS_LATINNUMERICSEPARATOR;
    case FRIBIDI_TYPE_CS:
      return NW_GCPCLASS_NUMERICSEPARATOR;
    default:
      return NW_GCPCLASS_NEUTRAL;
  }
}

// The per-byte classes from the code points' bidi types.
std::vector<char> Classes(const Decoded& d, int count, const std::vector<FriBidiCharType>& types) {
  std::vector<char> out((size_t)count, NW_GCPCLASS_NEUTRAL);
  for (size_t k = 0; k < d.cps.size(); ++k) {
    // A code point owns the bytes up to the next one's start, the last one those up to count:
    // starts 0, 2, 3 with count 4 give bytes 0-1, 2 and 3.
    int end = k + 1 < d.cps.size() ? d.start[k + 1] : count;
    for (int b = d.start[k]; b < end; ++b) out[(size_t)b] = ClassOf(types[k]);
  }
  return out;
}

// Every byte of a code point goes to the code point's cluster.
void SpreadClusters(const Decoded& d, int count, const std::vector<int>& perCp, Placement* p) {
  p->clusterOf.assign((size_t)count, 0);
  for (size_t k = 0; k < d.cps.size(); ++k) {
    int end = k + 1 < d.cps.size() ? d.start[k + 1] : count;
    for (int b = d.start[k]; b < end; ++b) p->clusterOf[(size_t)b] = perCp[k];
  }
}

// Made on first use, after LoadFont has set the face's pixel size, which the HarfBuzz font takes
// its scale from.
hb_font_t* Shaper(Font* f) {
  if (!f->shaper) {
    f->shaper = hb_ft_font_create_referenced(f->face);
    // Hinted advances, as the font's width tables have them.
    hb_ft_font_set_load_flags(f->shaper, FT_LOAD_DEFAULT);
  }
  return f->shaper;
}

// One buffer serves every run, so PlaceShaped clears it before a run and copies the glyphs out
// before the next.
hb_buffer_t* Buffer() {
  static hb_buffer_t* b = hb_buffer_create();
  return b;
}

}  // namespace

// Fills the font's byte tables. LoadFont must call it before it measures advances, because the
// glyphs are looked up through codePoint and lead.
void SetCharSet(Font* f, uint8_t charSet) {
  f->charSet = charSet;
  const CodePage* page = nullptr;
  for (const CodePage& c : kCodePages)
    if (c.charSet == charSet) page = &c;
  // Convert reads the output straight into uint32_t, so this relies on a little-endian machine;
  // naming the byte order also keeps a byte order mark out of the result.
  iconv_t cd = page ? iconv_open("UTF-32LE", page->name) : (iconv_t)-1;
  if (cd == (iconv_t)-1) {
    // Western sets and any the system cannot convert read as Windows-1252.
    for (int b = 0; b < 256; ++b) f->codePoint[b] = FromCp1252((uint8_t)b);
    return;
  }
  f->codePage = page->name;
  // Only these two sets send ordinary drawing through bidi and HarfBuzz.
  f->complex = charSet == NW_HEBREW_CHARSET || charSet == NW_ARABIC_CHARSET;
  f->dbcs = page->dbcs;
  for (int b = 0; b < 256; ++b) {
    uint8_t byte = (uint8_t)b;
    // Byte 0 converts without an error yet answers 0; with an old EINVAL still standing it would
    // be taken for a lead byte.
    errno = 0;
    uint32_t cp = Convert(cd, &byte, 1);
    f->codePoint[b] = cp ? cp : (b < 0x80 ? (uint32_t)b : 0);
    f->lead[b] = f->dbcs && !cp && errno == EINVAL;
  }
  // Pairs are converted later, in DecodeText, so a double-byte font keeps its converter; for the
  // others the table already says everything.
  if (f->dbcs)
    f->decoder = cd;
  else
    iconv_close(cd);
}

// cps and start run in step: "A" followed by a two-byte character gives two code points with
// starts 0 and 1.
Decoded DecodeText(Font* f, const char* text, int count) {
  Decoded d;
  d.cps.reserve((size_t)count);
  d.start.reserve((size_t)count);
  for (int i = 0; i < count; ++i) {
    uint8_t b = (uint8_t)text[i];
    d.start.push_back(i);
    if (f->lead[b]) {
      uint32_t cp = 0;
      if (i + 1 < count) cp = Convert((iconv_t)f->decoder, (const uint8_t*)text + i, 2);
      // A pair that does not convert, or a lead byte cut off by count, becomes one replacement
      // character. The second byte is skipped either way, so it is not read again as a character.
      d.cps.push_back(cp ? cp : 0xFFFD);
      if (i + 1 < count) ++i;
      continue;
    }
    uint32_t cp = f->codePoint[b];
    d.cps.push_back(cp ? cp : b);
  }
  return d;
}

// Offsets are appended to start, one for each code point, so it must come in empty to stay in step
// with cps.
std::string EncodeText(Font* f, const std::vector<uint32_t>& cps, std::vector<int>* start) {
  std::string out;
  iconv_t cd = f->dbcs ? iconv_open(f->codePage, "UTF-32LE") : (iconv_t)-1;
  for (uint32_t cp : cps) {
    start->push_back((int)out.size());
    if (cd != (iconv_t)-1) {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      char buf[8];
      char *src = (char*)&cp, *dst = buf;
      size_t left = 4, room = sizeof buf;
      if (iconv(cd, &src, &left, &dst, &room) != (size_t)-1 && dst > buf) {
        out.append(buf, (size_t)(dst - buf));
        continue;
      }
    } else {
      // The first byte with this code point wins; lead bytes are passed over, as alone they are no
      // character.
      int b = 0;
      while (b < 256 && !(f->codePoint[b] == cp && !f->lead[b])) ++b;
      if (b < 256) {
        out += (char)b;
        continue;
      }
    }
    out += '?';
  }
  if (cd != (iconv_t)-1) iconv_close(cd);
  return out;
}

void TakeBitmap(FT_GlyphSlot slot, Glyph* g) {
  const FT_Bitmap& bm = slot->bitmap;
  g->left = slot->bitmap_left;
  g->top = slot->bitmap_top;
  g->w = (int)bm.width;
  g->h = (int)bm.rows;
  g->alpha.assign((size_t)g->w * (size_t)g->h, 0);
  for (int y = 0; y < g->h; ++y)
    for (int x = 0; x < g->w; ++x) {
      uint8_t a;
      // One-bit bitmaps hold eight pixels a byte, the leftmost in the top bit: x = 10 reads byte 1
      // shifted right by 5.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        a = (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      else
        a = bm.buffer[y * bm.pitch + x];
      g->alpha[(size_t)y * g->w + x] = a;
    }
}

const Glyph& IndexedGlyph(Font* f, uint32_t glyph, int angle) {
  // Tenths of a degree brought into 0 to 3599, so that -900 and 2700 share one cache entry.
  angle = ((angle % 3600) + 3600) % 3600;
  Glyph& g = f->indexed[((uint64_t)angle << 32) | glyph];
  if (g.loaded) return g;
  // Set before loading, so a glyph that fails is not tried again at every draw.
  g.loaded = true;
  if (angle) {
    double a = angle * M_PI / 1800.0;
    FT_Matrix m;
    // 16.16 fixed point: 900 gives xy -65536 and yx 65536, a quarter turn anticlockwise in
    // FreeType's y-up space.
    m.xx = (FT_Fixed)std::lround(std::cos(a) * 65536.0);
    m.xy = (FT_Fixed)std::lround(-std::sin(a) * 65536.0);
    m.yx = (FT_Fixed)std::lround(std::sin(a) * 65536.0);
    m.yy = m.xx;
    FT_Set_Transform(f->face, &m, nullptr);
  }
  FT_Error e = FT_Load_Glyph(f->face, glyph, FT_LOAD_RENDER);
  // The transform stays on the face, which all other glyph loads share, so it is taken off at
  // once.
  if (angle) FT_Set_Transform(f->face, nullptr, nullptr);
  if (!e) TakeBitmap(f->face->glyph, &g);
  return g;
}

// One cluster for each code point, in logical order. Single bytes take their advance from the
// width table, pairs from their own glyph.
Placement PlacePlain(Font* f, const char* text, int count) {
  Placement p;
  Decoded d = DecodeText(f, text, count);
  std::vector<FriBidiCharType> types(d.cps.size());
  fribidi_get_bidi_types(d.cps.data(), (FriBidiStrIndex)d.cps.size(), types.data());
  p.classes = Classes(d, count, types);
  std::vector<int> perCp(d.cps.size());
  for (size_t k = 0; k < d.cps.size(); ++k) {
    Cluster c;
    c.firstByte = d.start[k];
    uint8_t b = (uint8_t)text[c.firstByte];
    c.glyphs.push_back(FT_Get_Char_Index(f->face, d.cps[k]));
    c.offsetX.push_back(0);
    c.offsetY.push_back(0);
    if (!f->lead[b])
      c.advance = f->advance[b];
    else if (c.glyphs[0] && !FT_Load_Glyph(f->face, c.glyphs[0], FT_LOAD_DEFAULT))
      c.advance = (int)((f->face->glyph->advance.x + 32) >> 6);
    p.width += c.advance;
    perCp[k] = (int)k;
    p.clusters.push_back(std::move(c));
  }
  SpreadClusters(d, count, perCp, &p);
  return p;
}

// Clusters come out in display order, left to right, while clusterOf stays indexed by byte.
// Without reorder the whole text is one run in the base direction.
Placement PlaceShaped(Font* f, const char* text, int count, bool rtl, bool reorder, bool kerning) {
  Placement p;
  Decoded d = DecodeText(f, text, count);
  int n = (int)d.cps.size();
  std::vector<FriBidiCharType> types((size_t)n);
  std::vector<FriBidiBracketType> brackets((size_t)n);
  std::vector<FriBidiLevel> levels((size_t)n, rtl ? 1 : 0);
  fribidi_get_bidi_types(d.cps.data(), n, types.data());
  p.classes = Classes(d, count, types);
  if (reorder && n) {
    fribidi_get_bracket_types(d.cps.data(), n, types.data(), brackets.data());
    FriBidiParType base = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
      std::fill(levels.begin(), levels.end(), rtl ? 1 : 0);
  }
  // Level runs in logical order, then in display order: from the highest
  // level down to the lowest odd one, every stretch at or above it turns.
  struct Run {
    int start, len, level;
  };
  std::vector<Run> runs;
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && levels[(size_t)j] == levels[(size_t)i]) ++j;
    runs.push_back(Run{i, j - i, levels[(size_t)i]});
    i = j;
  }
  int maxLevel = 0, minOdd = 1000;
  for (const Run& r : runs) {
    maxLevel = std::max(maxLevel, r.level);
    if (r.level % 2) minOdd = std::min(minOdd, r.level);
  }
  // Runs A B C D at levels 0, 1, 2, 1: level 2 turns C alone, level 1 turns B C D into D C B,
  // giving A D C B. Without an odd level minOdd stays 1000 and nothing turns.
  for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv)
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < lv) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= lv) ++j;
      std::reverse(runs.begin() + (long)i, runs.begin() + (long)j);
      i = j;
    }
  hb_font_t* font = Shaper(f);
  hb_buffer_t* buf = Buffer();
  std::vector<int> perCp((size_t)n, 0);
  for (const Run& r : runs) {
    hb_buffer_clear_contents(buf);
    // The whole text goes in with the run's place in it, so letters at the run's edges see their
    // neighbours, and cluster values index d.cps and d.start directly.
    hb_buffer_add_codepoints(buf, d.cps.data(), n, (unsigned)r.start, r.len);
    hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_feature_t noKern{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    // HarfBuzz kerns by default, so leaving kerning out takes an explicit feature of value 0.
    hb_shape(font, buf, kerning ? nullptr : &noKern, kerning ? 0 : 1);
    unsigned gn = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &gn);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &gn);
    // Cluster values of the run, to give each code point the cluster of
    // the greatest value not after it.
    std::vector<std::pair<unsigned, int>> starts;
    // Glyphs with one cluster value are gathered with their offsets in 26.6 from the cluster's
    // left; the advance is rounded to pixels once for the whole cluster.
    for (unsigned g = 0; g < gn;) {
      unsigned cl = info[g].cluster;
      Cluster c;
      int pen = 0;
      for (; g < gn && info[g].cluster == cl; ++g) {
        c.glyphs.push_back(info[g].codepoint);
        c.offsetX.push_back(pen + pos[g].x_offset);
        c.offsetY.push_back(pos[g].y_offset);
        pen += pos[g].x_advance;
      }
      c.advance = (pen + 32) >> 6;
      c.firstByte = d.start[cl];
      p.width += c.advance;
      starts.emplace_back(cl, (int)p.clusters.size());
      p.clusters.push_back(std::move(c));
    }
    // A right-to-left run yields falling cluster values, and the search below needs rising ones.
    std::sort(starts.begin(), starts.end());
    for (int k = r.start; k < r.start + r.len; ++k) {
      // INT32_MAX lets an entry equal to k count as not after it. With clusters at 0 and 2, code
      // point 1, such as a ligature's second letter, gets the cluster at 0.
      auto it = std::upper_bound(starts.begin(), starts.end(), std::make_pair((unsigned)k, INT32_MAX));
      perCp[(size_t)k] = it == starts.begin() ? 0 : std::prev(it)->second;
    }
  }
  SpreadClusters(d, count, perCp, &p);
  return p;
}

}  // namespace nw
