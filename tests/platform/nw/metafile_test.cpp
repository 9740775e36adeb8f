// Recording metafiles: what a metafile DC writes down, how enumeration
// hands it back, and that playing it gives the pixels of drawing directly.
#include <cstring>
#include <string>
#include <vector>

#include "nwfixture.h"

namespace metafile_test {

namespace {

using MetafileTest = NwTest;

// A white memory DC of the given size that reads back all its pixels.
struct Sheet : Canvas {
  // Canvas doesn't keep its size, so it is stored here for Pixels() to know where to stop.
  int w, h;
  Sheet(int width, int height) : Canvas(width, height), w(width), h(height) {}
  // Goes row by row, so pixel (x, y) lands at index y * w + x: on a 160 wide sheet (12, 12) is
  // entry 1932. Two sheets of the same size can then be compared with a plain ==.
  std::vector<NWCOLORREF> Pixels() const {
    std::vector<NWCOLORREF> px;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px.push_back(NWGetPixel(dc, x, y));
    return px;
  }
};

// One drawing of lines, shapes, objects and text, made on any DC.
void Script(NWHDC dc) {
  NWSetBkMode(dc, NW_TRANSPARENT);
  NWSetTextAlign(dc, NW_TA_BASELINE | NW_TA_LEFT);
  NWSetTextColor(dc, NW_RGB(0, 0, 160));
  NWHPEN pen = NWCreatePen(NW_PS_SOLID, 3, NW_RGB(200, 0, 0));
  NWHBRUSH brush = NWCreateSolidBrush(NW_RGB(0, 150, 0));
  // The objects these two calls replace are not kept, because stock objects take their place at
  // the end.
  NWSelectObject(dc, pen);
  NWSelectObject(dc, brush);
  NWPoint tri[3] = {{10, 10}, {60, 12}, {30, 50}};
  NWPolygon(dc, tri, 3);
  // 40000 is above 32767, the largest signed 16-bit coordinate, so this line has to be recorded as
  // NW_EMR_POLYLINE while the small triangle fits NW_EMR_POLYGON16.
  NWPoint line[3] = {{70, 10}, {110, 40}, {40000, 40}};
  NWPolyline(dc, line, 3);
  NWMoveToEx(dc, 5, 70, nullptr);
  // Leaves the current position at (100, 60), which is where NWPolylineTo below starts.
  NWLineTo(dc, 100, 60);
  // A wide geometric pen, lines on from the current position, and a
  // path filled, then another stroked.
  NWLogBrush blue{NW_BS_SOLID, NW_RGB(0, 0, 200), 0};
  NWHPEN wide =
      NWExtCreatePen(NW_PS_GEOMETRIC | NW_PS_SOLID | NW_PS_ENDCAP_SQUARE | NW_PS_JOIN_MITER, 5, &blue, 0, nullptr);
  NWSelectObject(dc, wide);
  NWPoint onwards[2] = {{120, 70}, {140, 95}};
  NWPolylineTo(dc, onwards, 2);
  NWPoint square[4] = {{60, 60}, {90, 60}, {90, 85}, {60, 85}};
  // Between begin and end the polygon only adds to the path. Filling uses the path up, so the
  // stroke below needs a new one.
  NWBeginPath(dc);
  NWPolygon(dc, square, 4);
  NWEndPath(dc);
  NWFillPath(dc);
  NWPoint bar[4] = {{100, 100}, {150, 100}, {150, 110}, {100, 110}};
  NWBeginPath(dc);
  NWPolygon(dc, bar, 4);
  NWEndPath(dc);
  NWStrokePath(dc);
  // Takes the wide pen out of the DC so that it can be deleted; the first pen left when the wide
  // one was selected.
  NWSelectObject(dc, NWGetStockObject(NW_BLACK_PEN));
  NWDeleteObject(pen);
  NWDeleteObject(wide);
  NWLogFont lf{};
  lf.lfHeight = -18;
  // The charset decides how the text bytes are read: under Hebrew, E0 and E1 are alef and bet.
  lf.lfCharSet = NW_HEBREW_CHARSET;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  NWHFONT font = NWCreateFontIndirect(&lf);
  NWHGDIOBJ oldFont = NWSelectObject(dc, font);
  // The five bytes are two Hebrew letters, a space, A and B. The space also ends the hex escape,
  // which would otherwise take in A and B as digits.
  NWExtTextOut(dc, 20, 95, NW_ETO_RTLREADING, nullptr, "\xE0\xE1 AB", 5, nullptr);
  NWSelectObject(dc, oldFont);
  NWSelectObject(dc, NWGetStockObject(NW_WHITE_BRUSH));
  NWDeleteObject(font);
  NWDeleteObject(brush);
}

struct Seen {
  // Both vectors grow together, so types[i] and bodies[i] belong to the same record.
  std::vector<uint32_t> types;
  std::vector<std::vector<uint8_t>> bodies;
};

// Copies each whole record, nSize bytes with its header, so that the test can look into it after
// the enumeration is over. Answering 1 asks for the next record.
int Collect(NWHDC, NWHandleTable* table, const NWEnhMetaRecord* r, int nHandles, NWLPARAM data) {
  auto* seen = (Seen*)data;
  EXPECT_NE(table, nullptr);
  EXPECT_GT(nHandles, 1);
  seen->types.push_back(r->iType);
  const uint8_t* p = (const uint8_t*)r;
  seen->bodies.emplace_back(p, p + r->nSize);
  return 1;
}

// Copies the fixed part of a record out of its raw bytes, which avoids reading them through a cast
// pointer. The body must hold at least sizeof(T) bytes; anything after that, such as a string, is
// left out.
template <class T>
T As(const std::vector<uint8_t>& body) {
  T t;
  std::memcpy(&t, body.data(), sizeof t);
  return t;
}

TEST_F(MetafileTest, RecordsEveryCallInOrderBehindAHeader) {
  Sheet ref(300, 200);
  NWRect frame{0, 0, 5000, 3000};
  // Giving a file name is expected to fail; the recording used below has none.
  EXPECT_EQ(NWCreateEnhMetaFile(ref.dc, "picture.emf", &frame, nullptr), nullptr);
  NWHDC mdc = NWCreateEnhMetaFile(ref.dc, nullptr, &frame, "test");
  ASSERT_NE(mdc, nullptr);
  Script(mdc);
  NWHENHMETAFILE mf = NWCloseEnhMetaFile(mdc);
  ASSERT_NE(mf, nullptr);
  NWEnhMetaHeader h{};
  // With no buffer the call answers the size it needs.
  EXPECT_EQ(NWGetEnhMetaFileHeader(mf, 0, nullptr), sizeof h);
  ASSERT_EQ(NWGetEnhMetaFileHeader(mf, sizeof h, &h), sizeof h);
  EXPECT_EQ(h.rclFrame.right, 5000);
  EXPECT_EQ(h.szlDevice.cx, NWGetDeviceCaps(ref.dc, NW_HORZRES));
  EXPECT_EQ(h.szlDevice.cy, NWGetDeviceCaps(ref.dc, NW_VERTRES));
  // The triangle's corner and the far end of the long line.
  EXPECT_LE(h.rclBounds.left, 10);
  // The reference sheet is only 300 wide, so the bounds must follow the drawing and not be cut to
  // the sheet.
  EXPECT_GE(h.rclBounds.right, 40000);

  // Hides the fixture's static member of the same name, which holds window messages.
  Seen seen;
  ASSERT_TRUE(NWEnumEnhMetaFile(nullptr, mf, &Collect, (NWLPARAM)&seen, nullptr));
  // Script creates pen and brush before selecting either, yet each creation record stands right
  // before the first selection: creating takes no DC, so the recording learns of an object only
  // when it is selected. The checks below use positions in this list, counted from 0 at the
  // header, so a new call in Script shifts them.
  const std::vector<uint32_t> expected = {NW_EMR_HEADER,
                                          NW_EMR_SETBKMODE,
                                          NW_EMR_SETTEXTALIGN,
                                          NW_EMR_SETTEXTCOLOR,
                                          NW_EMR_CREATEPEN,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_CREATEBRUSHINDIRECT,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_POLYGON16,
                                          NW_EMR_POLYLINE,
                                          NW_EMR_MOVETOEX,
                                          NW_EMR_LINETO,
                                          NW_EMR_EXTCREATEPEN,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_POLYLINETO16,
                                          NW_EMR_BEGINPATH,
                                          NW_EMR_POLYGON16,
                                          NW_EMR_ENDPATH,
                                          NW_EMR_FILLPATH,
                                          NW_EMR_BEGINPATH,
                                          NW_EMR_POLYGON16,
                                          NW_EMR_ENDPATH,
                                          NW_EMR_STROKEPATH,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_DELETEOBJECT,
                                          NW_EMR_DELETEOBJECT,
                                          NW_EMR_EXTCREATEFONTINDIRECTW,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_EXTTEXTOUTW,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_SELECTOBJECT,
                                          NW_EMR_DELETEOBJECT,
                                          NW_EMR_DELETEOBJECT,
                                          NW_EMR_EOF};
  EXPECT_EQ(seen.types, expected);
  // The header and the end record count too, which makes 34.
  EXPECT_EQ(h.nRecords, seen.types.size());
  size_t bytes = 0;
  for (auto& b : seen.bodies) bytes += b.size();
  EXPECT_EQ(h.nBytes, bytes);

  // Stock objects are marked, created ones point into the handle table.
  EXPECT_EQ(As<NWEmrValue>(seen.bodies[23]).value, NW_ENHMETA_STOCK_OBJECT | NW_BLACK_PEN);
  uint32_t ihPen = As<NWEmrCreatePen>(seen.bodies[4]).ihPen;
  EXPECT_GT(ihPen, 0u);
  EXPECT_LT(ihPen, h.nHandles);
  // Record 5 selects the pen and record 24 deletes it, both by the index its creation record gave.
  EXPECT_EQ(As<NWEmrValue>(seen.bodies[5]).value, ihPen);
  EXPECT_EQ(As<NWEmrValue>(seen.bodies[24]).value, ihPen);
  EXPECT_EQ(As<NWEmrCreatePen>(seen.bodies[4]).lopn.lopnWidth.x, 3);
  // The geometric pen keeps its ends, joins and width.
  NWEmrExtCreatePen wide = As<NWEmrExtCreatePen>(seen.bodies[12]);
  EXPECT_EQ(wide.elpPenStyle, NW_PS_GEOMETRIC | NW_PS_SOLID | NW_PS_ENDCAP_SQUARE | NW_PS_JOIN_MITER);
  EXPECT_EQ(wide.elpWidth, 5u);
  EXPECT_EQ(As<NWEmrValue>(seen.bodies[25]).value, wide.ihPen);
  // The face name and the text are wide: alef and bet as Unicode.
  NWEmrCreateFont font = As<NWEmrCreateFont>(seen.bodies[26]);
  EXPECT_EQ(std::u16string((const char16_t*)font.elfw.lfFaceName), u"DejaVu Sans");
  auto text = As<NWEmrExtTextOutW>(seen.bodies[28]);
  // Must hold before the copy below, which takes 10 bytes: five characters of two bytes each.
  ASSERT_EQ(text.nChars, 5u);
  std::u16string chars(5, 0);
  // offString counts from the start of the record, not from the end of its fixed part.
  std::memcpy(&chars[0], seen.bodies[28].data() + text.offString, 10);
  EXPECT_EQ(chars, u"\u05D0\u05D1 AB");
  EXPECT_EQ(text.fOptions, NW_ETO_RTLREADING);

  // A procedure answering 0 stops the enumeration.
  int calls = 0;
  auto stop = [](NWHDC, NWHandleTable*, const NWEnhMetaRecord*, int, NWLPARAM d) {
    ++*(int*)d;
    return 0;
  };
  EXPECT_FALSE(NWEnumEnhMetaFile(nullptr, mf, stop, (NWLPARAM)&calls, nullptr));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(NWDeleteEnhMetaFile(mf));
}

TEST_F(MetafileTest, PlayingGivesThePixelsOfDrawingDirectly) {
  // Without a frame the picture's frame is its bounds; played onto a
  // rectangle of the same size it is only shifted.
  Sheet ref(160, 120);
  NWHDC mdc = NWCreateEnhMetaFile(ref.dc, nullptr, nullptr, nullptr);
  Script(mdc);
  NWHENHMETAFILE mf = NWCloseEnhMetaFile(mdc);
  ASSERT_NE(mf, nullptr);
  NWEnhMetaHeader h{};
  NWGetEnhMetaFileHeader(mf, sizeof h, &h);
  struct Case {
    int dx, dy;
    bool clip;
  };
  for (const Case& c : {Case{0, 0, false}, Case{7, 4, false}, Case{7, 4, true}}) {
    Sheet direct(160, 120), played(160, 120);
    NWHRGN rgn = NWCreateRectRgn(30, 20, 90, 100);
    if (c.clip) {
      // The region is in device pixels, so the viewport origin set below moves the drawing but not
      // the clip, and both sheets keep the same window.
      NWSelectClipRgn(direct.dc, rgn);
      NWSelectClipRgn(played.dc, rgn);
    }
    // The direct sheet is shifted through its origin, the played one through the target rectangle;
    // both ways must meet in the same pixels.
    NWSetViewportOrgEx(direct.dc, c.dx, c.dy, nullptr);
    Script(direct.dc);
    NWRect to{h.rclBounds.left + c.dx, h.rclBounds.top + c.dy, h.rclBounds.right + c.dx, h.rclBounds.bottom + c.dy};
    ASSERT_TRUE(NWPlayEnhMetaFile(played.dc, mf, &to));
    // Read back in device pixels, the whole sheet.
    NWSetViewportOrgEx(direct.dc, 0, 0, nullptr);
    // NWGetPixel gives no colour outside the clip region, so the clip has to go before the whole
    // sheet is read.
    NWSelectClipRgn(direct.dc, nullptr);
    NWSelectClipRgn(played.dc, nullptr);
    std::vector<NWCOLORREF> a = direct.Pixels(), b = played.Pixels();
    EXPECT_EQ(a, b) << c.dx << "," << c.dy << (c.clip ? " clipped" : "");
    // Two blank sheets would also be equal, so enough pixels must differ from white.
    int ink = 0;
    for (NWCOLORREF p : b) ink += p != 0xffffff;
    EXPECT_GT(ink, 400);
    if (c.clip) EXPECT_EQ(NWGetPixel(played.dc, 12, 12), 0xffffffu);  // the triangle's corner, outside
    // The DC's own state is back as it was.
    EXPECT_EQ(NWSetTextColor(played.dc, 0), 0u);
    NWDeleteObject(rgn);
  }
  NWDeleteEnhMetaFile(mf);
}

}  // namespace

}  // namespace metafile_test
