// Recording metafiles in memory: a metafile DC writes each call down as a
// record; enumeration hands the records back and playback makes the
// calls again on another DC, the frame mapped onto a rectangle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/nw/gdi/gdiint.h"
#include "platform/nw/text/textint.h"

// Turns drawing calls into a list of sized records and back into calls. While a DC has a recorder
// attached, the Meta functions append records to its word buffer and widen its bounds; closing
// adds the end record, fills in the header reserved at the start and moves the buffer into the
// handle returned. Enumeration steps through that buffer by each record's size and hands the
// records to a callback, which can make the calls again through NWPlayEnhMetaFileRecord. Playback
// depends on two things that enumeration sets up: a handle table that owns the objects created,
// and the current mapping applied to coordinates and sizes.
struct NWEnhMetaRec {
  std::vector<uint32_t> words;  // the records, the header first
};

namespace nw {

// State of one open recording. The failed flag is never cleared, records counts the header too,
// and bounds (device coordinates) means something only once drawn is true. An index in handles has
// its used entry set; the two change together.
struct MetaRecorder {
  NWEnhMetaRec mf;
  uint32_t records = 0;
  bool failed = false;
  NWSize device{}, microns{};
  bool hasFrame = false;
  NWRect frame{};
  bool drawn = false;
  NWRect bounds{};
  // Handle-table indices of the objects created in the recording; 0 is
  // kept back.
  std::map<NWGdiObject*, uint32_t> handles;
  // Slots are reused but the vector never shrinks, so its size at close is the table size playback
  // needs: with at most three objects alive at once it is 4, index 0 included.
  std::vector<bool> used{true};
};

namespace {

// The open recordings, which MetaForget must reach when an object is deleted. The set is never
// destroyed, so it can still be used while static objects are being torn down.
std::set<MetaRecorder*>& Recorders() {
  static std::set<MetaRecorder*>* r = new std::set<MetaRecorder*>;
  return *r;
}

// Room for a record of the given bytes (rounded up to whole words); null
// once the recording would outgrow its 32-bit sizes.
uint32_t* Add(MetaRecorder* m, uint32_t type, size_t bytes) {
  // 34 bytes take 9 words, so the size field says 36. Enumeration relies on sizes being whole
  // words.
  size_t words = (bytes + 3) / 4;
  // The limit keeps the byte total, words times 4, within the header's 32-bit nBytes. After one
  // refusal all later records are refused too, so a recording with a gap in it cannot be closed
  // into a metafile.
  if (m->failed || m->mf.words.size() + words > UINT32_MAX / 4 || m->records == UINT32_MAX) {
    m->failed = true;
    return nullptr;
  }
  size_t at = m->mf.words.size();
  // Growing may move the buffer, so a pointer from an earlier call is dead after this one. The new
  // words are zero, and fields a caller leaves unset stay 0.
  m->mf.words.resize(at + words, 0);
  uint32_t* r = m->mf.words.data() + at;
  r[0] = type;
  r[1] = (uint32_t)(words * 4);
  ++m->records;
  return r;
}

// T is the fixed part of the record and extra the bytes of variable data behind it. The caller has
// to test for null and finish writing before the next record is added.
template <class T>
T* AddRec(MetaRecorder* m, uint32_t type, size_t extra = 0) {
  return reinterpret_cast<T*>(Add(m, type, sizeof(T) + extra));
}

// The first rectangle replaces the bounds instead of joining them; a union with the initial zero
// rectangle would pull the origin into every picture.
void Grow(MetaRecorder* m, NWRect r) {
  if (RectEmpty(r)) return;
  m->bounds = m->drawn ? Union(m->bounds, r) : r;
  m->drawn = true;
}

// Bounding box in device coordinates, right and bottom exclusive, widened by the pen. With a pen 3
// wide and no viewport offset, a point at x = 10 gives 9 to 12, the pixels 9, 10 and 11; with
// width 1 it gives 10 to 11.
NWRect PointBox(NWHDC hdc, const NWPoint* p, int n) {
  NWRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < n; ++i) {
    r.left = std::min(r.left, p[i].x);
    r.top = std::min(r.top, p[i].y);
    r.right = std::max(r.right, p[i].x);
    r.bottom = std::max(r.bottom, p[i].y);
  }
  int grow = hdc->pen ? std::max(1, hdc->pen->pen.width) : 1;
  return NWRect{r.left + hdc->viewport.x - grow / 2, r.top + hdc->viewport.y - grow / 2,
                r.right + hdc->viewport.x + grow - grow / 2, r.bottom + hdc->viewport.y + grow - grow / 2};
}

// One coordinate out of range is enough to put the whole figure in the 32-bit form.
bool Fits16(const NWPoint* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i].x < INT16_MIN || p[i].x > INT16_MAX || p[i].y < INT16_MIN || p[i].y > INT16_MAX) return false;
  return true;
}

