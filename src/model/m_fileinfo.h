// Layers of a file as the user picks them: a descriptor with a listing line
// and a key that encodes the layer in a selection text, and a listing of a
// file's channels and segments grouped by layer type.
#pragma once

#include "base/xom/containers.h"
#include "base/xom/object.h"

#include <cstdio>
#include <string>

class MLayerInfo : public XOMObject {
 public:
  MLayerInfo(int type, int number, const char* typeText, const char* name, const char* description);
  // From a key; a null separator is "^".
  MLayerInfo(const char* key, const char* separator);
  ~MLayerInfo() override;
  const char* GetClassName() const override { return "MLayerInfo"; }

  void SetSeparator(const char* text);
  int GetLayerType() const { return type_; }
  int GetLayerNumber() const { return number_; }
  const char* GetTypeText() const { return Text(typeText_); }
  const char* GetName() const { return Text(name_); }
  const char* GetDescription() const { return Text(description_); }
  const char* GetListing() const { return listing_.c_str(); }
  const char* GetSeparator() const { return separator_.c_str(); }
  const char* GetKey() const { return key_.c_str(); }

 private:
  struct Optional {
    bool set = false;
    std::string text;
  };
  static const char* Text(const Optional& o) { return o.set ? o.text.c_str() : nullptr; }
  void BuildListing();
  void BuildKey();

  int type_ = 0;
  int number_ = 0;
  Optional typeText_, name_, description_;
  std::string listing_;
  std::string separator_ = "^";
  std::string key_;
};

class MFileInfo : public XOMObject {
 public:
  explicit MFileInfo(const char* fileName);
  explicit MFileInfo(FILE* fp);
  ~MFileInfo() override;
  const char* GetClassName() const override { return "MFileInfo"; }

  void SetFileName(const char* name);
  const char* GetFileName() const { return name_.c_str(); }
  int Open();
  void Close();
  int Load();
  // A new array of the descriptors of the type (1: all); the caller frees
  // the array, not its descriptors.
  XOMArray* GetLayerInfos(int type) const;
  int CountLayerInfos(int type) const;
  void Clear();

 private:
  void ListChannels();
  void ListSegments(int type);

  std::string name_;
  FILE* fp_ = nullptr;
  XOMArray all_;
  XOMArray groups_;
};
