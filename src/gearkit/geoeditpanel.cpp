// The georeferencing edit panel: its window around the editor, reading the
// georeferencing from a data file or a text file, and writing it back on
// accept.
#include "gearkit/geoeditpanel.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "gearkit/compat.h"
#include "gearkit/geoedit.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

// A null name stays null, so the setters can clear a file name. The copy comes from strdup and
// must be released with std::free.
char* Copy(const char* text) { return text ? strdup(text) : nullptr; }

GCNGeoEditPanel* PanelOf(XOMEvent* event) { return static_cast<GCNGeoEditPanel*>(event->GetUserData()); }

// The two tokens after "DBSize:", or false.
bool ReadSize(const std::string& line, int* width, int* height) {
  // The tokens are read from index 8, past the seven characters of the keyword and one blank. A
  // shorter or empty line has nothing there and is refused before the pointer arithmetic.
  if (line.size() <= 8) return false;
  char first[64], second[64];
  // The limit of 63 leaves room for the terminator in each buffer. Text that is no number becomes
  // 0 through atoi, while a missing second token refuses the line.
  if (std::sscanf(line.c_str() + 8, "%63s %63s", first, second) != 2) return false;
  *width = std::atoi(first);
  *height = std::atoi(second);
  return true;
}

}  // namespace

// No window is built here. The constructor registers the handlers, and OpenWindow does the
// building when a WPopupEvent arrives, so names, size and flags can still be set in between.
GCNGeoEditPanel::GCNGeoEditPanel(WUXParent* parent, int modal) : parent(parent), modal(modal) {
  DebugOver(1, "<GCNGeoEditPanel::GCNGeoEditPanel>\n");
  AddCallback(WPopupEvent::Code, OpenWindowCB, EvNormal, nullptr, this);
  AddCallback(WPopdownEvent::Code, CloseWindowCB, EvNormal, nullptr, this);
  AddCallback(WObjectDestroyEvent::Code, ObjectDestroyCB, EvLow, nullptr, this);
}

GCNGeoEditPanel::~GCNGeoEditPanel() {
  DebugOver(1, "<GCNGeoEditPanel::~GCNGeoEditPanel>\n");
  // After ObjectDestroyCB this call finds null pointers and does nothing; on a direct delete it
  // does the whole teardown.
  CloseWindow();
  std::free(inputFile);
  std::free(outputFile);
}

void GCNGeoEditPanel::SetInputFile(const char* name) {
  // The old string goes before the new one is copied, so name must not point into the stored one.
  std::free(inputFile);
  inputFile = Copy(name);
}

void GCNGeoEditPanel::SetOutputFile(const char* name) {
  std::free(outputFile);
  outputFile = Copy(name);
}

void GCNGeoEditPanel::SetImageSize(int width, int height) {
  imageWidth = width;
  imageHeight = height;
}

void GCNGeoEditPanel::OpenWindowCB(XOMEvent* event) { PanelOf(event)->OpenWindow(); }