// Stock objects are recognised by identity, not by their attributes; -1 means the object needs a
// table slot of its own.
int StockIndex(const NWGdiObject* o) {
  for (int i = 0; i < 18; ++i)
    if (NWGetStockObject(i) == o) return i;
  return -1;
}

// Takes the lowest free slot, or a new one at the end: used = {1, 1, 0, 1} gives 2, and with no
// gap it gives 4. The index is worked out before push_back, which invalidates the iterator.
uint32_t NewHandle(MetaRecorder* m, NWGdiObject* o) {
  auto free = std::find(m->used.begin(), m->used.end(), false);
  uint32_t ih = (uint32_t)(free - m->used.begin());
  if (free == m->used.end())
    m->used.push_back(true);
  else
    *free = true;
  m->handles[o] = ih;
  return ih;
}

// Writes the record that makes the object; false for kinds not recorded.
bool RecordCreate(MetaRecorder* m, NWGdiObject* o, uint32_t ih) {
  // Geometric pens are tested first because both sorts share OBJ_PEN. When a record cannot be
  // added the function still returns true: the recording has failed as a whole by then, and false
  // is kept for kinds that have no record.
  if (o->kind == OBJ_PEN && o->pen.geometric) {
    auto* r = AddRec<NWEmrExtCreatePen>(m, NW_EMR_EXTCREATEPEN);
    if (r) {
      r->ihPen = ih;
      // Type, style, cap and join share one word; playback takes the type and style out again with
      // their masks.
      r->elpPenStyle = NW_PS_GEOMETRIC | o->pen.style | o->pen.endCap | o->pen.join;
      r->elpWidth = (uint32_t)o->pen.width;
      r->elpColor = o->pen.color;
    }
  } else if (o->kind == OBJ_PEN) {
    auto* r = AddRec<NWEmrCreatePen>(m, NW_EMR_CREATEPEN);
    if (r) {
      r->ihPen = ih;
      r->lopn = NWLogPen{o->pen.style, NWPoint{o->pen.width, 0}, o->pen.color};
    }
  } else if (o->kind == OBJ_BRUSH) {
    auto* r = AddRec<NWEmrCreateBrush>(m, NW_EMR_CREATEBRUSHINDIRECT);
    if (r) {
      r->ihBrush = ih;
      // Playback tests for this same 1 and then uses the stock null brush instead of the colour.
      r->lbStyle = o->nullBrush ? 1 : 0;
      r->lbColor = o->brushColor;
    }
  } else if (o->kind == OBJ_FONT) {
    auto* r = AddRec<NWEmrCreateFont>(m, NW_EMR_EXTCREATEFONTINDIRECTW);
    if (r) {
      const NWLogFont& lf = o->logFont;
      r->ihFont = ih;
      NWLogFontW& w = r->elfw;
      w.lfHeight = lf.lfHeight;
      w.lfWidth = lf.lfWidth;
      w.lfEscapement = lf.lfEscapement;
      w.lfOrientation = lf.lfOrientation;
      w.lfWeight = lf.lfWeight;
      w.lfItalic = lf.lfItalic;
      w.lfUnderline = lf.lfUnderline;
      w.lfStrikeOut = lf.lfStrikeOut;
      w.lfCharSet = lf.lfCharSet;
      w.lfOutPrecision = lf.lfOutPrecision;
      w.lfClipPrecision = lf.lfClipPrecision;
      w.lfQuality = lf.lfQuality;
      w.lfPitchAndFamily = lf.lfPitchAndFamily;
      // Face names are Windows-1252 text.
      for (int i = 0; i < 32 && lf.lfFaceName[i]; ++i)
        w.lfFaceName[i] = (uint16_t)FromCp1252((uint8_t)lf.lfFaceName[i]);
      // The loop may fill all 32 units, so the last one is forced to zero; a name of 32 characters
      // loses its final one.
      w.lfFaceName[31] = 0;
    }
  } else {
    return false;
  }
  return true;
}

// Where records played now land: device = logical × scale + shift.
struct Mapping {
  // The defaults are the identity, used when an enumeration has no DC or no rectangle.
  double sx = 1, sy = 1, tx = 0, ty = 0;
};
// Set only for the length of an enumeration, pointing at a local of NWEnumEnhMetaFile. Null
// outside one, where a record played on its own keeps its coordinates as they are.
Mapping* current = nullptr;

