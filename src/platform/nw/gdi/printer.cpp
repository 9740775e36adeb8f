// Printer DCs: a document is written page by page into an exclusive
// temporary file, as PDF through Cairo or as PostScript by our own
// writer, and only a finished document reaches the output file, so an
// abandoned job never leaves a half-written one behind.
#include <cairo-pdf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/nw/gdi/printint.h"
#include "platform/nw/nwprint.h"

namespace nw {

namespace {

struct Paper {
  int code;
  const char* media;  // the PWG name without its size
  int width, length;  // tenths of a millimetre
};

// The paper codes and their sizes; the media names are those a print
// server reports for them.
const Paper kPapers[] = {
    {1, "na_letter", 2159, 2794},      {2, "", 2159, 2794},
    {3, "tabloid", 2794, 4318},        {4, "ledger", 4318, 2794},
    {5, "na_legal", 2159, 3556},       {6, "na_invoice", 1397, 2159},
    {7, "na_executive", 1842, 2667},   {8, "iso_a3", 2970, 4200},
    {9, "iso_a4", 2100, 2970},         {10, "", 2100, 2970},
    {11, "iso_a5", 1480, 2100},        {12, "jis_b4", 2570, 3640},
    {13, "jis_b5", 1820, 2570},        {14, "om_folio", 2159, 3302},
    {15, "na_quarto", 2150, 2750},     {16, "na_10x14", 2540, 3556},
    {17, "na_ledger", 2794, 4318},     {18, "", 2159, 2794},
    {19, "na_number-9", 984, 2254},    {20, "na_number-10", 1048, 2413},
    {21, "na_number-11", 1143, 2635},  {22, "na_number-12", 1207, 2794},
    {23, "na_number-14", 1270, 2921},  {24, "na_c", 4318, 5588},
    {25, "na_d", 5588, 8636},          {26, "na_e", 8636, 11176},
    {27, "iso_dl", 1100, 2200},        {28, "iso_c5", 1620, 2290},
    {29, "iso_c3", 3240, 4580},        {30, "iso_c4", 2290, 3240},
    {31, "iso_c6", 1140, 1620},        {32, "iso_c6c5", 1140, 2290},
    {33, "iso_b4", 2500, 3530},        {34, "iso_b5", 1760, 2500},
    {35, "iso_b6", 1760, 1250},        {36, "om_italian", 1100, 2300},
    {37, "na_monarch", 984, 1905},     {38, "na_personal", 921, 1651},
    {39, "na_fanfold-us", 3778, 2794}, {40, "na_fanfold-eur", 2159, 3048},
    {41, "na_foolscap", 2159, 3302},
};

const Paper* PaperByCode(int code) {
  for (const Paper& p : kPapers)
    if (p.code == code) return &p;
  return nullptr;
}

bool IsBuiltIn(const char* device) {
  return device && (std::strcmp(device, NW_PDF_PRINTER) == 0 || std::strcmp(device, NW_PS_PRINTER) == 0);
}

double Channel(uint32_t px, int shift) { return (double)((px >> shift) & 0xffu) / 255.0; }

// Where a page's drawing goes. Coordinates are device pixels, y down.
class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // (offX, offY) is the printable top-left in device pixels, the origin
  // of the drawing.
  virtual void StartPage(int number, double widthPt, double heightPt, int offX, int offY) = 0;
  // px is 0xAARRGGBB; an alpha of 0 stands for opaque, as in the DC's
  // colours.
  virtual void Fill(const Rings& rings, bool winding, uint32_t px) = 0;
  // dash: the lengths on and off in device pixels, none for a solid line.
  virtual void Stroke(const std::vector<DPoint>& pts, double width, uint32_t cap, uint32_t join, bool closed,
                      uint32_t px, const std::vector<double>& dash) = 0;
  // An image of w x h pixels (0x00RRGGBB, rows top first) stretched over
  // the device rectangle r.
  virtual void Image(NWRect r, int w, int h, const uint32_t* px) = 0;
  virtual bool Passthrough(const uint8_t* bytes, size_t n) = 0;
  // A run of glyphs as text a reader can find and copy; false where the
  // page takes no text.
  virtual bool Text(const GlyphRun&) { return false; }
  // Drawing from here on is clipped to the rectangles (device pixels), or
  // not at all when there are none.
  virtual void Clip(const std::vector<NWRect>& rects) = 0;
  virtual void EndPage() = 0;
  // False when the document could not be written whole.
  virtual bool Finish() = 0;
};

// PDF through one Cairo surface; each page is sized to the paper.
class PdfWriter : public PageWriter {
 public:
  PdfWriter(FILE* f, int dpi) : file_(f), dpi_(dpi) {
    surface_ = cairo_pdf_surface_create_for_stream(&PdfWriter::Write, this, 612, 792);
    cr_ = cairo_create(surface_);
  }
  ~PdfWriter() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    for (auto& face : faces_) cairo_font_face_destroy(face.second.face);
  }
  void StartPage(int, double widthPt, double heightPt, int offX, int offY) override {
    cairo_pdf_surface_set_size(surface_, widthPt, heightPt);
    cairo_save(cr_);
    cairo_scale(cr_, 72.0 / dpi_, 72.0 / dpi_);
    cairo_translate(cr_, offX, offY);
  }
  void Fill(const Rings& rings, bool winding, uint32_t px) override {
    cairo_new_path(cr_);
    for (const auto& ring : rings) AddFigure(ring, true);
    cairo_set_fill_rule(cr_, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    SetColour(px);
    cairo_fill(cr_);
  }
  void Stroke(const std::vector<DPoint>& pts, double width, uint32_t cap, uint32_t join, bool closed, uint32_t px,
              const std::vector<double>& dash) override {
    cairo_new_path(cr_);
    AddFigure(pts, closed);
    cairo_set_line_width(cr_, width);
    cairo_set_line_cap(cr_, cap == NW_PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                            : cap == NW_PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                         : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, join == NW_PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                             : join == NW_PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                        : CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(cr_, dash.empty() ? nullptr : dash.data(), (int)dash.size(), 0);
    SetColour(px);
    cairo_stroke(cr_);
  }
  void Image(NWRect r, int w, int h, const uint32_t* px) override {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(img);
      failed_ = true;
      return;
    }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    for (int y = 0; y < h; ++y) std::memcpy(data + (size_t)y * stride, px + (size_t)y * w, (size_t)w * 4);
    cairo_surface_mark_dirty(img);
    cairo_save(cr_);
    // Cairo snaps a clip to whole points under an image it copies pixel
    // by pixel, which left blank strips between images laid side by side
    // under clips of their own: the image fills its part of the clip
    // instead, a path Cairo keeps as it is.
    cairo_reset_clip(cr_);
    cairo_new_path(cr_);
    if (clip_.empty()) cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    for (const NWRect& c : clip_) {
      const int left = std::max(c.left, r.left), top = std::max(c.top, r.top);
      const int right = std::min(c.right, r.right), bottom = std::min(c.bottom, r.bottom);
      if (left < right && top < bottom) cairo_rectangle(cr_, left, top, right - left, bottom - top);
    }
    cairo_translate(cr_, r.left, r.top);
    cairo_scale(cr_, (double)(r.right - r.left) / w, (double)(r.bottom - r.top) / h);
    cairo_set_source_surface(cr_, img, 0, 0);
    // Pixels stay pixels, as a stretch by row and column copies them.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(img);
  }
  bool Passthrough(const uint8_t*, size_t) override { return false; }
  // The glyphs go into the document with the font they come from, and the
  // characters they show beside them, so that a reader of the file finds
  // the text.
  bool Text(const GlyphRun& run) override {
    const size_t n = run.glyphs.size();
    if (!n || run.outlines.size() != n || run.advances.size() != n || run.origins.size() != n ||
        run.characters.size() != n || run.size <= 0)
      return false;
    Face* face = FaceOf(run);
    if (!face) return false;
    std::string utf8;
    std::vector<cairo_glyph_t> glyphs(n);
    std::vector<cairo_text_cluster_t> clusters(n);
    for (size_t i = 0; i < n; ++i) {
      // The glyph in the em square, as the font draws it; its advance
      // tells a reader where words part.
      auto known = face->outlines->find(run.glyphs[i]);
      if (known == face->outlines->end()) {
        Glyph& em = (*face->outlines)[run.glyphs[i]];
        em.advance = run.advances[i] / run.size;
        for (const auto& ring : run.outlines[i]) {
          em.rings.emplace_back();
          for (const DPoint& p : ring) em.rings.back().push_back(DPoint{p.x / run.size, p.y / run.size});
        }
      }
      glyphs[i] = cairo_glyph_t{run.glyphs[i], run.origins[i].x, run.origins[i].y};
      clusters[i] = cairo_text_cluster_t{static_cast<int>(run.characters[i].size()), 1};
      utf8 += run.characters[i];
    }
    cairo_save(cr_);
    cairo_set_font_face(cr_, face->face);
    cairo_set_font_size(cr_, run.size);
    SetColour(run.rgb);
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(n),
                           clusters.data(), static_cast<int>(n), static_cast<cairo_text_cluster_flags_t>(0));
    const bool ok = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    cairo_restore(cr_);
    return ok;
  }
  void Clip(const std::vector<NWRect>& rects) override {
    clip_ = rects;
    cairo_reset_clip(cr_);
    if (rects.empty()) return;
    cairo_new_path(cr_);
    for (const NWRect& r : rects) cairo_rectangle(cr_, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr_);
  }
  void EndPage() override {
    cairo_restore(cr_);
    clip_.clear();
    cairo_show_page(cr_);
  }
  bool Finish() override {
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    bool ok = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && !failed_;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return ok;
  }

