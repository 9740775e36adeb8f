#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and nothing when
# they are all present already. Uses sudo only when not run as root.
# The script grammar's parser tables are generated with bison.
# The test build links its programs with lld; the tests check the
# formatting with clang-format.
# "install-deps.sh fuzz" adds clang, whose runtime holds libFuzzer;
# PROJ's library and database are needed at build time only, to write the
# installation's EPSG tables (tools/epsgtables); the benchmarks also compare
# with it. The window layer (src/platform/nw) draws text with FreeType and
# fontconfig (DejaVu fonts), shapes right-to-left text with FriBidi and
# HarfBuzz, writes PNG pictures, and its benchmark
# compares lines with Cairo. The EPS device tests render what it writes
# with Ghostscript. The window layer's X11 back end uses Xlib, XTEST (tests
# send real input through the server) and Xcursor; the tests run under a
# private Xvfb started by xvfb-run (with xauth). The projection tests read
# the coordinate-system texts the system writes with GDAL's reader
# (python3-gdal), which only the tests run, never the product. The Type 1
# text of the raster devices is rasterised with FreeType; its tests read
# the URW Type 1 fonts (fonts-urw-base35) and compare with Ghostscript.
# The VEMBL study-area database is an SQLite file (libsqlite3-dev); the
# database plug-ins' data-source layer is built on unixODBC (unixodbc-dev).
# The window layer's printers list the machine's print queues through
# libcups (libcups2-dev). The HDF drivers load the HDF4 libraries
# (libhdf4-alt-dev) and the HDF-EOS grid and swath library (libhdfeos0)
# by name at run time. The sanitized test build forms its library's
# units with a script at configure time (tools/unit-groups.py), and its test
# UnityUnits checks them, both in python3. The toolkit's OpenGL plug-in
# draws with Mesa's off-screen renderer (libosmesa6), loaded by name at run
# time; its headers come with libosmesa6-dev. The automation server speaks
# on the session bus through sd-bus (libsystemd-dev); its tests start a
# private bus of their own (dbus-daemon) and call it with busctl
# (systemd) and gdbus (libglib2.0-bin). The URL fetcher "update" speaks
# HTTP through libcurl (libcurl4-gnutls-dev). The OGDI plug-in (ogdilink)
# alone links the OGDI client library (libogdi-dev), whose ADRG, RPF and
# VRF drivers come with its runtime. The Arc/Info binary grid driver
# decodes grid tiles through GDAL's public library (libgdal-dev). The
# Oracle plug-in (oralink) speaks to PostgreSQL through libpq (libpq-dev).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make lld clang-format bison python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libgctp-dev libblas-dev libhdf4-alt-dev libhdfeos0
  libjpeg62-turbo-dev nettle-dev
  libxerces-c-dev
  libproj-dev proj-data
  libsqlite3-dev unixodbc-dev
  libcairo2-dev libfontconfig-dev libfreetype-dev libpng-dev fonts-dejavu-core fonts-urw-base35
  libharfbuzz-dev libfribidi-dev libcups2-dev
  xvfb xauth libx11-dev libxext-dev libxcursor-dev libxtst-dev
  libosmesa6 libosmesa6-dev
  libsystemd-dev
  libcurl4-gnutls-dev libogdi-dev
  libgdal-dev
  libpq-dev
)
if [ "${1:-}" = fuzz ]; then packages+=(clang); fi
# Oracles that only the tests use, never linked into the program (the EPS
# and Type 1 renderings are compared with Ghostscript's, the coordinate
# system texts read back by GDAL's osr through python3-gdal): the files a
# new user may name (PNG, JPEG, palette and bit BMPs, ENVI, ERDAS, ELAS,
# EHdr, shapefiles, GeoPackages) are made at test time by ImageMagick,
# Python's PIL and gdal-bin; the small image formats (Sun raster, TARGA,
# PCX, X bitmaps and dumps, any-maps) also by netpbm, which reads back ours;
# drawing-exchange files by python3-ezdxf and ogr2ogr; GIF files also by
# giflib-tools' gifbuild, which with giftext reads back the GIFs we write;
# shapelib's shpdump and dbfdump list the shapefiles and xBase tables we
# write; ring relations and point-in-ring answers are compared with GEOS
# (libgeos-dev), and clipped areas with GEOS's own intersection through
# shapely (python3-shapely); libjpeg-turbo-progs' cjpeg makes and djpeg decodes
# the JPEG files we read and write. The database plug-ins' tests reach
# SQLite files through unixODBC's driver manager and the SQLite ODBC
# driver (unixodbc, odbcinst, libsqliteodbc) and read them back with
# sqlite3. The printers' PDF and PostScript files are drawn back by
# Ghostscript and by Poppler's pdftoppm (poppler-utils); their print jobs
# go to a print server of the tests' own (cups-daemon, with cups-client's
# lpadmin to make its queues). The image filters
# are compared with scipy.ndimage (python3-scipy, with python3-numpy), the
# clustering and the classification report's kappa with scikit-learn
# (python3-sklearn) and its deviation with python3-statsmodels, the texture measures with scikit-image
# (python3-skimage). The Oracle plug-in's tests start a PostgreSQL 15
# cluster of their own with PostGIS (postgresql-15, postgresql-15-postgis-3).
if [ "${1:-}" = test ]; then packages+=(dbus-daemon systemd libglib2.0-bin poppler-utils cups-daemon cups-client imagemagick python3-pil gdal-bin ghostscript python3-gdal netpbm python3-ezdxf giflib-tools shapelib libgeos-dev python3-shapely libjpeg-turbo-progs unixodbc odbcinst libsqliteodbc sqlite3 python3-numpy python3-scipy python3-sklearn python3-statsmodels python3-skimage postgresql-15 postgresql-15-postgis-3); fi
# Baselines that only the benchmarks measure against: PROJ (transforms),
# GEOS (spatial index searches), gdaladdo (overviews), SQLite (queries;
# its command line also reads the study-area store's keys),
# scipy (also a test package) and OpenCV (neighbourhood filters and
# labelling); gdal-bin and numpy
# (histograms); gdal-bin's ogr2ogr (polygon clipping, query by example's
# where clause, and GML written for
# the map server's feature queries); gdal-bin's gdalwarp (also in memory
# through python3-gdal) and gdal_rasterize (raster clipping, clip masks of vector shapes); gdal-bin and
# cgi-mapserver, also kept running as a FastCGI responder by spawn-fcgi (map
# images served); GDAL's library (the tile path's block-cache reference);
# python3 (the parser's reference, compiling the same program); fontconfig's
# fc-list (listing the system's fonts and their languages); netpbm's
# pcxtoppm, tgatoppm and giftopnm and Pillow (decoding PCX, TARGA and GIF
# images); ogrinfo of gdal-bin against the DXF reader, on a drawing that
# python3-ezdxf writes; djpeg of libjpeg-turbo-progs (decoding JPEG
# images); sqlite3 and unixODBC's isql (unixodbc, with odbcinst and
# libsqliteodbc) reading the table the ODBC plug-in reads; findutils' find
# (wild-card file lists and the file dialog's listing of a large folder);
# numpy and scikit-learn (the classifiers and K-means); ImageMagick's
# composite (the display blend of two frames); grep (counting the heading
# lines of a large help file); pandoc (the HTML emitter's reference).
if [ "${1:-}" = bench ]; then
  packages+=(unixodbc odbcinst libsqliteodbc libgeos-dev gdal-bin python3-gdal sqlite3 python3-numpy python3-scipy python3-opencv cgi-mapserver spawn-fcgi libgdal-dev python3 fontconfig netpbm python3-ezdxf python3-pil libjpeg-turbo-progs findutils python3-sklearn imagemagick grep pandoc)
