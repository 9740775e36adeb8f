// The native raster file creation panel: name, facility and description,
// the channel counts by data type, the storage layout and the size with
// its georeferencing, the size estimate against the free space, and the
// creation of the file with its header texts and georeferencing.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "cv/app/tkvapp.h"
#include "cv/viewer/dbcreate.h"
#include "gearkit/compat.h"
#include "gearkit/dbsizeman.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/textformat.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Index of this format's slots in the manager's panels and geoEdits arrays.
constexpr int kNative = GDB_FORMAT_NATIVE;

// The channel fields in the order they are shown, with the index of their
// count in the manager.
const struct {
  // The rows show counts 1, 2, 4 and 3, so the row number must not be used as an index into the
  // manager's channels: the third row, 32 bit real, belongs to channels[4].
  const char* field;
  const char* labelName;
  const char* label;
  int count;
} kChannelFields[] = {{"8 Bit Chns.TF", "8-BitL", "@8Bit:8 bit", 1},
                      {"16 Bit Signed Chns.TF", "16 Bit SignedL", "@NewZYQD-16BitSL:16 Bit Signed", 2},
                      {"32 Bit Real Chns.TF", "32-BitRL", "@NewZYQD-32BitRL:Real ", 4},
                      {"16 Bit Unsigned Chns.TF", "16 Bit UnsignedL", "@NewZYQD-16BitUL:16 Bit Unsigned", 3}};

const char kLayouts[] =
    "@FBI-BandF:Band Interleaved|@FBI-PixelF:Pixel Interleaved|@FBI-FileF:File Interleaved|@@Tiled|@FBI-TiledJPEGF:"
    "Tiled (JPEG Compressed)|@FBI-TiledRLEF:Tiled (Run Length Compressed)";
// Matched to kLayouts by position: the third menu item, File Interleaved, has index 2 and gives
// "FILE". A new layout needs an entry in both lists at the same place and a higher bound in
// LayoutKeyword.
const char* const kLayoutKeywords[] = {"BAND", "PIXEL", "FILE", "TILED", "TILED JPEG", "TILED RLE"};

// The header's facility and description fields.
constexpr int kFacilityOffset = 112, kFacilitySize = 32;
// Byte offsets in the 512-byte block. The facility takes bytes 112 to 143 and the description 144
// to 207, so the two fields touch and neither can grow without moving the other.
constexpr int kDescriptionOffset = 144, kDescriptionSize = 64;

// Null means either no manager or a panel not built yet; ShowZyqdskPanel uses the second case to
// build it on first use.
WUXWindow* PanelOf(DBCreate_t* m) { return m ? m->panels[kNative] : nullptr; }