 private:
  // The document's own font for each face and size: its glyphs are the
  // outlines the text layer made, which the document holds as shapes that
  // every reader fills as it fills the page's other shapes, with the
  // characters beside them. The font owns its outlines, so that they last
  // as long as Cairo keeps the font.
  struct Glyph {
    Rings rings;
    double advance = 0;
  };
  using Outlines = std::map<unsigned long, Glyph>;
  struct Face {
    cairo_font_face_t* face;
    Outlines* outlines;
  };
  static const cairo_user_data_key_t* OutlinesKey() {
    static const cairo_user_data_key_t key{};
    return &key;
  }
  static cairo_status_t DrawOutline(cairo_scaled_font_t* font, unsigned long glyph, cairo_t* cr,
                                    cairo_text_extents_t* extents) {
    auto* outlines =
        static_cast<Outlines*>(cairo_font_face_get_user_data(cairo_scaled_font_get_font_face(font), OutlinesKey()));
    auto found = outlines ? outlines->find(glyph) : Outlines::iterator();
    if (!outlines || found == outlines->end()) return CAIRO_STATUS_SUCCESS;
    extents->x_advance = found->second.advance;
    cairo_new_path(cr);
    for (const auto& ring : found->second.rings) {
      if (ring.empty()) continue;
      cairo_move_to(cr, ring[0].x, ring[0].y);
      for (size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr, ring[i].x, ring[i].y);
      cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    return CAIRO_STATUS_SUCCESS;
  }
  Face* FaceOf(const GlyphRun& run) {
    const auto key = std::make_tuple(run.path, run.faceIndex, run.size);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.face ? &found->second : nullptr;
    cairo_font_face_t* face = cairo_user_font_face_create();
    cairo_user_font_face_set_render_glyph_func(face, &PdfWriter::DrawOutline);
    auto* outlines = new Outlines;
    if (cairo_font_face_set_user_data(face, OutlinesKey(), outlines, [](void* owned) {
          delete static_cast<Outlines*>(owned);
        }) != CAIRO_STATUS_SUCCESS) {
      delete outlines;
      cairo_font_face_destroy(face);
      faces_[key] = Face{nullptr, nullptr};
      return nullptr;
    }
    return &(faces_[key] = Face{face, outlines});
  }
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PdfWriter*>(closure);
    if (std::fwrite(data, 1, length, self->file_) != length) self->failed_ = true;
    return self->failed_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }
  void AddFigure(const std::vector<DPoint>& pts, bool closed) {
    if (pts.empty()) return;
    cairo_move_to(cr_, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
    if (closed) cairo_close_path(cr_);
  }
  void SetColour(uint32_t px) {
    double a = (px >> 24) ? Channel(px, 24) : 1.0;
    cairo_set_source_rgba(cr_, Channel(px, 16), Channel(px, 8), Channel(px, 0), a);
  }

  FILE* file_;
  int dpi_;
  bool failed_ = false;
  std::map<std::tuple<std::string, int, double>, Face> faces_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<NWRect> clip_;  // device pixels; none: the whole page
};

// Our own Level 2 PostScript: each page is scaled so that the program
// draws in device pixels with y down, the space that passed-through
// PostScript is written for.
class PsWriter : public PageWriter {
 public:
  PsWriter(FILE* f, int dpi, const std::string& title) : file_(f), dpi_(dpi) {
    std::string safe;
    for (char c : title) safe += (c == '\r' || c == '\n') ? ' ' : c;
    std::fprintf(file_,
                 "%%!PS-Adobe-3.0\n%%%%Creator: nw\n%%%%Title: %s\n%%%%Pages: (atend)\n%%%%LanguageLevel: 2\n"
                 "%%%%EndComments\n%%%%BeginProlog\n"
                 "/m {moveto} bind def /l {lineto} bind def /h {closepath} bind def\n"
                 "/c {setrgbcolor} bind def /f {fill} bind def /ef {eofill} bind def /s {stroke} bind def\n"
                 "%%%%EndProlog\n",
                 safe.c_str());
  }
  void StartPage(int number, double widthPt, double heightPt, int offX, int offY) override {
    pages_ = number;
    std::fprintf(file_,
                 "%%%%Page: %d %d\n%%%%BeginPageSetup\n<< /PageSize [%.4g %.4g] >> setpagedevice\n"
                 "%%%%EndPageSetup\nsave\n0 %.4g translate %.8g %.8g scale\n",
                 number, number, widthPt, heightPt, heightPt, 72.0 / dpi_, -72.0 / dpi_);
    if (offX || offY) std::fprintf(file_, "%d %d translate\n", offX, offY);
    ForgetState();
    patterns_ = 0;
  }
  void Fill(const Rings& rings, bool winding, uint32_t px) override {
    uint32_t a = px >> 24;
    // PostScript has no transparency: a translucent fill paints a 6 x 6
    // dither of device pixels with as many holes as it lets through.
    int level = a ? (int)((1.0 - a / 255.0) * 36.0) : 0;
    if (level >= 36) return;
    if (level > 0) {
      DitherPattern(level);
      std::fprintf(file_, "gsave [/Pattern /DeviceRGB] setcolorspace %.4g %.4g %.4g nwd%d setcolor\n", Channel(px, 16),
                   Channel(px, 8), Channel(px, 0), level);
    } else {
      SetColour(px & 0xffffffu);
    }
    for (const auto& ring : rings) AddFigure(ring, true);
    Put(winding ? "f\n" : "ef\n");
    if (level > 0) Put("grestore\n");
  }
  void Stroke(const std::vector<DPoint>& pts, double width, uint32_t cap, uint32_t join, bool closed, uint32_t px,
              const std::vector<double>& dash) override {
    SetColour(px);
    if (width != width_) {
      std::fprintf(file_, "%.4g setlinewidth\n", width);
      width_ = width;
    }
    int c = cap == NW_PS_ENDCAP_FLAT ? 0 : cap == NW_PS_ENDCAP_SQUARE ? 2 : 1;
    int j = join == NW_PS_JOIN_BEVEL ? 2 : join == NW_PS_JOIN_MITER ? 0 : 1;
    if (c != cap_) std::fprintf(file_, "%d setlinecap\n", cap_ = c);
    if (j != join_) std::fprintf(file_, "%d setlinejoin\n", join_ = j);
    std::string pattern = "[";
    for (double d : dash) pattern += (pattern.size() > 1 ? " " : "") + std::to_string(d);
    pattern += "] 0 setdash\n";
    if (pattern != dash_) Put((dash_ = pattern).c_str());
    AddFigure(pts, closed);
    Put("s\n");
  }
  void Image(NWRect r, int w, int h, const uint32_t* px) override {
    std::fprintf(file_,
                 "gsave %d %d translate %d %d scale %d %d 8 [%d 0 0 %d 0 0] currentfile /ASCIIHexDecode filter "
                 "false 3 colorimage\n",
                 r.left, r.top, r.right - r.left, r.bottom - r.top, w, h, w, h);
    static const char kHex[] = "0123456789abcdef";
    std::string line;
    for (int y = 0; y < h; ++y) {
      line.clear();
      for (int x = 0; x < w; ++x) {
        uint32_t p = px[(size_t)y * w + x];
        for (int sh = 16; sh >= 0; sh -= 8) {
          line += kHex[(p >> (sh + 4)) & 15];
          line += kHex[(p >> sh) & 15];
        }
      }
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), file_);
    }
    Put(">\ngrestore\n");
    colour_ = 0xffffffffu;
  }
  bool Passthrough(const uint8_t* bytes, size_t n) override {
    // The bytes stand on lines of their own so that they cannot run into
    // our operators.
    Put("\n");
    if (n && std::fwrite(bytes, 1, n, file_) != n) return false;
    Put("\n");
    ForgetState();
    return true;
  }
  void Clip(const std::vector<NWRect>& rects) override {
    // A clip can only be narrowed, so each one is set in a graphics state
    // of its own that the next one leaves.
    if (clipped_) Put("grestore\n");
    clipped_ = !rects.empty();
    ForgetState();
    if (!clipped_) return;
    Put("gsave newpath\n");
    for (const NWRect& r : rects)
      std::fprintf(file_, "%d %d m %d %d l %d %d l %d %d l h\n", r.left, r.top, r.right, r.top, r.right, r.bottom,
                   r.left, r.bottom);
    Put("clip newpath\n");
  }
  void EndPage() override {
    if (clipped_) Put("grestore\n");
    clipped_ = false;
    Put("restore\nshowpage\n");
  }
  bool Finish() override {
    std::fprintf(file_, "%%%%Trailer\n%%%%Pages: %d\n%%%%EOF\n", pages_);
    return std::fflush(file_) == 0 && !std::ferror(file_);
  }

 private:
  void Put(const char* text) { std::fputs(text, file_); }
  // What the page's graphics state holds is no longer known.
  void ForgetState() {
    colour_ = 0xffffffffu;
    width_ = -1;
    cap_ = join_ = -1;
    dash_.clear();
  }
  // Defines the page's pattern of a dither level once; made after the
  // page's scaling, its cells are device pixels.
  void DitherPattern(int level) {
    if (patterns_ & (1ull << level)) return;
    patterns_ |= 1ull << level;
    static const int m2[2][2] = {{0, 2}, {3, 1}}, m3[3][3] = {{0, 7, 3}, {6, 5, 2}, {4, 1, 8}};
    std::fprintf(file_,
                 "/nwd%d << /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 6 6] /XStep 6 /YStep 6\n"
                 "/PaintProc { pop 6 6 true [1 0 0 1 0 0] <",
                 level);
    for (int y = 0; y < 6; ++y) {
      unsigned row = 0;
      for (int x = 0; x < 6; ++x)
        if (9 * m2[x % 2][y % 2] + m3[x / 2][y / 2] >= level) row |= 0x80u >> x;
      std::fprintf(file_, "%02x", row);
    }
    Put("> imagemask } >> matrix makepattern def\n");
  }
  void Number(double v) {
    char buf[32];
    long i = std::lround(v);
    int n = (std::fabs(v - (double)i) < 1e-9) ? std::snprintf(buf, sizeof buf, "%ld", i)
                                              : std::snprintf(buf, sizeof buf, "%.3f", v);
    std::fwrite(buf, 1, (size_t)n, file_);
  }
  void AddFigure(const std::vector<DPoint>& pts, bool closed) {
    for (size_t i = 0; i < pts.size(); ++i) {
      Number(pts[i].x);
      std::fputc(' ', file_);
      Number(pts[i].y);
      Put(i ? " l\n" : " m\n");
    }
    if (closed && !pts.empty()) Put("h\n");
  }
  void SetColour(uint32_t px) {
    if (px == colour_) return;
    colour_ = px;
    std::fprintf(file_, "%.4g %.4g %.4g c\n", Channel(px, 16), Channel(px, 8), Channel(px, 0));
  }

  FILE* file_;
  int dpi_;
  int pages_ = 0;
  uint32_t colour_ = 0xffffffffu;
  double width_ = -1;
  int cap_ = -1, join_ = -1;
  std::string dash_;       // the setdash the page has now; empty: not known
  uint64_t patterns_ = 0;  // the dither levels defined on this page
  bool clipped_ = false;
};

