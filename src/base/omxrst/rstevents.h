// Events a representation style table sends about its own changes. The
// value-carrying families hold texts of their own (a missing text given to
// a value constructor becomes an empty one) and never share them.
#pragma once

#include <cstdint>

#include "base/xom/events.h"
#include "platform/export/zyqapi.h"

// Declares the events of a style table as a few value-carrying base classes and macros that stamp
// out one class per event code from them. A sender fills an event through its value constructor; a
// receiver tells the kind by GetCode or GetClassName and reads the public fields. Each
// value-carrying class overrides Duplicate, so that a copy keeps its own type and code. The macros
// exist only up to the #undef lines at the end, so a new event has to be listed before them.
class RSTAbstract;

// A style, one of its parts, or a group named by id in repCode.
class ZYQ_API REPModifiedEvent : public XOMEvent {
 public:
  // A derived event declares a Code of its own that hides this one, and overrides GetCode to
  // return it; without the override it would report 3019.
  enum { Code = 3019 };
  explicit REPModifiedEvent(XOMEvObject* source = nullptr);
  REPModifiedEvent(int repCode, const char* key, int partIndex, int partPriority, XOMEvObject* source);
  // A memberwise copy would leave two events freeing the same key, so copies are made through
  // Duplicate.
  REPModifiedEvent(const REPModifiedEvent&) = delete;
  REPModifiedEvent& operator=(const REPModifiedEvent&) = delete;
  ~REPModifiedEvent() override;
  const char* GetClassName() const override { return "REPModifiedEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  // -1 stands for no code. Creating group 7, for example, sends repCode 7 with an empty key and
  // both part values at -1.
  int32_t repCode = -1;
  // Null after the default constructor, but an empty text when the value constructor is given
  // null, so readers have to expect both.
  char* key = nullptr;
  // Counted from 0; -1 means that the change concerns the style as a whole, as in the event that
  // ModifyStyle sends.
  int32_t partIndex = -1;
  // Stays -1 where the sender gives no priority; RemovePart, for one, sends that of the removed
  // part.
  int32_t partPriority = -1;
};

class ZYQ_API REPModifiedGroupEvent : public XOMEvent {
 public:
  enum { Code = 3020 };
  explicit REPModifiedGroupEvent(XOMEvObject* source = nullptr);
  REPModifiedGroupEvent(int groupId, int newGroupId, const char* description, XOMEvObject* source);
  REPModifiedGroupEvent(const REPModifiedGroupEvent&) = delete;
  REPModifiedGroupEvent& operator=(const REPModifiedGroupEvent&) = delete;
  ~REPModifiedGroupEvent() override;
  const char* GetClassName() const override { return "REPModifiedGroupEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  int32_t groupId = -1;
  // -1 when the id did not change: a new description for group 4 sends 4 and -1, while renumbering
  // the group to 9 sends 4 and 9.
  int32_t newGroupId = -1;
  // Empty rather than null in the event sent by ChangeGroupId, which passes no description.
  char* description = nullptr;
};

class ZYQ_API REPModifiedREPCodeEvent : public XOMEvent {
 public:
  enum { Code = 3021 };
  explicit REPModifiedREPCodeEvent(XOMEvObject* source = nullptr);
  REPModifiedREPCodeEvent(const char* oldKey, const char* newKey, const char* description, XOMEvObject* source);
  REPModifiedREPCodeEvent(const REPModifiedREPCodeEvent&) = delete;
  REPModifiedREPCodeEvent& operator=(const REPModifiedREPCodeEvent&) = delete;
  ~REPModifiedREPCodeEvent() override;
  const char* GetClassName() const override { return "REPModifiedREPCodeEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  // When only the description changes, old and new key hold the same text, in two separate copies.
  char* oldKey = nullptr;
  char* newKey = nullptr;
  // A renamed key sends the style's name here, a changed description the new text.
  char* description = nullptr;
};

// A style copied between tables; the tables are only referred to.
class ZYQ_API RSTCloneStyleEvent : public XOMEvent {
 public:
  enum { Code = 3024 };
  explicit RSTCloneStyleEvent(XOMEvObject* source = nullptr);
  RSTCloneStyleEvent(const char* sourceKey, const char* targetKey, RSTAbstract* sourceTable, RSTAbstract* targetTable,
                     XOMEvObject* source);
  // Copies the texts, and the event fields with them.
  RSTCloneStyleEvent(const RSTCloneStyleEvent& other);
  // A memberwise assignment would leak the texts held so far and share the new ones.
  RSTCloneStyleEvent& operator=(const RSTCloneStyleEvent&) = delete;
  ~RSTCloneStyleEvent() override;
  const char* GetClassName() const override { return "RSTCloneStyleEvent"; }
  XOMEvent* Duplicate() const override;
  int GetCode() const override { return Code; }

