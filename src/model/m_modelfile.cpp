// The model file: the "Model" subtree with the model's texts, grid
// settings, modules and pipes, written beside the target and put in its
// place once complete, and read back with the links that can only be made
// once every module exists.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/imptrapcall.h"
#include "base/low/paths.h"
#include "base/low/tempnames.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_event.h"
#include "model/m_keys.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "model/m_parameter.h"
#include "model/m_pipe.h"

namespace {

// Saving and loading go through one tree of named nodes. SaveModel stamps the time and date and
// calls WriteModelFile, which gets the tree from Serialize and writes it out. LoadModel calls
// ReadModelFile, which parses the file and hands its top-level subtrees to Initialize, then
// refreshes state derived from the modules. The key names and node types in Serialize and
// Initialize have to agree, because a key with another type is treated as unknown. Modules must
// come before pipes in the file, as pipes find their modules by id.
const char* const kSnapAlignments[] = {"TopLeftSnapAlignment", "TopRightSnapAlignment", "BottomLeftSnapAlignment",
                                       "BottomRightSnapAlignment", "CenterSnapAlignment"};

// Trailing blanks are cut one at a time. The emptiness test comes first because back() needs at
// least one character, so a text of blanks alone ends as an empty string.
std::string TimeText(int code) {
  char buffer[32] = {};
  IMPTime(buffer, code);
  std::string text = buffer;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The module ids a pipe subtree names: its source and its destinations.
void PipeEnds(const PTNSubTree* tree, int* from, std::vector<int>* to) {
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    // The type test has to come before the cast below, which does not check anything itself.
    if (!MIsLeaf(node, "PTNInteger")) continue;
    int id = static_cast<const PTNInteger*>(node)->GetValue();
    // A missing source key leaves the caller's value alone, and a repeated one overwrites it;
    // destinations accumulate. A source key of 3 with destination keys 5 and 8 gives from = 3 and
    // to = {5, 8}.
    if (IMPSameName(node->GetName(), "IncomingModuleId"))
      *from = id;
    else if (IMPSameName(node->GetName(), "OutgoingModuleId"))
      to->push_back(id);
  }
}

// Where the model is written before it replaces the file, so that a
// failure midway leaves the old file as it was.
std::string TemporaryBeside(const char* path) {
  // A null name becomes an empty string, which WriteModelFile takes as a failure before touching
  // the disk.
  const char* name = IMPRelTempNameExt(path, "mod");
  return name ? name : "";
}

// Told as an error that the save itself catches: the caller gets false.
void ReportSaveFailure() {
  IMPTrapCallHere([] { IMPError(-1, IMP_ERROR, "Unable to save model.\nPlease check permissions or owership."); });
}

}  // namespace

// Numbers outside 0 to 4 fall back to the last entry, so 7 gives "CenterSnapAlignment", which
// reads back as 4.
const char* MModel::ConvertSnapAlignmentToString(int value) {
  return value >= 0 && value <= 4 ? kSnapAlignments[value] : kSnapAlignments[4];
}

// The position in the table is the number held in the model, while the file holds the name. Null
// and unknown names give 4, the same fallback as in the other direction.
int MModel::ConvertStringToSnapAlignment(const char* text) {
  for (int i = 0; i < 5; ++i)
    if (text && IMPSameName(text, kSnapAlignments[i])) return i;
  return 4;
}

// Null is stored as an empty text. The change event goes out even when the text is the same as
// before; the next two setters work alike.
void MModel::SetDovire(const char* text) {
  dovire_ = text ? text : "";
  SendEvent(new MModelChangedEvent(this));
}

void MModel::SetOrganization(const char* text) {
  organization_ = text ? text : "";
  SendEvent(new MModelChangedEvent(this));
}

void MModel::SetBatchInfo(const char* text) {
  batchInfo_ = text ? text : "";
  SendEvent(new MModelChangedEvent(this));
}

// Unlike the text setters above, this sends no event.
void MModel::SetGridSpacing(int x, int y) {
  gridX_ = x;
  gridY_ = y;
}

// Either pointer may be null when the caller wants just one of the two values.
void MModel::GetGridSpacing(int* x, int* y) const {
  if (x) *x = gridX_;
  if (y) *y = gridY_;
}