int QualityDpi(int quality) {
  if (quality > 0) return quality;
  switch (quality) {
    case NW_DMRES_HIGH:
      return 600;
    case NW_DMRES_MEDIUM:
      return 450;
  }
  return 300;
}

}  // namespace

struct PrintJob {
  std::string device;
  bool cups = false;  // a print server's queue rather than a file printer
  bool takesPdf = true;
  bool pdf = false;
  NWDevMode mode{};
  int dpi = 300;
  int widthPx = 0, heightPx = 0;  // the paper in device pixels
  int margins[4] = {0, 0, 0, 0};  // left, top, right, bottom, device pixels
  double widthPt = 0, heightPt = 0;
  NWABORTPROC abortProc = nullptr;
  bool inDoc = false, inPage = false, cancelled = false;
  int page = 0;
  std::string temp, output, title;
  FILE* file = nullptr;
  std::unique_ptr<PageWriter> writer;
  int calls = 0;
  uint32_t lastAsk = 0;      // tick count
  std::vector<NWRect> clip;  // the clip the page has now

  ~PrintJob() { Close(); }
  // Abandons the document: nothing it wrote remains.
  void Close() {
    writer.reset();
    if (file) std::fclose(file);
    file = nullptr;
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
    inDoc = inPage = false;
  }
};