fi

# Copies files of a Debian package into build/testdata/<folder> without
# installing it: fetch_test_data package folder source-folder what-is-skipped
# file-pattern... Without the package the cases that read them are skipped.
fetch_test_data() {
  local package=$1 folder=$2 from=$3 skipped=$4 tmp
  shift 4
  tmp=$(mktemp -d)
  if (cd "$tmp" && apt-get download -qq "$package" >/dev/null 2>&1 && dpkg -x "$package"_*.deb x); then
    mkdir -p "build/testdata/$folder"
    for pattern in "$@"; do cp "$tmp"/x/"$from"/$pattern "build/testdata/$folder/"; done
  else
    echo "$package could not be fetched; $skipped will be skipped"
  fi
  rm -rf "$tmp"
}

if [ "${1:-}" = test ]; then
  # Real census tracts of Boston for the ring-orientation case and of New
  # York state for the shared-stretch finder, against GEOS.
  if [ ! -f build/testdata/spdata/boston_tracts.shp ] || [ ! -f build/testdata/spdata/NY8_utm18.shp ]; then
    fetch_test_data r-cran-spdata spdata usr/lib/R/site-library/spData/shapes "the real-tracts cases" \
      'boston_tracts.*' 'NY8_utm18.*'
  fi
  # Storm tracks for the noding against GEOS, and the counties of North
  # Carolina for the topology building against GEOS's polygonizer.
  if [ ! -f build/testdata/sf/storms_xyz.shp ] || [ ! -f build/testdata/sf/nc.shp ]; then
    fetch_test_data r-cran-sf sf usr/lib/R/site-library/sf/shape "the storm-track and county cases" \
      'storms_xyz.*' 'nc.*'
  fi
  # A real DEM for the image filters' comparison with scipy (elev.tif) and
  # the districts of Luxembourg for the attribute aggregation's comparison
  # with ogr2ogr (lux.shp).
  if [ ! -f build/testdata/terra/elev.tif ] || [ ! -f build/testdata/terra/lux.shp ]; then
    fetch_test_data r-cran-terra terra usr/lib/R/site-library/terra/ex "the DEM filter and aggregation cases" \
      elev.tif 'lux.*'
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
