// Objects that own a file manager and a modified flag (a project is the
// one in use).
#pragma once

#include "base/render/objects/clipboard.h"
#include "platform/export/zyqapi.h"

class FMFileManager;
typedef char** StringList;

class ZYQ_API TYRNFMOwner : public CLPBDExternalizable {
 public:
  TYRNFMOwner(TYRNObject* parent, const char* name);
  ~TYRNFMOwner() override;
  const char* GetClassName() const override { return "TYRNFMOwner"; }
  void PreSerializeChildren(PTNSubTree* node) const override;
  virtual int IsModified() const { return modified; }

  FMFileManager* GetFileManager() const { return fileManager; }
  // Destroys the former manager at once and follows the new one, so that
  // a manager destroyed first leaves no dangling pointer here.
  void SetFileManager(FMFileManager* manager);
  // A new list of the paths of every entry; null when there are none.
  StringList GetFileNames() const;
  const char* GetPath() const { return path; }

 private:
  friend void SetModifiedAndNotify(TYRNFMOwner* owner, int flag);
  static void FileManagerGoneCB(XOMEvent* event);

  FMFileManager* fileManager = nullptr;
  char* path = nullptr;
  int modified = 0;
};

// Stores the flag and tells the owner's listeners (JMiscEvent); nothing
// when the owner is null or already has that value.
ZYQ_API void SetModifiedAndNotify(TYRNFMOwner* owner, int flag);
