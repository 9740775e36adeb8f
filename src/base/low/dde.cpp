// The transport that finds no peers, the list of open conversations and registered services kept over whichever
// transport is installed, and the program group of the desktop menu that new items go into.
#include "base/low/dde.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/console.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/vocabulary.h"

namespace {

// No conversation could be established (the peer is not running).
const int kNoConversation = 0x400A;
// The name could not be registered.
const int kNameNotRegistered = 0x4009;
const int kTimeoutMs = 10000;

class NoPeers : public IMPDdeTransport {
 public:
  bool Connect(const char*, const char*, uintptr_t*, int* error) override {
    *error = kNoConversation;
    return false;
  }
  void Disconnect(uintptr_t) override {}
  bool Execute(uintptr_t, const char*, int, int* error) override {
    *error = kNoConversation;
    return false;
  }
  bool Request(uintptr_t, const char*, int, std::string*, int* error) override {
    *error = kNoConversation;
    return false;
  }
  bool RegisterName(const char*, const char*, uintptr_t*, uintptr_t*, int* reason) override {
    *reason = kNameNotRegistered;
    return false;
  }
  void UnregisterName(uintptr_t, uintptr_t) override {}
};

struct DdeState {
  NoPeers platform;
  IMPDdeTransport* transport = &platform;
  bool started = false;
  IMPDdeConversation* conversations = nullptr;
  std::vector<IMPDdeService> services;
  std::string currentGroup;
};

DdeState& State() {
  static DdeState state;
  return state;
}

void CleanupAtExit() { IMPDdeCleanup(); }

IMPDdeTransport& Transport() {
  DdeState& state = State();
  if (!state.started) {
    DebugOver(1, "<DdeInitialize>\n");
    state.started = true;
    IMPAtExit(CleanupAtExit);
  }
  return *state.transport;
}

IMPDdeConversation** Find(const char* service, const char* topic) {
  for (IMPDdeConversation** link = &State().conversations; *link; link = &(*link)->next)
    if (IMPSameName((*link)->service, service) && IMPSameName((*link)->topic, topic)) return link;
  return nullptr;
}

void FreeConversation(IMPDdeConversation* record) {
  std::free(record->service);
  std::free(record->topic);
  delete record;
}

}  // namespace

IMPDdeTransport* IMPDdeSetTransport(IMPDdeTransport* transport) {
  DdeState& state = State();
  IMPDdeTransport* former = state.transport == &state.platform ? nullptr : state.transport;
  state.transport = transport ? transport : &state.platform;
  return former;
}

IMPDdeConversation* IMPDdeConnect(const char* service, const char* topic) {
  if (!service || !topic) return nullptr;
  IMPDdeTransport& transport = Transport();
  DebugOver(2, "<IMPDdeConnect(%s,%s)>\n", service, topic);
  if (IMPDdeConversation** found = Find(service, topic)) {
    (*found)->users++;
    return *found;
  }
  DebugOver(1, "<DdeConnect(%s,%s)>\n", service, topic);
  uintptr_t handle = 0;
  int error = 0;
  if (!transport.Connect(service, topic, &handle, &error)) {
    Debug("<DdeConnect(%s,%s) failed ... %d>\n", service, topic, error);
    return nullptr;
  }
  auto* record = new IMPDdeConversation{State().conversations, strdup(service), strdup(topic), handle, 1};
  State().conversations = record;
  return record;
}

void IMPDdeDisconnect(const char* service, const char* topic) {
  IMPDdeTransport& transport = Transport();
  DebugOver(2, "<IMPDdeDisconnect(%s,%s)>\n", service ? service : "", topic ? topic : "");
  IMPDdeConversation** found = Find(service, topic);
  if (!found) {
    IMPError(-1, IMP_FATAL, "@IMPDisConnect_EXP_EXP_NoConnection:IMPDisConnect(%s,%s) - no established connection.\n",
             service ? service : "", topic ? topic : "");
    return;
  }
  IMPDdeConversation* record = *found;
  if (--record->users > 0) return;
  DebugOver(1, "<DdeDisconnect(%s,%s)>\n", record->service, record->topic);
  transport.Disconnect(record->conversation);
  *found = record->next;
  FreeConversation(record);
}

