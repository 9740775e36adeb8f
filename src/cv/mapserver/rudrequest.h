// A map request's parameters and the handlers that serve requests: the
// parameter text after the handler name is split into name=value pairs at
// ampersands that do not begin an entity reference, so a client can send
// an XML document as a value.
#pragma once

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/containers.h"
#include "platform/export/zyqapi.h"

struct RUDConnection;
typedef char** StringList;

class ZYQ_API RUDParameter : public TYRNObject {
 public:
  // Takes ownership of both texts (heap, freed with std::free); either may
  // be null.
  RUDParameter(char* name, char* value);
  ~RUDParameter() override;
  const char* GetClassName() const override { return "RUDParameter"; }

  const char* GetName() const { return name; }
  const char* GetValue() const { return value; }

 private:
  char* name;
  char* value;
};

class ZYQ_API RUDRequest {
 public:
  RUDRequest(const char* parameterText, const char* hostName, int port);
  virtual ~RUDRequest();
  RUDRequest(const RUDRequest&) = delete;
  RUDRequest& operator=(const RUDRequest&) = delete;

  // The first value whose name matches without case; null when none or
  // when it has no value. Valid while the request lives.
  const char* GetParameter(const char* name) const;
  // That value split at commas (the caller destroys the list), or null.
  StringList GetParameterList(const char* name) const;
  const char* GetHostName() const { return hostName; }
  int GetPort() const { return port; }
  int GetParameterCount() const { return parameters.GetCount(); }
  RUDParameter* GetParameterAt(int index) const;

 private:
  XOMArray parameters;
  char* hostName;
  int port;
};

class ZYQ_API RUDHandler : public TYRNObject {
 public:
  RUDHandler(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "RUDHandler"; }

  virtual void Handle(RUDRequest* request, RUDConnection* connection) = 0;
};

// Makes a real handler (no parent, the given name) the first time its
// proxy is asked. The module of each real handler installs its maker; a
// proxy without one answers nothing.
typedef RUDHandler* (*RUDHandlerMaker)(const char* name);
RUDHandlerMaker RUDSetImageHandlerMaker(RUDHandlerMaker maker);
RUDHandlerMaker RUDSetFeatureHandlerMaker(RUDHandlerMaker maker);

class ZYQ_API WMTHandlerProxy : public RUDHandler {
 public:
  WMTHandlerProxy(TYRNObject* parent, const char* name);
  ~WMTHandlerProxy() override;
  const char* GetClassName() const override { return "WMTHandlerProxy"; }
  void Handle(RUDRequest* request, RUDConnection* connection) override;

 private:
  RUDHandler* handler = nullptr;
};

class ZYQ_API LFIHandlerProxy : public RUDHandler {
 public:
  LFIHandlerProxy(TYRNObject* parent, const char* name);
  ~LFIHandlerProxy() override;
  const char* GetClassName() const override { return "LFIHandlerProxy"; }
  void Handle(RUDRequest* request, RUDConnection* connection) override;

 private:
  RUDHandler* handler = nullptr;
};

// How many parameters the text holds, split as RUDRequest splits it but
// without making them, so that a request of too many can be refused
// before it costs anything; 0 for a null text.
ZYQ_API int64_t RUDCountParameters(const char* parameterText);

// A heap copy of the text without blanks and commas (the caller frees it
// with std::free): the name clients give a layer.
ZYQ_API char* StripBlanksAndCommas(const char* text);
