// The segment viewer window and the five readers that fill it: ground
// control points and orbits and arrays as tables, signatures and texts as
// text.
#include "cv/viewer/segviewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/orbittext.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_signatures.h"
#include "base/low/imptrapcall.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/textblock.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace {

// Both the size a viewer opens with and the floor Layout enforces on each side.
constexpr int kMinimumSide = 500;
// Segment type codes the readers below pass to the viewer; BuildWindow's switch turns each into a
// text block or a table, so a new code needs a case there as well.
constexpr int kTextType = 140, kOrbitType = 160, kArrayType = 181, kGCPType = 214;

// Widens each column to its widest text, the cell margins included.
void FitColumns(YXTTable* table, const std::vector<std::vector<std::string>>& columns) {
  // Each entry of columns holds every text of one table column, so its index is also the column
  // number given to SetWidth. Callers must collect the same texts they put into the cells,
  // headings included, or a column ends up narrower than its content.
  for (size_t c = 0; c < columns.size(); ++c) {
    int widest = 0;
    for (const std::string& text : columns[c]) {
      int width = 0, height = 0;
      WUXStringSize(table, text.c_str(), &width, &height, 0);
      widest = std::max(widest, width);
    }
    // Adds 4 pixels on either side: a widest text of 60 gives a column of 68, and a column without
    // texts shrinks to 8.
    table->SetWidth(static_cast<int>(c), widest + 2 * 4);
  }
}

// A viewer built without a parent has no window, so this does nothing for it. The cast gives the
// null argument the type that Popup's overloads are told apart by.
void Show(TYRNSegViewer* viewer) {
  if (viewer && viewer->GetWindow()) viewer->GetWindow()->Popup(0, static_cast<const WUXArray*>(nullptr));
}

}  // namespace

// The title is kept as a pointer, not copied. BuildWindow reads it before the constructor returns;
// calling BuildWindow again later would need the caller's string to be still alive.
TYRNSegViewer::TYRNSegViewer(WUXParent* parent, int segmentType, const char* title)
    : parent(parent), segmentType(segmentType), title(title) {
  BuildWindow();
}

TYRNSegViewer::~TYRNSegViewer() {
  // The member is cleared first, so a Layout that runs during the teardown returns at once. The
  // callbacks aimed at this viewer go before DestroyNow, so that events raised by the dying window
  // do not reach a half-destroyed object.
  if (WUXWindow* former = window) {
    window = nullptr;
    former->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    former->DestroyNow();
  }
}

// Without a parent the window, area, text block and table all stay null, which is why the readers
// test GetTable or GetTextBlock before filling anything.
void TYRNSegViewer::BuildWindow() {
  if (!parent) return;
  window = new WUXWindow(parent, "ViewerW", wuxTitle, title ? title : "", wuxXSize, kMinimumSide, wuxYSize,
                         kMinimumSide, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, CloseCB, EvImmediate, this, nullptr);
  // From here on a geometry event may arrive before the area or its child exists; Layout tests
  // each pointer for that reason.
  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  area = new WUXArea(window, "ViewA", wuxEnd);
  // At most one of textBlock and table is created, and Layout relies on that. An unlisted type
  // leaves the area empty. Signatures have the code 121 here, though ShowSignatureSegment opens
  // its viewer with the text code, which leads to the same widget.
  switch (segmentType) {
    case 121:
    case kTextType:
      textBlock = new WUXTextBlock(area, "ViewTB", wuxIsEditable, 0, wuxHasScrollBar, 3, wuxEnd);
      break;
    case kOrbitType:
    case 170:
    case 171:
    case kArrayType:
    case kGCPType:
      table = new YXTTable(area, "GCPViewT", wuxEnd);
      table->SetContainerMode(1);
      break;
    default:
      break;
  }
  // Sizes the area and its child now instead of waiting for a first geometry event.
  Layout();
}

// Pushes an undersized window back to the minimum and fits the children into it. A window of 600
// by 400 becomes 600 by 500, its area 585 by 485 and the text block or table 570 by 470. A
// geometry event caused by the Resize finds both sides large enough and does not resize again, so
// the recursion ends.
void TYRNSegViewer::Layout() {
  if (!window) return;
  int width = window->GetXSize(), height = window->GetYSize();
  if (width < kMinimumSide || height < kMinimumSide) {
    width = std::max(width, kMinimumSide);
    height = std::max(height, kMinimumSide);
    window->Resize(width, height);
  }
  if (area) area->Resize(width - 15, height - 15);
  if (textBlock)
    textBlock->Resize(width - 30, height - 30);
  else if (table)
    table->Resize(width - 30, height - 30);
}

