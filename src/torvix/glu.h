// The few GLU functions the toolkit's table carries, as plain matrix
// arithmetic: the system's GLU would bring the GLX-based OpenGL library
// into the process. Matrices are OpenGL's, column by column.
#pragma once

int TorvixProject(double ox, double oy, double oz, const double* model, const double* proj, const int* view, double* wx,
                  double* wy, double* wz);
int TorvixUnProject(double wx, double wy, double wz, const double* model, const double* proj, const int* view,
                    double* ox, double* oy, double* oz);
// The matrices that gluPickMatrix and gluPerspective multiply onto the
// current one; 0 when the arguments give none.
int TorvixPickMatrix(double x, double y, double w, double h, const int* view, double* m);
int TorvixPerspective(double fovy, double aspect, double zNear, double zFar, double* m);