// With sx = 0.5 and tx = 10, x = 31 becomes 25.5 and rounds to 26.
NWPoint Map(NWPoint p) {
  if (!current) return p;
  return NWPoint{(int)std::lround(p.x * current->sx + current->tx), (int)std::lround(p.y * current->sy + current->ty)};
}

// For pen widths and text advances, which follow the horizontal scale without its sign, so a
// mirrored picture keeps positive widths. A width that would vanish stays visible: 1 at a scale of
// 0.25 rounds to 0 and is raised to 1, while 0 stays 0.
int Scale(int v) { return current ? std::max(v ? 1 : 0, (int)std::lround(v * std::fabs(current->sx))) : v; }

// Reads and maps the points behind the fixed part. The count is capped by what the record's size
// can hold: a cpts of 100 with 40 bytes of 16-bit points yields 10. The caller must have checked
// that nSize covers NWEmrPoly, or the subtraction would wrap.
std::vector<NWPoint> PolyPoints(const NWEnhMetaRecord* rec, bool sixteen) {
  auto* r = reinterpret_cast<const NWEmrPoly*>(rec);
  std::vector<NWPoint> pts;
  size_t room = (rec->nSize - sizeof(NWEmrPoly)) / (sixteen ? 4 : 8);
  size_t n = std::min<size_t>(r->cpts, room);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(r + 1);
  for (size_t i = 0; i < n; ++i) {
    NWPoint pt;
    if (sixteen) {
      int16_t xy[2];
      std::memcpy(xy, p + i * 4, 4);
      pt = NWPoint{xy[0], xy[1]};
    } else {
      std::memcpy(&pt, p + i * 8, 8);
    }
    pts.push_back(Map(pt));
  }
  return pts;
}

// Null for a missing table, an index out of range or an empty slot; the caller treats these alike.
NWHGDIOBJ Slot(NWHandleTable* t, int n, uint32_t ih) { return t && ih < (uint32_t)n ? t->objectHandle[ih] : nullptr; }

// The table owns what is put in it: the old occupant is deleted, and putting null simply empties
// the slot. An object that has no valid slot, index 0 included, is deleted at once so that it does
// not leak.
void Put(NWHandleTable* t, int n, uint32_t ih, NWHGDIOBJ o) {
  if (t && ih > 0 && ih < (uint32_t)n) {
    if (t->objectHandle[ih]) NWDeleteObject(t->objectHandle[ih]);
    t->objectHandle[ih] = o;
  } else if (o) {
    NWDeleteObject(o);
  }
}

int PlayText(NWHDC hdc, const NWEnhMetaRecord* rec) {
  auto* r = reinterpret_cast<const NWEmrExtTextOutW*>(rec);
  // The offset is tested before it is subtracted, and the product is taken in 64 bits; in 32 bits
  // a count of 0x80000000 times 2 would wrap to 0 and pass.
  if (r->offString > rec->nSize || (uint64_t)r->nChars * 2 > rec->nSize - r->offString) return 0;
  if (r->offDx && (r->offDx > rec->nSize || (uint64_t)r->nChars * 4 > rec->nSize - r->offDx)) return 0;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(rec);
  std::vector<uint16_t> units(r->nChars);
  if (r->nChars) std::memcpy(units.data(), base + r->offString, r->nChars * 2u);
  // An offset of 0 means the record carries no advances, and the text call then gets a null array.
  std::vector<int32_t> dxIn(r->offDx ? r->nChars : 0);
  if (!dxIn.empty()) std::memcpy(dxIn.data(), base + r->offDx, r->nChars * 4u);
  // UTF-16 to code points, each keeping the advance of its first unit.
  std::vector<uint32_t> cps;
  std::vector<int> cpDx;
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    int d = dxIn.empty() ? 0 : dxIn[i];
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The advances of both units are added up,
    // and a surrogate without its partner goes through as a single unit.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      if (!dxIn.empty()) d += dxIn[i + 1];
      ++i;
    }
    cps.push_back(c);
    cpDx.push_back(d);
  }
  Font* f = DCFont(hdc);
  if (!f) return 0;
  std::vector<int> start;
  std::string bytes = EncodeText(f, cps, &start);
  std::vector<int> dx(bytes.size(), 0);
  // The text call takes one advance per byte, so a character's whole advance goes on the byte
  // where it starts and its other bytes keep 0.
  for (size_t k = 0; k < start.size(); ++k) dx[(size_t)start[k]] = Scale(cpDx[k]);
  NWPoint ref = Map(r->ptlReference);
  NWPoint a = Map(NWPoint{r->rcl.left, r->rcl.top}), b = Map(NWPoint{r->rcl.right, r->rcl.bottom});
  NWRect rc{a.x, a.y, b.x, b.y};
  return NWExtTextOut(hdc, ref.x, ref.y, r->fOptions, &rc, bytes.data(), (int)bytes.size(),
                      dxIn.empty() ? nullptr : dx.data());
}

}  // namespace

