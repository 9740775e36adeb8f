// The script command handler: checking that scripts are allowed and the client is local, running the command in
// its own session and answering with the outcome.
#include "cv/mapserver/vornhandler.h"

#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/netlink.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnwriter.h"
#include "cv/mapmodel/messagecentre.h"
#include "cv/mapserver/webserver.h"
#include "cv/shellbase/scriptrun.h"

namespace {

void RegisterClassOnce() {
  static int registered = 0;
  if (registered) return;
  registered = 1;
  GetTYRNRegistry()->RegisterClass(nullptr, "VORNHandler", "RUDHandler", nullptr);
}

// Whether the peer of the link is this machine: only a program of the
// user's own may have the user's scripts run.
int FromLoopback(FILE* client) {
  char address[64] = {};
  if (!client || !NETPeerAddress(client, address, sizeof address)) return 0;
  return std::strncmp(address, "127.", 4) == 0;
}

const char* ErrorText(const VORNRunnerHooks* hooks, VORNSession* session) {
  const char* text = hooks->lastErrorText ? hooks->lastErrorText(session) : nullptr;
  return text ? text : "";
}

}  // namespace

VORNHandler::VORNHandler(TYRNObject* parent, const char* name) : RUDHandler(parent, name) { RegisterClassOnce(); }

void VORNHandler::Handle(RUDRequest* request, RUDConnection* connection) {
  TYRNSocketWriter writer(connection ? connection->client : nullptr);
  if (!WebServerScriptsAllowed() || !FromLoopback(connection ? connection->client : nullptr)) {
    writer.Write("400Script commands are not allowed on this server");
    PostMessageF("@RUD-Scripts-Refused:Script command refused: scripts are not allowed for this client");
    return;
  }
  const char* command = request->GetParameter("VORNCMD");
  const VORNRunnerHooks* hooks = VORNGetRunnerHooks();
  if (!command) {
    writer.Write("400Parameter VORNCMD is missing");
    PostMessageF("@RUD-Missing-Param:Parameter %s is missing", "VORNCMD");
    return;
  }
  if (!hooks || !hooks->createSession || !hooks->parseProcedure || !hooks->runProtected) {
    writer.Write("400No script interpreter");
    return;
  }
  const std::string text = command;
  PostMessageF("Processing request");
  VORNSession* former = hooks->currentSession ? hooks->currentSession() : nullptr;
  VORNSession* session = nullptr;
  int pushed = 0;
  int answered = 0;
  auto finish = [&] {
    if (pushed && hooks->popContext) hooks->popContext();
    if (session && hooks->destroySession) hooks->destroySession(session);
    if (former && hooks->selectSession) hooks->selectSession(former);
  };
  const int clean = IMPTrapCallHere([&] {
    session = hooks->createSession("CommandLine");
    hooks->selectSession(session);
    hooks->pushContext(71);
    pushed = 1;
    IMPFatalScope trappable(0);
    hooks->setSourceText(text.c_str());
    if (VORNNode* procedure = hooks->parseProcedure("Web Server")) {
      hooks->runProtected(procedure);
      hooks->destroySymbolEntry(procedure);
    }
    if (hooks->getStatus && hooks->getStatus(session)) {
      const std::string error = ErrorText(hooks, session);
      writer.Write(("400" + error).c_str());
      answered = 1;
      PostMessageF("Error processing request");
      PostMessageF("%s", error.c_str());
    } else {
      writer.Write("200");
      answered = 1;
    }
  });
  if (!clean) {
    if (!answered) writer.Write("400");
    PostMessageF("Error processing request");
    if (session && hooks->getStatus && hooks->getStatus(session)) PostMessageF("%s", ErrorText(hooks, session));
    finish();
    return;
  }
  finish();
  PostMessageF("Processing completed");
}
