// The excavated data cube: its sub-cubes, the slices on their faces, the
// texture coordinates that place the data, and which sub-cube and faces
// are left out.
#include "cubekit/gl3dexcube.h"

#include <GL/gl.h>

#include <initializer_list>

#include "base/low/debug.h"
#include "cubekit/gldata.h"
#include "cubekit/glutil.h"
#include "wux/opengl.h"

// Sub-cubes 0 to 3 are the low z layer, going round as low x low y, low x high y, high x high y,
// high x low y; 4 to 7 repeat this at high z. Each flip table gives the sub-cube mirrored along
// its axis, so x swaps 0 with 3 and 1 with 2, and z adds or subtracts 4.
const int GL3DExCube::manXFlip[8] = {3, 2, 1, 0, 7, 6, 5, 4};
const int GL3DExCube::manYFlip[8] = {1, 0, 3, 2, 5, 4, 7, 6};
const int GL3DExCube::manZFlip[8] = {4, 5, 6, 7, 0, 1, 2, 3};
// Indexed by face, then by sub-cube. Faces 0 and 2 look to low and high z, 1 and 3 to low and high
// x, 4 and 5 to low and high y. An entry equal to its own index means that nothing lies beyond and
// the face is on the outside: face 1 of sub-cube 2 touches sub-cube 1, while face 1 of sub-cube 0
// is outer.
const int GL3DExCube::manNeighbors[6][8] = {{0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 1, 0, 4, 5, 5, 4},
                                            {4, 5, 6, 7, 4, 5, 6, 7}, {3, 2, 2, 3, 7, 6, 6, 7},
                                            {0, 0, 3, 3, 4, 4, 7, 7}, {1, 1, 2, 2, 5, 5, 6, 6}};

GL3DExCube::GL3DExCube() : GLDrawable(nullptr), frontMode(GL_LINE), backMode(GL_LINE) {
  Init(-0.5, -0.5, -0.5, 1, 1, 1);
}

// Boxes given by size alone are centred on the origin; the constructors that take x, y and z use
// them as the low corner.
GL3DExCube::GL3DExCube(double edge) : GLDrawable(nullptr), frontMode(GL_LINE), backMode(GL_LINE) {
  Init(-edge / 2, -edge / 2, -edge / 2, edge, edge, edge);
}

GL3DExCube::GL3DExCube(double sx, double sy, double sz) : GLDrawable(nullptr), frontMode(GL_LINE), backMode(GL_LINE) {
  Init(-sx / 2, -sy / 2, -sz / 2, sx, sy, sz);
}

GL3DExCube::GL3DExCube(double x, double y, double z, double edge)
    : GLDrawable(nullptr), frontMode(GL_LINE), backMode(GL_LINE) {
  Init(x, y, z, edge, edge, edge);
}

GL3DExCube::GL3DExCube(double x, double y, double z, double sx, double sy, double sz)
    : GLDrawable(nullptr), frontMode(GL_LINE), backMode(GL_LINE) {
  Init(x, y, z, sx, sy, sz);
}

void GL3DExCube::Init(double x, double y, double z, double sx, double sy, double sz) {
  origin[0] = x;
  origin[1] = y;
  origin[2] = z;
  size[0] = sx;
  size[1] = sy;
  size[2] = sz;
  SetExtents(new GL3DExtents(x, x + sx, y, y + sy, z, z + sz));
  // The three callbacks turn change events into dropped textures and a cleared prepared flag; the
  // rebuilding itself waits for Draw.
  AddCallback(GLModelChangedEvent::Code, GLModelChangedCB, EvImmediate, this, nullptr);
  AddCallback(GLPCTTexProviderChangedEvent::Code, GLPCTTexProviderChangedCB, EvImmediate, this, nullptr);
  AddCallback(GLImageLayerTexProviderChangedEvent::Code, GLImageLayerTexProviderChangedCB, EvImmediate, this, nullptr);
}