void MetaPoints(NWHDC hdc, uint32_t type, const NWPoint* pts, int count) {
  MetaRecorder* m = hdc->meta;
  if (type == NW_EMR_MOVETOEX || type == NW_EMR_LINETO) {
    if (auto* r = AddRec<NWEmrPoint>(m, type)) r->ptl = pts[0];
    if (type == NW_EMR_LINETO) {
      // A line starts at the current position, so hdc->pos must still hold the old position when
      // this is called. A move draws nothing and leaves the bounds alone.
      NWPoint both[2] = {hdc->pos, pts[0]};
      Grow(m, PointBox(hdc, both, 2));
    }
    return;
  }
  // Coordinates that fit in 16 bits take the short form.
  bool small = Fits16(pts, count);
  uint32_t t = type;
  // Any type other than polygon and polyline ends up as POLYLINETO16, so callers may pass only the
  // three 32-bit poly types here.
  if (small)
    t = type == NW_EMR_POLYGON ? NW_EMR_POLYGON16 : type == NW_EMR_POLYLINE ? NW_EMR_POLYLINE16 : NW_EMR_POLYLINETO16;
  auto* r = AddRec<NWEmrPoly>(m, t, (size_t)count * (small ? 4 : 8));
  if (!r) return;
  NWRect box = PointBox(hdc, pts, count);
  r->rclBounds = box;
  r->cpts = (uint32_t)count;
  uint8_t* out = reinterpret_cast<uint8_t*>(r + 1);
  for (int i = 0; i < count; ++i) {
    if (small) {
      int16_t xy[2] = {(int16_t)pts[i].x, (int16_t)pts[i].y};
      std::memcpy(out + (size_t)i * 4, xy, 4);
    } else {
      std::memcpy(out + (size_t)i * 8, &pts[i], 8);
    }
  }
  Grow(m, box);
}

// 8 bytes are just the type and size words.
void MetaMark(NWHDC hdc, uint32_t type) { Add(hdc->meta, type, 8); }

void MetaValue(NWHDC hdc, uint32_t type, uint32_t value) {
  if (auto* r = AddRec<NWEmrValue>(hdc->meta, type)) r->value = value;
}

// The first selection of an object writes its create record and then the select; later ones write
// the select alone. Stock objects need no create record, since a flag bit and their index identify
// them.
void MetaSelect(NWHDC hdc, NWGdiObject* o) {
  MetaRecorder* m = hdc->meta;
  int stock = StockIndex(o);
  if (stock >= 0) {
    MetaValue(hdc, NW_EMR_SELECTOBJECT, NW_ENHMETA_STOCK_OBJECT | (uint32_t)stock);
    return;
  }
  auto it = m->handles.find(o);
  uint32_t ih;
  if (it != m->handles.end()) {
    ih = it->second;
  } else {
    ih = NewHandle(m, o);
    if (!RecordCreate(m, o, ih)) {
      // Nothing was written for this kind, so the slot is given back and no select record refers
      // to it.
      m->handles.erase(o);
      m->used[ih] = false;
      return;
    }
  }
  MetaValue(hdc, NW_EMR_SELECTOBJECT, ih);
}

// Dropping the pointer matters as much as the record: a new object allocated at the same address
// would otherwise be found in handles and recorded as the old one. The freed slot can be reused
// because the delete record comes before any later create. The object itself is not read.
void MetaForget(NWGdiObject* o) {
  for (MetaRecorder* m : Recorders()) {
    auto it = m->handles.find(o);
    if (it == m->handles.end()) continue;
    if (auto* r = AddRec<NWEmrValue>(m, NW_EMR_DELETEOBJECT)) r->value = it->second;
    m->used[it->second] = false;
    m->handles.erase(it);
  }
}

