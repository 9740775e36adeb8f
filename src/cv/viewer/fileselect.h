// The context database selector: the file selector that chooses a data
// file for a context, with the hand-over of missing files to the creation
// manager and the raw definition of files no driver recognises; and the
// File Utility's entry for requests that name no context.
#pragma once

#include <cstdio>

#include "base/low/stringlist.h"
#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class WUXFileSelector;
class WUXRadioManager;
class WUXTextField;
class WUXWindow;

// One per context, kept among the context's attached objects.
class ZYQ_API FileSelect_t : public XOMEvObject {
 public:
  FileSelect_t() = default;
  ~FileSelect_t() override;
  FileSelect_t(const FileSelect_t&) = delete;
  FileSelect_t& operator=(const FileSelect_t&) = delete;
  const char* GetClassName() const override { return "FileSelect_t"; }

  static void SelectCB(XOMEvent* event);
  static void SelectorPopdownCB(XOMEvent* event);
  static void ShowCB(XOMEvent* event);
  static void FileChangeCB(XOMEvent* event);

  // The data set chosen for the context, or the plain file while its raw
  // definition is pending.
  FILE* file = nullptr;
  // 1 while file is the pending plain file.
  int plain = 0;
  Context_t* context = nullptr;
  // Raw definition: 0 pixel, 1 line, 2 band; 1 8U, 2 16S, 3 16U, 4 32R.
  int interleaving = 0;
  int dataType = 1;
  WUXFileSelector* selector = nullptr;
  WUXWindow* rawPanel = nullptr;
  WUXTextField *headerField = nullptr, *pixelsField = nullptr, *linesField = nullptr, *channelsField = nullptr;
  WUXRadioManager *interleavingChoice = nullptr, *dataTypeChoice = nullptr, *byteOrderChoice = nullptr;
  int shown = 0;
  int mode = 0;
};

// Buttons and menu items: the event's target is the context, its data the
// mode (0 open, 1 also offer to create a missing .zyq or .shp file, 2 hand
// a missing file to the creation manager).
ZYQ_API void ContextDatabaseSelectCB(XOMEvent* event);
// Finds or makes the context's record and shows its selector.
ZYQ_API FileSelect_t* OpenContextDatabaseSelector(Context_t* context, int mode);
// The channel names of an HDF data set ("%s:hdf4:%s"), from its metadata;
// a new list the caller destroys.
ZYQ_API StringList ListHDFChannels(FILE* file);
// The File Utility for the event's target when that is a context, else
// for the default context or "FUtilityDefault".
ZYQ_API void FileBrowserRequestCB(XOMEvent* event);

// The raw definition panel of a record ("Raw File Definition") and its
// handlers.
ZYQ_API void CreateRawPanel(FileSelect_t* record);
ZYQ_API void RawPanelAcceptCB(XOMEvent* event);
ZYQ_API void RawPanelCancelCB(XOMEvent* event);
ZYQ_API void RawNumberFieldCB(XOMEvent* event);
