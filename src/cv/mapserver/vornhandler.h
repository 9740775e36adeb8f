// The map server's script command: a command line of the script language
// run in a session of its own, answered "200", or "400" and the error.
//
// Safe by default: a command runs only when the user allows scripts
// ("WebServerAllowScripts" True) and the client is on this machine; any
// other request is answered "400" with the reason and runs nothing.
#pragma once

#include "cv/mapserver/rudrequest.h"
#include "platform/export/zyqapi.h"

class ZYQ_API VORNHandler : public RUDHandler {
 public:
  VORNHandler(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "VORNHandler"; }
  void Handle(RUDRequest* request, RUDConnection* connection) override;
};