// A missing field and a null text both become an empty string, so callers can parse or compare the
// result without a test.
std::string TextOf(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

// Runs once per manager. The fields it stores in the manager are what ShowZyqdskPanel fills and
// ZyqdskCreateCB reads, so a field left out here would be null there.
void BuildPanel(DBCreate_t* m) {
  WUXWindow* w = DBCreatePanelFrame(m, kNative, "ZYQCreateW", "@NewZYQD-TitleW:ZYQDSK File Creation");
  if (!w) return;
  auto* names = new WUXArea(w, "AreaTitleT", wuxTitle, "@NewZYQD-Name&IdT:Name and Identification", wuxEnd);
  auto* file = new WUXArea(names, "FileA", wuxEnd);
  m->fileField = DBCreateLabelledField(file, "FileL", "@FileNameL:File Name:", "FileTextTF", 40);
  auto* facility = new WUXArea(names, "FacilityA", wuxEnd);
  m->facilityField = DBCreateLabelledField(facility, "FacilityL", "@NewZYQD-FacilityL:Facility:", "FacilityTextTF", 32);
  auto* description = new WUXArea(names, "DescA", wuxEnd);
  m->descriptionField =
      DBCreateLabelledField(description, "DescLabelL", "@DescriptionL:Description:", "DescTextTF", 40);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, file, wuxElement, facility, wuxElement, description, wuxEnd);

  auto* counts = new WUXArea(w, "TitleBarT", wuxTitle, "@NewZYQD-NoChannelT: Number of Channels", wuxEnd);
  auto* channelsLabel = new WUXLabel(counts, "ChannelsL", wuxText, "@ChannelsL:Channels:", wuxEnd);
  auto* database = new WUXArea(counts, "DatabaseA", wuxEnd);
  // Collects field, label, field, label, which makes eight entries for four channel types. The
  // grid call below names row[0] to row[7] one by one, so a fifth type needs two more arguments
  // there and a wider grid.
  std::vector<WUXElement*> row;
  for (size_t i = 0; i < std::size(kChannelFields); ++i) {
    const auto& c = kChannelFields[i];
    m->channelFields[i] = new WUXTextField(database, c.field, wuxWidthInChars, 5, wuxEnd);
    row.push_back(m->channelFields[i]);
    row.push_back(new WUXLabel(database, c.labelName, wuxText, c.label, wuxEnd));
  }
  WUXArrangeGrid(WUXOHorizontal, 8, 0, 0, wuxElement, row[0], wuxElement, row[1], wuxElement, row[2], wuxElement,
                 row[3], wuxElement, row[4], wuxElement, row[5], wuxElement, row[6], wuxElement, row[7], wuxEnd);
  auto* formatLabel = new WUXLabel(counts, "FormatL", wuxText, "@FBI-FormatL:Format Options:", wuxEnd);
  auto* layout = new WUXOptionMenu(counts, "FormatOM", wuxTokenString, kLayouts, wuxEnd);
  m->layoutMenu = layout;
  layout->SetSelection(0, 0, 0);
  // The first layout is chosen beforehand, so it stands when no preference was kept or the kept
  // one is empty.
  if (const char* kept = WPrefFetch("FormatOM"))
    if (*kept) layout->SetText(kept, 0);
  WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, channelsLabel, wuxElement, database, wuxElement, formatLabel,
                 wuxElement, layout, wuxEnd);

  auto* geo = new WUXArea(w, "GeoTitleT", wuxTitle, "@GeoRefInfo:Geo-Referencing Information", wuxEnd);
  m->sizeControl = CreateSizeControl(geo, m->georef, 0, m->pixels, m->lines, nullptr);
  // ZyqdskCreateCB takes the width and height from this editor, not from the size control.
  m->geoEdits[kNative] = GetSizeControlEditor(m->sizeControl);
  WUXArrangeGrid(WUXOHorizontal, 1, 0, 0, wuxElement, names, wuxElement, counts, wuxElement, geo, wuxEnd);
}

// The layout keyword of the menu's chosen item.
const char* LayoutKeyword(DBCreate_t* m) {
  // No menu counts as index 0, and an index outside 0 to 5, such as -1 for no choice, falls back
  // to band interleaving.
  const int index = m->layoutMenu ? m->layoutMenu->GetSelection() : 0;
  return index >= 0 && index < 6 ? kLayoutKeywords[index] : "BAND";
}

// The folder whose free space counts for a new file of the name.
std::string FolderOf(const std::string& name) {
  // "/data/a.pix" gives "/data", "a.pix" gives "." and "/a.pix" gives "/", where cutting at the
  // slash would leave an empty name. Both kinds of slash are accepted.
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
}

