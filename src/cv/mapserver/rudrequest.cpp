// Splitting a request's parameter text into name=value pairs, the request's look-ups, and the image and feature
// handler proxies that make the real handler on first use.
#include "cv/mapserver/rudrequest.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/low/utilities.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

RUDHandlerMaker gImageMaker = nullptr;
RUDHandlerMaker gFeatureMaker = nullptr;

void RegisterClasses() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  TYRNRegistry* registry = GetTYRNRegistry();
  registry->RegisterClass(nullptr, "RUDHandler", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "RUDParameter", "TYRNObject", nullptr);
  registry->RegisterClass(nullptr, "WMTHandlerProxy", "RUDHandler", nullptr);
  registry->RegisterClass(nullptr, "LFIHandlerProxy", "RUDHandler", nullptr);
}

char* CopyRange(const char* begin, const char* end) {
  std::string text(begin, end);
  return _HString(text.c_str());
}

// An ampersand that starts "&lt;", "&gt;", "&amp;", "&apos;", "&quot;" or
// a numeric reference of up to three digits stays in the value: it is
// part of an XML document the client sends, not a separator.
int StartsEntity(const char* ampersand) {
  const char* semicolon = std::strchr(ampersand, ';');
  if (!semicolon) return 0;
  const char* after = ampersand + 1;
  switch (semicolon - ampersand) {
    case 3:
      return strncasecmp(after, "lt", 2) == 0 || strncasecmp(after, "gt", 2) == 0 || *after == '#';
    case 4:
      return std::strncmp(after, "amp", 3) == 0 || *after == '#';
    case 5:
      return std::strncmp(after, "apos", 4) == 0 || std::strncmp(after, "quot", 4) == 0 || *after == '#';
    default:
      return 0;
  }
}

RUDParameter* ParsePiece(const char* begin, const char* end) {
  while (begin < end && *begin == '=') begin++;
  const char* nameEnd = begin;
  while (nameEnd < end && *nameEnd != '=') nameEnd++;
  char* name = begin < nameEnd ? CopyRange(begin, nameEnd) : nullptr;
  char* value = nameEnd < end ? CopyRange(nameEnd + 1, end) : nullptr;
  return new RUDParameter(name, value);
}

// Makes the real handler on the first request and passes every request on.
void Forward(RUDHandler** handler, RUDHandlerMaker maker, const char* name, RUDRequest* request,
             RUDConnection* connection) {
  if (!*handler && maker) *handler = maker(name);
  if (*handler) (*handler)->Handle(request, connection);
}

}  // namespace

RUDParameter::RUDParameter(char* name, char* value) : TYRNObject(nullptr, "RUDParameter"), name(name), value(value) {
  RegisterClasses();
}

RUDParameter::~RUDParameter() {
  std::free(name);
  std::free(value);
}

RUDRequest::RUDRequest(const char* parameterText, const char* hostName, int port)
    : hostName(_HString(hostName)), port(port) {
  if (!parameterText) return;
  const char* start = parameterText;
  for (const char* p = std::strchr(start, '&'); p; p = std::strchr(p + 1, '&')) {
    if (StartsEntity(p)) continue;
    parameters.Add(ParsePiece(start, p));
    start = p + 1;
  }
  parameters.Add(ParsePiece(start, start + std::strlen(start)));
}

RUDRequest::~RUDRequest() {
  std::free(hostName);
  for (int i = 0; i < parameters.GetCount(); i++) GetParameterAt(i)->DestroyNow();
}

RUDParameter* RUDRequest::GetParameterAt(int index) const { return static_cast<RUDParameter*>(parameters[index]); }

const char* RUDRequest::GetParameter(const char* name) const {
  if (!name) return nullptr;
  for (int i = 0; i < parameters.GetCount(); i++) {
    RUDParameter* parameter = GetParameterAt(i);
    if (parameter->GetName() && strcasecmp(parameter->GetName(), name) == 0) return parameter->GetValue();
  }
  return nullptr;
}

StringList RUDRequest::GetParameterList(const char* name) const {
  const char* value = GetParameter(name);
  return value ? TokenizeDelim(value, ",") : nullptr;
}

RUDHandler::RUDHandler(TYRNObject* parent, const char* name) : TYRNObject(parent, name) { RegisterClasses(); }

RUDHandlerMaker RUDSetImageHandlerMaker(RUDHandlerMaker maker) {
  RUDHandlerMaker former = gImageMaker;
  gImageMaker = maker;
  return former;
}

RUDHandlerMaker RUDSetFeatureHandlerMaker(RUDHandlerMaker maker) {
  RUDHandlerMaker former = gFeatureMaker;
  gFeatureMaker = maker;
  return former;
}

WMTHandlerProxy::WMTHandlerProxy(TYRNObject* parent, const char* name) : RUDHandler(parent, name) {}

WMTHandlerProxy::~WMTHandlerProxy() {
  if (handler) handler->DestroyNow();
}

void WMTHandlerProxy::Handle(RUDRequest* request, RUDConnection* connection) {
  Forward(&handler, gImageMaker, "Image", request, connection);
}

LFIHandlerProxy::LFIHandlerProxy(TYRNObject* parent, const char* name) : RUDHandler(parent, name) {}

LFIHandlerProxy::~LFIHandlerProxy() {
  if (handler) handler->DestroyNow();
}

void LFIHandlerProxy::Handle(RUDRequest* request, RUDConnection* connection) {
  Forward(&handler, gFeatureMaker, "FeatureInfo", request, connection);
}

char* StripBlanksAndCommas(const char* text) {
  std::string kept;
  for (const char* p = text ? text : ""; *p; p++)
    if (*p != ' ' && *p != ',') kept.push_back(*p);
  return _HString(kept.c_str());
}
