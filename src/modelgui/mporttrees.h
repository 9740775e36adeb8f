// The trees of the port tab while a project is open: under each input port
// the project's open files with their layers of the port's kind, ticked to
// become the port's input; under each output port a Viewer item and the
// name of a new file.
#pragma once

#include <cstdio>
#include <string>

#include "wux/yxt/yxttree.h"

class FMGDBFile;
class FMLayerInfo;
class MMCPPort;

// One port: the entry it edits.
class MCPPortTI : public YXTTreeItem {
 public:
  MCPPortTI(YXTTreeItem* parent, const char* text, MMCPPort* entry);
  const char* GetClassName() const override { return "MCPPortTI"; }
  MMCPPort* GetEntry() const { return entry_; }

 private:
  MMCPPort* entry_;
};

// What sits under a port; the kind tells which.
class MCPPortChildTI : public YXTTreeItem {
 public:
  MCPPortChildTI(YXTTreeItem* parent, const char* text, int kind, int checkBox);
  const char* GetClassName() const override { return "MCPPortChildTI"; }
  int GetKind() const { return kind_; }
  // The port item above.
  MCPPortTI* GetPortItem() const;
  MMCPPort* GetEntry() const;

 private:
  int kind_;
};

// An item that can be ticked as the port's input.
class MCPPortSelectableChildTI : public MCPPortChildTI {
 public:
  using MCPPortChildTI::MCPPortChildTI;
  const char* GetClassName() const override { return "MCPPortSelectableChildTI"; }
  virtual FILE* GetFile() const = 0;
  virtual const char* GetFileName() const = 0;
  virtual int GetLayerType() const = 0;
  virtual int GetLayerNumber() const = 0;
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
};

// An open file of the project, and one of its layers.
class MCPFileTI : public MCPPortChildTI {
 public:
  MCPFileTI(YXTTreeItem* parent, FMGDBFile* file);
  ~MCPFileTI() override;
  const char* GetClassName() const override { return "MCPFileTI"; }
  FMGDBFile* GetFileEntry() const { return file_; }
  int CompareItems(YXTTreeItem* other) override;

 private:
  static void GoneCB(XOMEvent* event);
  FMGDBFile* file_;
};

class MCPFileLayerTI : public MCPPortSelectableChildTI {
 public:
  MCPFileLayerTI(YXTTreeItem* parent, FMLayerInfo* layer);
  const char* GetClassName() const override { return "MCPFileLayerTI"; }
  FILE* GetFile() const override;
  const char* GetFileName() const override;
  int GetLayerType() const override;
  int GetLayerNumber() const override;

 private:
  FMLayerInfo* layer_;
};

// The output side: the new file's name (editable) and the viewer choice.
class MCPNewFileTI : public MCPPortChildTI {
 public:
  MCPNewFileTI(YXTTreeItem* parent, const char* text);
  const char* GetClassName() const override { return "MCPNewFileTI"; }
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
  void ActionWhenNameChanged() override;
  // The text with "zyq" for a missing extension, in the user's folder
  // when it names no folder.
  std::string GetNormalisedText() const;
};

class MCPViewerTI : public MCPPortChildTI {
 public:
  explicit MCPViewerTI(YXTTreeItem* parent);
  const char* GetClassName() const override { return "MCPViewerTI"; }
  void ActionWhenChecked() override;
  void ActionWhenUnChecked() override;
};