void MetaText(NWHDC hdc, int x, int y, uint32_t options, const NWRect* rect, const char* text, int count,
              const int* dx) {
  MetaRecorder* m = hdc->meta;
  Font* f = DCFont(hdc);
  if (!f) return;
  Decoded d = DecodeText(f, text, count);
  // The text as UTF-16, each advance with the first unit of its character.
  std::vector<uint16_t> units;
  std::vector<int32_t> adv;
  for (size_t k = 0; k < d.cps.size(); ++k) {
    uint32_t c = d.cps[k];
    // A character's bytes run to the start of the next one, or to count for the last. Their
    // advances are summed: a two-byte character with 6 and 6 is recorded as 12.
    int end = k + 1 < d.cps.size() ? d.start[k + 1] : count, w = 0;
    if (dx)
      for (int b = d.start[k]; b < end; ++b) w += dx[b];
    // 0x1F600 splits into D83D and DE00. The second unit gets advance 0, so PlayText's sum over
    // the pair returns the original value.
    if (c >= 0x10000) {
      units.push_back((uint16_t)(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back((uint16_t)(0xDC00 + ((c - 0x10000) & 0x3FF)));
      adv.push_back(w);
      adv.push_back(0);
    } else {
      units.push_back((uint16_t)c);
      adv.push_back(w);
    }
  }
  // The string is padded to whole words so that the 32-bit advances behind it are aligned: 3 units
  // are 6 bytes and take 8.
  size_t strBytes = (units.size() * 2 + 3) / 4 * 4;
  auto* r = AddRec<NWEmrExtTextOutW>(m, NW_EMR_EXTTEXTOUTW, strBytes + (dx ? adv.size() * 4 : 0));
  if (!r) return;
  NWSize ext{};
  NWGetTextExtentPoint32(hdc, text, count, &ext);
  // The box extends by the larger text dimension to all sides of the reference point, so it does
  // not depend on the alignment. Text 80 by 16 at (100, 50) without a viewport offset gives 20 to
  // 180 across and -30 to 130 down.
  int reach = std::max(ext.cx, ext.cy);
  NWRect box{x + hdc->viewport.x - reach, y + hdc->viewport.y - reach, x + hdc->viewport.x + reach,
             y + hdc->viewport.y + reach};
  r->rclBounds = box;
  r->ptlReference = NWPoint{x, y};
  r->fOptions = options;
  r->rcl = rect ? *rect : NWRect{};
  r->nChars = (uint32_t)units.size();
  r->offString = sizeof(NWEmrExtTextOutW);
  r->offDx = dx ? (uint32_t)(sizeof(NWEmrExtTextOutW) + strBytes) : 0;
  uint8_t* base = reinterpret_cast<uint8_t*>(r);
  if (!units.empty()) std::memcpy(base + r->offString, units.data(), units.size() * 2);
  if (dx && !adv.empty()) std::memcpy(base + r->offDx, adv.data(), adv.size() * 4);
  Grow(m, box);
}

void MetaDrop(NWHDC hdc) {
  // Taken out of the set before it is deleted, so MetaForget does not walk into a freed recorder.
  Recorders().erase(hdc->meta);
  delete hdc->meta;
  hdc->meta = nullptr;
}

}  // namespace nw

using namespace nw;

NWHDC NWCreateEnhMetaFile(NWHDC ref, const char* fileName, const NWRect* frame, const char* description) {
  (void)description;
  // Recordings are kept in memory only, so a request for a file is refused.
  if (fileName || (ref && !IsLiveDC(ref))) return nullptr;
  NWHDC dc = NWCreateIC(nullptr);
  auto* m = new MetaRecorder;
  NWHDC probe = ref ? ref : dc;
  m->device = NWSize{NWGetDeviceCaps(probe, NW_HORZRES), NWGetDeviceCaps(probe, NW_VERTRES)};
  // 88 and 90: the pixels per inch, where the device tells them.
  int dpiX = NWGetDeviceCaps(probe, 88), dpiY = NWGetDeviceCaps(probe, 90);
  // A device that reports no resolution is taken as 96 per inch; 1920 pixels are then 1920 × 25400
  // / 96 = 508000 micrometres.
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  m->microns = NWSize{(int)std::lround(m->device.cx * 25400.0 / dpiX), (int)std::lround(m->device.cy * 25400.0 / dpiY)};
  if (frame) {
    m->hasFrame = true;
    m->frame = *frame;
  }
  // Reserves the header as the first record, still zero, because the bounds and counts are known
  // only at close. The recorder is attached after this, so no drawing call can get in front of it.
  Add(m, NW_EMR_HEADER, sizeof(NWEnhMetaHeader));
  dc->meta = m;
  Recorders().insert(m);
  return dc;
}

NWHENHMETAFILE NWCloseEnhMetaFile(NWHDC hdc) {
  if (!IsLiveDC(hdc) || !hdc->meta) return nullptr;
  MetaRecorder* m = hdc->meta;
  // Added before failed is tested, so that running out of room on this last record counts as a
  // failure too.
  Add(m, NW_EMR_EOF, 20);
  NWEnhMetaRec* mf = nullptr;
  if (!m->failed) {
    mf = new NWEnhMetaRec;
    mf->words.swap(m->mf.words);
    auto* h = reinterpret_cast<NWEnhMetaHeader*>(mf->words.data());
    h->rclBounds = m->bounds;
    // Without a frame, the bounds in hundredths of a millimetre.
    auto toFrame = [&](int px, int micronsAll, int pxAll) {
      // Pixels times micrometres per pixel, over 10: with 1920 pixels spanning 508000 micrometres,
      // pixel 96 becomes 2540.
      return (int)std::lround((double)px * micronsAll / (pxAll > 0 ? pxAll : 1) / 10.0);
    };
    h->rclFrame = m->hasFrame ? m->frame
                              : NWRect{toFrame(m->bounds.left, m->microns.cx, m->device.cx),
                                       toFrame(m->bounds.top, m->microns.cy, m->device.cy),
                                       toFrame(m->bounds.right, m->microns.cx, m->device.cx),
                                       toFrame(m->bounds.bottom, m->microns.cy, m->device.cy)};
    h->nBytes = (uint32_t)(mf->words.size() * 4);
    h->nRecords = m->records;
    h->nHandles = (uint32_t)m->used.size();
    h->szlDevice = m->device;
    h->szlMicrometers = m->microns;
    h->szlMillimeters = NWSize{(int)std::lround(m->microns.cx / 1000.0), (int)std::lround(m->microns.cy / 1000.0)};
  }
  // The DC is given up even when the recording failed and null is returned. What the header needs
  // from the recorder has been read by now.
  NWDeleteDC(hdc);
  return mf;
}

int NWDeleteEnhMetaFile(NWHENHMETAFILE mf) {
  if (!mf) return 0;
  delete mf;
  return 1;
}

// A null header asks for the size needed. Otherwise at most size bytes are copied, so a smaller
// buffer receives the leading part of the header.
uint32_t NWGetEnhMetaFileHeader(NWHENHMETAFILE mf, uint32_t size, NWEnhMetaHeader* header) {
  if (!mf) return 0;
  if (!header) return sizeof(NWEnhMetaHeader);
  uint32_t n = std::min<uint32_t>(size, sizeof(NWEnhMetaHeader));
  std::memcpy(header, mf->words.data(), n);
  return n;
}

int NWEnumEnhMetaFile(NWHDC hdc, NWHENHMETAFILE mf, NWENHMFENUMPROC proc, NWLPARAM data, const NWRect* rect) {
  if (!mf || !proc || (hdc && !IsLiveDC(hdc))) return 0;
  auto* h = reinterpret_cast<const NWEnhMetaHeader*>(mf->words.data());
  Mapping map;
  if (hdc && rect) {
    // The frame in the reference device's pixels, onto the rectangle.
    auto px = [](int f, int micronsAll, int pxAll) {
      // The inverse of the conversion at close: 2540 × 10 × 1920 / 508000 = 96 pixels.
      return (double)f * 10.0 * pxAll / (micronsAll > 0 ? micronsAll : 1);
    };
    double fl = px(h->rclFrame.left, h->szlMicrometers.cx, h->szlDevice.cx);
    double ft = px(h->rclFrame.top, h->szlMicrometers.cy, h->szlDevice.cy);
    // The size is rounded from the unrounded edges, before fl and ft are rounded themselves. Edges
    // at 10.4 and 20.6 give a width of 10; rounding the left edge first would give 11.
    double fw = std::round(px(h->rclFrame.right, h->szlMicrometers.cx, h->szlDevice.cx) - fl);
    double fh = std::round(px(h->rclFrame.bottom, h->szlMicrometers.cy, h->szlDevice.cy) - ft);
    fl = std::round(fl);
    ft = std::round(ft);
    // An empty frame has no size to divide by and keeps scale 1.
    map.sx = fw > 0 ? (rect->right - rect->left) / fw : 1;
    map.sy = fh > 0 ? (rect->bottom - rect->top) / fh : 1;
    // Chosen so that the frame's left edge lands on the rectangle's. A frame from 96 to 288 onto 0
    // to 96 has scale 0.5 and shift -48, which takes 96 to 0 and 288 to 96.
    map.tx = rect->left - fl * map.sx;
    map.ty = rect->top - ft * map.sy;
  }
  std::vector<NWHGDIOBJ> table(std::max<uint32_t>(h->nHandles, 1), nullptr);
  auto* t = reinterpret_cast<NWHandleTable*>(table.data());
  int saved = hdc ? NWSaveDC(hdc) : 0;
  // Kept so that a callback may enumerate another metafile: the inner call puts this mapping back
  // when it ends.
  Mapping* outer = current;
  current = &map;
  int ok = 1;
  const uint32_t* w = mf->words.data();
  for (size_t at = 0; at + 2 <= mf->words.size();) {
    auto* rec = reinterpret_cast<const NWEnhMetaRecord*>(w + at);
    if (!proc(hdc, t, rec, (int)table.size(), data)) {
      ok = 0;
      break;
    }
    // At least the two words of type and size are stepped over, so a record with size 0 cannot
    // stall the loop.
    at += std::max<uint32_t>(rec->nSize / 4, 2);
  }
  current = outer;
  // The DC gets its earlier state back before the objects left in the table are deleted, as the
  // records may have selected them into it.
  if (hdc) NWRestoreDC(hdc, saved);
  for (NWHGDIOBJ o : table)
    if (o) NWDeleteObject(o);
  return ok;
}

int NWPlayEnhMetaFileRecord(NWHDC hdc, NWHandleTable* table, const NWEnhMetaRecord* rec, int nHandles) {
  // 8 bytes hold the type and size; each case below checks for its own longer structure before
  // reading it.
  if (!IsLiveDC(hdc) || !rec || rec->nSize < 8) return 0;
  auto value = [&]() {
    // A record too short for a value reads as 0.
    return rec->nSize >= sizeof(NWEmrValue) ? reinterpret_cast<const NWEmrValue*>(rec)->value : 0u;
  };
  switch (rec->iType) {
    case NW_EMR_HEADER:
    case NW_EMR_EOF:
      return 1;
    case NW_EMR_POLYGON:
    case NW_EMR_POLYGON16:
    case NW_EMR_POLYLINE:
    case NW_EMR_POLYLINE16:
    case NW_EMR_POLYLINETO:
    case NW_EMR_POLYLINETO16: {
      if (rec->nSize < sizeof(NWEmrPoly)) return 0;
      bool sixteen =
          rec->iType == NW_EMR_POLYGON16 || rec->iType == NW_EMR_POLYLINE16 || rec->iType == NW_EMR_POLYLINETO16;
      std::vector<NWPoint> pts = PolyPoints(rec, sixteen);
      if (rec->iType == NW_EMR_POLYGON || rec->iType == NW_EMR_POLYGON16)
        return NWPolygon(hdc, pts.data(), (int)pts.size());
      if (rec->iType == NW_EMR_POLYLINE || rec->iType == NW_EMR_POLYLINE16)
        return NWPolyline(hdc, pts.data(), (int)pts.size());
      return NWPolylineTo(hdc, pts.data(), (int)pts.size());
    }
    case NW_EMR_MOVETOEX:
    case NW_EMR_LINETO: {
      if (rec->nSize < sizeof(NWEmrPoint)) return 0;
      NWPoint p = Map(reinterpret_cast<const NWEmrPoint*>(rec)->ptl);
      return rec->iType == NW_EMR_LINETO ? NWLineTo(hdc, p.x, p.y) : NWMoveToEx(hdc, p.x, p.y, nullptr);
    }
    case NW_EMR_SETBKMODE:
      return NWSetBkMode(hdc, (int)value()) != 0;
    case NW_EMR_SETPOLYFILLMODE:
      return NWSetPolyFillMode(hdc, (int)value()) != 0;
    case NW_EMR_SETTEXTALIGN:
      NWSetTextAlign(hdc, value());
      return 1;
    case NW_EMR_SETTEXTCOLOR:
      NWSetTextColor(hdc, value());
      return 1;
    case NW_EMR_SETBKCOLOR:
      NWSetBkColor(hdc, value());
      return 1;
    case NW_EMR_SELECTOBJECT: {
      uint32_t ih = value();
      // The flag bit separates stock indices from table slots; an empty slot gives null and the
      // selection reports failure.
      NWHGDIOBJ o = ih & NW_ENHMETA_STOCK_OBJECT ? NWGetStockObject((int)(ih & ~NW_ENHMETA_STOCK_OBJECT))
                                                 : Slot(table, nHandles, ih);
      return o && NWSelectObject(hdc, o) != nullptr;
    }
    case NW_EMR_DELETEOBJECT:
      Put(table, nHandles, value(), nullptr);
      return 1;
    case NW_EMR_CREATEPEN: {
      if (rec->nSize < sizeof(NWEmrCreatePen)) return 0;
      auto* r = reinterpret_cast<const NWEmrCreatePen*>(rec);
      NWLogPen lp = r->lopn;
      lp.lopnWidth.x = Scale(lp.lopnWidth.x);
      Put(table, nHandles, r->ihPen, NWCreatePenIndirect(&lp));
      return 1;
    }
    case NW_EMR_EXTCREATEPEN: {
      if (rec->nSize < sizeof(NWEmrExtCreatePen)) return 0;
      auto* r = reinterpret_cast<const NWEmrExtCreatePen*>(rec);
      const uint32_t kind = r->elpPenStyle & NW_PS_STYLE_MASK;
      NWHPEN pen;
      if ((r->elpPenStyle & NW_PS_TYPE_MASK) == NW_PS_GEOMETRIC) {
        // A null style is passed on as a null brush, and the width below is kept at 1 or more even
        // if the record says 0.
        NWLogBrush brush{kind == NW_PS_NULL ? (uint32_t)NW_BS_NULL : (uint32_t)NW_BS_SOLID, r->elpColor, 0};
        pen = NWExtCreatePen(r->elpPenStyle, (uint32_t)std::max(1, Scale((int)r->elpWidth)), &brush, 0, nullptr);
      } else {
        pen = NWCreatePen(kind, Scale((int)r->elpWidth), r->elpColor);
      }
      Put(table, nHandles, r->ihPen, pen);
      return 1;
    }
    case NW_EMR_BEGINPATH:
      return NWBeginPath(hdc);
    case NW_EMR_ENDPATH:
      return NWEndPath(hdc);
    case NW_EMR_FILLPATH:
      return NWFillPath(hdc);
    case NW_EMR_STROKEPATH:
      return NWStrokePath(hdc);
    case NW_EMR_STROKEANDFILLPATH:
      return NWStrokeAndFillPath(hdc);
    case NW_EMR_CREATEBRUSHINDIRECT: {
      if (rec->nSize < sizeof(NWEmrCreateBrush)) return 0;
      auto* r = reinterpret_cast<const NWEmrCreateBrush*>(rec);
      Put(table, nHandles, r->ihBrush,
          r->lbStyle == 1 ? NWGetStockObject(NW_NULL_BRUSH) : NWCreateSolidBrush(r->lbColor));
      return 1;
    }
    case NW_EMR_EXTCREATEFONTINDIRECTW: {
      if (rec->nSize < sizeof(NWEmrCreateFont)) return 0;
      auto* r = reinterpret_cast<const NWEmrCreateFont*>(rec);
      const NWLogFontW& w = r->elfw;
      NWLogFont lf{};
      // Heights follow the vertical scale, unlike Scale. The sign is kept because it carries
      // meaning: -12 at 0.5 becomes -6, and a height that rounds to 0 becomes -1 or 1, since 0
      // would ask for a default height.
      lf.lfHeight = current ? (int32_t)std::lround(w.lfHeight * std::fabs(current->sy)) : w.lfHeight;
      if (w.lfHeight && !lf.lfHeight) lf.lfHeight = w.lfHeight < 0 ? -1 : 1;
      lf.lfWidth = w.lfWidth;
      lf.lfEscapement = w.lfEscapement;
      lf.lfOrientation = w.lfOrientation;
      lf.lfWeight = w.lfWeight;
      lf.lfItalic = w.lfItalic;
      lf.lfUnderline = w.lfUnderline;
      lf.lfStrikeOut = w.lfStrikeOut;
      lf.lfCharSet = w.lfCharSet;
      lf.lfOutPrecision = w.lfOutPrecision;
      lf.lfClipPrecision = w.lfClipPrecision;
      lf.lfQuality = w.lfQuality;
      lf.lfPitchAndFamily = w.lfPitchAndFamily;
      // Stops at 31 so that the zeroed last byte ends the name; characters without a Windows-1252
      // code become question marks.
      for (int i = 0; i < 31 && w.lfFaceName[i]; ++i) {
        int b = ToCp1252(w.lfFaceName[i]);
        lf.lfFaceName[i] = (char)(b < 0 ? '?' : b);
      }
      Put(table, nHandles, r->ihFont, NWCreateFontIndirect(&lf));
      return 1;
    }
    case NW_EMR_EXTTEXTOUTW:
      return rec->nSize >= sizeof(NWEmrExtTextOutW) && PlayText(hdc, rec);
  }
  // Records this layer does not draw.
  return 0;
}

int NWPlayEnhMetaFile(NWHDC hdc, NWHENHMETAFILE mf, const NWRect* rect) {
  if (!IsLiveDC(hdc) || !mf || !rect) return 0;
  auto play = [](NWHDC dc, NWHandleTable* t, const NWEnhMetaRecord* r, int n, NWLPARAM) {
    // The record's result is dropped and 1 returned, so a record that is not drawn does not stop
    // the ones after it.
    NWPlayEnhMetaFileRecord(dc, t, r, n);
    return 1;
  };
  return NWEnumEnhMetaFile(hdc, mf, play, 0, rect);
}
