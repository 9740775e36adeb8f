// The task parameter editors that pick numbers from a list of tables,
// graphic planes, segments or channels, and the image window editor with
// its small map.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "base/low/vocabulary.h"
#include "cv/viewer/taskhelpers.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/pixmap.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

std::string TextParameter(const char* key) {
  char text[65] = {};
  if (!key || IMPGetChar(key, text, 64) != 0) text[0] = '\0';
  return text;
}

// The display named by "VD00" and its description (up to 16 numbers).
std::string DisplayDescription(int* values, int* count) {
  std::string display = TextParameter("VD00");
  std::string key = display.substr(0, 8);
  if (key.size() >= 4) key[3] = '#';
  *count = std::max(IMPGetNumeric(key.c_str(), "I", values, 16), 0);
  if (!display.empty() && display.back() == ':') display.pop_back();
  return display;
}

StringList DisplayRows(const char* format, int which) {
  int values[16] = {}, count = 0;
  const std::string display = DisplayDescription(values, &count);
  StringList rows = nullptr;
  const int n = count > which ? values[which] : 0;
  for (int i = 1; i <= n; ++i) rows = AddStringToList(rows, GKFormat(format, i, display.c_str()).c_str());
  return rows;
}

// A native raster file for reading, or null: any other file is refused,
// and no error is shown for it.
FILE* OpenQuietly(const std::string& path) {
  FILE* file = nullptr;
  if (path.empty()) return nullptr;
  IMPTrapCallHere([&] { file = GDBOpen(path.c_str(), "r"); });
  if (file && fp2type(file) != GDB_FORMAT_NATIVE) {
    GDBClose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

// Segment types 170 and 172 go together, as do 171 and 173.
int SegmentTypePasses(int filter, int type) {
  if (filter == 0) return 1;
  if (filter == 170 || filter == 172) return type == 170 || type == 172;
  if (filter == 171 || filter == 173) return type == 171 || type == 173;
  return type == filter;
}

// ---- the list editors ----

WUXWindow* ListParm::GetWindow() const { return dynamic_cast<WUXWindow*>(editorWindow); }

void ListParm::BuildDialog() {
  auto* window =
      new WUXWindow(WUXDisplay::GetDefaultDisplay(), "DL-W", wuxTitle, GKFormat("%s Parameter", name).c_str(), wuxEnd);
  editorWindow = window;
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  for (const char* const* b :
       {(const char* const[]){"OKB", "@@OK"}, (const char* const[]){"ClearB", "@@Clear"},
        (const char* const[]){"DeleteB", "@@Delete"}, (const char* const[]){"CancelB", "@@Cancel"}})
    taskhelpers::ActionButton(window, b[0], b[1], EventCB, this);
  int width = 0, height = 0;
  WUXStringSize(window, " 88 [32u]: MCD   :0.76 - 0.90 micrometres: Blue-Green Color (alternative Red) String test",
                &width, &height, 0);
  title = new WUXLabel(window, "DL-ListL", wuxText, ListTitle(), wuxXSize, width, wuxEnd);
  list = new WUXList(window, "DL-LST", wuxHeightInChars, 6, wuxXSize, width, wuxTopAttach, title, wuxEnd);
  description = new WUXLabel(window, "DL-TextL", wuxXSize, width, wuxTopAttach, list, wuxYOff, 8, wuxEnd);
  field = new WUXTextField(window, "DL-TextTF", wuxXSize, width, wuxTopAttach, description, wuxEnd);
  list->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
}

void ListParm::Edit() {
  if (!editorWindow || readState == -1) {
    ParmValueRecord* record = ReadForBuild();
    if (record->ok) {
      BuildDialog();
      StringList rows = MakeRows();
      list->SetList(0, wuxStringList, rows, wuxEnd);
      DestroyStringList(rows);
      description->SetText(record->description, 0);
      std::string text;
      for (int i = 0; i < record->count; ++i) text += GKFormat(i ? ",%d" : "%d", record->integers[i]);
      taskhelpers::ReplaceText(workingText, text.empty() ? nullptr : text.c_str());
      taskhelpers::ReplaceText(openingText, workingText);
      field->SetText(text.c_str(), 0);
    }
    delete record;
  }
  if (readState == 0 && !editorWindow) ShowReadFailure();
  if (WUXWindow* window = GetWindow()) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void ListParm::Close() {
  if (WUXWindow* window = GetWindow()) {
    if (window->IsShowing()) window->Popdown();
  } else if (auto* message = dynamic_cast<MessageWindow*>(editorWindow)) {
    message->Close();
  }
}

void ListParm::PickRow(const char* row) {
  int number = 0;
  if (!row || std::sscanf(row, "%d", &number) != 1) return;
  const std::string text = workingText ? GKFormat("%s,%d", workingText, number) : GKFormat("%d", number);
  taskhelpers::ReplaceText(workingText, text.c_str());
  field->SetText(text.c_str(), 0);
  WriteBack(text.c_str(), 1);
}

void ListParm::OkPressed(int close) {
  taskhelpers::ReplaceText(workingText, taskhelpers::TextOf(field));
  if (WriteBack(workingText[0] ? workingText : "  ", 1) == 0 && close) Close();
}

void ListParm::ClearPressed() {
  taskhelpers::ReplaceText(workingText, nullptr);
  field->SetText("", 0);
  WriteBack("  ", 1);
}

void ListParm::DeletePressed() {
  const std::string working = workingText ? workingText : "";
  const size_t comma = working.rfind(',');
  const std::string text = comma == std::string::npos || comma == 0 ? "" : working.substr(0, comma);
  taskhelpers::ReplaceText(workingText, text.empty() ? nullptr : text.c_str());
  field->SetText(text.c_str(), 0);
  WriteBack(text.empty() ? "  " : text.c_str(), 1);
}

void ListParm::CancelPressed() {
  if (WriteBack(openingText ? openingText : "  ", 1) == 0) Close();
}

void ListParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<ListParm*>(event->GetTarget());
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (!self || !self->editorWindow) return;
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* button = element ? element->GetName() : "";
  if (source == self->list) return self->PickRow(taskhelpers::TextOf(self->list));
  if (source == self->field) return self->OkPressed(event->GetCode() == WUXSelectEvent::Code);
  if (std::strcmp(button, "OKB") == 0) self->OkPressed(1);
  if (std::strcmp(button, "ClearB") == 0) self->ClearPressed();
  if (std::strcmp(button, "DeleteB") == 0) self->DeletePressed();
  if (std::strcmp(button, "CancelB") == 0) self->CancelPressed();
}

const char* LutParm::ListTitle() const { return "@LutParm-LUTAvail:Display Look-up Tables  Available"; }
StringList LutParm::MakeRows() const { return DisplayRows("%3d : Look-up Table, %s", 3); }
const char* GrapParm::ListTitle() const { return "@GrapParm-GraphicsAvail:Display Bitmaps (Graphics) Available"; }
StringList GrapParm::MakeRows() const { return DisplayRows("%3d : Bitmap (Graphic) , %s", 4); }

const char* SegmParm::ListTitle() const { return "@SegmParm-SegmAvail:Segments Available"; }
StringList SegmParm::MakeRows() const {
  const std::string path = TextParameter(GetItemCount() > 0 ? items[0] : nullptr);
  FILE* file = OpenQuietly(path);
  if (!file) return AddStringToList(nullptr, GKFormat("<no match> unable to open file: %s", path.c_str()).c_str());
  const int filter = GetItemCount() == 2 ? std::atoi(items[1]) : 0;
  const GDBLayerTypeEntry* table = GDBGetTypeTable();
  StringList rows = nullptr;
  for (int segment = 1; segment <= 1024; ++segment) {
    char state = ' ', segName[16] = {};
    int segType = 0;
    IDBSegInfoIO(file, segment, 0, &state, &segType, segName, nullptr, nullptr);
    if (state == ' ' || state == 'E' || state == 'D' || !SegmentTypePasses(filter, segType)) continue;
    const char* shortName = table[0].shortName;
    for (int t = 0; table[t].type != -1; ++t)
      if (table[t].type == segType) shortName = table[t].shortName;
    char text[GDB_DESCRIPTION_SIZE + 1] = {};
    if (GDBSegExist(file, segType, segment)) GDBSegDescIO(file, 0, segType, segment, text);
    rows = AddStringToList(rows, GKFormat("%3d [%s]:%-8.8s:%41.41s", segment, shortName, segName, text).c_str());
  }
  GDBClose(file);
  return rows ? rows : AddStringToList(nullptr, "<no match> data type on file");
}

const char* ChanParm::ListTitle() const {
  const char* first = GetItemCount() > 0 ? items[0] : "";
  if (std::isdigit(static_cast<unsigned char>(first[0]))) return "@ChanParm-ChnAvl:Channels Available";
  if (strncasecmp(first, "VD00", 4) == 0) return "@ChanParm-DspChan:Display Channels Available";
  return "@ChanParm-ImgChnAvail:Image Channels Available";
}
StringList ChanParm::MakeRows() const {
  // Without items there is no file parameter to name the channels.
  if (GetItemCount() == 0) return nullptr;
  const char* first = items[0];
  StringList rows = nullptr;
  if (std::isdigit(static_cast<unsigned char>(first[0]))) {
    int count = 0;
    std::sscanf(first, "%d", &count);
    for (int i = 1; i <= count; ++i)
      rows = AddStringToList(
          rows, (GetItemCount() == 1 ? GKFormat("%3d: Image Channel", i) : GKFormat("%3d: %s", i, items[1])).c_str());
    return rows;
  }
  if (strncasecmp(first, "VD00", 4) == 0) return DisplayRows("%3d [ 8u]: Image Channel, %s", 3);
  const std::string path = TextParameter(first);
  FILE* file = OpenQuietly(path);
  if (!file) return AddStringToList(nullptr, GKFormat("<no match> unable to open file: %s", path.c_str()).c_str());
  const int channels = GDBChanNum(file);
  if (channels <= 0)
    rows = AddStringToList(nullptr, GKFormat("<no match> file has no imagery: %s", path.c_str()).c_str());
  static const char* const kTypes[] = {"??", " 8u", "16s", "16u", "32r"};
  for (int c = 1; c <= channels; ++c) {
    const int chanType = IDBChanType(file, c);
    char text[65] = {};
    IDBChanDescIO(file, 0, c, text);
    int locked = 0;
    IMPTrapCallHere([&] { locked = IDBLockCheck(file, 1, &c, nullptr); });
    rows = AddStringToList(rows, GKFormat("%3d%c[%s]: %s", c, locked ? 'L' : ' ',
                                          chanType >= 1 && chanType <= 4 ? kTypes[chanType] : "???", text)
                                     .c_str());
  }
  GDBClose(file);
  return rows;
}

// ---- the window editor ----

WUXWindow* WindParm::GetWindow() const { return dynamic_cast<WUXWindow*>(editorWindow); }

namespace {
const char* const kNumbers[4] = {"XOffset", "YOffset", "XSize", "YSize"};
const char* const kLabels[4][2] = {{"XOffsetL", "@XOffset:X Offset"},
                                   {"YOffsetL", "@YOffset:Y Offset"},
                                   {"XSizeL", "@XSize:X Size"},
                                   {"YSizeL", "@YSize:Y Size"}};
}  // namespace

void WindParm::Build() {
  ParmValueRecord* record = ReadForBuild();
  if (!record->ok) {
    delete record;
    return;
  }
  const int used = std::min(record->count, maximum);
  int first = 0;
  if (GetItemCount() == 2 && std::sscanf(items[0], "%d", &first) == 1) {
    imageWidth = first;
    imageHeight = std::atoi(items[1]);
  } else if (GetItemCount() > 0 && strcasecmp(items[0], "VD00") != 0) {
    const std::string path = TextParameter(items[0]);
    FILE* file = OpenQuietly(path);
    if (!file) {
      auto* window = new MessageWindow(
          NLSLookup("@ParmTextW:Qorex warning"),
          GKFormat(NLSLookup("@WindParm-NoZYQDSKFileL:Unable to access ZYQDSK format file: \n%s \nThis may be due to "
                             "unspecified file name, wrong file name or\nthe fact the file is not in ZYQDSK "
                             "format.\n\nBefore window selections can be made a valid file name\nmust be specified, "
                             "typically by setting the FILE, FILI or FILO,\nFILM, MAPFILE, depending on the task you "
                             "are using."),
                   path.c_str())
              .c_str(),
          8, 80, this);
      (void)window;
      delete record;
      return;
    }
    imageWidth = GDBChanXSize(file);
    imageHeight = GDBChanYSize(file);
    GDBClose(file);
  } else if (GetItemCount() > 0) {
    int values[16] = {}, count = 0;
    DisplayDescription(values, &count);
    if (count > 2) {
      imageWidth = values[1];
      imageHeight = values[2];
    }
  }
  if (imageWidth <= 0 || imageHeight <= 0) imageWidth = imageHeight = 512;
  int x = used > 0 ? record->integers[0] : 0, y = used > 1 ? record->integers[1] : 0;
  int w = used > 2 ? record->integers[2] : imageWidth, h = used > 3 ? record->integers[3] : imageHeight;
  w = std::min(w, imageWidth);
  h = std::min(h, imageHeight);
  if (x + w > imageWidth) x = imageWidth - w;
  if (y + h > imageHeight) y = imageHeight - h;
  rect[0] = x;
  rect[1] = y;
  rect[2] = w;
  rect[3] = h;
  if (imageWidth == imageHeight) {
    mapWidth = mapHeight = 100;
  } else if (imageHeight > imageWidth) {
    mapHeight = 100;
    mapWidth = imageWidth * 100 / imageHeight;
  } else {
    mapWidth = 100;
    mapHeight = imageHeight * 100 / imageWidth;
  }
  auto* window = new WUXWindow(WUXDisplay::GetDefaultDisplay(), "WindParmW", wuxTitle,
                               GKFormat("%s Parameter", name).c_str(), wuxEnd);
  editorWindow = window;
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  taskhelpers::ActionButton(window, "OKB", "@@OK", EventCB, this);
  taskhelpers::ActionButton(window, "DefaultB", "@@Default", EventCB, this);
  taskhelpers::ActionButton(window, "CancelB", "@@Cancel", EventCB, this);
  auto* label = new WUXLabel(window, "WindParmL", wuxText, record->description, wuxEnd);
  const std::string text = record->count > 0 ? GKFormat("%d,%d,%d,%d", x, y, w, h) : std::string();
  field = new WUXTextField(window, "WindParmTF", wuxWidthInChars, 40, wuxTopAttach, label, wuxEnd);
  field->SetText(text.c_str(), 0);
  taskhelpers::ReplaceText(openingText, text.c_str());
  field->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  auto* frame = new WUXArea(window, "FrameA", wuxFrameStyle, 4, wuxTopAttach, field, wuxEnd);
  WUXElement* above = nullptr;
  for (int i = 0; i < 4; ++i) {
    const int range = i % 2 == 0 ? imageWidth : imageHeight;
    auto* l = above ? new WUXLabel(frame, kLabels[i][0], wuxText, kLabels[i][1], wuxTopAttach, above, wuxEnd)
                    : new WUXLabel(frame, kLabels[i][0], wuxText, kLabels[i][1], wuxEnd);
    sliders[i] = new WUXSlider(frame, kNumbers[i], wuxMin, 0.0, wuxMax, static_cast<double>(range), wuxLeftAttach, l,
                               wuxTopAlign, l, wuxXSize, 160, wuxEnd);
    sliders[i]->SetValue(rect[i], 0);
    smalls[i] =
        new WUXTextField(frame, kNumbers[i], wuxWidthInChars, 4, wuxLeftAttach, sliders[i], wuxTopAlign, l, wuxEnd);
    smalls[i]->SetText(GKFormat("%d", rect[i]).c_str(), 0);
    sliders[i]->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
    smalls[i]->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
    above = l;
  }
  auto* lower = new WUXArea(window, "LowerA", wuxTopAttach, frame, wuxEnd);
  auto* left = new WUXArea(lower, "LowerLeftA", wuxFrameStyle, 4, wuxEnd);
  map = new WUXPixmap(left, "AreaP", wuxXSize, mapWidth, wuxYSize, mapHeight, wuxEnd);
  auto* right = new WUXArea(lower, "LowerRightA", wuxLeftAttach, left, wuxEnd);
  auto* l1 = new WUXLabel(right, "WindowL", wuxText, "@WindParm-WindowRep:WINDOW REPRESENTATION", wuxEnd);
  auto* l2 = new WUXLabel(right, "SizeL", wuxText, GKFormat("%4d by %4d overall area", imageWidth, imageHeight).c_str(),
                          wuxTopAttach, l1, wuxEnd);
  new WUXLabel(right, "WindowL", wuxText, "@WindParm-SizeSetting:Set window size before offsets", wuxTopAttach, l2,
               wuxEnd);
  delete record;
}

void WindParm::Apply(int x, int y, int width, int height) {
  if (x + width > imageWidth) {
    x = std::max(0, imageWidth - width);
    if (width >= imageWidth) width = imageWidth;
  }
  if (y + height > imageHeight) {
    y = std::max(0, imageHeight - height);
    if (height >= imageHeight) height = imageHeight;
  }
  rect[0] = x;
  rect[1] = y;
  rect[2] = width;
  rect[3] = height;
  const std::string text = GKFormat("%d,%d,%d,%d", x, y, width, height);
  // The elements went with a closed window.
  if (!GetWindow()) {
    field = nullptr;
    std::fill(sliders, sliders + 4, nullptr);
    std::fill(smalls, smalls + 4, nullptr);
    map = nullptr;
  }
  if (field) field->SetText(text.c_str(), 0);
  for (int i = 0; i < 4; ++i) {
    if (smalls[i]) smalls[i]->SetText(GKFormat("%d", rect[i]).c_str(), 0);
    if (sliders[i] && std::abs(sliders[i]->GetValue() - rect[i]) >= 1) sliders[i]->SetValue(rect[i], 0);
  }
  DrawMap();
  WriteBack(text.c_str(), 1, "Failure to write back parameter, please check parameter is correct");
}

void WindParm::MapRectangle(int out[4]) const {
  const int sizes[4] = {imageWidth, imageHeight, imageWidth, imageHeight};
  const int scale[4] = {mapWidth - 1, mapHeight - 1, mapWidth - 1, mapHeight - 1};
  for (int i = 0; i < 4; ++i) out[i] = sizes[i] > 0 ? rect[i] * scale[i] / sizes[i] : 0;
}

void WindParm::DrawMap() {
  if (!map || !GetWindow()) return;
  int outline[4];
  MapRectangle(outline);
  WUXDrawContext context(map, wuxEnd);
  context.ClearArea(0, 0, mapWidth, mapHeight);
  context.DrawRectangle(outline[0], outline[1], outline[2], outline[3]);
}

void WindParm::SetNumber(const char* which, int value) {
  int next[4] = {rect[0], rect[1], rect[2], rect[3]};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(which, kNumbers[i]) == 0) next[i] = value;
  Apply(next[0], next[1], next[2], next[3]);
}

void WindParm::FieldChanged() {
  const std::string text = taskhelpers::TextOf(field);
  int x = 0, y = 0, w = 0, h = 0;
  if (text.empty()) {
    Apply(0, 0, imageWidth, imageHeight);
    field->SetText("", 0);
  } else if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4) {
    Apply(x, y, w, h);
  } else {
    PopupWarning("Invalid parameter entered\n", nullptr);
    field->SetText(GKFormat("%d,%d,%d,%d", rect[0], rect[1], rect[2], rect[3]).c_str(), 0);
  }
}

