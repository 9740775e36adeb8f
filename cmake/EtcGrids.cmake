# The installation's native raster data files (84geoid.zyq from proj-data's
# EGM96 geoid grid, colorschemes.zyq with the predefined colour tables) are
# written into share/etc by a small build-time program through the
# library's own native file writer.
set(ZYQ_GEOID_GTX "/usr/share/proj/egm96_15.gtx" CACHE FILEPATH "GTX grid of geoid heights for 84geoid.zyq")
add_executable(zyq_etcgrids tools/etcgrids/etcgrids.cpp)
target_link_libraries(zyq_etcgrids PRIVATE zyqcore)
set(ZYQ_ETC_GRIDS "${CMAKE_SOURCE_DIR}/share/etc/84geoid.zyq" "${CMAKE_SOURCE_DIR}/share/etc/colorschemes.zyq")
add_custom_command(
  OUTPUT ${ZYQ_ETC_GRIDS}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:zyq_etcgrids> "${ZYQ_GEOID_GTX}"
          "${CMAKE_SOURCE_DIR}/share/etc"
  DEPENDS zyq_etcgrids "${ZYQ_GEOID_GTX}"
  COMMENT "Writing the geoid grid and the colour schemes")
add_custom_target(zyq_etc_grids ALL DEPENDS ${ZYQ_ETC_GRIDS})
