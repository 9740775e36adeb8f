// Placing a port area beside the module's body and its ports along it
// (from one end or centred), and the area's model-file form with the names
// of its types and attachments.
#include "model/m_portarea.h"

#include <algorithm>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/xom/parsetree.h"
#include "model/m_keys.h"
#include "model/m_module.h"
#include "model/m_port.h"
#include "model/m_staticmodule.h"
#include "model/m_staticport.h"

namespace {

// The index is the attachment value itself: ConvertAttachmentToString looks a name up by it and
// ConvertStringToAttachment returns it. Reordering the names would change what saved model files
// mean.
const char* const kAttachments[] = {"LeftAttachment", "RightAttachment", "TopAttachment", "BottomAttachment"};
const int kPortLength = 12;
// Distance between the starts of neighbouring ports in PlacePorts; with a length of 12 it leaves 2
// pixels between them.
const int kPortStep = 14;

}  // namespace

MPortArea::MPortArea() { DebugOver(3, "<MPortArea::MPortArea (1)>"); }

MPortArea::~MPortArea() {
  DebugOver(3, "<MPortArea::~MPortArea>");
  // A port leaving its area on its own way out must not find it half gone.
  XOMArray ports(ports_);
  // Once the member list is empty, a RemovePort call from a dying port finds no member and returns
  // 0. The loop walks the copy, whose count stays put meanwhile.
  ports_.Empty();
  for (int i = 0; i < ports.GetCount(); ++i) static_cast<MPort*>(ports[i])->DestroyNow();
}

int MPortArea::Validate() const {
  DebugOver(3, "<MPortArea::Validate>");
  return ports_.Validate();
}

// An index outside the list gives null, so callers may probe without checking the count first.
MPort* MPortArea::GetPort(int index) const {
  DebugOver(3, "<MPortArea::GetPort>");
  return index >= 0 && index < ports_.GetCount() ? static_cast<MPort*>(ports_[index]) : nullptr;
}

void MPortArea::AddPort(MPort* port) {
  DebugOver(3, "<MPortArea::AddPort>");
  ports_.Add(port);
}

// Returns 1 when the port was in the list and 0 when it was not; the port itself is not destroyed
// here.
int MPortArea::RemovePort(MPort* port) {
  DebugOver(3, "<MPortArea::RemovePort>");
  if (!ports_.IsMember(port)) return 0;
  ports_.Remove(port);
  return 1;
}

// One more than the highest id in the area, so gaps are not refilled: ids 0, 1 and 5 give 6, and
// an empty area gives 0.
int MPortArea::NextPortId() const {
  int next = 0;
  for (int i = 0; i < ports_.GetCount(); ++i) next = std::max(next, GetPort(i)->GetPortId() + 1);
  return next;
}

// The area lies outside the body and shares one full edge with it. For a body at (100, 50) of 80
// by 40 and a thickness of 16, the left area is (84, 50, 16, 40) and the bottom one (100, 90, 80,
// 16).
void MPortArea::PlaceArea(const MBBox& body, int thickness) {
  switch (attachment_) {
    case kMLeft:
      box_ = MBBox(body.x - thickness, body.y, thickness, body.height);
      break;
    case kMRight:
      box_ = MBBox(body.x + body.width, body.y, thickness, body.height);
      break;
    case kMTop:
      box_ = MBBox(body.x, body.y - thickness, body.width, thickness);
      break;
    default:
      box_ = MBBox(body.x, body.y + body.height, body.width, thickness);
      break;
  }
}

// The size of a port across its area. Without a module only the port's fat flag counts, as the
// name test needs a module.
int MPortArea::PortThickness(const MPort* port) const {
  if (port->IsFat()) return 16;
  MStaticPort* definition = port->GetStaticPort();
  if (module_ && IMPSameName(module_->GetShortName(), "Split") && definition &&
      definition->GetPortType() == kMOutputPortType)
    return 16;
  return 12;
}

