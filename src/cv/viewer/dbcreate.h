// The new file creation manager: the file type selector, the creation
// panels of the formats it leads to (the native raster panel among them),
// and the hand-over of every file it creates to its context.
#pragma once

#include <cstdio>
#include <string>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class DBGenericCreatePanel;
struct DBFormatPanel;
class DBSizeMan;
class GeoEdit_t;
class Georef_t;
class WUXOptionMenu;
class WUXParent;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

// One manager per context (kept among the context's attached objects), or
// one for the whole program.
class ZYQ_API DBCreate_t : public XOMEvObject {
 public:
  enum { kFormats = 200 };
  DBCreate_t() = default;
  ~DBCreate_t() override;
  DBCreate_t(const DBCreate_t&) = delete;
  DBCreate_t& operator=(const DBCreate_t&) = delete;
  const char* GetClassName() const override { return "DBCreate_t"; }

  Context_t* context = nullptr;
  WUXWindow* typeSelector = nullptr;
  WUXWindow* panels[kFormats] = {};
  std::string name;
  int format = 3;
  int pixels = 512, lines = 512;
  // [1] 8-bit unsigned, [2] 16-bit signed, [3] 16-bit unsigned, [4] real.
  int channels[11] = {0, 1};
  std::string description;
  Georef_t* georef = nullptr;
  WUXTextField* nameField = nullptr;
  int nameGiven = 0;
  GeoEdit_t* geoEdits[kFormats] = {};
  // The kind the selector was built for, its choices and the two menus of
  // further formats with the format number of each entry.
  int kind = 0;
  WUXRadioManager* typeChoice = nullptr;
  WUXOptionMenu* otherVector = nullptr;
  WUXOptionMenu* otherRaster = nullptr;
  // The native panel's fields, in the order of kChannelFields for the
  // counts, its layout menu and its size control.
  WUXTextField *fileField = nullptr, *facilityField = nullptr, *descriptionField = nullptr;
  WUXTextField* channelFields[4] = {};
  WUXOptionMenu* layoutMenu = nullptr;
  DBSizeMan* sizeControl = nullptr;
  // The generic panel of each format and the fields of the Erdas and Sun
  // raster panels; the Erdas panel's 16-bit flag.
  DBGenericCreatePanel* genericPanels[kFormats] = {};
  DBFormatPanel* formatPanels[kFormats] = {};
  int erdas16 = 0;
};

// The generic panel of a format, built from its driver record.
class ZYQ_API DBGenericCreatePanel : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "DBGenericCreatePanel"; }

  DBCreate_t* manager = nullptr;
  int format = 0;
  WUXWindow* window = nullptr;
  WUXTextField* nameField = nullptr;
  WUXRadioManager* dataTypes = nullptr;
  WUXTextField* channelsField = nullptr;
  WUXTextField* optionsField = nullptr;
  DBSizeMan* sizeControl = nullptr;
  int dataType = 1;
  int channels = 1;
};

// The fields of a format's own panel.
struct ZYQ_API DBFormatPanel {
  WUXWindow* window = nullptr;
  WUXTextField *nameField = nullptr, *pixelsField = nullptr, *linesField = nullptr, *channelsField = nullptr;
  WUXRadioManager* fileType = nullptr;
};

// Finds or makes the manager of the context (null: the program's own),
// takes the name (null: "untitled.zyq") and shows the type selector of the
// kind (1 raster, 2 vector, else all formats).
ZYQ_API DBCreate_t* OpenCreationManager(Context_t* context, const char* name, int kind);
// The manager of the context, or the program's, when one exists.
ZYQ_API DBCreate_t* FindCreationManager(Context_t* context);
// The File Utility's "New..." item: the event's target is the context.
ZYQ_API void NewFileCB(XOMEvent* event);
// The type selector's OK; the cancel of the selector and of every panel.
ZYQ_API void CreateFromTypeCB(DBCreate_t* manager);
ZYQ_API void CreationCancelCB(DBCreate_t* manager);
// The end of every creation: the file flushed, the windows down and the
// file handed to the context (the reference with it).
ZYQ_API void NotifyCreated(DBCreate_t* manager, FILE* file);

// The generic panel of the manager's format, the Erdas LAN/GIS and the Sun
// raster panels, and their Create buttons.
ZYQ_API void ShowGenericPanel(DBCreate_t* manager);
ZYQ_API void GenericCreateCB(DBGenericCreatePanel* panel);
ZYQ_API void ShowErdasPanel(DBCreate_t* manager);
ZYQ_API void ErdasCreateCB(DBCreate_t* manager);
ZYQ_API void ShowSunPanel(DBCreate_t* manager);
ZYQ_API void SunCreateCB(DBCreate_t* manager);

// What every creation panel shares (not exported): the window with its
// Create, Cancel and Help buttons in the manager's slot of the format, and
// a text field with its label beside it.
WUXWindow* DBCreatePanelFrame(DBCreate_t* manager, int format, const std::string& name, const std::string& title);
WUXTextField* DBCreateLabelledField(WUXParent* parent, const char* labelName, const char* label, const char* name,
                                    int chars);

// The native raster file panel ("ZYQDSK File Creation") and its Create.
ZYQ_API void ShowZyqdskPanel(DBCreate_t* manager);
ZYQ_API void ZyqdskCreateCB(DBCreate_t* manager);
// The native file's size in MB for the channel counts (8U, 16S, 16U, 32R)
// and image size: each line rounded up past a multiple of 512 bytes, and
// the header's 64 kB.
ZYQ_API double ZyqdskSizeEstimate(const int counts[4], int pixels, int lines);