GL3DExCube::~GL3DExCube() {
  DestroyCubes();
  // A cut may be one of the side textures under another name. DeleteExTexture spares those, and
  // DeleteSideTextures frees them once. The providers are not deleted here, but both extents are.
  for (int axis = 0; axis < 3; ++axis) DeleteExTexture(axis);
  delete image;
  DeleteSideTextures();
  delete cubeExtents;
  delete imageExtents;
}

void GL3DExCube::DestroyCubes() {
  for (GL3DCube*& c : cubes) {
    delete c;
    c = nullptr;
  }
}

// The cube owns the extents it is given and frees the previous ones; passing the same pointer
// again keeps them. Slices already made stay until GLPCTTexProviderChangedEvent drops them.
void GL3DExCube::SetExCubeTexExtents(GLTexExtents* e) {
  if (cubeExtents != e) delete cubeExtents;
  cubeExtents = e;
}

void GL3DExCube::SetExCubeImageLayerTexExtents(GLTexExtents* e) {
  if (imageExtents != e) delete imageExtents;
  imageExtents = e;
}

void GL3DExCube::GetOrigin(double* x, double* y, double* z) const {
  if (x) *x = origin[0];
  if (y) *y = origin[1];
  if (z) *z = origin[2];
}

int GL3DExCube::Axis(int plane) {
  switch (plane) {
    case 0:
      return 1;
    case 1:
      return 0;
    case 2:
      return 2;
    default:
      return -1;
  }
}

void GL3DExCube::Excavate(int plane, double fraction) {
  int axis = Axis(plane);
  if (axis < 0) {
    Debug("Illegal value specified for nExcavatePlane %d\n", plane);
  } else {
    // The depth is kept in model units: a fraction of 0.25 on an axis of size 4 is stored as 1.
    // Only a changed depth discards the cut slice of that axis, and the other two are reused.
    double length = fraction * size[axis];
    if (length != excavation[axis]) {
      excavation[axis] = length;
      DeleteExTexture(axis);
    }
  }
  // GLModelChangedCB answers by clearing prepared, so the next Draw builds sub-cubes that fit the
  // new depth.
  SendEvent(new GLModelChangedEvent(nullptr));
}

double GL3DExCube::GetExcavate(int plane) const {
  int axis = Axis(plane);
  if (axis < 0) {
    Debug("Illegal value specified for nExcavatePlane %d\n", plane);
    return 0;
  }
  // An axis of size 0 reports 0 rather than dividing by it.
  return size[axis] != 0 ? excavation[axis] / size[axis] : 0;
}

void GL3DExCube::Flip(int plane) {
  int axis = Axis(plane);
  if (axis < 0) {
    Debug("Illegal value specified for nFlipPlane %d\n", plane);
  } else {
    flip[axis] = !flip[axis];
    // The cut slice depends on the flip, because the wall then shows the sample on the other side
    // of the cut, so it has to be made again.
    DeleteExTexture(axis);
    HideInvisibles();
  }
  SendEvent(new GLModelChangedEvent(nullptr));
}

int GL3DExCube::GetFlip(int plane) const {
  int axis = Axis(plane);
  if (axis < 0) {
    Debug("Illegal value specified for nFlipPlane %d\n", plane);
    return 0;
  }
  return flip[axis];
}

void GL3DExCube::ShowCubeSides(int flag) {
  showSides = flag;
  // Only face visibility changes, so no textures or sub-cubes are rebuilt.
  HideCubeSides();
}

void GL3DExCube::ShowImageLayer(int flag) {
  if (flag == showImage) return;
  showImage = flag;
  AssignImageTexture();
}

void GL3DExCube::SetTextureMapped(int flag) {
  // The flag is stored as well as passed on, because Construct makes new faces and
  // PrepareForRendering has to apply it to them again. The two polygon modes work the same way.
  textureMapped = flag;
  for (GL3DCube* c : cubes)
    for (int f = 0; c && f < 6; ++f)
      if (GL3DFace* face = c->GetFace(f)) face->SetTextureMapped(flag);
}

void GL3DExCube::SetFrontPolygonMode(unsigned mode) {
  frontMode = mode;
  for (GL3DCube* c : cubes)
    for (int f = 0; c && f < 6; ++f)
      if (GL3DFace* face = c->GetFace(f)) face->SetFrontPolygonMode(mode);
}

