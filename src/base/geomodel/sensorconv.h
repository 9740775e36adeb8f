// One switch over the sensor models for the stereo and DEM tools: image to
// ground, ground to image and the intersection of conjugate points by
// model kind, and the ground size of one pixel of a file's model.
#pragma once

#include "platform/export/zyqapi.h"

// Model kinds: satellite ("MODEL"), orbital (GCPs and "ORBIT"), rational
// function ("RFMODEL") and airphoto ("APMODEL").
enum { SENSOR_SRIT = 1, SENSOR_RTCS = 2, SENSOR_RF = 3, SENSOR_AIRPHOTO = 4 };

// The model's own result; an unknown kind answers 0 and leaves the
// outputs as they were.
ZYQ_API int GenImg2Geo(int kind, void* model, double pixel, double line, double elevation, double* x, double* y);
ZYQ_API int GenGeo2Img(int kind, void* model, double x, double y, double elevation, double* pixel, double* line);
ZYQ_API int CalElev(int kind, void* leftModel, double leftPixel, double leftLine, void* rightModel, double rightPixel,
                    double rightLine, double unused, double* x, double* y, double* elevation);
// The ground size of one pixel: of the model in the named file's segment
// when the file exists, otherwise of the given model. Errors unwind.
ZYQ_API double CheckImgRes(const char* fileName, int kind, int segment, void* model);