// Builds a new tree that the caller has to delete, as WriteModelFile does.
PTNSubTree* MModel::Serialize() const {
  DebugOver(0, "<MModel::Serialize>\n");
  auto* tree = new PTNSubTree("Model");
  auto text = [&](const char* key, const std::string& value) { tree->AddChild(new PTNString(key, value.c_str())); };
  auto flag = [&](const char* key, int value) { tree->AddChild(new PTNBool(key, value)); };
  text("Dovire", dovire_);
  text("Organization", organization_);
  text("Version", version_);
  text("CompatVersions", compatVersions_);
  text("BatchInfo", batchInfo_);
  text("Description", description_);
  text("Date", date_);
  text("Time", time_);
  text("Comment", comment_);
  // Flags must be written as PTNBool nodes, since Initialize accepts these four keys on that type
  // alone.
  flag("IsCompactLook", compact_);
  flag("IsIconVisible", iconVisible_);
  flag("ShowGrid", showGrid_);
  flag("SnapToGrid", snapToGrid_);
  tree->AddChild(new PTNInteger("XAxisGridSpacing", gridX_));
  tree->AddChild(new PTNInteger("YAxisGridSpacing", gridY_));
  text("SnapAlignment", ConvertSnapAlignmentToString(snapAlignment_));
  // An empty list leaves its subtree out. Modules go in ahead of pipes because Initialize walks
  // the children in order and looks up each pipe's modules by id.
  if (modules_.GetCount() > 0) {
    auto* list = new PTNSubTree("DrawOrderedModules");
    for (int i = 0; i < modules_.GetCount(); ++i) list->AddChild(static_cast<MModule*>(modules_[i])->Serialize());
    tree->AddChild(list);
  }
  if (pipeOrder_.GetCount() > 0) {
    auto* list = new PTNSubTree("DrawOrderedPipes");
    for (int i = 0; i < pipeOrder_.GetCount(); ++i) list->AddChild(static_cast<MPipe*>(pipeOrder_[i])->Serialize());
    tree->AddChild(list);
  }
  return tree;
}

// Returns 1 only once the new file has taken the target's place; every earlier return leaves the
// target untouched by this function.
int MModel::WriteModelFile(const char* path) {
  DebugOver(0, "<MModel::WriteModelFile>\n");
  if (!path || !*path) return 0;
  std::string temporary = TemporaryBeside(path);
  if (temporary.empty()) return 0;
  // The guard exists before the file is opened, so each failure path below leaves with its kept
  // mark unset.
  DKTempFile guard(temporary.c_str());
  // Set only by the last step of the trapped call, so an error that cuts the call short leaves it
  // false.
  bool written = false;
  IMPTrapCallHere([&] {
    DKCloser out(DKOpen(temporary.c_str(), 4, "w"));
    if (!out.fp) return;
    PTNSubTree* tree = Serialize();
    tree->WriteToFile(out.fp);
    delete tree;
    // The writer does not look at each write: a full disk shows here.
    bool streamed = std::fflush(out.fp) == 0 && !std::ferror(out.fp);
    // Close stands first so that it runs even when the flush has failed. Its own result counts
    // too, since an error may show only on closing.
    written = out.Close() == 0 && streamed;
  });
  // The stream is closed by now, so a complete file is moved. When writing failed, the short
  // circuit keeps DKReplace from running.
  if (!written || !DKReplace(temporary.c_str(), path)) return 0;
  guard.kept = true;
  return 1;
}

int MModel::SaveModel(const char* path) {
  DebugOver(0, "<MModel::SaveModel(%s)>\n", path ? path : "");
  // The target is not opened for writing here: that would empty the old
  // file before the new one exists. The write beside it tells the rest.
  if (!path || !*path || (DKCheck(path) && !DKIsWritable(path))) {
    ReportSaveFailure();
    return 0;
  }
  // The stamps are part of what Serialize writes, so they must change before the write. The old
  // ones are kept to be put back on failure, so that the model does not claim a save that never
  // happened.
  std::string previousTime = time_, previousDate = date_;
  time_ = TimeText(5);
  date_ = TimeText(7);
  if (!WriteModelFile(path)) {
    time_ = previousTime;
    date_ = previousDate;
    ReportSaveFailure();
    return 0;
  }
  if (!IMPFilenameCompare(path, fileName_.c_str())) fileName_ = path;
  // Reached only after a successful write; a failed save leaves the modified mark alone.
  SetModified(0);
  return 1;
}

