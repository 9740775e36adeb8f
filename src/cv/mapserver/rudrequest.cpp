// Splitting a request's parameter text into name=value pairs (or only counting them), the request's look-ups, and the
// image and feature handler proxies that make the real handler on first use.
#include "cv/mapserver/rudrequest.h"

#include <strings.h>

#include <cstddef>
#include <cstdint>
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
// part of an XML document the client sends, not a separator. Only the
// first semicolon within five characters can make one, so the look never
// goes further: a text of many ampersands and no semicolon is split in
// one pass, not searched to its end at every ampersand.
int StartsEntity(const char* ampersand) {
  ptrdiff_t distance = 1;
  while (distance <= 5 && ampersand[distance] && ampersand[distance] != ';') distance++;
  if (distance > 5 || ampersand[distance] != ';') return 0;
  const char* after = ampersand + 1;
  switch (distance) {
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

// Calls piece(begin, end) for each parameter of the text, in order.
template <class Piece>
void SplitParameters(const char* text, Piece piece) {
  const char* start = text;
  for (const char* p = std::strchr(start, '&'); p; p = std::strchr(p + 1, '&')) {
    if (StartsEntity(p)) continue;
    piece(start, p);
    start = p + 1;
  }
  piece(start, start + std::strlen(start));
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
  SplitParameters(parameterText,
                  [this](const char* begin, const char* end) { parameters.Add(ParsePiece(begin, end)); });
}

int64_t RUDCountParameters(const char* parameterText) {
  int64_t count = 0;
  if (parameterText) SplitParameters(parameterText, [&count](const char*, const char*) { count++; });
  return count;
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