// Writes the facility and description into the first header block of the
// closed file; 1 when it was written.
int WriteHeaderTexts(const std::string& name, const std::string& facility, const std::string& description) {
  FILE* disk = DKOpen(name.c_str(), GDB_FORMAT_PLAIN_FILE, "r+u");
  if (!disk) return 0;
  char block[512];
  // The whole block is read first and written back with just the two texts changed, because it
  // holds other header data that must survive. If the read fails nothing is written.
  int failed = DKGet(disk, 1, 1, block);
  if (!failed) {
    if (!facility.empty()) {
      // The field is blanked first, so a short facility is padded to 32 bytes; a longer one is
      // cut. An empty facility leaves the bytes already in the file.
      std::memset(block + kFacilityOffset, ' ', kFacilitySize);
      std::memcpy(block + kFacilityOffset, facility.data(), std::min<size_t>(facility.size(), kFacilitySize));
    }
    std::memcpy(block + kDescriptionOffset, description.data(), std::min<size_t>(description.size(), kDescriptionSize));
    failed = DKPut(disk, 1, 1, block);
  }
  DKClose(disk);
  return failed ? 0 : 1;
}

void WriteGeoref(FILE* file, Georef_t* georef) {
  if (!georef) return;
  // Errors are trapped and then cleared, so a georeferencing that cannot be written does not stop
  // the creation. The return inside leaves just the lambda, and the error is still reset after it.
  IMPTrapCallHere([&] {
    if (georef->projection) {
      GDBProjectionIO(file, 1, georef->projection);
      return;
    }
    // At most 16 characters are copied into 21 zeroed bytes, so the text is terminated even when
    // strncpy adds no null.
    char units[21] = {};
    std::strncpy(units, georef->units, 16);
    // The call takes addresses, so it gets local copies and cannot alter the manager's transform.
    double x0 = georef->transform[Georef_t::X0], a = georef->transform[Georef_t::A];
    double y0 = georef->transform[Georef_t::Y0], e = georef->transform[Georef_t::E];
    GDBGeorefIO(file, 1, units, &x0, &a, &y0, &e);
  });
  IMPSetErrno(0);
}

}  // namespace

// The counts come in the order 8 bit, 16 bit signed, 16 bit unsigned, 32 bit real. Three 8 bit
// channels of 1000 by 1000 need 3000 bytes a line, rounded up to 3072; times 1000 lines that is
// about 2.93 megabytes, and the fixed 0.064 makes it 2.99.
double ZyqdskSizeEstimate(const int counts[4], int pixels, int lines) {
  const int64_t bytesPerPixel =
      int64_t{counts[0]} + 2 * int64_t{counts[1]} + 2 * int64_t{counts[2]} + 4 * int64_t{counts[3]};
  // The line takes the next multiple of 512 above its bytes, even when it
  // fills one exactly.
  const int64_t lineBytes = (bytesPerPixel * pixels / 512 + 1) * 512;
  // The conversion to double comes before the multiplication by the lines, so a huge image cannot
  // overflow the integer.
  return static_cast<double>(lineBytes) * lines / 1048576.0 + 0.064;
}

void ShowZyqdskPanel(DBCreate_t* m) {
  if (!m) return;
  if (!PanelOf(m)) BuildPanel(m);
  WUXWindow* w = PanelOf(m);
  if (!w) return;
  // An empty description does not clear the field: whatever the panel shows already stays.
  if (!m->description.empty()) m->descriptionField->SetText(m->description.c_str(), 0);
  m->fileField->SetText(m->name.c_str(), 0);
  if (GeoEdit_t* editor = m->geoEdits[kNative]) SetGeoEditImageSize(editor, m->pixels, m->lines);
  for (size_t i = 0; i < std::size(kChannelFields); ++i)
    m->channelFields[i]->SetText(std::to_string(m->channels[kChannelFields[i].count]).c_str(), 0);
  PopupElement(w);
}