namespace {

PrintJob* JobOf(NWHDC hdc) { return IsLiveDC(hdc) ? hdc->print : nullptr; }

// Asks the abort procedure whether to go on; a refusal is remembered until
// the next EndPage fails the job.
void AskAbortProc(NWHDC hdc, PrintJob* job) {
  job->calls = 0;
  job->lastAsk = NWGetTickCount();
  if (job->abortProc && !job->cancelled && job->abortProc(hdc, 0) == 0) job->cancelled = true;
}

// Counts a drawing call; the abort procedure is asked every 256 calls or
// 50 ms, whichever comes first.
PageWriter* Drawing(NWHDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->inPage || job->cancelled) return nullptr;
  if (job->abortProc && (++job->calls >= 256 || NWGetTickCount() - job->lastAsk >= 50)) AskAbortProc(hdc, job);
  if (job->cancelled) return nullptr;
  // The DC's clip reaches the page when something is drawn under it; an
  // empty clip region lets nothing through.
  const std::vector<NWRect>& rects = hdc->clip.rects;
  bool nothing = hdc->hasClip && rects.empty();
  size_t want = !hdc->hasClip ? 0 : nothing ? 1 : rects.size();
  bool same = want == job->clip.size();
  for (size_t i = 0; same && !nothing && i < want; ++i)
    same = std::memcmp(&rects[i], &job->clip[i], sizeof(NWRect)) == 0;
  if (same && nothing) same = job->clip[0].right == job->clip[0].left;
  if (!same) {
    job->clip.clear();
    if (hdc->hasClip) job->clip = nothing ? std::vector<NWRect>{NWRect{0, 0, 0, 0}} : rects;
    job->writer->Clip(job->clip);
  }
  return job->writer.get();
}

