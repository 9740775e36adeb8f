// The table of port icons by layer type with its colours, the pipe colour
// of each type, and the port view's drawing of plain, merge and split ports
// and their labels.
#include "modelgui/mportview.h"

#include <strings.h>
#include <initializer_list>

#include <cstdio>
#include <set>
#include <string>

#include "base/low/debug.h"
#include "model/m_bbox.h"
#include "model/m_module.h"
#include "model/m_pipe.h"
#include "model/m_port.h"
#include "model/m_portarea.h"
#include "model/m_staticport.h"
#include "modelgui/mdrawprims.h"
#include "modelgui/mimagecontainer.h"
#include "wux/drawcontext.h"
#include "wux/win/wincontrols.h"

namespace {

// Draws module ports as shaded boxes with an icon for their layer type, as wedges on modules named
// Merge or Split, and as boxed text labels. One shared icon table holds two sets of the same
// images, one for mandatory inputs and one for other ports, so that two icon colours can stand at
// once. Drawing a plain port first brings those sets to the colours it needs and then fetches its
// image, so the table is changed during drawing. Without a table the boxes are still drawn, only
// without icons.
struct IconRow {
  int type;
  const char* names[3];
};

// One row per layer type. The three names are, in order, the icon for a port that is not fat, for
// a fat port that is not tall, and for a fat tall one, matching the sizes in kIconSizes.
const IconRow kIcons[MPortBitmaps::kRows] = {
    {1, {"m_por000.bmp", "m_por001.bmp", "m_por002.bmp"}},
    {2, {"m_por003.bmp", "m_por004.bmp", "m_por005.bmp"}},
    {65652, {"m_por042.bmp", "m_por043.bmp", "m_por044.bmp"}},
    {131188, {"m_por039.bmp", "m_por040.bmp", "m_por041.bmp"}},
    {262260, {"m_por048.bmp", "m_por049.bmp", "m_por050.bmp"}},
    {524404, {"m_por046.bmp", "m_por047.bmp", "m_por048.bmp"}},
    {116, {"m_por006.bmp", "m_por007.bmp", "m_por008.bmp"}},
    {170, {"m_por009.bmp", "m_por010.bmp", "m_por011.bmp"}},
    {171, {"m_por012.bmp", "m_por013.bmp", "m_por014.bmp"}},
    {-1, {"m_por015.bmp", "m_por016.bmp", "m_por017.bmp"}},
    {101, {"m_por018.bmp", "m_por019.bmp", "m_por020.bmp"}},
    {140, {"m_por021.bmp", "m_por022.bmp", "m_por023.bmp"}},
    {180, {"m_por024.bmp", "m_por025.bmp", "m_por026.bmp"}},
    {214, {"m_por027.bmp", "m_por028.bmp", "m_por029.bmp"}},
    {150, {"m_por038.bmp", "m_por036.bmp", "m_por037.bmp"}},
    {121, {"m_por030.bmp", "m_por031.bmp", "m_por032.bmp"}},
    {160, {"m_por033.bmp", "m_por034.bmp", "m_por035.bmp"}},
    {181, {"m_por024.bmp", "m_por025.bmp", "m_por026.bmp"}},
};
const int kIconSizes[3][2] = {{10, 10}, {14, 10}, {10, 14}};

// Owned here: replacing or destroying the table deletes it. It is null until one is created or
// set, so users must test it.
MPortBitmaps* gBitmaps = nullptr;

bool SameColour(const XOMColor& a, const XOMColor& b) {
  return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

// An icon colour: the palette colour less 40, green kept above 0.
XOMColor IconColour(int index) {
  XOMColor c;
  MShadedColour(index, 0, &c);
  // Each channel is clamped after the subtraction: a value of 100 gives 60, while 30 gives 0 for
  // red and blue but 1 for green.
  auto less = [](int v, int floor) { return v - 40 < floor ? floor : v - 40; };
  return XOMColor(less(c.GetRed(), 0), less(c.GetGreen(), 1), less(c.GetBlue(), 0));
}

// Matches the types of kIcons plus 172 and 173, which GetPortImage maps to rows of their own. A
// new type has to be added both here and in the table, or its icon is not drawn.
bool DrawsIcon(int type) {
  switch (type) {
    case 1:
    case 2:
    case 101:
    case 116:
    case 121:
    case 140:
    case 150:
    case 160:
    case 170:
    case 171:
    case 172:
    case 173:
    case 180:
    case 181:
    case 214:
    case 65652:
    case 131188:
    case 262260:
    case 524404:
    case -1:
      return true;
    default:
      return false;
  }
}

// False for a port without a static port, so such a port gets the ordinary colours.
bool IsMandatoryInput(const MPort* port) {
  const MStaticPort* sp = port->GetStaticPort();
  return sp && sp->IsMandatory() && sp->GetPortType() == kMInputPortType;
}

}  // namespace

const char* const* MPortBitmaps::IconNames(int layerType) {
  // The row is taken by reference because its array is returned: the pointer must lead into the
  // static table, not into a copy that ends with the loop.
  for (const IconRow& row : kIcons)
    if (row.type == layerType) return row.names;
  return nullptr;
}

// Takes ownership of the containers passed in and makes one for each null. The two must be
// different objects, since the destructor deletes both.
MPortBitmaps::MPortBitmaps(MImageContainer* mandatory, MImageContainer* other)
    : mandatory_(mandatory ? mandatory : new MImageContainer()), other_(other ? other : new MImageContainer()) {
  for (MImageContainer* container : {mandatory_, other_})
    for (const IconRow& row : kIcons)
      for (int k = 0; k < 3; ++k)
        container->AddBaseImage(row.names[k], row.names[k], kIconSizes[k][0], kIconSizes[k][1]);
}

MPortBitmaps::~MPortBitmaps() {
  delete mandatory_;
  delete other_;
}

WUXImage* MPortBitmaps::GetPortImage(int type, double scale, int fat, int darkened, int tall, int mandatory,
                                     int output) {
  // These two types have no row in the table and borrow the icons of 170 and 171.
  if (type == 172) type = 170;
  if (type == 173) type = 171;
  const char* const* names = IconNames(type);
  if (!names) return nullptr;
  // A mandatory output takes its image from the ordinary set; the mandatory colour is for inputs.
  MImageContainer* container = mandatory && !output ? mandatory_ : other_;
  const char* name = fat ? names[tall ? 2 : 1] : names[0];
  return container->GetImage(name, scale, darkened);
}

void MPortBitmaps::Recolour(MImageContainer* container, const XOMColor& colour) {
  // Rows share some names: each image takes the colour once, or its
  // previous colour would be lost.
  std::set<std::string> done;
  for (const IconRow& row : kIcons)
    for (const char* name : row.names) {
      if (!done.insert(name).second) continue;
      container->SetReplacementColour(name, colour);
      container->ApplyReplacementColour(name);
    }
  (container == mandatory_ ? mandatoryRecolours_ : otherRecolours_)++;
}

void MPortBitmaps::SetMandatoryColour(const XOMColor& colour) {
  // Called for each port drawn, so the costly pass over all images is skipped while the colour
  // stays the same.
  if (SameColour(colour, mandatoryColour_)) return;
  Recolour(mandatory_, colour);
  mandatoryColour_ = colour;
}

void MPortBitmaps::SetOtherColour(const XOMColor& colour) {
  if (SameColour(colour, otherColour_)) return;
  Recolour(other_, colour);
  otherColour_ = colour;
}

void MCreatePortBitmaps() {
  if (!gBitmaps) gBitmaps = new MPortBitmaps();
}

void MDestroyPortBitmaps() {
  delete gBitmaps;
  gBitmaps = nullptr;
}

MPortBitmaps* MGetPortBitmaps() { return gBitmaps; }

// Takes ownership of the table. Passing the current one again keeps it alive, and passing null
// leaves no table.
void MSetPortBitmaps(MPortBitmaps* table) {
  if (table != gBitmaps) delete gBitmaps;
  gBitmaps = table;
}

int GetDefaultPipeColourIndex(int type) {
  switch (type) {
    case 2:
      return 4;
    case 150:
    case 170:
    case 172:
      return 6;
    case 171:
    case 173:
      return 7;
    case -1:
      return 8;
    default:
      return 1;
  }
}

MPortView::MPortView(WUXDrawContext* dc, const MViewTransform* transform, WUXElement* measure)
    : dc_(dc), transform_(transform), measure_(measure) {}

// The module name is compared without regard to case. drawIcon has no effect on merge and split
// ports.
void MPortView::Draw(MPort* port, int drawIcon) {
  if (!port || !port->GetModule() || !dc_) return;
  SetLineWidth(dc_, 0);
  const char* name = port->GetModule()->GetShortName();
  if (strcasecmp(name, "Merge") == 0 || strcasecmp(name, "Split") == 0)
    DrawMergeSplitPort(port);
  else
    DrawPlainPort(port, drawIcon);
}

void MPortView::DrawPlainPort(MPort* port, int drawIcon) {
  DebugOver(2, "<MPortView::Draw>\n");
  MBBox box = port->GetBBox();
  if (transform_) transform_->Forward(box);
  const XOMRect r(box.x, box.y, box.width, box.height);
  const int sensitive = port->IsSensitive();
  const int light = sensitive ? 10 : 105, fill = sensitive ? 40 : 145, dark = sensitive ? 100 : 185;
  const bool mandatoryInput = IsMandatoryInput(port);
  // Index 6 is the ordinary colour; a mandatory input gets 4 when connected and 3 when not.
  // Disabled is tested last so that it overrides them all.
  int index = 6;
  if (mandatoryInput) index = port->IsConnected() ? 4 : 3;
  if (port->IsDisabled()) index = 0;
  if (MPortBitmaps* icons = MGetPortBitmaps()) {
    // The mandatory set is shared by all ports, so its colour must be set again for this port
    // before its image is fetched: the port drawn before may have had the other connection state.
    if (mandatoryInput) icons->SetMandatoryColour(IconColour(port->IsConnected() ? 4 : 3));
    icons->SetOtherColour(IconColour(6));
  }
  const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  SetShadedColour(dc_, index, fill);
  FillRectangle(dc_, r);
  auto topLeft = [&](int inset) {
    dc_->DrawLine(r.x + inset, r.y + inset, right - inset, r.y + inset);
    dc_->DrawLine(r.x + inset, r.y + inset, r.x + inset, bottom - inset);
  };
  auto bottomRight = [&](int inset) {
    dc_->DrawLine(right - inset, r.y + inset, right - inset, bottom - inset);
    dc_->DrawLine(r.x + inset, bottom - inset, right - inset, bottom - inset);
  };
  if (port->IsSelected()) {
    // Pressed in: shadow at the top left, light at the bottom right.
    SetShadedColour(dc_, index, dark);
    topLeft(0);
    topLeft(1);
    SetShadedColour(dc_, index, light);
    bottomRight(0);
    bottomRight(1);
  } else {
    SetShadedColour(dc_, index, light);
    topLeft(0);
    SetShadedColour(dc_, index, dark);
    bottomRight(0);
  }
  if (!drawIcon || port->IsDisabled() || !DrawsIcon(port->GetType())) return;
  MPortBitmaps* icons = MGetPortBitmaps();
  if (!icons) return;
  const MStaticPort* sp = port->GetStaticPort();
  // Tall is judged on the transformed box, and an insensitive port gets the darkened image.
  WUXImage* image = icons->GetPortImage(port->GetType(), scale_, port->IsFat(), !sensitive, r.height > r.width,
                                        sp && sp->IsMandatory(), sp && sp->GetPortType() == kMOutputPortType);
  // The image is inset by one pixel on each side, which keeps the outer edge lines visible.
  if (image) dc_->DrawImage(image, 0, 0, r.x + 1, r.y + 1, r.width - 2, r.height - 2);
}

void MPortView::DrawMergeSplitPort(MPort* port) {
  int index = 10;
  if (port->IsSelected())
    index = 9;
  else if (port->IsSensitive())
    index = pipeColour_ ? pipeColour_(port->GetType()) : GetDefaultPipeColourIndex(port->GetType());
  // Half the wedge's width: 3 for a connected port whose pipe is not fat, otherwise 4, so also for
  // an unconnected port.
  const int a = port->IsConnected() && port->GetPipe() && !port->GetPipe()->IsFat() ? 3 : 4;
  MModule* module = port->GetModule();
  const int direction = port->IsOutput() ? module->GetOutputAreaAttachment() : module->GetInputAreaAttachment();
  MBBox box = port->GetBBox();
  if (transform_) transform_->Forward(box);
  const int x = box.x, y = box.y, right = box.x + box.width - 1, bottom = box.y + box.height - 1;
  // The middle of the first and last pixel: x 10 and width 9 cover 10 to 18 and give (9 + 20 - 1)
  // / 2 = 14.
  const int cx = (box.width + 2 * box.x - 1) / 2, cy = (box.height + 2 * box.y - 1) / 2;
  switch (direction) {
    case 0:
      DrawShadedWedge(dc_, index, x, cy, a, right, cy, 7);
      // Closes the end where the wedge starts, reaching a to both sides of the centre line: with
      // cy 20 and a 4, from 16 to 24. The other directions do the same at their own starting edge.
      dc_->DrawLine(x, cy - a, x, cy + a);
      break;
    case 1:
      DrawShadedWedge(dc_, index, right, cy, a, x, cy, 7);
      dc_->DrawLine(right, cy - a, right, cy + a);
      break;
    case 2:
      DrawShadedWedge(dc_, index, cx, y, a, cx, bottom, 7);
      dc_->DrawLine(cx - a, y, cx + a, y);
      break;
    case 3:
      DrawShadedWedge(dc_, index, cx, bottom, a, cx, y, 7);
      dc_->DrawLine(cx - a, bottom, cx + a, bottom);
      break;
    default:
      break;
  }
}

void MPortView::DrawPortLabel(MPort* port) {
  if (!port || !dc_ || !measure_) return;
  const MStaticPort* sp = port->GetStaticPort();
  // An empty static label falls back to the port's own name; in debug mode the port id follows
  // after a colon.
  std::string text = sp && *sp->GetLabel() ? sp->GetLabel() : port->GetName();
  if (GetDebugMode()) text += ":" + std::to_string(port->GetPortId());
  MBBox box = port->GetBBox();
  if (transform_) transform_->Forward(box);
  const XOMRect label = MDrawHoverLabel(dc_, measure_, text.c_str(), XOMRect(box.x, box.y, box.width, box.height));
  // The rectangle kept on the port is in drawing coordinates, after the transform, unlike the
  // port's own box.
  port->SetLabelRect(MBBox(label.x, label.y, label.width, label.height));
}

XOMRect MDrawHoverLabel(WUXDrawContext* dc, WUXElement* measure, const char* text, const XOMRect& over) {
  SetLineWidth(dc, 0);
  int w = 0, h = 0;
  WINTextExtent(measure, dc->GetDCAttrib()->font, text, &w, &h);
  // The box leaves room around the text, half its width and a quarter of its height in total: a 40
  // by 16 text gives 60 by 20. Under an item at x 100 and 20 wide, bx is 100 + 10 - 30 = 80.
  const int bw = w + w / 2, bh = h + h / 4;
  const int bx = over.x + over.width / 2 - bw / 2, by = over.y + over.height + 4;
  SetShadedColour(dc, 0, 0);
  // The larger rectangle is filled first and the smaller one over it, one pixel in, so that a
  // one-pixel border remains.
  dc->FillRectangle(bx, by, bw + 2, bh + 2);
  SetShadedColour(dc, 12, 0);
  dc->FillRectangle(bx + 1, by + 1, bw, bh);
  // The fill above left its own colour set, so the text colour has to be chosen again.
  SetShadedColour(dc, 0, 0);
  const XOMRect outer(bx, by, bw + 2, bh + 2);
  dc->DrawText(&outer, 0, text);
  return outer;
}
