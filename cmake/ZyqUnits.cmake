# How the library's own files are compiled in the sanitized test build: a
# few files of one folder at a time, as one unit each (a unity build). At
# -O1 under both sanitizers a library file costs the compiler what every
# file of its folder repeats besides its own code: the project's headers and
# the inline functions and templates they bring, parsed, instantiated and
# emitted again in each file. A unit of the files of one folder pays for
# them once: with units of about 150 KB the library costs a seventh less
# CPU time to compile (616 s of user and system time against 713 s). It is
# not more since the optimiser and the code generator, not the parser, take
# most of a library file's time; what a unit saves of theirs is the
# headers' inline code that each file emitted again. The product build (`make run`)
# keeps one file a unit, so a file that misses an include still fails there.
#
# Files are taken in order into a unit of their folder until it holds about
# ZYQ_LIBRARY_UNIT_BYTES of source; a larger file is a unit of its own, and
# a new file joins its folder's units by itself. C files and generated files
# (the grammar's tables) are compiled alone.
#
# Files of one unit see what each keeps to itself: the helpers of an unnamed
# namespace, static functions and variables, macros left defined, a using at
# namespace scope. Where two files of a unit meet so, the compiler mostly
# fails, naming both files ("redefinition of", "reference to ... is
# ambiguous", each with "In file included from .../Unity/unity_..."), but an
# overload from another file's unnamed namespace can also win silently, or
# a macro change the next file. The test UnityUnits (tools/check-units.py)
# lists each such meeting it finds in the units of the build: two files'
# file-local names of one name, a macro that reaches a later file, a using
# that does, a file-local name that a later file calls or that its headers
# declare. When the compiler or that test names a file of yours, give the
# helper a name of its own (or #undef the macro at the end of the file)
# where that is a small change, or enter the file in ZYQ_UNIT_APART below,
# which compiles it alone; re-run cmake and the test. Entering a file shifts
# the units of its folder after it, which the test checks again.
option(ZYQ_LIBRARY_UNITS "Compile the library a few files to a unit" ${ZYQ_SANITIZE})
set(ZYQ_LIBRARY_UNIT_BYTES 150000)
# Files (below src/) compiled alone, since their file-local names meet
# those of a neighbour.
set(ZYQ_UNIT_APART
    base/gdb/core/dataserver.cpp
    base/gdb/core/gdbcreate.cpp
    base/gdb/core/gdbopen.cpp
    base/gdb/core/stylepools.cpp
    base/gdb/raster/resample.cpp
    base/gdb/raster/xmlmetadata.cpp
    base/gdb/sensor/orbittext.cpp
    base/gdb/sensor/satmodel.cpp
    base/gdb/topo/topobuild.cpp
    base/gdb/topo/topolayers.cpp
    base/gdb/vector/joins.cpp
    base/gdb/vector/nearest.cpp
    base/gdb/vector/shapecache.cpp
    base/gdb/vector/shapes.cpp
    base/gdb/vector/specialfields.cpp
    base/gdb/vector/undoshapesets.cpp
    base/gdbfrmts/chipdb/chipdb_file.cpp
    base/gdbfrmts/gif/gifread.cpp
    base/gdbfrmts/raw/rawtiles.cpp
    base/gdbfrmts/vembl/vemblstore.cpp
    base/gdbfrmts/videodisplay/videodisplay.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_driver.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_gcps.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_georef.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_links.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_oldvector.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_segments.cpp
    base/gdbfrmts/zyqdsk/zyqdsk_vectorops.cpp
    base/low/netlink.cpp
    base/low/nls.cpp
    base/low/paths.cpp
    base/low/prmfile.cpp
    base/low/progress.cpp
    base/low/startup.cpp
    base/omxrst/artpart.cpp
    base/omxrst/artstyle.cpp
    base/omxrst/artsymbols.cpp
    base/omxrst/colors.cpp
    base/omxrst/drawing.cpp
    base/omxrst/prndevice.cpp
    base/omxrst/psfonts.cpp
    base/omxrst/pstext.cpp
    base/omxrst/rsttable.cpp
    base/omxrst/tkvlut.cpp
    base/proj/esriwkt.cpp
    base/proj/gcpmodel.cpp
    base/proj/geosysdesc.cpp
    base/proj/prj_cass.cpp
    base/proj/prj_good.cpp
    base/proj/prj_isin.cpp
    base/proj/prj_krov.cpp
    base/proj/prj_rso.cpp
    base/proj/prj_sgdo.cpp
    base/proj/projprm.cpp
    base/proj/projprompt.cpp
    base/proj/userproj.cpp
    base/raster/isodata.cpp
    base/raster/kmeans.cpp
    base/raster/spatialfilters.cpp
    base/render/objects/shapeidlist.cpp
    base/render/objects/spatialop.cpp
    base/render/objects/tyrnchanio.cpp
    base/render/objects/tyrnnodata.cpp
    base/render/objects/tyrnpct.cpp
    base/render/objects/tyrnresample.cpp
    base/render/objects/tyrntile.cpp
    base/render/objects/tyrntileregion.cpp
    base/render/objects/tyrnvisitor.cpp
    base/render/renderers/rgbbyterenders.cpp
    base/render/renderers/tyrnenhancement.cpp
    base/render/renderers/tyrnfilters.cpp
    base/vector/geometry/ringtests.cpp
    base/xom/color.cpp
    base/xom/xomstring.cpp
    cv/cvbase/arealayers.cpp
    cv/cvbase/clipbitmaplayer.cpp
    cv/cvbase/maparea.cpp
    cv/cvbase/mapbitmaplayer.cpp
    cv/cvbase/maplayer.cpp
    cv/cvbase/maplayerfactory.cpp
    cv/cvbase/maplabels.cpp
    cv/cvbase/maprgblayer.cpp
    cv/cvbase/mapvectorlayer.cpp
    cv/cvbase/panel.cpp
    cv/cvbase/projectsave.cpp
    cv/cvbase/questionpanel.cpp
    cv/cvbase/rstmgr.cpp
    cv/cvbase/shapeedit.cpp
    cv/cvbase/thematicrenderer.cpp
    cv/cvbase/tkvviewlayer.cpp
    cv/cvbase/tyrnmap.cpp
    cv/editing/digitizeshapes.cpp
    cv/editing/selectionsbox.cpp
    cv/tkvapp.cpp
    cv/viewwindow.cpp
    cv/zoomstack.cpp
    gearkit/repdialogs.cpp
    gearkit/sfselector.cpp
    gearkit/validate.cpp
    gearkit/vtextfield.cpp
    platform/nw/controls/edit.cpp
    platform/nw/controls/filedialog.cpp
    platform/nw/controls/listbox.cpp
    platform/nw/controls/listview.cpp
    platform/nw/controls/scrollbar.cpp
    platform/nw/controls/tooltip.cpp
    platform/nw/gdi/error.cpp
    platform/nw/gdi/printer.cpp
    slvorn/vornassign.cpp
    slvorn/vornclasses.cpp
    slvorn/vorneval.cpp
    slvorn/vornio.cpp
    slvorn/vornlabels.cpp
    slvorn/vornstatements.cpp
    slvorn/vornsymbols.cpp
    wux/display.cpp
    wux/events.cpp
    wux/label.cpp
    wux/list.cpp
    wux/pixmap.cpp
    wux/pixmapeditor.cpp
    wux/win/wingdi.cpp
    wux/win/winkeys.cpp
    wux/win/winlabel.cpp
    wux/win/winmenu.cpp
    wux/win/winpixmap.cpp
    wux/win/winscroll.cpp
    wux/win/winspin.cpp
    wux/win/winsplitter.cpp
    wux/win/wintextblock.cpp
    wux/win/wintitlebar.cpp
    wux/win/winwindow.cpp
    wux/win/wndproc.cpp
    wux/yxt/yxtbutconbar.cpp
    wux/yxt/yxtbutconconfig.cpp
    wux/yxt/yxtcustomdialog.cpp
    wux/yxt/yxtfilesel.cpp
    wux/yxt/yxtgraph.cpp
    wux/yxt/yxtgraphcontrols.cpp
    wux/yxt/yxtgraphzoom.cpp
    wux/yxt/yxtmessagebar.cpp
    wux/yxt/yxtpopuplist.cpp
    wux/yxt/yxtsplitter.cpp
    wux/yxt/yxttree.cpp
)

function(zyq_library_units target)
  if(NOT ZYQ_LIBRARY_UNITS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "^\\$<")
      continue()
    endif()
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${src}")
    if(rel MATCHES "^\\.\\./" OR rel IN_LIST ZYQ_UNIT_APART)
      continue()
    endif()
    get_filename_component(folder "${rel}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${folder}" id)
    if(NOT DEFINED unit_${id})
      set(unit_${id} 0)
      set(bytes_${id} 0)
    endif()
    file(SIZE "${src}" size)
    math(EXPR after "${bytes_${id}} + ${size}")
    if(bytes_${id} GREATER 0 AND after GREATER ZYQ_LIBRARY_UNIT_BYTES)
      math(EXPR unit_${id} "${unit_${id}} + 1")
      set(after ${size})
    endif()
    set(bytes_${id} ${after})
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${id}_${unit_${id}}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A unit includes its files the way a file includes headers, so GCC warns,
  # as it would of a header, of a type of the file that holds one of the
  # file's unnamed namespace. A file belongs to one unit only, so the warning
  # says nothing here; the product build still gives it for headers.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
