// The model editor's preference window and its canvas, window and model
// pages: each control acts on the current canvas or model at once, Accept
// keeps what is in force and Cancel restores what the pages recorded.
#pragma once

#include <string>

#include "base/xom/events.h"

class MCanvas;
class MModel;
class ModelApp;
class MPipePortColour;
class WUXElement;
class WUXParent;
class WUXWindow;
class YXTTabControl;

// What the three pages share: their app, area, tab and the building of
// their framed areas of label and control rows.
class MPreferencePage : public XOMEvObject {
 public:
  MPreferencePage(ModelApp* app, WUXParent* area, int tab);
  ~MPreferencePage() override;
  MPreferencePage(const MPreferencePage&) = delete;
  MPreferencePage& operator=(const MPreferencePage&) = delete;
  virtual void Update() = 0;
  virtual void Default() = 0;
  virtual void Close() = 0;
  virtual void Cancel() = 0;
  void SetTabControl(YXTTabControl* tabs) { tabs_ = tabs; }
  // The page's element by name, or null.
  WUXElement* Find(const char* name) const;

 protected:
  MCanvas* Canvas() const;
  MModel* Model() const;
  void SetLabelWidth(const char* const* texts, int count);
  WUXParent* StartArea(const char* name, const char* title);
  void AddRow(const char* labelName, const char* labelText, WUXElement* control);
  WUXElement* AddCheck(const char* name, XOMEventCallback handler, void* data);
  WUXElement* AddColours(const char* name, XOMEventCallback handler, void* data);
  WUXElement* AddField(const char* name, int columns, XOMEventCallback handler);
  void AddDefault(const char* buttonName);
  void Listen(XOMEvObject* source, int code);
  void StopListening();
  void Redraw() const;
  static void UpdateCB(XOMEvent* event);
  static void DefaultCB(XOMEvent* event);
  static void SourceGoneCB(XOMEvent* event);

  ModelApp* app_;
  WUXParent* area_;
  WUXParent* current_ = nullptr;
  YXTTabControl* tabs_ = nullptr;
  int tab_;
  int labelWidth_ = 0;
  int y_ = 0, rowY_ = 0;
  XOMEvObject* sources_[3] = {};
};

// A size or spacing typed into a field: an empty text is told with `need`;
// otherwise the leading digits' value (0 without any) is written back and
// must lie in [low, high], else `invalid` is told. 1 when it passed.
int MCheckIntegerField(WUXElement* field, int low, int high, const char* need, const char* invalid, int* value);
int MCheckDecimalField(WUXElement* field, double low, double high, const char* need, const char* invalid,
                       double* value);

class MCanvasPreference : public MPreferencePage {
 public:
  MCanvasPreference(ModelApp* app, WUXParent* area);
  ~MCanvasPreference() override;
  const char* GetClassName() const override { return "MCanvasPreference"; }
  void ArrangeComponents();
  void Update() override;
  void Default() override;
  void Close() override;
  void Cancel() override;
  int CheckXAxis(int* value);
  int CheckYAxis(int* value);
  int CheckDoubleClick(double* value);
  void KeyPressGrid();
  void KeyPress();

 private:
  static void GridFieldCB(XOMEvent* event);
  static void DoubleClickFieldCB(XOMEvent* event);
  static void BoxCB(XOMEvent* event);
  int snap_ = 0, grid_ = 0, gridX_ = 16, gridY_ = 16;
  std::string background_ = "Grey", gridColour_ = "Blue";
  double doubleClick_ = 0.25;
};

class MWindowPreference : public MPreferencePage {
 public:
  MWindowPreference(ModelApp* app, WUXParent* area);
  ~MWindowPreference() override;
  const char* GetClassName() const override { return "MWindowPreference"; }
  void ArrangeComponents();
  void Update() override;
  void Default() override;
  void Close() override;
  void Cancel() override;
  int CheckXWindow(int* value);
  int CheckYWindow(int* value);
  int CheckCacheXWindow(int* value);
  int CheckCacheYWindow(int* value);
  void Geometry();
  void SetCacheWindowSize();

 private:
  static void SizeFieldCB(XOMEvent* event);
  static void CacheFieldCB(XOMEvent* event);
  static void BoxCB(XOMEvent* event);
  void SetBoxes(int buttonBar, int status, int bounds);
  int buttonBar_ = 1, status_ = 1, bounds_ = 1, width_ = 600, height_ = 400;
};

class MGeneralPreference : public MPreferencePage {
 public:
  MGeneralPreference(ModelApp* app, WUXParent* area);
  ~MGeneralPreference() override;
  const char* GetClassName() const override { return "MGeneralPreference"; }
  void OpenWindow();
  void Update() override;
  void Default() override;
  void Close() override;
  void Cancel() override;
  static void HandleEnableParameterCB(XOMEvent* event);
  void ReopenControlPanels();

 private:
  static void BoxCB(XOMEvent* event);
  void SetColours(int module, int selection, int pipe);
  int iconVisible_ = 1, compact_ = 0, level_ = 0;
  int moduleColour_ = 1, moduleSelection_ = 5, pipeSelection_ = 5;
};

class MMainPreference : public XOMEvObject {
 public:
  explicit MMainPreference(ModelApp* app);
  ~MMainPreference() override;
  MMainPreference(const MMainPreference&) = delete;
  MMainPreference& operator=(const MMainPreference&) = delete;
  const char* GetClassName() const override { return "MMainPreference"; }
  void OpenWindow();
  void Close();
  void Cancel();
  void CloseWindow();
  void DeleteTabPages();
  WUXWindow* GetWindow() const { return window_; }
  YXTTabControl* GetTabControl() const { return tabs_; }
  MCanvasPreference* GetCanvasPage() const { return canvas_; }
  MWindowPreference* GetWindowPage() const { return windowPage_; }
  MGeneralPreference* GetGeneralPage() const { return general_; }
  MPipePortColour* GetColourPage() const { return colour_; }
  // Installs itself as the application's preference window.
  static void Install(ModelApp* app);

 private:
  static void CloseCB(XOMEvent* event);
  static void CancelCB(XOMEvent* event);
  static void CloseWindowCB(XOMEvent* event);
  ModelApp* app_;
  WUXWindow* window_ = nullptr;
  WUXParent* tabArea_ = nullptr;
  YXTTabControl* tabs_ = nullptr;
  MCanvasPreference* canvas_ = nullptr;
  MWindowPreference* windowPage_ = nullptr;
  MGeneralPreference* general_ = nullptr;
  MPipePortColour* colour_ = nullptr;
};