void GL3DExCube::SetBackPolygonMode(unsigned mode) {
  backMode = mode;
  for (GL3DCube* c : cubes)
    for (int f = 0; c && f < 6; ++f)
      if (GL3DFace* face = c->GetFace(f)) face->SetBackPolygonMode(mode);
}

GL3DCube* GL3DExCube::GetXNeighborCube(int index) const {
  return index >= 0 && index < 8 ? cubes[manXFlip[index]] : nullptr;
}
GL3DCube* GL3DExCube::GetYNeighborCube(int index) const {
  return index >= 0 && index < 8 ? cubes[manYFlip[index]] : nullptr;
}
GL3DCube* GL3DExCube::GetZNeighborCube(int index) const {
  return index >= 0 && index < 8 ? cubes[manZFlip[index]] : nullptr;
}

void GL3DExCube::GLModelChangedCB(XOMEvent* event) {
  // Only marks the cube as stale, so several changes between two draws cost one rebuild.
  if (auto* self = dynamic_cast<GL3DExCube*>(event->GetTarget())) self->prepared = 0;
}

void GL3DExCube::GLPCTTexProviderChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<GL3DExCube*>(event->GetTarget());
  if (!self) return;
  // New cube data makes each slice stale, both cuts and sides. The image layer has its own
  // provider and is kept.
  for (int axis = 0; axis < 3; ++axis) self->DeleteExTexture(axis);
  self->DeleteSideTextures();
  self->prepared = 0;
}

void GL3DExCube::GLImageLayerTexProviderChangedCB(XOMEvent* event) {
  auto* self = dynamic_cast<GL3DExCube*>(event->GetTarget());
  if (!self) return;
  // Only the image is dropped; the slices of the cube data stay valid.
  delete self->image;
  self->image = nullptr;
  self->prepared = 0;
}

void GL3DExCube::Construct() {
  DestroyCubes();
  const double X = origin[0], Y = origin[1], Z = origin[2];
  const double EX = excavation[0], EY = excavation[1], EZ = excavation[2];
  const double SX = size[0], SY = size[1], SZ = size[2];
  // Per axis the low and high part: x splits at X + EX, y at Y + SY - EY,
  // z at Z + SZ - EZ.
  const double xPart[2][2] = {{X, EX}, {X + EX, SX - EX}};
  // Each part is a start and a length. With Y = -0.5, SY = 1 and EY = 0.25, the low part starts at
  // -0.5 with length 0.75 and the high part at 0.25 with length 0.25. The y and z depths are
  // measured from the high end because the first row and band of the data lie there.
  const double yPart[2][2] = {{Y, SY - EY}, {Y + SY - EY, EY}};
  const double zPart[2][2] = {{Z, SZ - EZ}, {Z + SZ - EZ, EZ}};
  // Sub-cube i: its x, y and z part (0 low, 1 high).
  const int layout[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}};
  for (int i = 0; i < 8; ++i) {
    const double* x = xPart[layout[i][0]];
    const double* y = yPart[layout[i][1]];
    const double* z = zPart[layout[i][2]];
    // The order of layout has to match the flip and neighbour tables. Flips do not move the split;
    // they only change which sub-cube is left out.
    cubes[i] = GL3DCube::CreateInstance(this, x[0], y[0], z[0], x[1], y[1], z[1]);
  }
}

// Takes the extents of the whole cube and narrows one direction (0 x, 1 y, 2 z) to the single
// sample at index. The index is absolute, so callers add the data offset. The texture is prepared
// at once and belongs to the caller, who keeps it in sides or cuts; it is null if the provider
// gives none.
GLTex* GL3DExCube::MakeSlice(int direction, uint32_t index) {
  GLDataExtents* all = cubeExtents->GetDataExtents(0);
  uint32_t xo = all->GetXOff(), xs = all->GetXSize(), yo = all->GetYOff(), ys = all->GetYSize();
  uint32_t zo = all->GetZOff(), zs = all->GetZSize();
  if (direction == 0) {
    xo = index;
    xs = 1;
  } else if (direction == 1) {
    yo = index;
    ys = 1;
  } else {
    zo = index;
    zs = 1;
  }
  GLTexExtents slice(cubeExtents->GetTexType(), cubeExtents->GetBorder(), static_cast<int16_t>(direction));
  slice.AddDataExtents(new GLDataExtents(xo, xs, yo, ys, zo, zs, 1, 1, 1), 0);
  GLTex* t = cubeProvider->GetTexture(&slice);
  if (t) t->Prepare();
  return t;
}