void GCNGeoEditPanel::OpenWindow() {
  DebugOver(1, "<GCNGeoEditPanel::OpenWindowCB>\n");
  // A second popup event shows the existing window again and keeps the edits in it.
  if (window) {
    window->Popup(modal, static_cast<const WUXArray*>(nullptr));
    return;
  }
  window = new WUXWindow(parent ? parent : WUGetPrimaryDisplay(), "GCNGeoEditPanelW", wuxTitle,
                         "@GCNGeoEdit-PanelW:Edit Georeferencing", wuxMargin, 2 * WUGetSpacing(), wuxEnd);
  // Closing or popping down the window ends the whole panel, because CloseWindowCB sends the panel
  // its destroy event.
  window->AddCallback(WUXCloseRequestEvent::Code, CloseWindowCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, CloseWindowCB, EvImmediate, nullptr, this);
  georef = CreateGeoref();
  area = new WUXArea(window, "GCNGeoEditA", wuxEnd);
  editor = CreateGeoEdit(512, 512, nullptr, area, editorFlags);
  georef->AddCallback(WGeorefChangeEvent::Code, GeorefChangeCB, EvImmediate, nullptr, this);
  SetGeoEditGeoref(editor, georef);
  // The size counts as a pair: 640 by 0 gives 512 by 512, not 640 by 512.
  editor->width = imageWidth < 1 || imageHeight < 1 ? 512 : imageWidth;
  editor->height = imageWidth < 1 || imageHeight < 1 ? 512 : imageHeight;
  // The read-only form gets no accept button, so no button leads to WriteFile.
  if (editorFlags & kGeoEditReadOnly) {
    window->AddActionButton("CloseB", wuxText, "@@Close", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            CloseWindowCB, wuxCallbackData, this, wuxEnd);
  } else {
    window->AddActionButton("AcceptB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            AcceptCB, wuxCallbackData, this, wuxEnd);
    window->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                            CloseWindowCB, wuxCallbackData, this, wuxEnd);
  }
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxEnd);
  window->Popup(modal, static_cast<const WUXArray*>(nullptr));
  // One change event must reach the editor in either case. ReadFile sends it itself once past its
  // guards; without an input file it is sent here.
  if (inputFile && *inputFile)
    ReadFile(nullptr);
  else
    editor->SendEvent(new WGeorefChangeEvent(editor));
}

void GCNGeoEditPanel::GeorefChangeCB(XOMEvent*) { DebugOver(1, "<GCNGeoEditPanel::GeorefChangeCB>\n"); }

void GCNGeoEditPanel::ReadFile(const char* name) {
  DebugOver(0, "<GCNGeoEditPanel::ReadFile>\n");
  // Null keeps the stored name, which is how OpenWindow calls it.
  if (name) SetInputFile(name);
  if (!inputFile || !*inputFile || !georef || !editor) return;
  // The scope lasts until the function returns, so it covers both the data file attempt and the
  // text attempt.
  const IMPFatalScope quiet(0);
  if (FILE* file = GDBOpen(inputFile, "r")) {
    const int width = GDBChanXSize(file), height = GDBChanYSize(file);
    // The panel remembers the size as read, while the editor's copy is raised to at least 1.
    SetImageSize(width, height);
    // The file's own size: the georeferencing read below describes it.
    editor->width = width < 1 ? 1 : width;
    editor->height = height < 1 ? 1 : height;
    CreateGeorefFromFile(file, 0, georef);
    GDBClose(file);
  } else {
    // The failed open only showed that this is no data file, so its error number is cleared before
    // the text attempt.
    IMPSetErrno(0);
    FILE* text = std::fopen(inputFile, "r");
    if (!text) {
      editor->SendEvent(new WGeorefChangeEvent(editor));
      return;
    }
    std::string sizeLine, georefLine, line;
    char buffer[1024];
    // A line longer than 1023 characters arrives in pieces, and each piece is tested as a line of
    // its own.
    while (std::fgets(buffer, sizeof buffer, text)) {
      line = buffer;
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      // The first match of each keyword wins and later ones are ignored. The line is kept whole:
      // ReadSize skips the keyword itself, and GeorefParse receives it too.
      if (sizeLine.empty() && strncasecmp(line.c_str(), "DBSize:", 7) == 0) sizeLine = line;
      if (georefLine.empty() && strncasecmp(line.c_str(), "Georef:", 7) == 0) georefLine = line;
    }
    std::fclose(text);
    int width = 0, height = 0;
    // Without a usable size line the editor keeps the size it had.
    if (ReadSize(sizeLine, &width, &height)) {
      editor->width = width;
      editor->height = height;
      SetImageSize(width, height);
    }
    if (!georefLine.empty()) GeorefParse(georef, georefLine.c_str());
  }
  editor->SendEvent(new WGeorefChangeEvent(editor));
}

