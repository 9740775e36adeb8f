// Layer transfers between native files, through the file objects.
#include "base/gdb/core/gdbtransfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/filetransfer.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerref.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/transferhistory.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeupkeep.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "orbitrecords.h"
#include "testsupport.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_transfer_test {

namespace {

// Deletes the request when its Request goes out of scope, so an ASSERT that returns early from a
// test still destroys it. Destination files are closed separately, through the fixture's open_
// list.
struct RequestFree {
  void operator()(GDBTransferInfo* r) const { GDBDestroyTransfer(r); }
};
using Request = std::unique_ptr<GDBTransferInfo, RequestFree>;

// Fixture that owns the open files of each test. Whatever Make creates or Keep receives is closed
// in TearDown, before dir_ is destroyed, so a test must not close such a file itself or it would
// be closed twice.
class GDBTransfer : public ::testing::Test {
 protected:
  void SetUp() override { IDBRegister(); }
  void TearDown() override {
    for (FILE* fp : open_) GDBClose(fp);
  }
  // Creates a native file in the test's directory and registers it for closing. The check is an
  // EXPECT because ASSERT needs a function returning void. On failure the caller gets null and
  // nothing is registered.
  FILE* Make(const char* name, int width, int height, int bands, int type) {
    FILE* fp = GDBCreate(3, dir_.file(name).c_str(), width, height, bands, type, "BAND");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    if (fp) open_.push_back(fp);
    return fp;
  }
  // Registers a file that was opened or created by other means. Null passes through unregistered,
  // so callers can wrap a call that may fail and check the result afterwards.
  FILE* Keep(FILE* fp) {
    if (fp) open_.push_back(fp);
    return fp;
  }
  // Channel c filled with value + column + row * width.
  static void Fill(FILE* fp, int channel, int value) {
    int pixels = 0, lines = 0, channels = 0;
    GDBSizeInfo(fp, &pixels, &lines, &channels);
    std::vector<int32_t> data(static_cast<size_t>(pixels) * lines);
    // The running index wraps at 200, so values stay within value to value + 199. With a start
    // value of 30 the largest is 229, which still fits an 8-bit channel. In a 40-pixel-wide file,
    // column 5 of row 6 has index 245, which wraps to 45.
    for (size_t i = 0; i < data.size(); ++i) data[i] = value + static_cast<int32_t>(i % 200);
    // The second argument selects the direction: 1 writes the buffer to the file, 0 in Read
    // fetches from it. Buffer and window have the same size, so pixels map one to one.
    GDBIntChanIO(fp, 1, 0, 0, pixels, lines, data.data(), pixels, lines, 1, &channel);
  }
  static std::vector<int32_t> Read(FILE* fp, int channel, int x, int y, int w, int h) {
    std::vector<int32_t> data(static_cast<size_t>(w) * h);
    GDBIntChanIO(fp, 0, x, y, w, h, data.data(), w, h, 1, &channel);
    return data;
  }
  TempDir dir_;
  std::vector<FILE*> open_;
};

// Progress texts with fraction -1, in order.
struct Recorder {
  std::vector<std::string> starts;
  std::string cancelText;  // cancels the first report with 1.0 whose text begins so
  // Static so that it can serve as a plain callback; the Recorder comes back through data, so it
  // must outlive the transfer. Returning 0 cancels and 1 continues.
  static int Progress(double fraction, const char* text, void* data) {
    auto* self = static_cast<Recorder*>(data);
    if (fraction == -1.0 && text) self->starts.push_back(text);
    // An empty cancelText never cancels. The null test on text has to come before the std::string
    // is built from it. Matching is by prefix, so "Transferring LUT" also matches longer texts.
    bool cancel = !self->cancelText.empty() && text && fraction == 1.0 &&
                  std::string(text).compare(0, self->cancelText.size(), self->cancelText) == 0;
    return cancel ? 0 : 1;
  }
};

// Channels 1 and 2 share window a while channel 3 uses window b. The transfer should therefore
// make two imagery passes instead of three, and still put each channel's own pixels in place.
TEST_F(GDBTransfer, GroupsChannelsBySourceAndWindow) {
  FILE* src = Make("src.zyq", 40, 30, 3, 1);
  FILE* dst = Make("dst.zyq", 20, 10, 3, 1);
  for (int c = 1; c <= 3; ++c) Fill(src, c, c * 10);
  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  Recorder rec;
  r->pfnProgress = Recorder::Progress;
  r->pProgressData = &rec;
  r->nFlags = GDB_TRANSFER_CONTENTS;
  // Windows are x, y, width, height. Both are 20 by 10, the full size of the destination, so no
  // resampling can blur the comparison.
  int a[4] = {5, 6, 20, 10}, b[4] = {0, 0, 20, 10};
  GDBAddTransferLayer(r.get(), src, 2, 1, a, 1);
  GDBAddTransferLayer(r.get(), src, 2, 2, a, 2);
  GDBAddTransferLayer(r.get(), src, 2, 3, b, 3);
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  // One start text is reported per group: one for channels 1 and 2 together, one for channel 3.
  EXPECT_EQ(std::count(rec.starts.begin(), rec.starts.end(), "Transferring Imagery ..."), 2);
  EXPECT_EQ(Read(dst, 1, 0, 0, 20, 10), Read(src, 1, 5, 6, 20, 10));
  EXPECT_EQ(Read(dst, 2, 0, 0, 20, 10), Read(src, 2, 5, 6, 20, 10));
  EXPECT_EQ(Read(dst, 3, 0, 0, 20, 10), Read(src, 3, 0, 0, 20, 10));
}

// With only a name given, the transfer creates the file itself: its size comes from the window,
// and it gets one channel per entry, with the type of that entry's source.
TEST_F(GDBTransfer, CreatesANativeDestinationOfTheFirstWindow) {
  FILE* wide = Make("wide.zyq", 30, 20, 1, 3);
  FILE* bytes = Make("bytes.zyq", 30, 20, 1, 1);
  // Values from 1000 to 1199 do not fit in 8 bits, so the later comparison would fail if this
  // channel were stored with the type of the other one.
  Fill(wide, 1, 1000);
  Fill(bytes, 1, 7);
  Request r(GDBCreateTransfer());
  std::string out = dir_.file("made.zyq");
  // The request only points into out, so the string must stay alive and unchanged until the
  // transfer has run.
  r->pszDstName = out.c_str();
  int window[4] = {2, 3, 12, 9};
  // Destination number 0 leaves the choice of channel to the transfer. That works here because the
  // file is being created; a given destination refuses it for channels.
  GDBAddTransferLayer(r.get(), wide, 2, 1, window, 0);
  GDBAddTransferLayer(r.get(), bytes, 2, 1, window, 0);
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  // The transfer leaves the file it created open in fpDst. Registering it before the assertions
  // makes sure that TearDown closes it whatever they find.
  FILE* made = Keep(r->fpDst);
  ASSERT_NE(made, nullptr);
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(made, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 12);
  EXPECT_EQ(lines, 9);
  ASSERT_EQ(channels, 2);
  // Native files keep their channels in type order: the 8U channel first.
  EXPECT_EQ(GDBChanType(made, 1), 1);
  EXPECT_EQ(GDBChanType(made, 2), 3);
  // The entries were added wide first, yet the wide data is now channel 2, so pixels must follow
  // their entry and not the order of the calls.
  EXPECT_EQ(Read(made, 2, 0, 0, 12, 9), Read(wide, 1, 2, 3, 12, 9));
  EXPECT_EQ(Read(made, 1, 0, 0, 12, 9), Read(bytes, 1, 2, 3, 12, 9));
  char geosys[32] = {};
  double x0 = -1, px = -1, y0 = -1, py = -1;
  GDBGeorefIO(made, 0, geosys, &x0, &px, &y0, &py);
  EXPECT_EQ(std::string(geosys).substr(0, 5), "PIXEL");
}

// The added entry reports flags of its own, but the outcome follows the request: pixels, metadata
// and a history record arrive, while the channel description stays behind.
TEST_F(GDBTransfer, EntryFlagsTakeTheRequestFlags) {
  FILE* src = Make("src.zyq", 8, 8, 1, 1);
  FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
  Fill(src, 1, 3);
  // Only "Keep" may come over. The other four keys must be left out, and the destination's own
  // "_Own" must survive, so leaving out such keys does not mean erasing them at the target.
  for (const char* key : {"Keep", "_System", "Combined<1>", "LAYER_CRC", "Histogram_1"})
    GDBSetMetaDataEntry(src, 2, 1, key, "v");
  GDBSetMetaDataEntry(dst, 2, 1, "_Own", "mine");
  char description[] = "source description";
  GDBChanDescIO(src, 1, 1, description);
  char before[128] = {};
  GDBChanDescIO(dst, 0, 1, before);

  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  r->nFlags = 0x13;
  // A null window takes the whole layer, here all 8 by 8 pixels.
  GDBTransferLayerInfo* e = GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
  EXPECT_EQ(e->nFlags, 0x80);
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;

  EXPECT_EQ(Read(dst, 1, 0, 0, 8, 8), Read(src, 1, 0, 0, 8, 8));
  EXPECT_STREQ(GDBFetchMetaDataEntry(dst, 2, 1, "Keep"), "v");
  EXPECT_STREQ(GDBFetchMetaDataEntry(dst, 2, 1, "_Own"), "mine");
  for (const char* key : {"_System", "Combined<1>", "LAYER_CRC", "Histogram_1"})
    EXPECT_EQ(GDBFetchMetaDataEntry(dst, 2, 1, key), nullptr) << key;
  const char* record = GDBReadHistory(dst, 2, 1, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_NE(std::string(record).find("Transferred from 1 on"), std::string::npos) << record;
  char after[128] = {};
  GDBChanDescIO(dst, 0, 1, after);
  EXPECT_EQ(std::string(after).find("source description"), std::string::npos) << after;
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
}

TEST_F(GDBTransfer, RefusesBadDestinationsAndUntargetableEntries) {
  FILE* src = Make("src.zyq", 8, 8, 1, 1);
  std::string path = dir_.file("other.zyq");
  // Closed at once so that the second case can reopen it read-only. It is deliberately not in
  // open_, since it is already closed.
  GDBClose(GDBCreate(3, path.c_str(), 8, 8, 1, 1, "BAND"));
  {
    Request r(GDBCreateTransfer());
    int local = 0;
    // The address of a local int is no file object. The transfer has to notice that before it uses
    // the handle as a file.
    r->fpDst = reinterpret_cast<FILE*>(&local);
    GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
    EXPECT_EQ(GDBTransferLayers(r.get()), 0);
    EXPECT_EQ(imp_errno, -1);
    EXPECT_NE(std::string(imp_errstring).find("is not a valid open GDB file handle"), std::string::npos);
  }
  {
    FILE* readOnly = Keep(GDBOpen(path.c_str(), "r"));
    ASSERT_NE(readOnly, nullptr);
    Request r(GDBCreateTransfer());
    r->fpDst = readOnly;
    GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
    EXPECT_EQ(GDBTransferLayers(r.get()), 0);
    EXPECT_EQ(imp_errno, 46);
    EXPECT_NE(std::string(imp_errstring).find("is not writable"), std::string::npos);
  }
  {
    // A channel without a destination number in a given destination.
    FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
    Request r(GDBCreateTransfer());
    r->fpDst = dst;
    // Destination number 0 is refused for a channel when the destination already exists, since
    // nothing says which channel to overwrite.
    GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 0);
    EXPECT_EQ(GDBTransferLayers(r.get()), 0);
    EXPECT_EQ(imp_errno, -1);
    EXPECT_NE(std::string(imp_errstring).find("Unable to identify target layer"), std::string::npos) << imp_errstring;
  }
  // The in-progress count has to return to zero on the refusing paths too, not only after a
  // successful transfer.
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
}

// Runs the same transfer twice, once to the end and once cancelled. A reference to the source's
// own channel must name the destination after the full run, but still name the source after the
// cancelled one.
TEST_F(GDBTransfer, ReferencesFollowCopiedLayersUnlessCancelled) {
  for (bool cancel : {false, true}) {
    // Each round needs its own file names, because the files of the first round stay open until
    // TearDown.
    std::string srcName = cancel ? "src2.zyq" : "src1.zyq";
    FILE* src = Make(srcName.c_str(), 8, 8, 1, 1);
    FILE* dst = Make(cancel ? "dst2.zyq" : "dst1.zyq", 8, 8, 1, 1);
    int lut = GDBSegCreate(src, "LUT", "table", 170);
    ASSERT_GT(lut, 0);
    // The reference points from the source file to its own channel 1, a layer that is also being
    // transferred and so can be followed to its copy.
    HeapText ref(GDBBuildREF(1, fp2filename(src), fp2filename(src), 2, 1));
    GDBSetMetaDataEntry(src, 1, 0, "Extra_REF", ref.get());
    Request r(GDBCreateTransfer());
    r->fpDst = dst;
    Recorder rec;
    // The cancelled round stops at the LUT's closing report. The entry must exist even then, so
    // metadata is copied before that point, and the rewriting of references does not happen in a
    // cancelled run.
    rec.cancelText = cancel ? "Transferring LUT" : "";
    r->pfnProgress = Recorder::Progress;
    r->pProgressData = &rec;
    GDBAddTransferLayer(r.get(), src, 1, 0, nullptr, 0);
    GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
    GDBAddTransferLayer(r.get(), src, 170, lut, nullptr, 0);
    EXPECT_EQ(GDBTransferLayers(r.get()), cancel ? 0 : 1) << imp_errstring;
    const char* text = GDBFetchMetaDataEntry(dst, 1, 0, "Extra_REF");
    ASSERT_NE(text, nullptr);
    std::unique_ptr<GDBLRef, void (*)(GDBLRef*)> parsed(GDBParseREF(dst, text), GDBDestroyLRef);
    ASSERT_NE(parsed, nullptr) << text;
    EXPECT_STREQ(parsed->path, fp2filename(cancel ? src : dst)) << text;
    EXPECT_EQ(GDBGetTransferInProgress(), 0);
  }
}

TEST_F(GDBTransfer, HistoryLineShortensTheSourcePath) {
  std::string deep = dir_.path();
  // Each folder adds 26 characters, 156 for all six, so the path is far beyond the 60 characters
  // that the history line leaves for it.
  for (int i = 0; i < 6; ++i) deep += "/folder_with_a_long_name_" + std::to_string(i);
  ASSERT_EQ(std::system(("mkdir -p " + ShellWord(deep)).c_str()), 0);
  FILE* src = Keep(GDBCreate(3, (deep + "/source.zyq").c_str(), 8, 8, 1, 1, "BAND"));
  ASSERT_NE(src, nullptr);
  std::string line = GDBTransferHistoryLine("Exported", 4, src);
  const std::string head = "Exported from 4 on ";
  ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
  EXPECT_LE(line.size() - head.size(), 60u) << line;
  // Shortening must keep the end of the path, since the file name is what identifies the source.
  EXPECT_EQ(line.substr(line.size() - 10), "source.zyq") << line;

  // The placeholder written before the copy is replaced by the record.
  FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  EXPECT_NE(std::string(GDBReadHistory(dst, 2, 1, 1)).find("Transferred from 1 on"), std::string::npos);
  // If the final record were added after the placeholder instead of replacing it, "Aborted" would
  // show up here as the second newest line. Having no second record is fine.
  const char* older = GDBReadHistory(dst, 2, 1, 2);
  EXPECT_EQ(std::string(older ? older : "").find("Aborted"), std::string::npos) << older;
}

// A line that leaves the window and returns is cut in two, so the pieces cannot all keep the
// source's shape id. The copy also loses its topology: TOPO_ARCS becomes ARCS and the node
// reference is dropped.
TEST_F(GDBTransfer, ClippedLinesBecomeNewShapesOfAPlainLineLayer) {
  FILE* src = Make("src.zyq", 16, 16, 1, 1);
  FILE* dst = Make("dst.zyq", 16, 16, 1, 1);
  GDBLayer_t* lines = GDBCreateLayer(src, "lines", "", "");
  ASSERT_NE(lines, nullptr) << imp_errstring;
  int segment = lines->nSegment;
  GDBSetMetaDataEntry(src, 116, segment, "LAYER_TYPE", "TOPO_ARCS");
  GDBSetMetaDataEntry(src, 116, segment, "NODE_REF", "gdb:/{VEC:99}");
  // Runs right along y = 1, up at x = 15 and back along y = 5. Cut at x = 10, it leaves one piece
  // from x = 1 to 10 and another from 10 back to 1.
  GDBVertex path[4] = {{1, 1, 0}, {15, 1, 0}, {15, 5, 0}, {1, 5, 0}};
  int id = GDBCreateShape(lines, 7);
  GDBShape shape = {path, 4, nullptr};
  GDBSetShape(lines, id, &shape);

  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  GDBTransferLayerInfo* e = GDBAddTransferLayer(r.get(), src, 116, segment, nullptr, 0);
  e->bClipGeo = 1;
  e->dfClipX = 10;
  e->dfClipY = 0;
  // Starting at x = 10 with width -10, the window covers x from 0 to 10.
  e->dfClipWidth = -10;  // a negative extent counts from the other side
  e->dfClipHeight = 10;
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  // The entry was added with destination 0; the transfer fills in the number of the layer it
  // created.
  GDBLayer_t* out = GDBGetLayer(dst, e->nDstLayer);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(GDBGetNumShapes(out), 2);
  std::vector<std::vector<double>> xs;
  for (int s = GDBGetFirst(out); s != -1; s = GDBGetNext(out, s)) {
    EXPECT_NE(s, id);
    GDBShape* piece = GDBGetShapeRef(out, s);
    ASSERT_NE(piece, nullptr);
    std::vector<double> x;
    for (int k = 0; k < piece->nVertices; ++k) x.push_back(piece->pasVertices[k].x);
    xs.push_back(x);
  }
  EXPECT_EQ(xs, (std::vector<std::vector<double>>{{1, 10}, {10, 1}}));
  EXPECT_STREQ(GDBFetchMetaDataEntry(dst, 116, e->nDstLayer, "LAYER_TYPE"), "ARCS");
  EXPECT_EQ(GDBFetchMetaDataEntry(dst, 116, e->nDstLayer, "NODE_REF"), nullptr);
}

// Covers both sides of the replaceable clip function: without one the transfer must fail with a
// message, and with it the area must be cut exactly.
TEST_F(GDBTransfer, AreasAreClippedToTheWindowByThePolygonClipper) {
  FILE* src = Make("src.zyq", 16, 16, 1, 1);
  FILE* dst = Make("dst.zyq", 16, 16, 1, 1);
  GDBLayer_t* areas = GDBCreateLayer(src, "areas", "", "");
  ASSERT_NE(areas, nullptr);
  GDBSetMetaDataEntry(src, 116, areas->nSegment, "LAYER_TYPE", "WHOLE_POLYGONS");
  GDBVertex ring[5] = {{1, 1, 0}, {15, 1, 0}, {15, 15, 0}, {1, 15, 0}, {1, 1, 0}};
  GDBShape shape = {ring, 5, nullptr};
  GDBSetShape(areas, GDBCreateShape(areas, -1), &shape);
  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  GDBTransferLayerInfo* e = GDBAddTransferLayer(r.get(), src, 116, areas->nSegment, nullptr, 0);
  e->bClipGeo = 1;
  // The clip origin keeps its initial value. A cut edge at 10 with an extent of 10 means that it
  // starts at 0.
  e->dfClipWidth = e->dfClipHeight = 10;
  // Without the clipper: never copied whole, never dropped quietly.
  GDBTransferAreaClipFunc clipper = GDBSetTransferAreaClipFunc(nullptr);
  EXPECT_EQ(GDBTransferLayers(r.get()), 0);
  GDBSetTransferAreaClipFunc(clipper);
  EXPECT_NE(std::string(imp_errstring).find("polygon clipper"), std::string::npos) << imp_errstring;
  EXPECT_EQ(GDBGetTransferInProgress(), 0);
  // With it the area is cut to the window's corner of the square.
  ASSERT_NE(clipper, nullptr);
  // The same request runs again. Resetting the number asks for a new layer, whatever the failed
  // run may have left in the entry.
  e->nDstLayer = 0;
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errstring;
  GDBLayer_t* cut = GDBGetLayer(dst, e->nDstLayer);
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(GDBGetNumShapes(cut), 1);
  GDBShape* got = GDBGetShapeRef(cut, GDBGetFirst(cut));
  ASSERT_NE(got, nullptr);
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9, twice = 0;
  for (int i = 0; i < got->nVertices; ++i) {
    const GDBVertex &v = got->pasVertices[i], &w = got->pasVertices[(i + 1) % got->nVertices];
    minX = std::min(minX, v.x), minY = std::min(minY, v.y), maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
    // Shoelace sum, giving twice the signed area. The index wraps to close the ring, and a
    // repeated last vertex adds zero. The sign depends on the direction, hence fabs later. The
    // square from 1 to 10 gives 9 * 9 = 81.
    twice += v.x * w.y - w.x * v.y;
  }
  EXPECT_EQ(minX, 1);
  EXPECT_EQ(minY, 1);
  EXPECT_EQ(maxX, 10);
  EXPECT_EQ(maxY, 10);
  EXPECT_NEAR(std::fabs(twice) / 2, 81, 1e-9);
}

// The date entries are derived from the orbit segment, which is written only to the destination.
// The scene contributes nothing but its format.
TEST_F(GDBTransfer, AvhrrSourcesDateTheDestination) {
  if (GDBInfo_s* info = GDBRegister(GDB_FORMAT_AVHRR)) {
    // Minimal handlers let the transfer treat the format as readable without a real scene: 8 by 8
    // pixels and no channels. The lambdas capture nothing, so they convert to plain function
    // pointers.
    info->Open = [](const char* path, const char*) {
      return static_cast<FILE*>(fpAlloc(path, GDB_FORMAT_AVHRR, nullptr));
    };
    info->Close = [](FILE* fp) { return fpDealloc(fp); };
    info->SizeInfo = [](FILE*, int* pixels, int* lines, int* channels) {
      *pixels = *lines = 8;
      *channels = 0;
      return 1;
    };
  }
  // A file object with no file opened behind it. It is not in open_ and is released by fpDealloc
  // at the end of the test.
  FILE* scene = static_cast<FILE*>(fpAlloc("noaa.l1b", GDB_FORMAT_AVHRR, nullptr));
  fpSETflag(scene, FPF_GDB);
  FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
  orbittest::Record orbit = orbittest::Make(GDB_ORBIT_AVHRR, 4);
  std::strcpy(orbit->DateImageTaken, "2001 03 05");
  orbit->OrbitLine->AvhrrSegment->AvhImageYSize = 1234;
  ASSERT_EQ(GDBSatEphemerisIO(dst, 1, 0, orbit.get()), 0) << imp_errstring;

  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  GDBTransferLayerInfo* e = GDBAddTransferLayer(r.get(), scene, 1, 0, nullptr, 0);
  // Clears the flags that the entry was given when it was added, so the date entries below cannot
  // depend on them.
  e->nFlags = 0;
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  struct Want {
    const char* key;
    const char* value;
  } wants[] = {{"AVHRR_ImageDate", "2001 03 05"},
               // 31 + 28 + 5 days and the first scan line after midnight.
               {"AVHRR_ImageDayOfYear", "64.000011574"},
               {"AVHRR_ImageYSize", "1234"},
               {"AVHRR_IsAscending", "ASCENDING"},
               {"AVHRR_IsImageRotated", "NOT ROTATED"}};
  for (const Want& w : wants) {
    const char* got = GDBFetchMetaDataEntry(dst, 1, 0, w.key);
    ASSERT_NE(got, nullptr) << w.key;
    // Only the beginning is compared, so further digits do not matter. The day fraction .000011574
    // is one second, 1 / 86400.
    EXPECT_EQ(std::string(got).substr(0, std::strlen(w.value)), w.value) << w.key;
  }
  fpDealloc(scene);
}

TEST_F(GDBTransfer, OlderTransfersCarrySegmentsAndTheirHistory) {
  FILE* src = Make("src.zyq", 8, 8, 1, 1);
  FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
  int lut = IDBSegCreate(src, "MYLUT", "inverse table", 170, 0);
  ASSERT_GT(lut, 0);
  uint8_t table[256];
  // Every index holds a different value, so a shifted or partly copied table cannot pass the
  // comparison.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
  GDBLutIO(src, 1, lut, table);
  for (const char* text : {"made", "edited"}) IDBSegWriteHis(src, lut, text);
  // Rows are indexed by history line, 1 to 8, leaving row 0 unused. Each holds 80 characters and a
  // terminator.
  char sourceRecords[9][81] = {};
  for (int line = 1; line <= 8; ++line) IDBSegReadHis(src, lut, line, sourceRecords[line]);

  TransferLUTs(src, dst, 3, 1, &lut, "Copied by");
  // The destination had no segment of this type created in it, so the first one found is the copy.
  int copy = GDBSegNext(dst, 170, 0);
  ASSERT_GT(copy, 0);
  char name[16] = {}, state[2] = {};
  int type = 0, start = 0, size = 0;
  IDBSegInfo(dst, copy, state, &type, name, &start, &size);
  EXPECT_EQ(std::string(name).substr(0, 5), "MYLUT");
  uint8_t back[256] = {};
  GDBLutIO(dst, 0, copy, back);
  EXPECT_EQ(std::memcmp(table, back, 256), 0);
  char newest[81] = {};
  IDBSegReadHis(dst, copy, 1, newest);
  // The text of a record begins after its first 8 characters.
  EXPECT_EQ(std::string(newest + 8, 10), "Copied by ") << newest;
  // The source's eight records follow, oldest first, so its newest is the
  // destination's second; tag and text come over, the date is new.
  int copied = 0;
  for (int line = 2; line <= 8; ++line) {
    const std::string from = sourceRecords[line - 1];
    if (from.find_first_not_of(' ') == std::string::npos) continue;  // unused slots are not copied
    char record[81] = {};
    IDBSegReadHis(dst, copy, line, record);
    EXPECT_EQ(std::string(record, 64), from.substr(0, 64)) << line;
    ++copied;
  }
  // Guards against a loop that skips everything: at least "made" and "edited" must have been
  // compared.
  EXPECT_GE(copied, 2);

  // Nothing to copy, nothing recorded.
  int calls = 0;
  // A static can be used in the lambda without a capture, which keeps the lambda convertible to a
  // plain function pointer.
  static int* counter = nullptr;
  counter = &calls;
  char before[81] = {}, after[81] = {};
  IDBChanReadHis(dst, 1, 1, before);
  TransferImagery(src, dst, 3, 0, nullptr, nullptr, nullptr, "Nothing", [](double) { ++*counter; });
  IDBChanReadHis(dst, 1, 1, after);
  EXPECT_EQ(calls, 0);
  EXPECT_STREQ(before, after);
}

TEST_F(GDBTransfer, FullHistoriesComeOverOldestFirst) {
  FILE* src = Make("src.zyq", 8, 8, 1, 1);
  FILE* dst = Make("dst.zyq", 8, 8, 1, 1);
  for (int i = 1; i <= 9; ++i) GDBWriteHistory(src, 2, 1, ("step " + std::to_string(i)).c_str());
  Request r(GDBCreateTransfer());
  r->fpDst = dst;
  r->nFlags = GDB_TRANSFER_HISTORY;
  GDBAddTransferLayer(r.get(), src, 2, 1, nullptr, 1);
  ASSERT_EQ(GDBTransferLayers(r.get()), 1) << imp_errno << " " << imp_errstring;
  for (int line = 1; line <= 8; ++line) {
    std::string from = GDBReadHistory(src, 2, 1, line);
    std::string to = GDBReadHistory(dst, 2, 1, line);
    EXPECT_EQ(to.substr(0, 64), from.substr(0, 64)) << line;
  }
}

}  // namespace

}  // namespace zyqdsk_transfer_test