// Strokes device points with the pen as the screen does: a thin styled
// pen in dashes a pixel long at each end, its gaps in the background
// colour when the background is opaque; a wide one solid.
void StrokeDevice(NWHDC hdc, PageWriter* w, const NWPoint* pts, int n, bool closed) {
  if (!HasPen(hdc) || n < 2) return;
  const Pen& pen = hdc->pen->pen;
  std::vector<DPoint> dev((size_t)n);
  // A one-pixel line covers the pixel right of and below its point.
  for (int i = 0; i < n; ++i) dev[(size_t)i] = DPoint{pts[i].x + 0.5, pts[i].y + 0.5};
  const uint32_t px = ColorOf(hdc, pen.color);
  const std::vector<int>& pattern = DashPattern(pen.style);
  if (pen.width <= 1 && !pattern.empty()) {
    // Square caps reach half a pixel past each dash's ends, so each dash
    // covers whole pixels.
    std::vector<double> dash;
    for (size_t i = 0; i < pattern.size(); ++i) dash.push_back(pattern[i] + (i % 2 ? 1.0 : -1.0));
    if (hdc->bkMode == NW_OPAQUE)
      w->Stroke(dev, 1, NW_PS_ENDCAP_SQUARE, NW_PS_JOIN_MITER, closed, ColorOf(hdc, hdc->bkColor), {});
    w->Stroke(dev, 1, NW_PS_ENDCAP_SQUARE, NW_PS_JOIN_MITER, closed, px, dash);
    return;
  }
  uint32_t cap = pen.geometric ? pen.endCap : NW_PS_ENDCAP_ROUND;
  uint32_t join = pen.geometric ? pen.join : NW_PS_JOIN_ROUND;
  w->Stroke(dev, pen.width < 1 ? 1 : pen.width, cap, join, closed, px, {});
}

void StrokeWithPen(NWHDC hdc, PageWriter* w, const NWPoint* pts, int n, bool closed) {
  if (!HasPen(hdc) || n < 2) return;
  std::vector<NWPoint> dev((size_t)n);
  for (int i = 0; i < n; ++i) dev[(size_t)i] = NWPoint{pts[i].x + hdc->viewport.x, pts[i].y + hdc->viewport.y};
  StrokeDevice(hdc, w, dev.data(), n, closed);
}

// An ellipse as a polygon with enough vertices that no pixel centre falls
// between the two.
std::vector<DPoint> EllipseRing(double cx, double cy, double rx, double ry) {
  const int n = (int)std::min(1024.0, std::max(32.0, std::max(rx, ry) * 4));
  std::vector<DPoint> ring((size_t)n);
  for (int i = 0; i < n; ++i)
    ring[(size_t)i] = DPoint{cx + rx * std::cos(2 * M_PI * i / n), cy + ry * std::sin(2 * M_PI * i / n)};
  return ring;
}

}  // namespace

Rings RectRings(NWRect r) {
  return Rings{{DPoint{(double)r.left, (double)r.top}, DPoint{(double)r.right, (double)r.top},
                DPoint{(double)r.right, (double)r.bottom}, DPoint{(double)r.left, (double)r.bottom}}};
}

bool IsPrinterDC(NWHDC hdc) { return JobOf(hdc) != nullptr; }

int PrintPolyPolygon(NWHDC hdc, const NWPoint* points, const int* counts, int polygons) {
  PageWriter* w = Drawing(hdc);
  if (!w) return 1;
  if (HasBrush(hdc)) {
    w->Fill(DeviceRings(hdc, points, counts, polygons), hdc->polyFill == NW_WINDING,
            ColorOf(hdc, hdc->brush->brushColor));
  }
  for (int i = 0, at = 0; i < polygons; at += counts[i++]) StrokeWithPen(hdc, w, points + at, counts[i], true);
  return 1;
}

int PrintLines(NWHDC hdc, const NWPoint* points, int count) {
  if (PageWriter* w = Drawing(hdc)) StrokeWithPen(hdc, w, points, count, false);
  return 1;
}

int PrintRectangle(NWHDC hdc, NWRect r) {
  PageWriter* w = Drawing(hdc);
  if (!w) return 1;
  if (!HasPen(hdc)) {
    // As on the screen, the filled area ends where the outline would be.
    if (HasBrush(hdc))
      w->Fill(RectRings(NWRect{r.left, r.top, r.right - 1, r.bottom - 1}), true, ColorOf(hdc, hdc->brush->brushColor));
    return 1;
  }
  // The pixels the screen gives the outline and the inside.
  const Pen& p = hdc->pen->pen;
  const int pw = p.width;
  NWRect outer, inner;
  PenFrame(p, r, &outer, &inner);
  const bool hollow = inner.right > inner.left && inner.bottom > inner.top;
  if (HasBrush(hdc) && hollow) w->Fill(RectRings(inner), true, ColorOf(hdc, hdc->brush->brushColor));
  if (pw <= 1 && p.style != NW_PS_SOLID && p.style != NW_PS_INSIDEFRAME) {
    NWPoint corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    StrokeDevice(hdc, w, corners, 4, true);
    return 1;
  }
  Rings frame = RectRings(outer);
  if (hollow) frame.push_back(RectRings(inner)[0]);
  w->Fill(frame, false, ColorOf(hdc, p.color));
  return 1;
}