void WindParm::SmallFieldChanged(WUXTextField* small) {
  const char* text = taskhelpers::TextOf(small);
  int index = 0;
  for (int i = 0; i < 4; ++i)
    if (smalls[i] == small) index = i;
  for (const char* c = text; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '+' && *c != ',') {
      PopupWarning("Invalid parameter is entered, reverting back to previous values", nullptr);
      small->SetText(GKFormat("%d", rect[index]).c_str(), 0);
      return;
    }
  SetNumber(kNumbers[index], std::atoi(text));
}

void WindParm::Edit() {
  if (!editorWindow || readState == -1) Build();
  if (readState == 0 && !editorWindow) ShowReadFailure();
  if (WUXWindow* window = GetWindow()) {
    window->Popup(0, static_cast<const WUXArray*>(nullptr));
    if (imageWidth > 0) DrawMap();
  }
  if (auto* message = dynamic_cast<MessageWindow*>(editorWindow)) message->Show();
}

void WindParm::Close() {
  map = nullptr;
  free(openingText);
  openingText = nullptr;
  if (WUXWindow* window = GetWindow()) {
    if (window->IsShowing()) window->Popdown();
  } else if (auto* message = dynamic_cast<MessageWindow*>(editorWindow)) {
    message->Close();
  }
}

void WindParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<WindParm*>(event->GetTarget());
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (!self || !self->GetWindow()) return;
  if (source == self->field) return self->FieldChanged();
  for (int i = 0; i < 4; ++i) {
    if (source == self->sliders[i])
      return self->SetNumber(kNumbers[i], static_cast<int>(self->sliders[i]->GetValue() + 0.5));
    if (source == self->smalls[i]) return self->SmallFieldChanged(self->smalls[i]);
  }
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* button = element ? element->GetName() : "";
  const char* failure = "Failure to write back parameter, please check parameter is correct";
  if (std::strcmp(button, "OKB") == 0 && self->WriteBack(taskhelpers::TextOf(self->field), 1, failure) == 0)
    self->Close();
  if (std::strcmp(button, "CancelB") == 0 &&
      self->WriteBack(self->openingText ? self->openingText : "          ", 1, failure) == 0)
    self->Close();
  if (std::strcmp(button, "DefaultB") == 0) self->Apply(0, 0, self->imageWidth, self->imageHeight);
}