void GL3DExCube::CreateSideTextures() {
  if (!cubeProvider || !cubeExtents || !cubeExtents->GetDataExtents(0)) return;
  GLDataExtents* e = cubeExtents->GetDataExtents(0);
  // The last index is offset + size - 1, so offset 10 and size 5 give 14. A size of 0 is caught
  // first, as the unsigned subtraction would wrap.
  const uint32_t xLast = e->GetXOff() + (e->GetXSize() ? e->GetXSize() - 1 : 0);
  const uint32_t yLast = e->GetYOff() + (e->GetYSize() ? e->GetYSize() - 1 : 0);
  const uint32_t zLast = e->GetZOff() + (e->GetZSize() ? e->GetZSize() - 1 : 0);
  const struct {
    int direction;
    // In face order. Data columns grow with x, but rows and bands run against y and z: face 0 at
    // low z shows the last band, and face 2 at high z the first.
    uint32_t index;
  } table[6] = {{2, zLast}, {0, e->GetXOff()}, {2, e->GetZOff()}, {0, xLast}, {1, yLast}, {1, e->GetYOff()}};
  // Faces that already have a texture are skipped, so moving the excavation does not fetch the
  // sides again.
  for (int f = 0; f < 6; ++f)
    if (!sides[f]) sides[f] = MakeSlice(table[f].direction, table[f].index);
}

void GL3DExCube::CreateExcavationTextures() {
  if (!cubeProvider || !cubeExtents || !cubeExtents->GetDataExtents(0)) return;
  GLDataExtents* e = cubeExtents->GetDataExtents(0);
  const uint32_t dataSize[3] = {e->GetXSize(), e->GetYSize(), e->GetZSize()};
  const uint32_t dataOff[3] = {e->GetXOff(), e->GetYOff(), e->GetZOff()};
  // Per axis: the side texture at the far end, the one at the near end,
  // and the direction of a slice.
  const int farSide[3] = {3, 4, 0}, nearSide[3] = {1, 5, 2};
  for (int axis = 0; axis < 3; ++axis) {
    if (cuts[axis]) continue;
    // The depth in samples, rounded to the nearest: a quarter of 100 columns gives 25.
    const uint32_t n = static_cast<uint32_t>(excavation[axis] / size[axis] * dataSize[axis] + 0.5);
    const uint32_t N = dataSize[axis];
    // The wall shows the first sample left standing: n without a flip, n - 1 with one, so 25 or 24
    // for a depth of 25. Where that is the first or last sample, or would fall outside the data,
    // the side texture is shared instead of making a second copy. That is why the sides must be
    // created before the cuts.
    if (n == N || (n + 1 == N && !flip[axis]))
      cuts[axis] = sides[farSide[axis]];
    else if (n == 0 || (n == 1 && flip[axis]))
      cuts[axis] = sides[nearSide[axis]];
    else
      cuts[axis] = MakeSlice(axis, dataOff[axis] + n - (flip[axis] ? 1 : 0));
  }
}

void GL3DExCube::DeleteExTexture(int axis) {
  GLTex* t = cuts[axis];
  bool isSide = false;
  // A cut shared with a side must not be deleted here, as the side still uses it; only the
  // reference is cleared.
  for (GLTex* s : sides) isSide = isSide || (t && s == t);
  if (!isSide) delete t;
  cuts[axis] = nullptr;
}

void GL3DExCube::DeleteSideTextures() {
  for (GLTex*& s : sides) {
    for (GLTex*& c : cuts)
      if (c == s) c = nullptr;
    delete s;
    s = nullptr;
  }
}

