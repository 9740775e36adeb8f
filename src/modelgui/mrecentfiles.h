// The five recent model files of the canvas's File menu, kept across
// sessions in the preferences, and the model list files the editor reads
// and writes.
#pragma once

#include <string>
#include <vector>

#include "base/xom/events.h"

class ModelApp;
class WUXElement;
class WUXParent;

class RMFLManager : public XOMEvObject {
 public:
  enum { kCount = 5 };
  explicit RMFLManager(ModelApp* app);
  ~RMFLManager() override;
  RMFLManager(const RMFLManager&) = delete;
  RMFLManager& operator=(const RMFLManager&) = delete;
  const char* GetClassName() const override { return "RMFLManager"; }

  // The menu items shown for the entries; writes the entries that are set
  // to their preference keys.
  void UpdateMenuList();
  // The current model's file moves to the front, or enters it.
  void FileOpened();
  // Entry n (0 the newest) as its menu item chooses it.
  void Select(int n);
  const std::string& GetEntry(int n) const { return entries_[n]; }
  WUXElement* GetItem(int n) const { return items_[n]; }

 private:
  friend RMFLManager* AddRecentFileList(WUXParent* menu, ModelApp* app);
  static void FileOpenedCB(XOMEvent* event);
  static void MenuSelectCB(XOMEvent* event);
  static void AppGoneCB(XOMEvent* event);
  static void ItemGoneCB(XOMEvent* event);
  void MoveToFront(const std::string& name);

  ModelApp* app_;
  WUXElement* items_[kCount] = {};
  std::string entries_[kCount];
};

// A model file's path as the editor's lists show it: abbreviated to 32
// characters.
std::string AbbreviatedModelPath(const std::string& path);

// Makes the manager and its five items at this place of the menu, with the
// entries of the preference keys "RecentModelFile-1" to "-5".
RMFLManager* AddRecentFileList(WUXParent* menu, ModelApp* app);

// The model file names of a model list file: after the header line "MODEL
// LIST" (its first nine characters, any case), empty and "!" lines
// skipped. A line before the header is asked about with `ask`, which
// answers 0 to give up; null gives up. Lines of any length are kept whole.
// False when the file cannot be read or was given up.
bool ReadModelListFile(const char* path, int (*ask)(), std::vector<std::string>* names);
bool WriteModelListFile(const char* path, const std::vector<std::string>& names);
