// The start of a python3-gdal script that polygonizes a grid of values
// with GDAL, leaving the summed area and the polygon count of each value
// in the dictionaries `area` and `count`.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace polygonizetest {

// The grid is w x h values row by row, its upper-left corner and pixel
// sizes given; with a no-data value its pixels are left out.
inline std::string PolygonizeScript(int w, int h, const std::vector<float>& values, double ulx, double uly, double pw,
                                    double ph, const char* noData = nullptr) {
  std::ostringstream list;
  for (float v : values) list << v << ",";
  std::ostringstream script;
  script.precision(17);
  script << "from osgeo import ogr\nimport numpy as np\n"
         << "a = np.array([" << list.str() << "], dtype=np.float32).reshape(" << h << "," << w << ")\n"
         << "d = gdal.GetDriverByName('MEM').Create('', " << w << ", " << h << ", 1, gdal.GDT_Float32)\n"
         << "d.SetGeoTransform((" << ulx << ", " << pw << ", 0, " << uly << ", 0, " << ph << "))\n"
         << "b = d.GetRasterBand(1)\nb.WriteArray(a)\n"
         << (noData ? std::string("b.SetNoDataValue(") + noData + ")\n" : std::string())
         << "o = ogr.GetDriverByName('Memory').CreateDataSource('m')\n"
         << "l = o.CreateLayer('p')\nl.CreateField(ogr.FieldDefn('v', ogr.OFTReal))\n"
         << "gdal.FPolygonize(b, " << (noData ? "b.GetMaskBand()" : "None") << ", l, 0)\n"
         << "area = {}; count = {}\n"
         << "for f in l:\n  v = int(f.GetField(0)); area[v] = area.get(v, 0) + f.GetGeometryRef().GetArea(); "
            "count[v] = count.get(v, 0) + 1\n";
  return script.str();
}

}  // namespace polygonizetest