void GL3DExCube::AssignTextures() {
  auto put = [&](int cube, int face, GLTex* t) {
    if (cubes[cube] && cubes[cube]->GetFace(face)) cubes[cube]->GetFace(face)->SetTexture(t);
  };
  // The first six lines cover the outer faces, the last six the inner ones. Both sides of a cut
  // plane get the same slice: cuts[0] goes on face 3 of the low x sub-cubes and on face 1 of the
  // high x ones.
  for (int i : {0, 1, 4, 5}) put(i, 1, sides[1]);
  for (int i : {2, 3, 6, 7}) put(i, 3, sides[3]);
  for (int i : {0, 1, 2, 3}) put(i, 0, sides[0]);
  for (int i : {4, 5, 6, 7}) put(i, 2, sides[2]);
  for (int i : {0, 3, 4, 7}) put(i, 4, sides[4]);
  for (int i : {1, 2, 5, 6}) put(i, 5, sides[5]);
  for (int i : {0, 1, 4, 5}) put(i, 3, cuts[0]);
  for (int i : {2, 3, 6, 7}) put(i, 1, cuts[0]);
  for (int i : {0, 3, 4, 7}) put(i, 5, cuts[1]);
  for (int i : {1, 2, 5, 6}) put(i, 4, cuts[1]);
  for (int i : {0, 1, 2, 3}) put(i, 2, cuts[2]);
  for (int i : {4, 5, 6, 7}) put(i, 0, cuts[2]);
}

void GL3DExCube::AssignImageTexture() {
  // The top is face 2, at high z. It shows the image layer or, with the layer switched off, the
  // first band.
  GLTex* top = showImage ? image : sides[2];
  bool anyHigh = false;
  for (int i = 4; i < 8; ++i)
    if (cubes[i] && cubes[i]->GetFace(2)) {
      cubes[i]->GetFace(2)->SetTexture(top);
      anyHigh = true;
    }
  // Without any upper sub-cube, the lower ones form the top. Their face 2 was given the z cut by
  // AssignTextures, so this method has to run after it.
  if (anyHigh) return;
  for (int i = 0; i < 4; ++i)
    if (cubes[i] && cubes[i]->GetFace(2)) cubes[i]->GetFace(2)->SetTexture(top);
}

void GL3DExCube::AssignTextureCoords() {
  const double X = origin[0], Y = origin[1], Z = origin[2], SX = size[0], SY = size[1], SZ = size[2];
  for (GL3DCube* c : cubes) {
    if (!c || !c->GetExtents()) continue;
    const GL3DExtents* e = c->GetExtents();
    const double xs = (e->GetXMin() - X) / SX, xe = (e->GetXMax() - X) / SX;
    // Rows and bands run against y and z, hence the 1 minus. In a unit box from -0.5, a part from
    // y 0.25 to 0.5 gives 0 to 0.25, the first quarter of the rows.
    const double ys = 1 - (e->GetYMax() - Y) / SY, ye = 1 - (e->GetYMin() - Y) / SY;
    const double zs = 1 - (e->GetZMax() - Z) / SZ, ze = 1 - (e->GetZMin() - Z) / SZ;
    for (int f = 0; f < 6; ++f) {
      GL3DFace* face = c->GetFace(f);
      // The coordinates are scaled by the extents of the face's own texture, so textures must be
      // assigned before this runs; faces without one are skipped.
      GLTex* t = face ? face->GetTexture() : nullptr;
      if (!t) continue;
      double s0, s1, t0, t1;
      // Each pair of faces spans two axes: x and y for 0 and 2, z and y for 1 and 3, z and x for 4
      // and 5.
      if (f == 0 || f == 2) {
        s0 = xs, s1 = xe, t0 = ys, t1 = ye;
      } else if (f == 1 || f == 3) {
        s0 = zs, s1 = ze, t0 = ys, t1 = ye;
      } else {
        s0 = zs, s1 = ze, t0 = xs, t1 = xe;
      }
      double fs = 1, os = 0, ft = 1, ot = 0;
      GLUtil::LinearTransform(0, 1, s0 * t->GetSExtent(), s1 * t->GetSExtent(), &fs, &os);
      GLUtil::LinearTransform(0, 1, t0 * t->GetTExtent(), t1 * t->GetTExtent(), &ft, &ot);
      c->InitTexCoord(f);
      face->LinearTransformTexCoord(fs, ft, 1, 1, os, ot, 0, 0);
    }
  }
}

