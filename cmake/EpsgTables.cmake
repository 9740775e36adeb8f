# The installation's EPSG tables (EPSGCODE.aux, ESRI_EPSGCODE.aux,
# esri_ellips.txt) are written into share/etc from PROJ's database by a
# small build-time program; the library reads only the written files.
find_package(PROJ CONFIG REQUIRED)
add_executable(zyq_epsgtables tools/epsgtables/epsgtables.cpp)
target_link_libraries(zyq_epsgtables PRIVATE PROJ::proj)
set(ZYQ_ETC "${CMAKE_SOURCE_DIR}/share/etc")
set(ZYQ_EPSG_TABLES "${ZYQ_ETC}/EPSGCODE.aux" "${ZYQ_ETC}/ESRI_EPSGCODE.aux" "${ZYQ_ETC}/esri_ellips.txt")
add_custom_command(
  OUTPUT ${ZYQ_EPSG_TABLES}
  # PROJ keeps caches until exit that a sanitized build would report.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zyq_epsgtables> "${ZYQ_ETC}/ellips.txt"
          "${ZYQ_ETC}"
  DEPENDS zyq_epsgtables "${ZYQ_ETC}/ellips.txt"
  COMMENT "Writing the EPSG tables from PROJ's database")
add_custom_target(zyq_epsg_tables ALL DEPENDS ${ZYQ_EPSG_TABLES})
# Whatever reads the tables is built after them.
add_dependencies(zyq_proj zyq_epsg_tables)
