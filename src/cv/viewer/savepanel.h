// Save requests of the legacy image windows: an image plane, a bitmap
// plane, vectors, a lookup table or the pseudo-colour table of a window
// written back into a file, and the reporter of script parse errors.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

struct Counter_t;
struct ImageWindow_t;
class SavePanel_t;

typedef void (*SaveFunction)(SavePanel_t* request);

enum {
  SAVE_IMAGE_PLANE = 20,
  SAVE_BITMAP_PLANE = 21,
  SAVE_VECTORS = 22,
  SAVE_LUT = 23,
  SAVE_PCT = 24,
  SAVE_FLAG_VECTOR_SET = 0x10
};

// One save request. Its owner fills in the item, the target and the texts
// and calls the save function, which the kind chose.
class ZYQ_API SavePanel_t : public XOMEvObject {
 public:
  // The window's file as the target, no region, item and target 0, the
  // name "NONAME" and an empty description.
  SavePanel_t(int kind, ImageWindow_t* window);
  const char* GetClassName() const override { return "SavePanel_t"; }
  void Save() {
    if (save) save(this);
  }

  int kind;
  ImageWindow_t* window;
  bool hasRegion = false;
  int region[4] = {};  // x, y, width, height in target-file pixels
  FILE* file;
  void* monitorParent = nullptr;
  int item = 0;    // 1-based in the window's list the kind uses
  int target = 0;  // channel (kind 20) or segment; 0 asks for a new segment
  char name[9];
  char description[67] = {};
  SaveFunction save;
  Counter_t* monitor = nullptr;
  int flags = 0;
};

// A new request of the kind on the window (null: no file yet), owned by
// the caller; a kind outside 20 to 24 has no save function.
ZYQ_API SavePanel_t* CreateSavePanel(ImageWindow_t* context, int kind);

ZYQ_API void SavePanelImage(SavePanel_t* request);
ZYQ_API void SavePanelBitmap(SavePanel_t* request);
// A vector layer the window shows (item 0 is the first), or with the
// vector-set flag one of its vector sets, into a vector segment.
ZYQ_API void SavePanelVectors(SavePanel_t* request);
ZYQ_API void SavePanelLegacyVectors(SavePanel_t* request);
ZYQ_API void SavePanelLUT(SavePanel_t* request);
ZYQ_API void SavePanelPCT(SavePanel_t* request);

// 1 when the file's format exists and can create layers, else 0.
ZYQ_API int DriverCanCreateLayers(FILE* file);
// The script lexer's parse-error reporter: the text in a warning popup.
ZYQ_API void ShowScriptErrorMessage(const char* text);