int PrintEllipse(NWHDC hdc, NWRect r) {
  PageWriter* w = Drawing(hdc);
  if (!w) return 1;
  const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
  // The screen's outline is the band of the pen's width inside the edge.
  const int pw = HasPen(hdc) ? hdc->pen->pen.width : 0;
  const bool hollow = rx > pw && ry > pw;
  Rings inside{EllipseRing(cx, cy, rx - pw, ry - pw)};
  if (HasBrush(hdc) && hollow) w->Fill(inside, true, ColorOf(hdc, hdc->brush->brushColor));
  if (!pw) return 1;
  Rings band{EllipseRing(cx, cy, rx, ry)};
  if (hollow) band.push_back(inside[0]);
  w->Fill(band, false, ColorOf(hdc, hdc->pen->pen.color));
  return 1;
}

int PrintFillColour(NWHDC hdc, const std::vector<NWRect>& rects, uint32_t px) {
  PageWriter* w = Drawing(hdc);
  Rings rings;
  for (const NWRect& r : rects)
    if (r.right > r.left && r.bottom > r.top) rings.push_back(RectRings(r)[0]);
  if (w && !rings.empty()) w->Fill(rings, true, px);
  return 1;
}

void PrintFillRings(NWHDC hdc, const Rings& rings) {
  PageWriter* w = Drawing(hdc);
  if (w && HasBrush(hdc) && !rings.empty())
    w->Fill(rings, hdc->polyFill == NW_WINDING, ColorOf(hdc, hdc->brush->brushColor));
}

void PrintStrokeDevice(NWHDC hdc, const NWPoint* dev, int n, bool closed) {
  if (PageWriter* w = Drawing(hdc)) StrokeDevice(hdc, w, dev, n, closed);
}

int PrintFillRect(NWHDC hdc, NWRect r, NWHBRUSH brush) {
  PageWriter* w = Drawing(hdc);
  if (w && !brush->nullBrush && r.right > r.left && r.bottom > r.top)
    w->Fill(RectRings(r), true, ColorOf(hdc, brush->brushColor));
  return 1;
}

int PrintImage(NWHDC hdc, NWRect r, int w, int h, const uint32_t* px) {
  PageWriter* wr = Drawing(hdc);
  if (wr && w > 0 && h > 0 && r.right != r.left && r.bottom != r.top) wr->Image(r, w, h, px);
  return 1;
}

bool PrintGlyphRun(NWHDC hdc, const GlyphRun& run) {
  PageWriter* w = Drawing(hdc);
  return !w || w->Text(run);
}

void PrintFillAlpha(NWHDC hdc, const Rings& rings, bool winding, uint32_t argb) {
  if ((argb >> 24) == 0) return;
  // A fully opaque colour is written as one so that no reader blends it.
  if ((argb >> 24) == 255) argb &= 0xffffffu;
  if (PageWriter* w = Drawing(hdc)) w->Fill(rings, winding, argb);
}

bool PrintDeviceCaps(NWHDC hdc, int index, int* value) {
  PrintJob* job = JobOf(hdc);
  if (!job) return false;
  switch (index) {
    case NW_TECHNOLOGY:
      *value = NW_DT_RASPRINTER;
      return true;
    case NW_HORZRES:
      *value = job->widthPx - job->margins[0] - job->margins[2];
      return true;
    case NW_PHYSICALWIDTH:
      *value = job->widthPx;
      return true;
    case NW_VERTRES:
      *value = job->heightPx - job->margins[1] - job->margins[3];
      return true;
    case NW_PHYSICALHEIGHT:
      *value = job->heightPx;
      return true;
    case NW_HORZSIZE:
      *value = (int)std::lround(job->widthPt * 25.4 / 72.0);
      return true;
    case NW_VERTSIZE:
      *value = (int)std::lround(job->heightPt * 25.4 / 72.0);
      return true;
    case NW_PHYSICALOFFSETX:
      *value = job->margins[0];
      return true;
    case NW_PHYSICALOFFSETY:
      *value = job->margins[1];
      return true;
    case NW_LOGPIXELSX:
    case NW_LOGPIXELSY:
      *value = job->dpi;
      return true;
    case NW_BITSPIXEL:
      *value = job->mode.color == NW_DMCOLOR_MONOCHROME ? 1 : 24;
      return true;
    case NW_NUMCOLORS:
      *value = job->mode.color == NW_DMCOLOR_MONOCHROME ? 2 : -1;
      return true;
    case NW_RASTERCAPS:
      *value = (int)(NW_RC_STRETCHDIB | NW_RC_BITBLT | NW_RC_BITMAP64);
      return true;
  }
  return false;
}

void PrintDrop(NWHDC hdc) {
  delete hdc->print;
  hdc->print = nullptr;
}

}  // namespace nw

using namespace nw;

int NWPaperFromMedia(const char* media) {
  if (!media || !*media) return 0;
  std::string name(media);
  for (int pass = 0; pass < 2; ++pass) {
    for (const Paper& p : kPapers)
      if (*p.media && name == p.media) return p.code;
    // A self-describing name carries its size after the last '_'.
    size_t cut = name.rfind('_');
    if (cut == std::string::npos) break;
    std::string size = name.substr(cut + 1);
    if (name.compare(0, 10, "na_ledger_") == 0) return size == "11x17in" ? 3 : size == "17x11in" ? 4 : 0;
    name.resize(cut);
  }
  return 0;
}

const char* NWMediaFromPaper(int paper) {
  const Paper* p = PaperByCode(paper);
  return p && *p->media ? p->media : nullptr;
}