int IMPDdeExecute(const char* service, const char* topic, const char* command) {
  IMPDdeConversation* conversation = IMPDdeConnect(service, topic);
  if (!conversation) return 0;
  DebugOver(1, "<IMPDdeExecute(%s,%s,%s)>\n", service, topic, command ? command : "");
  int error = 0;
  bool ok = Transport().Execute(conversation->conversation, command ? command : "", kTimeoutMs, &error);
  if (!ok) Debug("<DdeClientTransaction(%s,%s,%s) failed! - %d>\n", service, topic, command ? command : "", error);
  IMPDdeDisconnect(service, topic);
  return ok ? 1 : 0;
}

int IMPDdeRequest(const char* service, const char* topic, const char* item, void** data, int* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  IMPDdeConversation* conversation = IMPDdeConnect(service, topic);
  if (!conversation) return 0;
  DebugOver(1, "<IMPDdeRequest(%s,%s,%s)>\n", service, topic, item ? item : "");
  int error = 0;
  std::string answer;
  bool ok = Transport().Request(conversation->conversation, item ? item : "", kTimeoutMs, &answer, &error);
  if (ok) {
    void* copy = std::malloc(answer.size() + 1);
    std::memcpy(copy, answer.data(), answer.size());
    static_cast<char*>(copy)[answer.size()] = '\0';
    if (data)
      *data = copy;
    else
      std::free(copy);
    if (size) *size = static_cast<int>(answer.size());
  } else {
    Debug("<DdeClientTransaction(%s,%s,%s) failed! - %d>\n", service, topic, item ? item : "", error);
  }
  IMPDdeDisconnect(service, topic);
  return ok ? 1 : 0;
}

IMPDdeService* IMPDdeRegisterService(const char* service, const char* topic, IMPDdeHandler handler, int* count) {
  IMPDdeTransport& transport = Transport();
  DdeState& state = State();
  DebugOver(1, "<IMPDdeRegisterServer(%s,%s)>\n", service ? service : "", topic ? topic : "");
  IMPDdeService record{};
  int reason = 0;
  if (!service || !topic ||
      !transport.RegisterName(service, topic, &record.serviceHandle, &record.topicHandle, &reason)) {
    IMPError(-1, IMP_FATAL, "@DdeNameService_EXP_EXP_FailedReason_NUM_:DdeNameService(%s,%s) failed ... reason = %d\n",
             service ? service : "", topic ? topic : "", reason);
  } else {
    record.service = strdup(service);
    record.topic = strdup(topic);
    record.handler = handler;
    state.services.push_back(record);
  }
  if (count) *count = static_cast<int>(state.services.size());
  return state.services.empty() ? nullptr : state.services.data();
}

void IMPDdeCleanup() {
  DdeState& state = State();
  if (!state.started) return;
  DebugOver(1, "<IMPDdeCleanup()>\n");
  while (IMPDdeConversation* record = state.conversations) {
    state.transport->Disconnect(record->conversation);
    state.conversations = record->next;
    FreeConversation(record);
  }
  for (IMPDdeService& service : state.services) {
    state.transport->UnregisterName(service.serviceHandle, service.topicHandle);
    std::free(service.service);
    std::free(service.topic);
  }
  state.services.clear();
  state.started = false;
}

int IMPCreateGroup(const char* group) {
  if (!group || !*group) return 0;
  int ok = ProgmanBuildGroup(group, nullptr, 0);
  if (!ok)
    Debug("PSCreateGroup:  ShellCommand %s  Failed\n", group);
  else
    State().currentGroup = group;
  Debug("IntrinsicIMPCreateGroup %s\n", group);
  return ok;
}

int IMPAddGroupIcon(const char* commandLine, const char* itemName, const char* directory, const char* iconFile) {
  Debug("IMPAddGroupIcon(%s,%s,%s,%s)\n", commandLine ? commandLine : "", itemName ? itemName : "",
        directory ? directory : "", iconFile ? iconFile : "");
  const std::string& group = State().currentGroup;
  if (group.empty()) {
    Debug("PSAddGroupIcon:  ShellCommand %s  Failed\n", itemName ? itemName : "");
    return 0;
  }
  ProgmanGroupItem item = {commandLine, itemName, iconFile, nullptr, nullptr, nullptr, directory, nullptr, nullptr};
  int ok = ProgmanBuildGroup(group.c_str(), &item, 1);
  if (!ok) Debug("PSAddGroupIcon:  ShellCommand %s  Failed\n", itemName ? itemName : "");
  return ok;
}