void GCNGeoEditPanel::WriteFile(const char* name) {
  DebugOver(0, "<GCNGeoEditPanel::WriteFile>\n");
  if (name) SetOutputFile(name);
  if (!outputFile || !*outputFile || !georef || !editor) return;
  const IMPFatalScope quiet(0);
  // Mode "r+" updates an existing data file in place. When the open fails, the output is written
  // as a text file instead.
  if (FILE* file = GDBOpen(outputFile, "r+")) {
    if (!WriteGeorefToFile(file, georef))
      PopupWarningF("%s\n%s.", NLSLookup("@UnableToUpdateFileGeoref:Unable to update georeferencing for:"), outputFile);
    GDBClose(file);
    return;
  }
  IMPSetErrno(0);
  FILE* text = std::fopen(outputFile, "w");
  if (!text) return;
  // The blank after the colon matters: ReadSize starts at index 8, so "DBSize: 640 480" reads back
  // as 640 and 480.
  std::fprintf(text, "DBSize: %d %d\n", editor->width, editor->height);
  char* line = GeorefFormat(georef);
  std::fprintf(text, "%s\n", line);
  // The formatted line belongs to the caller and is released with std::free.
  std::free(line);
  std::fclose(text);
}

void GCNGeoEditPanel::AcceptCB(XOMEvent* event) {
  DebugOver(1, "<GCNGeoEditPanel::AcceptCB>\n");
  GCNGeoEditPanel* panel = PanelOf(event);
  // Writing comes first, because the handler of the destroy event deletes the georef and the
  // editor that WriteFile reads.
  panel->WriteFile(nullptr);
  panel->SendEvent(new WObjectDestroyEvent(panel));
}

void GCNGeoEditPanel::CloseWindowCB(XOMEvent* event) {
  DebugOver(1, "<GCNGeoEditPanel::CloseWindowCB>\n");
  GCNGeoEditPanel* panel = PanelOf(event);
  // Nothing is torn down here; ObjectDestroyCB does that when it handles the event.
  panel->SendEvent(new WObjectDestroyEvent(panel));
}

void GCNGeoEditPanel::ObjectDestroyCB(XOMEvent* event) {
  DebugOver(1, "<GCNGeoEditPanel::ObjectDestroyCB>\n");
  GCNGeoEditPanel* panel = PanelOf(event);
  panel->CloseWindow();
  // The panel is still handling its own event, so its deletion is deferred rather than done on the
  // spot.
  panel->RequestDeferredDelete();
}

// Takes the parts down in order of dependence: the editor with its sub dialogs, then the georef it
// was given, then the window around them. Each pointer is nulled, so a repeated call is harmless.
void GCNGeoEditPanel::CloseWindow() {
  DebugOver(1, "<GCNGeoEditPanel::CloseWindow>\n");
  if (editor) {
    CloseAllSubDialogs(editor);
    delete editor;
    editor = nullptr;
  }
  if (georef) {
    georef->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    delete georef;
    georef = nullptr;
  }
  if (window) {
    WUXWindow* gone = window;
    // The members are cleared and the callbacks removed before Popdown, which would otherwise call
    // CloseWindowCB again for a window already going away.
    window = nullptr;
    area = nullptr;
    gone->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
    gone->Popdown();
    gone->RequestDeferredDelete();
  }
}

GCNGeoEditPanel* CreateGeoEditPanel(const char* inputFile, const char* outputFile, int flags, int modal, int width,
                                    int height) {
  // A batch run has no display to show it on.
  if (!WUGetPrimaryDisplay()) return nullptr;
  auto* panel = new GCNGeoEditPanel(WUGetPrimaryDisplay(), modal);
  panel->SetInputFile(inputFile);
  panel->SetOutputFile(outputFile);
  // Flags and size must be in place before the popup event, since OpenWindow reads them while
  // building the window.
  panel->editorFlags = flags;
  if (width > 0 && height > 0) panel->SetImageSize(width, height);
  panel->SendEvent(new WPopupEvent(panel));
  return panel;
}