namespace nw {
namespace {

// The defaults of a file printer, or of a queue, whose other
// capabilities go to *caps.
bool DefaultMode(const char* device, NWDevMode* mode, QueueCaps* caps) {
  if (!device || !mode) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return false;
  }
  QueueCaps own{};
  if (!caps) caps = &own;
  if (!IsBuiltIn(device) || BuiltInPrintersHidden()) {
    if (!CupsQueueCaps(device, caps)) return false;
    *mode = caps->mode;
    return true;
  }
  caps->takesPdf = true;
  std::fill(std::begin(caps->margins), std::end(caps->margins), 0);
  *mode = NWDevMode{};
  mode->fields = NW_DM_ORIENTATION | NW_DM_PAPERSIZE | NW_DM_SCALE | NW_DM_COPIES | NW_DM_PRINTQUALITY | NW_DM_COLOR |
                 NW_DM_YRESOLUTION;
  mode->orientation = NW_DMORIENT_PORTRAIT;
  mode->paperSize = NW_DMPAPER_A4;
  const Paper* a4 = PaperByCode(NW_DMPAPER_A4);
  mode->paperWidth = a4->width;
  mode->paperLength = a4->length;
  std::snprintf(mode->paperName, sizeof mode->paperName, "%s", a4->media);
  mode->scale = 100;
  mode->copies = 1;
  mode->printQuality = 300;
  mode->yResolution = 300;
  mode->color = NW_DMCOLOR_COLOR;
  return true;
}

}  // namespace
}  // namespace nw

int NWGetDefaultDevMode(const char* device, NWDevMode* mode) { return DefaultMode(device, mode, nullptr) ? 1 : 0; }

NWHDC NWCreateDC(const char* driver, const char* device, const char* port, const NWDevMode* mode) {
  (void)driver;
  (void)port;
  auto job = std::make_unique<PrintJob>();
  QueueCaps caps{};
  if (!DefaultMode(device, &job->mode, &caps)) return nullptr;
  job->device = device;
  job->cups = !IsBuiltIn(device);
  job->takesPdf = caps.takesPdf;
  job->pdf = std::strcmp(device, NW_PDF_PRINTER) == 0;
  if (mode) {
    // Only the fields the caller set replace the defaults.
    NWDevMode& m = job->mode;
    if (mode->fields & NW_DM_ORIENTATION) m.orientation = mode->orientation;
    if ((mode->fields & NW_DM_PAPERSIZE) && mode->paperSize == 0 && mode->paperWidth > 0 && mode->paperLength > 0) {
      // A queue's paper without a code of its own is known by its size and
      // name alone.
      m.paperSize = 0;
      m.paperWidth = mode->paperWidth;
      m.paperLength = mode->paperLength;
      std::snprintf(m.paperName, sizeof m.paperName, "%s", mode->paperName);
    } else if (mode->fields & NW_DM_PAPERSIZE) {
      const Paper* p = PaperByCode(mode->paperSize);
      if (!p) {
        SetError(NW_ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      m.paperSize = mode->paperSize;
      m.paperWidth = p->width;
      m.paperLength = p->length;
    }
    if ((mode->fields & (NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH)) == (NW_DM_PAPERWIDTH | NW_DM_PAPERLENGTH)) {
      m.paperWidth = mode->paperWidth;
      m.paperLength = mode->paperLength;
      m.paperSize = 0;
      std::snprintf(m.paperName, sizeof m.paperName, "%s", mode->paperName);
    }
    if (mode->fields & NW_DM_COPIES) m.copies = mode->copies;
    if (mode->fields & NW_DM_PRINTQUALITY) m.printQuality = mode->printQuality;
    if (mode->fields & NW_DM_COLOR) m.color = mode->color;
  }
  NWDevMode& m = job->mode;
  if (m.orientation != NW_DMORIENT_PORTRAIT && m.orientation != NW_DMORIENT_LANDSCAPE) m.orientation = 1;
  job->dpi = QualityDpi(m.printQuality);
  if (m.paperWidth <= 0 || m.paperLength <= 0 || m.paperWidth > 100000 || m.paperLength > 100000 || job->dpi > 2400) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  double w = m.paperWidth / 254.0, h = m.paperLength / 254.0;  // inches
  if (m.orientation == NW_DMORIENT_LANDSCAPE) std::swap(w, h);
  job->widthPt = w * 72.0;
  job->heightPt = h * 72.0;
  job->widthPx = (int)std::lround(w * job->dpi);
  job->heightPx = (int)std::lround(h * job->dpi);
  // Margins in hundredths of a millimetre, turned with the paper.
  int* mg = caps.margins;
  int turned[4] = {mg[3], mg[0], mg[1], mg[2]};
  if (m.orientation == NW_DMORIENT_LANDSCAPE) mg = turned;
  for (int i = 0; i < 4; ++i) job->margins[i] = (int)std::lround(mg[i] * job->dpi / 2540.0);
  NWHDC dc = NWCreateIC(nullptr);
  dc->print = job.release();
  return dc;
}

int NWSetAbortProc(NWHDC hdc, NWABORTPROC proc) {
  PrintJob* job = JobOf(hdc);
  if (!job) return NW_SP_ERROR;
  job->abortProc = proc;
  return 1;
}

int NWStartDoc(NWHDC hdc, const NWDocInfo* doc) {
  PrintJob* job = JobOf(hdc);
  bool toFile = doc && doc->output && *doc->output;
  std::string datatype = doc && doc->datatype ? doc->datatype : "";
  if (!job || job->inDoc || !doc || (!toFile && !job->cups) ||
      (job->cups && !datatype.empty() && datatype != "PDF" && datatype != "PostScript")) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return NW_SP_ERROR;
  }
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/nw-print-XXXXXX";
  std::vector<char> path(pattern.begin(), pattern.end());
  path.push_back('\0');
  int fd = mkstemp(path.data());
  if (fd < 0) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return NW_SP_ERROR;
  }
  job->temp = path.data();
  job->file = fdopen(fd, "wb");
  if (!job->file) {
    close(fd);
    job->Close();
    return NW_SP_ERROR;
  }
  job->output = toFile ? doc->output : "";
  job->title = doc->docName ? doc->docName : "";
  const std::string& title = job->title;
  if (job->cups) job->pdf = datatype.empty() ? job->takesPdf : datatype == "PDF";
  if (job->pdf)
    job->writer = std::make_unique<PdfWriter>(job->file, job->dpi);
  else
    job->writer = std::make_unique<PsWriter>(job->file, job->dpi, title);
  job->inDoc = true;
  job->cancelled = false;
  job->page = 0;
  return 1;
}

