// XOMCmdLine: a command line split into options, each with the values that
// follow it. The program name opens the first option, which collects the
// values before the first real option.
#pragma once

#include "base/xom/containers.h"
#include "base/xom/object.h"
#include "platform/export/zyqapi.h"

typedef char** StringList;

class ZYQ_API XOMCmdLineOption : public XOMObject {
 public:
  // Takes a copy of the name (with its leading minus) and the values
  // joined with "|".
  XOMCmdLineOption(const char* name, const char* joinedValues);
  XOMCmdLineOption(const XOMCmdLineOption&) = delete;
  XOMCmdLineOption& operator=(const XOMCmdLineOption&) = delete;
  ~XOMCmdLineOption() override;

  const char* GetClassName() const override { return "Option"; }

  char* name;
  StringList values;  // null when there are none
  int count;
};

class ZYQ_API XOMCmdLine : public XOMObject {
 public:
  XOMCmdLine(int argc, char** argv);
  // Split at blanks.
  explicit XOMCmdLine(const char* text);
  XOMCmdLine(const XOMCmdLine&) = delete;
  XOMCmdLine& operator=(const XOMCmdLine&) = delete;
  ~XOMCmdLine() override;

  const char* GetClassName() const override { return "XOMCmdLine"; }

  // Option names are compared ignoring case, the minus included.
  int Exist(const char* name) const;
  // The number of values of the option; 0 when there is none.
  int Count(const char* name) const;
  // The value at the index, or the default when the option is missing or
  // has no value there.
  int GetInt(const char* name, int defaultValue, int index = 0) const;
  double GetFloat(const char* name, double defaultValue, int index = 0) const;
  const char* GetString(const char* name, const char* defaultValue, int index = 0) const;

 private:
  void Split(int argc, char** argv);
  const XOMCmdLineOption* Find(const char* name) const;
  const char* Value(const char* name, int index) const;

  XOMArray options_;
};
