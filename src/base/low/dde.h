// Conversations with other programs (DDE client and server bookkeeping)
// and program groups of the desktop menu.
//
// Conversations go through a transport. The platform's own transport finds
// no peers: every connect fails and a service cannot be registered, so
// callers see the same failures as when the other program is not running.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <string>

// A client conversation; shared by every connect of the same service and
// topic (case ignored) until the last matching disconnect.
struct IMPDdeConversation {
  IMPDdeConversation* next;
  char* service;
  char* topic;
  uintptr_t conversation;
  int users;
};

// What a registered service answers: for a request `data`/`size` receive
// a new buffer (freed with free()); for an execute they are null.
typedef int (*IMPDdeHandler)(uintptr_t conversation, const char* service, const char* topic, const char* text,
                             void** data, int* size);

struct IMPDdeService {
  char* service;
  char* topic;
  uintptr_t serviceHandle;
  uintptr_t topicHandle;
  IMPDdeHandler handler;
};

// The channel conversations travel through. Failures give the transport's
// error number.
class IMPDdeTransport {
 public:
  virtual ~IMPDdeTransport() = default;
  virtual bool Connect(const char* service, const char* topic, uintptr_t* conversation, int* error) = 0;
  virtual void Disconnect(uintptr_t conversation) = 0;
  virtual bool Execute(uintptr_t conversation, const char* command, int timeoutMs, int* error) = 0;
  virtual bool Request(uintptr_t conversation, const char* item, int timeoutMs, std::string* data, int* error) = 0;
  virtual bool RegisterName(const char* service, const char* topic, uintptr_t* serviceHandle, uintptr_t* topicHandle,
                            int* reason) = 0;
  virtual void UnregisterName(uintptr_t serviceHandle, uintptr_t topicHandle) = 0;
};

// Installs a transport (null: the platform's own); answers the former one.
// Conversations made through the former one must have ended.
IMPDdeTransport* IMPDdeSetTransport(IMPDdeTransport* transport);

ZYQ_API IMPDdeConversation* IMPDdeConnect(const char* service, const char* topic);
// Error -1 when the pair has no conversation.
ZYQ_API void IMPDdeDisconnect(const char* service, const char* topic);
// 1 accepted, 0 failed.
ZYQ_API int IMPDdeExecute(const char* service, const char* topic, const char* command);
// 1 with a new copy of the data (freed with free()) and its size, 0 failed.
ZYQ_API int IMPDdeRequest(const char* service, const char* topic, const char* item, void** data, int* size);
// Registers the service and topic; error -1 when the transport refuses.
// Answers the registered services and their number.
ZYQ_API IMPDdeService* IMPDdeRegisterService(const char* service, const char* topic, IMPDdeHandler handler,
                                             int* count = nullptr);
// Ends every conversation and forgets every service.
ZYQ_API void IMPDdeCleanup();

// The group becomes the current one; its menu is written through the
// desktop's menu files. 1 when written, else 0.
ZYQ_API int IMPCreateGroup(const char* group);
// Adds (or replaces) an item of the current group. 1 when written; 0 with
// no current group or when writing failed.
ZYQ_API int IMPAddGroupIcon(const char* commandLine, const char* itemName, const char* directory, const char* iconFile);