int MModel::ReadModelFile(const char* path) {
  DebugOver(0, "<MModel::ReadModelFile>\n");
  // A missing file returns 0 quietly, while a file that breaks off midway also gives a warning at
  // the end.
  if (!path || !DKCheck(path)) return 0;
  PTNSubTree root("Root");
  // What was read before an error stays in the model; the error is told.
  int read = IMPTrapCallHere([&] {
    DKCloser in(DKOpen(path, 4, "r"));
    if (!in.fp) IMPError(-1, IMP_ERROR, "Unable to open the model file %s.", path);
    root.BuildFromFile(in.fp);
    // A read error can look like the end of the file to the parser, so the stream is asked
    // afterwards.
    if (std::ferror(in.fp)) DKError(in.fp);
  });
  // This also runs when reading failed, with whatever nodes were built by then.
  const XOMArray& children = root.GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    // Each top-level subtree is applied whatever its name. Without one, the model keeps its former
    // file name.
    if (!MIsLeaf(node, "PTNSubTree")) continue;
    fileName_ = path;
    lastRead_ = path;
    Initialize(static_cast<const PTNSubTree*>(node));
  }
  if (!read) IMPError(-1, IMP_WARNING, "The model file %s could not be read completely.\n", path);
  return read;
}

// Returns the result of the read, but the refresh steps run after an incomplete read as well,
// because its modules are in the model by then.
int MModel::LoadModel(const char* path) {
  DebugOver(2, "<MModel::LoadModel(%s)>\n", path ? path : "");
  if (!path || !DKCheck(path)) return 0;
  int read = ReadModelFile(path);
  UpdateReaderModules();
  UpdateWriterModules();
  UpdateBBox();
  for (int i = 0; i < modules_.GetCount(); ++i) static_cast<MModule*>(modules_[i])->UpdateExecutionState();
  // Cleared last, so that changes made by loading itself do not count as edits.
  SetModified(0);
  return read;
}