int NWStartPage(NWHDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->inDoc || job->inPage) return NW_SP_ERROR;
  AskAbortProc(hdc, job);
  // The user may abandon the document while being asked.
  if (!job->inDoc) return NW_SP_ERROR;
  job->writer->StartPage(++job->page, job->widthPt, job->heightPt, job->margins[0], job->margins[1]);
  job->clip.clear();
  job->inPage = true;
  return 1;
}

int NWEndPage(NWHDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->inPage) return NW_SP_ERROR;
  job->writer->EndPage();
  job->inPage = false;
  AskAbortProc(hdc, job);
  if (job->cancelled) {
    job->Close();
    return NW_SP_ERROR;
  }
  return 1;
}

int NWAbortDoc(NWHDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job) return NW_SP_ERROR;
  job->Close();
  return 1;
}

namespace nw {
namespace {

// A document printed to a file replaces it in one step, so a reader never
// sees it half-written and a failed job keeps what was there.
class FileSink : public SpoolSink {
 public:
  explicit FileSink(const std::string& path) : path_(path), staged_(path + ".nw-part") {
    out_ = std::fopen(staged_.c_str(), "wb");
  }
  ~FileSink() override { Cancel(); }
  bool Opened() const { return out_ != nullptr; }
  bool Write(const char* data, size_t n) override { return std::fwrite(data, 1, n, out_) == n; }
  bool Finish() override {
    bool ok = std::fclose(out_) == 0;
    out_ = nullptr;
    if (ok && std::rename(staged_.c_str(), path_.c_str()) == 0) return true;
    unlink(staged_.c_str());
    return false;
  }
  void Cancel() override {
    if (!out_) return;
    std::fclose(out_);
    out_ = nullptr;
    unlink(staged_.c_str());
  }

 private:
  std::string path_, staged_;
  FILE* out_ = nullptr;
};

std::unique_ptr<SpoolSink> OpenSink(const PrintJob& job) {
  if (job.output.empty()) return OpenCupsJob(SpoolJob{job.device, job.title, job.pdf, job.mode, job.dpi});
  return OpenFileSink(job.output);
}

}  // namespace

bool PaperDimensions(int code, int* width, int* length) {
  const Paper* p = PaperByCode(code);
  if (!p) return false;
  *width = p->width;
  *length = p->length;
  return true;
}

std::unique_ptr<SpoolSink> OpenFileSink(const std::string& path) {
  auto file = std::make_unique<FileSink>(path);
  if (file->Opened()) return file;
  SetError(NW_ERROR_ACCESS_DENIED);
  return nullptr;
}

}  // namespace nw

int NWEndDoc(NWHDC hdc) {
  PrintJob* job = JobOf(hdc);
  if (!job || !job->inDoc || job->inPage) {
    if (job) job->Close();
    return NW_SP_ERROR;
  }
  bool ok = job->writer->Finish();
  job->writer.reset();
  ok = std::fclose(job->file) == 0 && ok;
  job->file = nullptr;
  std::unique_ptr<SpoolSink> sink = ok ? OpenSink(*job) : nullptr;
  FILE* in = sink ? std::fopen(job->temp.c_str(), "rb") : nullptr;
  ok = in != nullptr;
  // The document goes in 64 KiB pieces; the abort procedure may stop it
  // between two of them.
  std::vector<char> buf(65536);
  for (size_t n; ok && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;) {
    ok = sink->Write(buf.data(), n);
    if (ok && job->abortProc) AskAbortProc(hdc, job);
    ok = ok && !job->cancelled;
  }
  if (in) {
    ok = !std::ferror(in) && ok;
    std::fclose(in);
  }
  if (ok) ok = sink->Finish();
  if (!ok && sink) sink->Cancel();
  job->Close();
  return ok ? 1 : NW_SP_ERROR;
}

int NWEscape(NWHDC hdc, int escape, int inCount, const void* in, void* out) {
  (void)out;
  PrintJob* job = JobOf(hdc);
  if (!job) return 0;
  if (escape == NW_QUERYESCSUPPORT) {
    if (inCount < 4 || !in) return 0;
    int32_t which;
    std::memcpy(&which, in, 4);
    bool known = which == NW_QUERYESCSUPPORT || which == NW_PASSTHROUGH || which == NW_POSTSCRIPT_PASSTHROUGH;
    return known && (which == NW_QUERYESCSUPPORT || !job->pdf) ? 1 : 0;
  }
  if (escape == NW_PASSTHROUGH || escape == NW_POSTSCRIPT_PASSTHROUGH) {
    if (job->pdf) return 0;
    if (!in || inCount < 2) return NW_SP_ERROR;
    const auto* b = static_cast<const uint8_t*>(in);
    size_t n = (size_t)(b[0] | (b[1] << 8));  // the count is little-endian
    if (n + 2 > (size_t)inCount) return NW_SP_ERROR;
    PageWriter* w = Drawing(hdc);
    if (!w) return NW_SP_ERROR;
    return w->Passthrough(b + 2, n) ? (int)n : NW_SP_ERROR;
  }
  return 0;
}