  char* sourceKey = nullptr;
  char* targetKey = nullptr;
  // Borrowed pointers: duplicates point to the same tables, so a table has to live as long as
  // somebody follows them from an event.
  RSTAbstract* sourceTable = nullptr;
  RSTAbstract* targetTable = nullptr;
};

// Events without values: a duplicate copies the whole event.
#define RST_PLAIN_EVENT(Name, CodeValue) XOM_PLAIN_EVENT(ZYQ_API, Name, CodeValue)

// Members of a value-carrying family: a duplicate is built anew from the
// values and the source.
#define RST_REP_EVENT(Name, CodeValue)                                                                            \
  class ZYQ_API Name : public REPModifiedEvent {                                                                  \
   public:                                                                                                        \
    enum { Code = CodeValue };                                                                                    \
    explicit Name(XOMEvObject* source = nullptr) : REPModifiedEvent(source) {}                                    \
    Name(int repCode, const char* key, int partIndex, int partPriority, XOMEvObject* source)                      \
        : REPModifiedEvent(repCode, key, partIndex, partPriority, source) {}                                      \
    const char* GetClassName() const override { return #Name; }                                                   \
    XOMEvent* Duplicate() const override { return new Name(repCode, key, partIndex, partPriority, GetSource()); } \
    int GetCode() const override { return Code; }                                                                 \
  };

// The duplicate passes its description to the value constructor, which copies it, and keeps the
// source. A class stamped out here needs no destructor of its own, because the virtual one of the
// base frees the description.
#define RST_GROUP_EVENT(Name, CodeValue)                                                                     \
  class ZYQ_API Name : public REPModifiedGroupEvent {                                                        \
   public:                                                                                                   \
    enum { Code = CodeValue };                                                                               \
    explicit Name(XOMEvObject* source = nullptr) : REPModifiedGroupEvent(source) {}                          \
    Name(int groupId, int newGroupId, const char* description, XOMEvObject* source)                          \
        : REPModifiedGroupEvent(groupId, newGroupId, description, source) {}                                 \
    const char* GetClassName() const override { return #Name; }                                              \
    XOMEvent* Duplicate() const override { return new Name(groupId, newGroupId, description, GetSource()); } \
    int GetCode() const override { return Code; }                                                            \
  };

// Both constructors are spelled out because a class does not inherit them by itself. Duplicate has
// to be repeated in each class too: the inherited one would create the base class, with its code
// and without the source.
#define RST_KEY_EVENT(Name, CodeValue)                                                                  \
  class ZYQ_API Name : public REPModifiedREPCodeEvent {                                                 \
   public:                                                                                              \
    enum { Code = CodeValue };                                                                          \
    explicit Name(XOMEvObject* source = nullptr) : REPModifiedREPCodeEvent(source) {}                   \
    Name(const char* oldKey, const char* newKey, const char* description, XOMEvObject* source)          \
        : REPModifiedREPCodeEvent(oldKey, newKey, description, source) {}                               \
    const char* GetClassName() const override { return #Name; }                                         \
    XOMEvent* Duplicate() const override { return new Name(oldKey, newKey, description, GetSource()); } \
    int GetCode() const override { return Code; }                                                       \
  };

// The brackets of a copy: their values stay empty, a duplicate copies the
// whole event.
#define RST_CLONE_BRACKET_EVENT(Name, CodeValue)                                 \
  class ZYQ_API Name : public RSTCloneStyleEvent {                               \
   public:                                                                       \
    enum { Code = CodeValue };                                                   \
    explicit Name(XOMEvObject* source = nullptr) : RSTCloneStyleEvent(source) {} \
    Name(const Name&) = default;                                                 \
    const char* GetClassName() const override { return #Name; }                  \
    XOMEvent* Duplicate() const override { return new Name(*this); }             \
    int GetCode() const override { return Code; }                                \
  };

// The codes have to stay distinct, as GetCode tells the classes apart. The numbers 3019, 3020,
// 3021 and 3024, absent from this list, belong to the base classes above.
RST_PLAIN_EVENT(RSTModifiedEvent, 3000)
RST_REP_EVENT(RSTModifiedStyleEvent, 3001)
RST_PLAIN_EVENT(RSTAddColorEvent, 3003)
RST_REP_EVENT(RSTAddGroupEvent, 3004)
RST_REP_EVENT(RSTAddREPCodeEvent, 3005)
RST_REP_EVENT(RSTAddREPCodePartEvent, 3006)
RST_REP_EVENT(RSTDeleteGroupEvent, 3007)
RST_REP_EVENT(RSTDeleteREPCodeEvent, 3008)
RST_REP_EVENT(RSTDeleteREPCodePartEvent, 3009)
RST_GROUP_EVENT(RSTModifiedGroupIdEvent, 3010)
RST_GROUP_EVENT(RSTModifiedGroupDescEvent, 3011)
RST_KEY_EVENT(RSTModifiedREPCodeKeyEvent, 3012)
RST_KEY_EVENT(RSTModifiedREPCodeDescEvent, 3013)
RST_REP_EVENT(RSTModifiedREPCodePrioEvent, 3014)
RST_PLAIN_EVENT(RSTSymbolFilesModifiedEvent, 3015)
RST_PLAIN_EVENT(RSTNameChangedEvent, 3016)
RST_PLAIN_EVENT(RSTUnitsChangedEvent, 3017)
RST_PLAIN_EVENT(RSTRegeneratedEvent, 3018)
RST_PLAIN_EVENT(RSTVisibilityChangedEvent, 3022)
RST_PLAIN_EVENT(RSTStyleListModifiedEvent, 3023)
RST_CLONE_BRACKET_EVENT(RSTStartCloneStyleEvent, 3025)
RST_CLONE_BRACKET_EVENT(RSTEndCloneStyleEvent, 3026)
RST_PLAIN_EVENT(RSTFileIdChangeEvent, 3027)

#undef RST_PLAIN_EVENT
#undef RST_REP_EVENT
#undef RST_GROUP_EVENT
#undef RST_KEY_EVENT
#undef RST_CLONE_BRACKET_EVENT