int GL3DExCube::GetExcavatedCube() const {
  // Sub-cube 5 is at low x, high y and high z, where the first column, row and band meet. Each
  // flip mirrors it along one axis: with x and z flipped it goes from 5 to 6 to 2.
  int i = 5;
  if (flip[0]) i = manXFlip[i];
  if (flip[1]) i = manYFlip[i];
  if (flip[2]) i = manZFlip[i];
  return i;
}

void GL3DExCube::HideInvisibles() {
  DebugOver(2, "Showing all the cubes\n");
  for (GL3DCube* c : cubes) {
    if (!c) continue;
    // Everything is shown again first, because an earlier call may have hidden another sub-cube
    // and other faces.
    c->Show();
    for (int f = 0; f < 6; ++f) c->ShowFace(f, 1);
  }
  const int hidden = GetExcavatedCube();
  DebugOver(2, "Hiding cube %d\n", hidden);
  if (cubes[hidden]) cubes[hidden]->Hide();
  DebugOver(2, "Hiding all unvisible faces\n");
  for (int i = 0; i < 8; ++i) {
    if (!cubes[i]) continue;
    for (int f = 0; f < 6; ++f) {
      int n = manNeighbors[f][i];
      // A face against a visible neighbour cannot be seen. Those against the left-out sub-cube
      // stay on and form the walls of the cut: with 5 hidden, face 1 of sub-cube 6 remains. The
      // sub-cube must therefore be hidden before this loop.
      if (n != i && cubes[n] && cubes[n]->IsVisible()) cubes[i]->ShowFace(f, 0);
    }
  }
  HideCubeSides();
}

void GL3DExCube::HideCubeSides() {
  DebugOver(2, "Hiding/Showing cube sides\n");
  for (int i = 0; i < 8; ++i) {
    if (!cubes[i]) continue;
    for (int f = 0; f < 6; ++f) {
      int n = manNeighbors[f][i];
      // A face is outer if nothing lies beyond it or if the neighbouring sub-cube does not exist.
      if (n == i || !cubes[n]) cubes[i]->ShowFace(f, showSides);
    }
  }
}

void GL3DExCube::PrepareForRendering() {
  // The order matters: new sub-cubes have bare faces, cuts may borrow sides, coordinates depend on
  // the assigned textures, and visibility is set on the finished sub-cubes.
  Construct();
  CreateSideTextures();
  // Each slice is prepared as it is made.
  CreateExcavationTextures();
  // The image is fetched once and kept over rebuilds, until its provider reports a change.
  if (!image && imageProvider && imageExtents) {
    image = imageProvider->GetTexture(imageExtents);
    if (image) image->Prepare();
  }
  AssignTextures();
  AssignImageTexture();
  AssignTextureCoords();
  SetTextureMapped(textureMapped);
  SetFrontPolygonMode(frontMode);
  SetBackPolygonMode(backMode);
  HideInvisibles();
  prepared = 1;
}

void GL3DExCube::Draw() {
  if (!visible) return;
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  // Textures are made here rather than in the setters, so the work is done only when a visible
  // cube is drawn.
  if (!prepared) PrepareForRendering();
  gl->glInitNames();
  // glLoadName replaces the top of the name stack and needs an entry there. Each sub-cube is then
  // drawn under its index, so a hit in OpenGL selection mode tells which one was picked.
  gl->glPushName(static_cast<unsigned>(-1));
  for (int i = 0; i < 8; ++i) {
    if (!cubes[i]) continue;
    gl->glLoadName(unsigned(i));
    cubes[i]->Draw();
  }
}

GLRubberBand::GLRubberBand(int x, int y, int width, int height) : GLRubberBand(x, y, width, height, 0, 0) {}