// Packs the ports in list order from one end, or from the far end when reversed. In a horizontal
// area at x 100, 80 wide, with a gap of 3, port 1 goes to 100 + 14 + 3 = 117, or reversed to 180 -
// 14 - 3 - 12 = 151.
void MPortArea::PlacePorts(int reverse) {
  DebugOver(3, "<MPortArea::PlacePorts>");
  int gap = module_ && module_->IsCompactLook() ? 2 : 3;
  // The direction comes from the box, not from the attachment, so the area must be placed before
  // its ports. A square box counts as vertical.
  bool horizontal = box_.width > box_.height;
  for (int i = 0; i < ports_.GetCount(); ++i) {
    MPort* port = GetPort(i);
    int thickness = PortThickness(port);
    int offset = kPortStep * i;
    if (horizontal) {
      int x = reverse ? box_.x + box_.width - offset - gap - kPortLength : box_.x + offset + gap;
      port->Move(MPoint(x, box_.y + (box_.height - thickness) / 2));
      port->Resize(kPortLength, thickness);
    } else {
      int y = reverse ? box_.y + box_.height - offset - gap - kPortLength : box_.y + offset + gap;
      port->Move(MPoint(box_.x + (box_.width - thickness) / 2, y));
      port->Resize(thickness, kPortLength);
    }
  }
}

// Cuts the long side into equal shares and centres one port in each. Two ports in an area at x
// 100, 80 wide, get shares of 40, centres at 20 and 60, and so x 114 and 154.
void MPortArea::PlacePortsCentered(int reverse) {
  DebugOver(3, "<MPortArea::PlacePortsCentered>");
  int n = ports_.GetCount();
  // An empty area would otherwise divide by zero below.
  if (n == 0) return;
  bool horizontal = box_.width > box_.height;
  double share = static_cast<double>(std::max(box_.width, box_.height)) / n;
  for (int e = 0; e < n; ++e) {
    // Reversing changes which port takes a slot; the slots themselves stay where they are.
    MPort* port = GetPort(reverse ? n - 1 - e : e);
    int thickness = PortThickness(port);
    double centre = (e + 0.5) * share;
    if (horizontal) {
      // The 6 is half of kPortLength and must change with it. The 0.01 keeps a sum that rounding
      // left just under a whole number from being cut to the pixel before.
      port->Move(MPoint(static_cast<int>(centre + box_.x - 6 + 0.01), box_.y + (box_.height - thickness) / 2));
      port->Resize(kPortLength, thickness);
    } else {
      port->Move(MPoint(box_.x + (box_.width - thickness) / 2, static_cast<int>(centre + box_.y - 6 + 0.01)));
      port->Resize(thickness, kPortLength);
    }
  }
}

PTNSubTree* MPortArea::Serialize() const {
  DebugOver(3, "<MPortArea::Serialize>");
  auto* tree = new PTNSubTree("PortArea");
  tree->AddChild(new PTNString("PortAreaType", ConvertPortAreaTypeToString(areaType_)));
  tree->AddChild(new PTNString("Attachment", ConvertAttachmentToString(attachment_)));
  tree->AddChild(new PTNBool("IsSecondary", secondary_));
  // An area without ports gets no "Ports" subtree; Initialize copes with its absence.
  if (ports_.GetCount() > 0) {
    auto* ports = new PTNSubTree("Ports");
    for (int i = 0; i < ports_.GetCount(); ++i) ports->AddChild(GetPort(i)->Serialize());
    tree->AddChild(ports);
  }
  return tree;
}

