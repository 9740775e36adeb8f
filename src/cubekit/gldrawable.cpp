// Bounding boxes, drawables, vertices, faces and cubes, and how each draws
// itself through the OpenGL table.
#include "cubekit/gldrawable.h"

#include <GL/gl.h>

#include <cmath>

#include "base/low/debug.h"
#include "wux/opengl.h"

void GL3DExtents::SetExtents(double xMin, double xMax, double yMin, double yMax, double zMin, double zMax) {
  XMin = xMin;
  XMax = xMax;
  YMin = yMin;
  YMax = yMax;
  ZMin = zMin;
  ZMax = zMax;
}

void GL3DExtents::GetExtents(double* xMin, double* xMax, double* yMin, double* yMax, double* zMin, double* zMax) const {
  if (xMin) *xMin = XMin;
  if (xMax) *xMax = XMax;
  if (yMin) *yMin = YMin;
  if (yMax) *yMax = YMax;
  if (zMin) *zMin = ZMin;
  if (zMax) *zMax = ZMax;
}

// The absolute value matters because the ends may be reversed: a cube at 0 with size -2 has XMin 0
// and XMax -2, and its size is still 2.
double GL3DExtents::GetXSize() const { return std::fabs(XMax - XMin); }
double GL3DExtents::GetYSize() const { return std::fabs(YMax - YMin); }
double GL3DExtents::GetZSize() const { return std::fabs(ZMax - ZMin); }

GLDrawable::~GLDrawable() { delete extents; }

void GLDrawable::SetExtents(GL3DExtents* e) {
  // Setting the box already held must not delete it, or the member would be left pointing at freed
  // memory. Null drops the current box.
  if (extents != e) delete extents;
  extents = e;
}

void GL3DVertex::Draw() {
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  // Edge flag, colour and texture coordinates are current OpenGL state that glVertex3d picks up,
  // so they must be set before it. The call belongs between glBegin and glEnd, where
  // GL3DFace::Draw makes it.
  gl->glEdgeFlag(connected);
  gl->glColor4dv(color);
  gl->glTexCoord4dv(tex);
  gl->glVertex3d(coord[0], coord[1], coord[2]);
}

void GL3DVertex::Move(double dx, double dy, double dz) {
  coord[0] += dx;
  coord[1] += dy;
  coord[2] += dz;
}

void GL3DVertex::ScaleCoord(double sx, double sy, double sz) {
  coord[0] *= sx;
  coord[1] *= sy;
  coord[2] *= sz;
}

void GL3DVertex::SetCoord(double x, double y, double z) {
  coord[0] = x;
  coord[1] = y;
  coord[2] = z;
}

namespace {

void Put4(const double* from, double* a, double* b, double* c, double* d) {
  if (a) *a = from[0];
  if (b) *b = from[1];
  if (c) *c = from[2];
  if (d) *d = from[3];
}

}  // namespace

void GL3DVertex::GetCoord(double* x, double* y, double* z) const {
  // coord has only three elements while Put4 reads four, hence the padded copy.
  const double all[4] = {coord[0], coord[1], coord[2], 0};
  Put4(all, x, y, z, nullptr);
}

void GL3DVertex::SetColor(double r, double g, double b, double a) {
  color[0] = r;
  color[1] = g;
  color[2] = b;
  color[3] = a;
}

void GL3DVertex::GetColor(double* r, double* g, double* b, double* a) const { Put4(color, r, g, b, a); }

void GL3DVertex::SetTexCoord(double s, double t, double r, double q) {
  tex[0] = s;
  tex[1] = t;
  tex[2] = r;
  tex[3] = q;
}

void GL3DVertex::GetTexCoord(double* s, double* t, double* r, double* q) const { Put4(tex, s, t, r, q); }

void GL3DVertex::ScaleTexCoord(double s, double t, double r, double q) {
  tex[0] *= s;
  tex[1] *= t;
  tex[2] *= r;
  tex[3] *= q;
}

void GL3DVertex::ShiftTexCoord(double s, double t, double r, double q) {
  tex[0] += s;
  tex[1] += t;
  tex[2] += r;
  tex[3] += q;
}

// Texture mapping is off until SetTextureMapped is called, here and in the constructor that takes
// a provider.
GL3DFace::GL3DFace(GLDrawable* parent) : GLDrawable(parent), frontMode(GL_FILL), backMode(GL_FILL) {}

GL3DFace::GL3DFace(GLDrawable* parent, GLTexProvider* provider, GLTexExtents* extents)
    : GLDrawable(parent), texInfo(extents, provider), frontMode(GL_FILL), backMode(GL_FILL) {}

// Destroys the vertices still in the array; one taken out by RemoveVertex or ChangeVertex is no
// longer the face's to destroy.
GL3DFace::~GL3DFace() { vertices.DestroyContents(); }