// Anchor and moving corner start at the same point, so the band has no area until one of them is
// moved.
GLRubberBand::GLRubberBand(int x, int y, int width, int height, int ax, int ay)
    : vx(x), vy(y), vwidth(width), vheight(height), anchor{ax, ay}, moving{ax, ay} {}

GLRubberBand::~GLRubberBand() {
  // Drawing once more takes the band off the screen.
  if (displayed) Draw();
}

void GLRubberBand::Draw() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  gl->glEnable(GL_COLOR_LOGIC_OP);
  // Exclusive-or with the same colour and shape restores the pixels, so one routine both draws and
  // erases. It needs the depth test off, so that no pixel is left out of either pass.
  gl->glLogicOp(GL_XOR);
  gl->glDisable(GL_DEPTH_TEST);
  gl->glDisable(GL_TEXTURE_2D);
  gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  gl->glColor4dv(color);
  gl->glLineWidth(lineWidth);
  // Drawing to the front buffer shows the band at once, without redrawing the scene or swapping
  // buffers.
  gl->glDrawBuffer(GL_FRONT);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glPushMatrix();
  gl->glLoadIdentity();
  gl->glMatrixMode(GL_PROJECTION);
  gl->glPushMatrix();
  gl->glLoadIdentity();
  gl->glViewport(vx, vy, vwidth, vheight);
  gl->glOrtho(vx, vwidth, vy, vheight, -1, 1);
  gl->glBegin(GL_POLYGON);
  gl->glVertex2i(anchor[0], moving[1]);
  gl->glVertex2i(moving[0], moving[1]);
  gl->glVertex2i(moving[0], anchor[1]);
  gl->glVertex2i(anchor[0], anchor[1]);
  gl->glEnd();
  // The projection matrix is still the current one, so it is popped before switching back to the
  // model view.
  gl->glPopMatrix();
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glPopMatrix();
  gl->glLogicOp(GL_COPY);
  gl->glDisable(GL_COLOR_LOGIC_OP);
  gl->glEnable(GL_DEPTH_TEST);
  gl->glDrawBuffer(GL_BACK);
  // No buffer swap follows, so the commands are flushed to make the band appear.
  gl->glFlush();
  displayed = 1;
}

void GLRubberBand::EraseIfShown() {
  if (displayed) Draw();
}

void GLRubberBand::Update(int x, int y) {
  displayed = 1;
  // Staying at the same point skips the erase and redraw.
  if (x != moving[0] || y != moving[1]) SetMovingVertex(x, y);
}

void GLRubberBand::SetMovingVertex(int x, int y) {
  // Erases the band with its old corners; the call at the end draws it with the new ones.
  // displayed stays 1 in between, so both calls draw or neither does. The other setters follow the
  // same pattern.
  EraseIfShown();
  // The corner is held inside the viewport: with vx 0 and a width of 200, an x of 250 becomes 200
  // and -5 becomes 0.
  moving[0] = x < vx ? vx : (x > vx + vwidth ? vx + vwidth : x);
  moving[1] = y < vy ? vy : (y > vy + vheight ? vy + vheight : y);
  EraseIfShown();
}

void GLRubberBand::GetMovingVertex(int* x, int* y) const {
  if (x) *x = moving[0];
  if (y) *y = moving[1];
}

void GLRubberBand::SetAnchorVertex(int x, int y) {
  EraseIfShown();
  anchor[0] = x;
  anchor[1] = y;
  EraseIfShown();
}

void GLRubberBand::GetAnchorVertex(int* x, int* y) const {
  if (x) *x = anchor[0];
  if (y) *y = anchor[1];
}

void GLRubberBand::SetColor(double r, double g, double b, double a) {
  // The old band has to be removed in its old colour, as exclusive-or with another colour would
  // leave traces.
  EraseIfShown();
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
  EraseIfShown();
}

void GLRubberBand::SetLineWidth(float width) {
  // Likewise, the old width must still be set while erasing, so that the same pixels are covered.
  EraseIfShown();
  lineWidth = width;
  EraseIfShown();
}