// Adds to what the model already holds. The first pass takes the keys in file order; the later
// passes link parameters across modules and need all of them to exist.
void MModel::Initialize(const PTNSubTree* subtree) {
  DebugOver(0, "<MModel::Initialize>\n");
  const XOMArray& children = subtree->GetChildren();
  // Holds just the modules made by this call, so the later passes leave earlier ones alone.
  std::vector<MModule*> read;
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    DebugOver(0, "<MModel::Initialize:GetName %s>\n", key);
    // These tests guard the casts below and are part of each key match.
    bool isText = MIsLeaf(node, "PTNString"), isBool = MIsLeaf(node, "PTNBool");
    bool isInt = MIsLeaf(node, "PTNInteger"), isTree = MIsLeaf(node, "PTNSubTree");
    const char* text = isText ? static_cast<const PTNString*>(node)->GetValue() : "";
    int number = isInt ? static_cast<const PTNInteger*>(node)->GetValue()
                       : (isBool ? static_cast<const PTNBool*>(node)->GetValue() : 0);
    // The tables hold pointers to this model's members. A new text or flag key needs an entry here
    // and a matching line in Serialize.
    struct TextKey {
      const char* key;
      std::string* field;
    } texts[] = {{"Dovire", &dovire_},       {"Organization", &organization_},
                 {"Version", &version_},     {"CompatVersions", &compatVersions_},
                 {"BatchInfo", &batchInfo_}, {"Description", &description_},
                 {"Date", &date_},           {"Time", &time_},
                 {"Comment", &comment_}};
    struct FlagKey {
      const char* key;
      int* field;
    } flags[] = {{"IsCompactLook", &compact_},
                 {"IsIconVisible", &iconVisible_},
                 {"ShowGrid", &showGrid_},
                 {"SnapToGrid", &snapToGrid_}};
    bool known = false;
    for (const TextKey& t : texts)
      if (isText && IMPSameName(key, t.key)) {
        *t.field = text;
        known = true;
      }
    for (const FlagKey& f : flags)
      if (isBool && IMPSameName(key, f.key)) {
        *f.field = number;
        known = true;
      }
    // Without this, a key found in the tables would fall through to the unknown token message.
    if (known) continue;
    if (isInt && IMPSameName(key, "XAxisGridSpacing")) {
      gridX_ = number;
    } else if (isInt && IMPSameName(key, "YAxisGridSpacing")) {
      gridY_ = number;
    } else if (isText && IMPSameName(key, "SnapAlignment")) {
      snapAlignment_ = ConvertStringToSnapAlignment(text);
    } else if (isText && IMPSameName(key, "Name")) {
    } else if (isTree && IMPSameName(key, "Parameters")) {
    } else if (isTree && IMPSameName(key, "DrawOrderedModules")) {
      const XOMArray& list = static_cast<const PTNSubTree*>(node)->GetChildren();
      for (int k = 0; k < list.GetCount(); ++k) {
        auto* child = static_cast<const XOMParseTreeNode*>(list[k]);
        if (!MIsLeaf(child, "PTNSubTree")) continue;
        auto* module = new MModule(this, static_cast<const PTNSubTree*>(child), nullptr);
        // A module without a definition is deleted before AddModule, so neither the model nor the
        // later passes see it.
        if (!module->GetDefinition()) {
          delete module;
          continue;
        }
        AddModule(module);
        read.push_back(module);
      }
    } else if (isTree && IMPSameName(key, "DrawOrderedPipes")) {
      const XOMArray& list = static_cast<const PTNSubTree*>(node)->GetChildren();
      for (int k = 0; k < list.GetCount(); ++k) {
        auto* child = static_cast<const XOMParseTreeNode*>(list[k]);
        if (!MIsLeaf(child, "PTNSubTree")) continue;
        const auto* pipeTree = static_cast<const PTNSubTree*>(child);
        // A pipe that would feed a module from its own results (an edited
        // file) could never run; it goes like any pipe that cannot be made.
        int from = -1;
        std::vector<int> to;
        PipeEnds(pipeTree, &from, &to);
        // When the file names no source, the id is still -1 here.
        MModule* source = GetModuleViaId(from);
        bool loop = false;
        for (int id : to) {
          MModule* target = GetModuleViaId(id);
          // A new pipe closes a ring when its target already leads to its source. With 1 to 2 and
          // 2 to 3 in place, a pipe from 3 to 1 is refused because 1 reaches 3. The earlier pipes
          // stay.
          if (source && target && (target == source || AreModulesForwardConnected(target, source))) loop = true;
        }
        if (loop) {
          DebugOver(0, "<Dropping a pipe because it is invalid>\n");
          continue;
        }
        // The pointer is not stored here, so a good pipe relies on its constructor to join the
        // model. Its ports can be judged only after construction.
        auto* pipe = new MPipe(this, pipeTree);
        if (!pipe->GetIncomingPort() || pipe->GetOutgoingPortCount() == 0) {
          DebugOver(0, "<Dropping a pipe because it is invalid>\n");
          delete pipe;
        }
      }
    } else {
      // "Name" and "Parameters" have empty branches above, so they are passed over without this
      // message.
      DebugOver(0, "<MModel::Initialize - Unknown token in model>\n");
    }
  }
  // Imports wait until all children are read, so a module may import from one that stands later in
  // the file.
  for (MModule* module : read) {
    XOMArray* inputs = module->GetParameterList(0);
    for (int k = 0; k < inputs->GetCount(); ++k) {
      auto* parameter = static_cast<MParameter*>((*inputs)[k]);
      int id = parameter->GetImportedModuleId();
      // A negative id means that the parameter imports nothing.
      if (id < 0) continue;
      const char* name = parameter->GetImportedName() ? parameter->GetImportedName() : "";
      MModule* exporter = GetModuleViaId(id);
      MParameter* source = exporter ? exporter->GetNamedExportedParameter(name) : nullptr;
      if (exporter && !source)
        IMPError(-1, IMP_WARNING, "Unable to find imported parameter %s\non module %s.  Ignoring import request.\n",
                 name, module->GetShortName());
      else if (!exporter)
        IMPError(-1, IMP_WARNING,
                 "Unable to find module %d which is supposed\nto contain imported parameter %s.  Ignoring\nimport "
                 "request.",
                 id, name);
      // Also reached with a null source after either warning, so ImportFrom has to accept null.
      parameter->ImportFrom(source);
    }
  }
  // Separate loops on purpose: every import is linked before the first release, and every module
  // is released before any parameter starts to watch others.
  for (MModule* module : read) module->ReleaseConfigChanges();
  for (MModule* module : read) {
    XOMArray* inputs = module->GetParameterList(0);
    for (int k = 0; k < inputs->GetCount(); ++k) {
      auto* parameter = static_cast<MParameter*>((*inputs)[k]);
      parameter->WatchDependantParams();
      parameter->UpdateFromDependantParams();
    }
  }
}
