// The File Utility's add channels panel ("Add Image Channels to: ..."):
// empty channels of the four data types appended to the context's file;
// and the entry point that opens it on a file of the caller's.
#pragma once

#include <cstdio>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

class Context_t;
class WUXElement;
class WUXLabel;
class WUXTextField;
class WUXWindow;

// The file's channels per data type: counts[1] 8-bit unsigned, [2] 16-bit
// signed, [3] 16-bit unsigned, [4] 32-bit real ([0] unused); all 0
// without a file.
ZYQ_API void CountChannelsByType(FILE* file, int counts[5]);

class ZYQ_API FBAdd : public XOMEvObject {
 public:
  explicit FBAdd(Context_t* context);
  ~FBAdd() override;
  const char* GetClassName() const override { return "FBAdd"; }

  WUXWindow* GetWindow() const { return window; }
  Context_t* GetContext() const { return context; }
  // The count field of a data type (1 to 4) and the label of its existing
  // channels.
  WUXTextField* GetCountField(int dataType) const;
  WUXLabel* GetExistingLabel(int dataType) const;
  WUXElement* GetAddButton() const { return addButton; }
  void Refresh();
  // The add button: 1 when every asked channel was added.
  int AddChannels();
  void Close();

 private:
  static void RefreshCB(XOMEvent* event);
  static void ContextGoneCB(XOMEvent* event);
  static void ButtonCB(XOMEvent* event);
  static void CountCB(XOMEvent* event);
  void CallbacksOnContext(int add);

  Context_t* context = nullptr;
  WUXWindow* window = nullptr;
  WUXTextField* fields[4] = {};
  WUXLabel* existing[4] = {};
  WUXLabel* toAdd = nullptr;
  WUXElement* addButton = nullptr;
};

// Makes the panel on the context when there is none (an existing panel
// keeps its context), raises and refreshes it.
ZYQ_API FBAdd* OpenAddChannelsPanel(Context_t* context);
// The panel while it exists, else null.
ZYQ_API FBAdd* GetAddChannelsPanel();
// "FAddContext": binds the file (null unbinds) and opens the panel on it.
ZYQ_API void AddChannelsFileUtility(FILE* file);