// The result can be null for an emptied slot, so callers test it before use.
GL3DVertex* GL3DFace::GetVertex(int index) const { return static_cast<GL3DVertex*>(vertices[index]); }

// The maximum index is used as one past the last slot, which makes this an append.
void GL3DFace::AddVertex(GL3DVertex* v) { vertices.SetAt(vertices.GetMaxIndex(), v); }

void GL3DFace::AddVertex(GL3DVertex* v, int index) {
  if (index >= 0) vertices.SetAt(index, v);
}

GL3DVertex* GL3DFace::ChangeVertex(GL3DVertex* v, int index) {
  if (index < 0 || index >= vertices.GetMaxIndex()) return nullptr;
  auto* old = static_cast<GL3DVertex*>(vertices[index]);
  // The old vertex is handed back and not deleted, so the caller becomes responsible for it. A
  // refused index leaves v with the caller as well.
  vertices.SetAt(index, v);
  return old;
}

void GL3DFace::RemoveVertex(GL3DVertex* v) {
  int at = vertices.GetIndex(v);
  if (at < 0) return;
  int last = vertices.GetMaxIndex() - 1;
  // Later vertices move down one place, keeping the drawing order: A, B, C, D without B becomes A,
  // C, D and a null slot. Clearing the last slot keeps D from being listed twice, and so from
  // being destroyed twice.
  for (int i = at; i < last; ++i) vertices.SetAt(i, vertices[i + 1]);
  vertices.SetAt(last, nullptr);
}

void GL3DFace::SetVertexTexCoord(double s, double t, double r, double q, int index) {
  if (GL3DVertex* v = GetVertex(index)) v->SetTexCoord(s, t, r, q);
}

void GL3DFace::LinearTransformTexCoord(double fs, double ft, double fr, double fq, double os, double ot, double orr,
                                       double oq) {
  for (int i = 0; i < vertices.GetMaxIndex(); ++i)
    if (GL3DVertex* v = GetVertex(i)) {
      // Scaling comes before shifting, giving old * factor + offset: 1 with factor 0.5 and offset
      // 0.25 becomes 0.75, where the reverse order would give 0.625. Repeated calls compound,
      // since the results replace the old coordinates.
      v->ScaleTexCoord(fs, ft, fr, fq);
      v->ShiftTexCoord(os, ot, orr, oq);
    }
}

void GL3DFace::GetTexInfo(GLTexProvider** provider, GLTexExtents** extents) const {
  if (provider) *provider = texInfo.GetTexProvider();
  if (extents) *extents = texInfo.GetTexExtents();
}

void GL3DFace::Draw() {
  if (!visible) return;
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  if (textureMapped) {
    // All texture state is set before glBegin, because OpenGL does not accept these calls between
    // glBegin and glEnd.
    gl->glEnable(GL_TEXTURE_2D);
    // Rows of pixels are taken as tightly packed. Under the default alignment of 4, a row of 5
    // bytes would be read as 8 and the image would skew.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The OpenGL default for this filter expects mipmaps, and a texture without them would count
    // as incomplete. Nearest also shows texels unblended.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // With GL_DECAL an RGB texture replaces the vertex colours instead of being tinted by them.
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    // A texture set on the face takes precedence and is left alone afterwards. One made by the
    // provider lives for this draw only, so it is generated again at the next. If none can be
    // made, the polygon is still drawn.
    if (texture) {
      texture->Apply();
    } else if (GLTexProvider* provider = texInfo.GetTexProvider()) {
      if (GLTex* made = provider->GetTexture(texInfo.GetTexExtents())) {
        made->Apply();
        delete made;
      } else {
        Debug("Texture generation failed - mpoTex is NULL.\n");
      }
    }
  } else {
    // Texturing is state of the whole context, so an earlier face may have left it on.
    gl->glDisable(GL_TEXTURE_2D);
  }
  gl->glPolygonMode(GL_FRONT, frontMode);
  gl->glPolygonMode(GL_BACK, backMode);
  gl->glBegin(GL_POLYGON);
  for (int i = 0; i < vertices.GetMaxIndex(); ++i)
    if (GL3DVertex* v = GetVertex(i)) v->Draw();
  gl->glEnd();
}