// The panel's entries are copied into the manager before any check, so they are kept there when
// the user cancels or the name is refused. After the question the order is create, georeference,
// close, write the texts, open again.
void ZyqdskCreateCB(DBCreate_t* m) {
  if (!PanelOf(m)) return;
  m->name = TextOf(m->fileField);
  m->description = TextOf(m->descriptionField);
  const std::string facility = TextOf(m->facilityField);
  // Text that is no number counts as 0 and negative numbers are raised to 0: "4" gives 4, "abc"
  // and "-3" give 0.
  for (size_t i = 0; i < std::size(kChannelFields); ++i)
    m->channels[kChannelFields[i].count] = std::max(0, std::atoi(TextOf(m->channelFields[i]).c_str()));
  GeoEdit_t* editor = m->geoEdits[kNative];
  if (editor) {
    m->pixels = editor->width;
    m->lines = editor->height;
  }
  if (m->layoutMenu && m->layoutMenu->GetText()) WPrefSet("FormatOM", m->layoutMenu->GetText());
  const char* layout = LayoutKeyword(m);
  // A name that starts with a blank is treated like an empty one.
  if (m->name.empty() || m->name[0] == ' ') {
    PopupWarning(NLSLookup("@NewZYQD-NoFileNameQ:Specify a File Name before attempting to create a ZYQDSK file."),
                 nullptr);
    return;
  }
  Georef_t* georef = editor && editor->georef ? editor->georef : m->georef;
  if (georef && (georef->kind == 0 || georef->kind == -1)) SetGeorefUnits(m->georef, "PIXEL", nullptr);
  // Puts the counts in the order of the manager's indexes, not of the panel. ZyqdskSizeEstimate
  // and IDBCreate both depend on it.
  const int counts[4] = {m->channels[1], m->channels[2], m->channels[3], m->channels[4]};
  const double size = ZyqdskSizeEstimate(counts, m->pixels, m->lines);
  const int64_t free = IMPGetFreeSpace(FolderOf(m->name).c_str());
  const std::string question =
      GKFormat(NLSLookup("@NewZYQD-ReviewInfoQ:Please review all information to ensure that it is correct.  The "
                         "file\nwill be up to about %.2f Mbytes in size, on a disk with %.2f MBytes\napparently "
                         "free.\nDo you wish to create this database?"),
               size, free < 0 ? 0.0 : static_cast<double>(free) / 1048576.0);
  // Any answer but 1, the Yes button, ends here, before anything is written to disk.
  if (PopupQuestion(question.c_str(), "@@Yes", "@@Cancel", nullptr) != 1) return;

  // An existing file is never written over: the native layer refuses it,
  // and its message says so.
  FILE* made = nullptr;
  // Noted before the attempt, so that the clean-up after a failure removes just a file this call
  // made and leaves the user's earlier file alone.
  const bool existed = DKCheck(m->name.c_str()) != 0;
  IMPSetErrno(0);
  {
    IMPFatalScope quiet(0);
    made = IDBCreate(m->name.c_str(), m->pixels, m->lines, counts[0], counts[1], counts[2], counts[3], layout);
  }
  if (!made) {
    // What a failed creation left behind (a disk that filled up) goes.
    if (!existed && DKCheck(m->name.c_str())) unlink(m->name.c_str());
    // Fetched before the error is reset below, since the warning quotes it.
    const char* reason = IMPErrString();
    PopupWarning(
        GKFormat("%s\n%s", NLSLookup("@NewZYQD-FailureCreateQ:Could not create the ZYQDSK file."), reason ? reason : "")
            .c_str(),
        nullptr);
    IMPSetErrno(0);
    return;
  }
  WriteGeoref(made, m->georef);
  // The header block is written with the file closed, so that the native
  // layer reads the new texts when it opens the file again.
  IMPTrapCallHere([&] { GDBClose(made); });
  IMPSetErrno(0);
  WriteHeaderTexts(m->name, facility, m->description);
  FILE* opened = nullptr;
  IMPTrapCallHere([&] { opened = GDBOpen(m->name.c_str(), "r+"); });
  IMPSetErrno(0);
  if (!opened) {
    PopupWarning(
        GKFormat("%s\n%s", NLSLookup("@NewZYQD-FailureCreateQ:Could not create the ZYQDSK file."), m->name.c_str())
            .c_str(),
        nullptr);
    return;
  }
  // The reopened file is handed on open; this function does not close it.
  NotifyCreated(m, opened);
}