// Takes the keys in whatever order they come. A key with the wrong node type matches no branch and
// is logged like an unknown one, so loading goes on with the next.
void MPortArea::Initialize(const PTNSubTree* tree) {
  DebugOver(3, "<MPortArea::Initialize>");
  const XOMArray& children = tree->GetChildren();
  for (int i = 0; i < children.GetCount(); ++i) {
    auto* node = static_cast<const XOMParseTreeNode*>(children[i]);
    const char* key = node->GetName();
    bool isText = MIsLeaf(node, "PTNString");
    if (isText && IMPSameName(key, "PortAreaType")) {
      areaType_ = ConvertStringToPortAreaType(static_cast<const PTNString*>(node)->GetValue());
    } else if (isText && IMPSameName(key, "Attachment")) {
      attachment_ = ConvertStringToAttachment(static_cast<const PTNString*>(node)->GetValue());
    } else if (MIsLeaf(node, "PTNBool") && IMPSameName(key, "IsSecondary")) {
    } else if (MIsLeaf(node, "PTNSubTree") && IMPSameName(key, "Ports")) {
      const XOMArray& ports = static_cast<const PTNSubTree*>(node)->GetChildren();
      for (int j = 0; j < ports.GetCount(); ++j) {
        auto* portTree = static_cast<const XOMParseTreeNode*>(ports[j]);
        if (!MIsLeaf(portTree, "PTNSubTree")) continue;
        const XOMArray& keys = static_cast<const PTNSubTree*>(portTree)->GetChildren();
        // A port subtree without children names no port: nothing to load.
        if (keys.GetCount() == 0 || !module_) {
          DebugOver(1, "<MPortArea::Initialize - port without a name skipped>");
          continue;
        }
        // The first child decides how the port is found, so its position matters: "Name" looks up
        // a port the module already has, "StaticName" makes a new one from the module's
        // definition.
        auto* first = static_cast<const XOMParseTreeNode*>(keys[0]);
        const char* value = MIsLeaf(first, "PTNString") ? static_cast<const PTNString*>(first)->GetValue() : "";
        MPort* port = nullptr;
        if (IMPSameName(first->GetName(), "Name") && MIsLeaf(first, "PTNString")) {
          port = module_->GetNamedPort(value);
        } else if (IMPSameName(first->GetName(), "StaticName") && MIsLeaf(first, "PTNString")) {
          MStaticModule* definition = module_->GetDefinition();
          auto* staticPort = definition ? static_cast<MStaticPort*>(definition->GetNamedPort(value)) : nullptr;
          if (staticPort) port = new MPort(module_, staticPort);
        }
        if (!port) {
          // An unknown port costs only itself: the message names it and the loop goes on.
          IMPError(-1, 2, "Ignoring unknown `%s' port on `%s' module.\n", value, module_->GetShortName());
          continue;
        }
        port->Initialize(static_cast<const PTNSubTree*>(portTree));
        // This runs after the port has read its own subtree, so the definition's fat setting wins
        // over a loaded one. Ports of a "Split" module keep what they have.
        if (!IMPSameName(module_->GetShortName(), "Split") && port->GetStaticPort())
          port->SetFat(port->GetStaticPort()->IsFatPort());
      }
    } else {
      DebugOver(0, "<MPortArea::Initialize - Unknown token in model>");
    }
  }
}

const char* MPortArea::ConvertPortAreaTypeToString(int type) {
  return type == 0 ? "InputPortAreaType" : "OutputPortAreaType";
}

// Null and unknown text both give 1, the output type.
int MPortArea::ConvertStringToPortAreaType(const char* text) {
  return text && IMPSameName(text, "InputPortAreaType") ? 0 : 1;
}

// Values outside 0 to 2 are written as the bottom attachment, matching the default case of
// PlaceArea.
const char* MPortArea::ConvertAttachmentToString(int attachment) {
  return attachment >= 0 && attachment <= 2 ? kAttachments[attachment] : kAttachments[3];
}

int MPortArea::ConvertStringToAttachment(const char* text) {
  for (int i = 0; i < 3; ++i)
    if (text && IMPSameName(text, kAttachments[i])) return i;
  // Reached for the bottom name, which the loop does not test, and also for null or unknown text.
  return kMBottom;
}
