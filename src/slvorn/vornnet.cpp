// Socket links and conversations with other programs for scripts: the
// NETPort and NETLink classes over the runtime's links, with raw and typed
// transfers, and the DDE intrinsics over the runtime's conversations.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/dde.h"
#include "base/low/netlink.h"
#include "base/low/xdr.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

int gPortClass = 0, gLinkClass = 0;
int gLastPort = 0;
int gUnnamedPorts = 0;

// The longest text a peer may announce for XDRAccept into a string: a
// larger length is no text this side asked for.
constexpr int64_t kLongestText = 10000000;
constexpr int64_t kImplicitLimit = 10000000;

const char* Text(const VORNNode* v) { return v && v->value.text ? v->value.text : ""; }
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
FILE* Link(const VORNNode* self) { return static_cast<FILE*>(self->value.pointer.address); }
VORNNode* LinkValue(int classId, FILE* link) { return NewPointerValue(classId, link ? 1 : 0, link); }

VORNNode* PortCreate(int argc, VORNNode** argv) {
  std::string name;
  if (argc > 0 && *Text(argv[0])) {
    name = Text(argv[0]);
  } else {
    char unnamed[32];
    std::snprintf(unnamed, sizeof unnamed, "VORNPort-%d", ++gUnnamedPorts);
    name = unnamed;
  }
  int port = 0, pid = 0;
  FILE* listener = NETAdvertise(name.c_str(), &port, &pid);
  gLastPort = port;
  return LinkValue(gPortClass, listener);
}

VORNNode* PortID(int, VORNNode**) { return NewNumberValue(gLastPort); }

VORNNode* CheckMessage(int, VORNNode** argv) {
  const double seconds = Num(argv[1]);
  const int ms = seconds > 0 ? static_cast<int>(seconds * 1000.0) : 0;
  return LinkValue(gLinkClass, Link(argv[0]) ? NETSelect(Link(argv[0]), ms) : nullptr);
}

VORNNode* Destroy(int, VORNNode** argv) {
  if (FILE* link = Link(argv[0])) NETClose(link);
  return nullptr;
}

VORNNode* IsDead(int, VORNNode** argv) {
  return NewNumberValue(Link(argv[0]) && (NETFlags(Link(argv[0])) & NET_DEAD) ? 1 : 0);
}

VORNNode* LinkOpen(int, VORNNode** argv) {
  return LinkValue(gLinkClass, NETOpen(Text(argv[0]), static_cast<int>(Num(argv[1])), 0));
}

VORNNode* Raw(int argc, VORNNode** argv, bool send) {
  const char* method = send ? "NETLink.Send()" : "NETLink.Accept()";
  VORNNode* data = argv[1];
  const int64_t element = VORNTypeSize(data->code);
  if (element <= 0) {
    ScriptError(608, "Unable to establish type of data argument to %s\n", method);
    return nullptr;
  }
  const int64_t size = VORNPointerBytes(data);
  int64_t count = size;
  if (argc < 3) {
    if (size > kImplicitLimit) {
      ScriptError(608,
                  "Attempt to implicitly %s %ld bytes.\nThis is most likely due to use of pointer to data\nof unknown "
                  "size ... %s aborted.\n",
                  method, static_cast<long>(size), method);
      return nullptr;
    }
  } else {
    count = static_cast<int64_t>(Num(argv[2]));
    if (count > size || count < 0) {
      ScriptError(608,
                  send ? "Attempt to Send %ld bytes into buffer of %ld bytes.\n"
                       : "Attempt to accept %ld bytes into buffer of %ld bytes.\n",
                  static_cast<long>(count), static_cast<long>(size));
      return nullptr;
    }
  }
  void* memory = data->value.pointer.address;
  const int n = static_cast<int>(count);
  return NewNumberValue(send ? NETSend(Link(argv[0]), memory, n) : NETAccept(Link(argv[0]), memory, n));
}
VORNNode* Send(int argc, VORNNode** argv) { return Raw(argc, argv, true); }
VORNNode* Accept(int argc, VORNNode** argv) { return Raw(argc, argv, false); }

// The link item type of a pointer's element type; -1 for a complex one.
int ItemType(int typeCode) {
  switch (typeCode) {
    case VT_BYTE:
    case VT_CHAR:
      return XDR_BYTE;
    case VT_INTEGER:
    case VT_INT:
      return XDR_INT;
    case VT_FLOAT:
      return XDR_FLOAT;
    case VT_DOUBLE:
      return XDR_DOUBLE;
    default:
      return -1;
  }
}

const char* TypeName(int typeCode) {
  const char* name = SymbolIdName(typeCode & VORN_TYPE_MASK);
  return name ? name : "";
}

bool CountWithin(int64_t count, int64_t available) {
  if (count <= available) return true;
  ScriptError(605, "Attempt to write %ld data items from an argument\nwhich appears to have only %ld items.\n",
              static_cast<long>(count), static_cast<long>(available));
  return false;
}

