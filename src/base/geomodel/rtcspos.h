// Points through a radar orbital model built from a raw file: ground to
// image with elevation, image to ground at an elevation, and the ground
// position and elevation of a point seen in two radar images.
#pragma once

#include "platform/export/zyqapi.h"

struct RTCSModel;

// Longitude and latitude in degrees, elevation in metres, image column and
// line from 1. 1 inside the image; 0 outside, with column and line set to
// -10000.0 when the shifted column leaves the line.
ZYQ_API int RTCSGeo2Img(const RTCSModel* model, double longitude, double latitude, double elevation, double* column,
                        double* line);
// 1, or 0 outside the lines or at an orbit sample without solution.
ZYQ_API int RTCSCalGeodetic(const RTCSModel* model, double column, double line, double elevation, double* longitude,
                            double* latitude);
// The same with one round of correction through RTCSGeo2Img.
ZYQ_API int RTCSCalGeodeticPosition(const RTCSModel* model, double column, double line, double elevation,
                                    double* longitude, double* latitude);
// 1 with the intersection; 0 with every output 0 when the rays do not meet
// within ten rounds.
ZYQ_API int RTCSDetGeo(const RTCSModel* model1, const RTCSModel* model2, double column1, double line1, double column2,
                       double line2, double* longitude, double* latitude, double* elevation);