// Deletion is deferred because this runs inside an event of the very window the destructor
// destroys.
void TYRNSegViewer::CloseCB(XOMEvent* event) {
  static_cast<TYRNSegViewer*>(event->GetTarget())->RequestDeferredDelete();
}

void TYRNSegViewer::GeometryCB(XOMEvent* event) { static_cast<TYRNSegViewer*>(event->GetTarget())->Layout(); }

// Reads with room for 256 points and, when the file reports more, once again with room for the
// reported number. A failed read still opens the viewer, with headings and no rows.
TYRNSegViewer* ShowGCPSegment(WUXParent* parent, FILE* fp, int segment, const char* title) {
  int capacity = 256, count = capacity;
  std::vector<int> ids;
  std::vector<double> values[6];
  char units[4][64] = {{0}};
  // The count goes in as the room in the vectors and comes back as the number of points, so it has
  // to be reset together with them before each read.
  auto read = [&] {
    ids.assign(capacity, 0);
    for (auto& v : values) v.assign(capacity, 0.0);
    count = capacity;
    // A read that fails shows an empty table.
    if (!IMPTrapCallHere([&] {
          GDBGcpIO(fp, 0, 0, segment, &count, units[0], units[1], units[2], units[3], ids.data(), values[0].data(),
                   values[1].data(), values[2].data(), values[3].data(), values[4].data(), values[5].data());
        }))
      count = 0;
  };
  read();
  if (count > capacity) {
    capacity = count;
    read();
  }
  // Only capacity entries exist in the vectors, so a larger count from the second read must not
  // drive the row loop; a negative one becomes 0.
  count = std::max(0, std::min(count, capacity));
  auto* viewer = new TYRNSegViewer(parent, kGCPType, title);
  if (YXTTable* table = viewer->GetTable()) {
    // The order must match values[0] to values[5] after the ID. Pixel and line share the first
    // unit, X and Y the second, while each of the two elevations has its own.
    const std::string headings[7] = {"ID",
                                     std::string("Pixel (") + units[0] + ")",
                                     std::string("Line (") + units[0] + ")",
                                     std::string("Elevation (") + units[2] + ")",
                                     std::string("X (") + units[1] + ")",
                                     std::string("Y (") + units[1] + ")",
                                     std::string("Elevation (") + units[3] + ")"};
    table->SetSize(7, count);
    std::vector<std::vector<std::string>> columns(7);
    for (int c = 0; c < 7; ++c) {
      // Row -1 addresses the heading row; data rows start at 0.
      table->SetCellValues(c, -1, wuxText, headings[c].c_str(), wuxEnd);
      columns[c].push_back(headings[c]);
    }
    for (int i = 0; i < count; ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "%d", ids[i]);
      table->SetCellValues(0, i, wuxText, text, wuxEnd);
      columns[0].push_back(text);
      for (int c = 0; c < 6; ++c) {
        std::snprintf(text, sizeof text, "%.6f", values[c][i]);
        // Column 0 holds the ID, so value c belongs in column c + 1.
        table->SetCellValues(c + 1, i, wuxText, text, wuxEnd);
        columns[c + 1].push_back(text);
      }
    }
    FitColumns(table, columns);
  }
  Show(viewer);
  return viewer;
}

TYRNSegViewer* ShowSignatureSegment(WUXParent* parent, FILE* fp, int segment, const char* title) {
  auto* viewer = new TYRNSegViewer(parent, kTextType, title);
  TYRNFile* file = fp ? fp2TYRNFile(fp) : nullptr;
  // For a null file or one of another format the window still opens, but its text block stays
  // empty.
  if (file && file->GetFileType() == GDB_FORMAT_NATIVE && viewer->GetTextBlock()) {
    SigRecord* signature = SigCreate();
    std::string text;
    // When the read fails the text stays empty; the record is freed on both paths.
    if (IDBSignatureIO(fp, 0, segment, signature)) {
      char line[256];
      std::snprintf(line, sizeof line, "Name:        %s\n", signature->Name ? signature->Name : "");
      text += line;
      std::snprintf(line, sizeof line, "Description: %s\n", signature->Description ? signature->Description : "");
      text += line;
      std::snprintf(line, sizeof line, "Type:        %d %s/%s\n", 121, GDBLayerTypeToShortName(121),
                    GDBLayerTypeToLongName(121));
      text += line;
      std::snprintf(line, sizeof line, "Sample Size: %d\n", signature->Samples);
      text += line;
      std::snprintf(line, sizeof line, "Encoding:    %d\n", signature->Encoding);
      text += line;
      std::snprintf(line, sizeof line, "Threshold:%7.2f\n", signature->Threshold);
      text += line;
      std::snprintf(line, sizeof line, "Bias:     %8.2f\n", signature->Bias);
      text += line;
      text += "Channel   Mean           Deviation     Lo-Limit      Up-Limit\n";
      for (int c = 0; c < signature->Channels; ++c) {
        std::snprintf(line, sizeof line, " %d  %12.3f  %12.3f  %12.3f  %12.3f\n", signature->ChannelList[c],
                      signature->Mean[c], signature->StdDev[c], signature->LowerPP[c], signature->UpperPP[c]);
        text += line;
      }
    }
    SigFree(signature);
    // The text holds its own copies of the name, the description and the numbers, so it outlives
    // the freed record.
    viewer->GetTextBlock()->SetText(text.c_str(), 0);
  }
  Show(viewer);
  return viewer;
}