// Corners 0 to 3 go round the z = 0 side and 4 to 7 repeat them at z = 1.
const double GL3DCube::madfVertices[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The faces lie at z = 0, x = 0, z = 1, x = 1, y = 0 and y = 1, in that order. Each lists its
// corners counter-clockwise seen from outside, which OpenGL takes as the front by default;
// reordering them would swap the front and back polygon modes.
const int GL3DCube::madfFaces[6][4] = {{3, 2, 1, 0}, {7, 3, 0, 4}, {6, 7, 4, 5},
                                       {2, 6, 5, 1}, {4, 0, 1, 5}, {3, 7, 6, 2}};
// Entry [f][v] belongs to corner madfFaces[f][v], so the two tables must change together. Opposite
// faces share one mapping: s follows x and t is 1 - y on the z faces, s is 1 - z and t is 1 - y on
// the x faces, and s is 1 - z and t follows x on the y faces.
const double GL3DCube::madfTexCoord[6][4][2] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                                {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
                                                {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {0, 0}, {0, 1}, {1, 1}}};

GL3DCube* GL3DCube::CreateInstance(GLDrawable* parent) { return new GL3DCube(parent, -0.5, -0.5, -0.5, 1, 1, 1); }

GL3DCube* GL3DCube::CreateInstance(GLDrawable* parent, double x, double y, double z, double sx, double sy, double sz) {
  if (sx == 0 || sy == 0 || sz == 0) return nullptr;
  return new GL3DCube(parent, x, y, z, sx, sy, sz);
}

GL3DCube::GL3DCube(GLDrawable* parent, double x, double y, double z, double sx, double sy, double sz)
    : GLDrawable(parent), origin{x, y, z}, size{sx, sy, sz} {
  SetExtents(new GL3DExtents(x, x + sx, y, y + sy, z, z + sz));
  Construct();
}

GL3DCube::~GL3DCube() { DestroyFaces(); }

void GL3DCube::DestroyFaces() {
  // The loop variable is a reference to the slot, so clearing it empties the array and GetFace and
  // Draw then see no face.
  for (GL3DFace*& f : faces) {
    delete f;
    f = nullptr;
  }
}

void GL3DCube::Construct() {
  DestroyFaces();
  if (size[0] == 0 || size[1] == 0 || size[2] == 0) return;
  double corner[8][3];
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a) corner[i][a] = origin[a] + madfVertices[i][a] * size[a];
  for (int f = 0; f < 6; ++f) {
    auto* face = new GL3DFace(this);
    for (int v = 0; v < 4; ++v) {
      const double* c = corner[madfFaces[f][v]];
      auto* vertex = new GL3DVertex(face, c[0], c[1], c[2]);
      // OpenGL divides the other texture coordinates by q, so 1 leaves s and t as they are.
      vertex->SetTexCoord(madfTexCoord[f][v][0], madfTexCoord[f][v][1], 0, 1);
      face->AddVertex(vertex, v);
    }
    faces[f] = face;
  }
}

void GL3DCube::ShowFace(int index, int flag) {
  if (GL3DFace* f = GetFace(index)) f->SetVisible(flag);
}

void GL3DCube::AddFace(GL3DFace* face, int index) {
  if (index < 0 || index > 5) return;
  // The cube takes over the face and deletes the one it replaces, except when the same face is put
  // back.
  if (faces[index] != face) delete faces[index];
  faces[index] = face;
}

GL3DFace* GL3DCube::ChangeFace(GL3DFace* face, int index) {
  if (index < 0 || index > 5) return nullptr;
  GL3DFace* old = faces[index];
  faces[index] = face;
  // Unlike AddFace, the old face is not deleted but passes to the caller. Null can also mean a bad
  // index, in which case the new face was not taken.
  return old;
}

void GL3DCube::RemoveFace(int index) {
  if (index < 0 || index > 5) return;
  delete faces[index];
  faces[index] = nullptr;
}

void GL3DCube::InitTexCoord(int index) {
  GL3DFace* f = GetFace(index);
  if (!f) return;
  // Undoes any LinearTransformTexCoord on the face. The coordinates fit only while slots 0 to 3
  // hold the vertices in the order Construct gave them.
  for (int v = 0; v < 4; ++v) f->SetVertexTexCoord(madfTexCoord[index][v][0], madfTexCoord[index][v][1], 0, 1, v);
}

void GL3DCube::GetOrigin(double* x, double* y, double* z) const {
  if (x) *x = origin[0];
  if (y) *y = origin[1];
  if (z) *z = origin[2];
}

void GL3DCube::GetSize(double* x, double* y, double* z) const {
  if (x) *x = size[0];
  if (y) *y = size[1];
  if (z) *z = size[2];
}

void GL3DCube::SetPrepared(int flag) {
  prepared = flag;
  for (GL3DFace* f : faces)
    if (f) f->SetPrepared(flag);
}

void GL3DCube::Draw() {
  if (!visible) return;
  OpenGLWrapper* gl = OpenGLWrapper::GetInstance();
  if (!gl) return;
  for (int f = 0; f < 6; ++f) {
    if (!faces[f]) continue;
    // In OpenGL selection mode the face index is recorded as the name of a hit; in normal
    // rendering the name stack is ignored. Each push is matched by a pop, so names already on the
    // stack survive.
    gl->glPushName(unsigned(f));
    faces[f]->Draw();
    gl->glPopName();
  }
}
