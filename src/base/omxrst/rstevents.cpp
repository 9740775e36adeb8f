// Constructors, destructors and duplicates of the style table's events, each copying the texts it carries.

#include "base/omxrst/rstevents.h"

#include <cstdlib>

#include "base/low/heap.h"

namespace {

// Builds, copies and tears down the events by which a style table tells of its changes. Each event
// owns heap copies of its texts, made on construction and freed in the destructor, so it does not
// depend on the strings it was made from. Duplicate of the classes here starts from an event
// without a source and fills in the values one by one, while the copy constructor of
// RSTCloneStyleEvent also takes over the base event. Table pointers are passed on as they are and
// are not freed here.
void Replace(char*& field, const char* text) {
  std::free(field);
  field = _HString(text);
}

// The brackets of a copy carry no values: their copies keep them missing.
char* CopyIfAny(const char* text) { return text ? _HString(text) : nullptr; }

}  // namespace

REPModifiedEvent::REPModifiedEvent(XOMEvObject* source) : XOMEvent(source) {}

REPModifiedEvent::REPModifiedEvent(int repCode, const char* key, int partIndex, int partPriority, XOMEvObject* source)
    : XOMEvent(source), repCode(repCode), key(_HString(key)), partIndex(partIndex), partPriority(partPriority) {}

REPModifiedEvent::~REPModifiedEvent() {
  std::free(key);
  key = nullptr;
  repCode = partIndex = partPriority = -1;
}

// The duplicate has no source. The key needs a copy of its own because both events free theirs; a
// null key becomes an empty text in the duplicate.
XOMEvent* REPModifiedEvent::Duplicate() const {
  REPModifiedEvent* copy = new REPModifiedEvent(nullptr);
  copy->repCode = repCode;
  Replace(copy->key, key);
  copy->partIndex = partIndex;
  copy->partPriority = partPriority;
  return copy;
}

REPModifiedGroupEvent::REPModifiedGroupEvent(XOMEvObject* source) : XOMEvent(source) {}

REPModifiedGroupEvent::REPModifiedGroupEvent(int groupId, int newGroupId, const char* description, XOMEvObject* source)
    : XOMEvent(source), groupId(groupId), newGroupId(newGroupId), description(_HString(description)) {}

REPModifiedGroupEvent::~REPModifiedGroupEvent() {
  std::free(description);
  description = nullptr;
  groupId = newGroupId = -1;
}

XOMEvent* REPModifiedGroupEvent::Duplicate() const {
  REPModifiedGroupEvent* copy = new REPModifiedGroupEvent(nullptr);
  copy->groupId = groupId;
  copy->newGroupId = newGroupId;
  Replace(copy->description, description);
  return copy;
}

REPModifiedREPCodeEvent::REPModifiedREPCodeEvent(XOMEvObject* source) : XOMEvent(source) {}

REPModifiedREPCodeEvent::REPModifiedREPCodeEvent(const char* oldKey, const char* newKey, const char* description,
                                                 XOMEvObject* source)
    : XOMEvent(source), oldKey(_HString(oldKey)), newKey(_HString(newKey)), description(_HString(description)) {}

REPModifiedREPCodeEvent::~REPModifiedREPCodeEvent() {
  std::free(oldKey);
  std::free(newKey);
  std::free(description);
  oldKey = newKey = description = nullptr;
}

// Three separate copies are made even when texts are equal, as after a change of description,
// where old and new key are the same: the destructor frees each field by itself.
XOMEvent* REPModifiedREPCodeEvent::Duplicate() const {
  REPModifiedREPCodeEvent* copy = new REPModifiedREPCodeEvent(nullptr);
  Replace(copy->oldKey, oldKey);
  Replace(copy->newKey, newKey);
  Replace(copy->description, description);
  return copy;
}

RSTCloneStyleEvent::RSTCloneStyleEvent(XOMEvObject* source) : XOMEvent(source) {}

RSTCloneStyleEvent::RSTCloneStyleEvent(const char* sourceKey, const char* targetKey, RSTAbstract* sourceTable,
                                       RSTAbstract* targetTable, XOMEvObject* source)
    : XOMEvent(source),
      sourceKey(_HString(sourceKey)),
      targetKey(_HString(targetKey)),
      sourceTable(sourceTable),
      targetTable(targetTable) {}

// Null texts stay null here, unlike in Duplicate, where Replace turns them into empty ones. The
// bracket events duplicate themselves through this constructor.
RSTCloneStyleEvent::RSTCloneStyleEvent(const RSTCloneStyleEvent& other)
    : XOMEvent(other),
      sourceKey(CopyIfAny(other.sourceKey)),
      targetKey(CopyIfAny(other.targetKey)),
      sourceTable(other.sourceTable),
      targetTable(other.targetTable) {}

RSTCloneStyleEvent::~RSTCloneStyleEvent() {
  std::free(sourceKey);
  std::free(targetKey);
  sourceKey = targetKey = nullptr;
  sourceTable = targetTable = nullptr;
}

XOMEvent* RSTCloneStyleEvent::Duplicate() const {
  RSTCloneStyleEvent* copy = new RSTCloneStyleEvent(nullptr);
  Replace(copy->sourceKey, sourceKey);
  Replace(copy->targetKey, targetKey);
  copy->sourceTable = sourceTable;
  copy->targetTable = targetTable;
  return copy;
}