TYRNSegViewer* ShowTextSegment(WUXParent* parent, FILE* fp, int segment, const char* title) {
  GDBTextHandle handle{};
  // The segment is opened before the viewer is made, so a failure returns null and leaves no empty
  // window behind, unlike the other readers.
  if (!fp || !GDBTextAccess(fp, &handle, "r", segment, nullptr)) return nullptr;
  auto* viewer = new TYRNSegViewer(parent, kTextType, title);
  std::string text;
  char piece[512];
  while (GDBTextRead(&handle, piece, sizeof piece)) {
    const size_t n = std::strlen(piece);
    text.append(piece, n);
    // Ends every piece with a line break: "abc" becomes "abc" plus a break, and an empty piece
    // becomes a blank line. Testing n first keeps piece[n - 1] inside the buffer.
    if (n == 0 || piece[n - 1] != '\n') text += '\n';
  }
  if (viewer->GetTextBlock()) viewer->GetTextBlock()->SetText(text.c_str(), 0);
  Show(viewer);
  return viewer;
}

TYRNSegViewer* ShowOrbitSegment(WUXParent* parent, FILE* fp, int segment, const char* title) {
  // Zeroed, so that the clean-up at the end finds null pointers and not garbage when the read
  // stops early.
  auto* record = static_cast<GDBSatEphemeris*>(std::calloc(1, sizeof(GDBSatEphemeris)));
  char** lines = nullptr;
  IMPTrapCallHere([&] {
    // A result of 0 means success here. Both calls run under the trap, so an error in either
    // leaves lines null.
    if (GDBSatEphemerisIO(fp, 0, segment, record) == 0) lines = OrbitToText(fp, segment, record, 2);
  });
  auto* viewer = new TYRNSegViewer(parent, kOrbitType, title);
  if (YXTTable* table = viewer->GetTable()) {
    const int count = CountStringList(lines);
    // The orbit is plain text, one line to a row in a single column, so there is nothing for
    // headings to name.
    table->ShowHeadings(0, 0);
    table->SetSize(1, count);
    std::vector<std::vector<std::string>> column(1);
    for (int i = 0; i < count; ++i) {
      table->SetCellValues(0, i, wuxText, lines[i], wuxEnd);
      column[0].push_back(lines[i]);
    }
    FitColumns(table, column);
    table->Draw(1);
  }
  Show(viewer);
  DestroyStringList(lines);
  GDBSatEphemerisFree(record);
  std::free(record);
  return viewer;
}

TYRNSegViewer* ShowArraySegment(WUXParent* parent, FILE* fp, int segment, const char* title) {
  int dimensionCount = 0;
  int dimensions[8] = {0};
  double* values = nullptr;
  if (!IMPTrapCallHere([&] { GDBArrayIO(fp, 0, segment, &dimensionCount, dimensions, &values); })) {
    // The dimensions may already be filled in when the read fails; the null pointer is what keeps
    // the table at 0 rows and the loop from running.
    std::free(values);
    values = nullptr;
  }
  auto* viewer = new TYRNSegViewer(parent, kArrayType, title);
  if (YXTTable* table = viewer->GetTable()) {
    // One dimension becomes a single column: 5 values give 5 rows. With two, the first is the
    // column count and runs fastest: for 3 by 4, column 1 of row 2 is values[2 * 3 + 1], the value
    // at index 7. Further dimensions are not shown beyond the first plane.
    const int columns = dimensionCount < 2 ? 1 : std::max(0, dimensions[0]);
    const int rows = dimensionCount < 2 ? std::max(0, dimensions[0]) : std::max(0, dimensions[1]);
    table->SetSize(columns, values ? rows : 0);
    std::vector<std::vector<std::string>> texts(columns);
    for (int r = 0; values && r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", values[static_cast<size_t>(r) * columns + c]);
        table->SetCellValues(c, r, wuxText, text, wuxEnd);
        texts[c].push_back(text);
      }
    FitColumns(table, texts);
  }
  std::free(values);
  Show(viewer);
  return viewer;
}