VORNNode* TypedSend(int, VORNNode** argv) {
  FILE* link = Link(argv[0]);
  VORNNode* value = argv[1];
  const bool pointer = IsPointer(value);
  const bool lines = value->kind == VORN_STRINGLIST || value->kind == VORN_STRINGLIST_REF;
  int64_t available = 1;
  if (pointer) {
    const int64_t element = VORNTypeSize(value->code);
    available = element > 0 ? VORNPointerBytes(value) / element : 0;
  } else if (lines) {
    available = value->value.list ? value->value.list->count : 0;
  }
  const int64_t count = static_cast<int64_t>(Num(argv[2]));
  if (!CountWithin(count, available) || VORNGetErrorState()) return NewNumberValue(0);
  if (value->kind == VORN_NUMBER || value->kind == VORN_INTEGER) {
    const double number = Num(value);
    return NewNumberValue(XDRSend(link, XDR_DOUBLE, 1, &number) ? 1 : 0);
  }
  if (value->kind == VORN_STRING) return NewNumberValue(XDRSend(link, XDR_STRING, 0, Text(value)) ? 1 : 0);
  if (lines) {
    for (int64_t i = 0; i < count; ++i) {
      const char* line = value->value.list->texts[i];
      if (!XDRSend(link, XDR_STRING, 0, line ? line : "") || (NETFlags(link) & NET_DEAD)) return NewNumberValue(0);
    }
    return NewNumberValue(1);
  }
  if (pointer) {
    const int type = ItemType(value->code);
    if (type < 0) {
      ScriptError(608, "NETLink.XDRSend() invoked on complex data type `%s'.\n", TypeName(value->code));
      return NewNumberValue(0);
    }
    return NewNumberValue(XDRSend(link, type, static_cast<int>(count), value->value.pointer.address) ? 1 : 0);
  }
  ScriptError(608, "NETLink.XDRSend() invoked on illegal node type:%d.\n", value->kind);
  return NewNumberValue(0);
}

// One text as a 32-bit length in the sender's order, then its characters
// (the link answers 1 for a transfer done, 0 for one failed).
VORNNode* AcceptText(FILE* link) {
  uint32_t length = 0;
  if (!NETAccept(link, &length, 4)) return NewStringValue("");
  if (NETFlags(link) & NET_SWAP) length = __builtin_bswap32(length);
  if (static_cast<int64_t>(static_cast<int32_t>(length)) < 0 || length > kLongestText) {
    // A length no text of ours has: the rest of the stream cannot be
    // trusted either.
    NETSetFlags(link, NETFlags(link) | NET_DEAD);
    ScriptError(605, "NETLink.XDRAccept() refused a text of %lu bytes.\n", static_cast<unsigned long>(length));
    return NewStringValue("");
  }
  std::vector<char> text(length + 1, 0);
  if (length && !NETAccept(link, text.data(), static_cast<int>(length))) return NewStringValue("");
  return NewStringValue(text.data());
}

VORNNode* TypedAccept(int, VORNNode** argv) {
  FILE* link = Link(argv[0]);
  VORNNode* into = argv[1];
  const int64_t element = VORNTypeSize(into->code);
  const int64_t available = element > 0 ? VORNPointerBytes(into) / element : 0;
  const int64_t count = static_cast<int64_t>(Num(argv[2]));
  if (into->value.pointer.address && !CountWithin(count, available)) return NewNumberValue(0);
  if (VORNGetErrorState()) return NewNumberValue(0);
  if (!into->value.pointer.address) return AcceptText(link);
  const int type = ItemType(into->code);
  if (type < 0) {
    ScriptError(608, "NETLink.XDRAccept() invoked on complex data type `%s'.\n", TypeName(into->code));
    return NewNumberValue(0);
  }
  const int got = XDRAccept(link, type, static_cast<int>(count), into->value.pointer.address);
  return NewNumberValue(got == count ? 1 : 0);
}

VORNNode* DdeConnect(int, VORNNode** argv) {
  IMPDdeConversation* conversation = nullptr;
  VORNQuietly([&] { conversation = IMPDdeConnect(Text(argv[0]), Text(argv[1])); });
  return NewNumberValue(conversation ? 1 : 0);
}

VORNNode* DdeExecute(int, VORNNode** argv) {
  int accepted = 0;
  VORNQuietly([&] { accepted = IMPDdeExecute(Text(argv[0]), Text(argv[1]), Text(argv[2])); });
  return NewNumberValue(accepted ? 1 : 0);
}

VORNNode* DdeDisconnect(int, VORNNode** argv) {
  VORNQuietly([&] { IMPDdeDisconnect(Text(argv[0]), Text(argv[1])); });
  return nullptr;
}

int DeclareInterface(const char* name) {
  AddSymbolName(name, 0);
  const int id = FindSymbolId(name);
  DefineScriptClass(id, 0, 16, 9);
  return id;
}

}  // namespace

void VORNRegisterIPCIntrinsics() {
  gPortClass = DeclareInterface("NETPort");
  gLinkClass = DeclareInterface("NETLink");
  AddIntrinsic("NETPortCreate", PortCreate, "!S");
  AddIntrinsic("NETLinkOpen", LinkOpen, "SN");
  AddIntrinsicMethod(gPortClass, "PortID", PortID, "R");
  AddIntrinsicMethod(gPortClass, "CheckMessage", CheckMessage, "RN");
  AddIntrinsicMethod(gPortClass, "Destroy", Destroy, "R");
  AddIntrinsicMethod(gPortClass, "IsDead", IsDead, "R");
  AddIntrinsicMethod(gLinkClass, "Destroy", Destroy, "R");
  AddIntrinsicMethod(gLinkClass, "ISDead", IsDead, "R");
  AddIntrinsicMethod(gLinkClass, "Send", Send, "RR!N");
  AddIntrinsicMethod(gLinkClass, "Accept", Accept, "RR!N");
  AddIntrinsicMethod(gLinkClass, "XDRSend", TypedSend, "R*N");
  AddIntrinsicMethod(gLinkClass, "XDRAccept", TypedAccept, "RRN");
  AddIntrinsic("DdeConnect", DdeConnect, "SS");
  AddIntrinsic("DdeExecute", DdeExecute, "SSS");
  AddIntrinsic("DdeDisconnect", DdeDisconnect, "SS");
}
