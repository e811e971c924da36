# The code that draws the report artwork: the cells with their texts, the level column, the
# group row and the legend. A library, so that the program can draw the same cells at run time;
# the build-time tool below draws the embedded images with it.
add_library(talvenor_reportart STATIC
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportartwork.h
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportartwork.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportfonts.h
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportfonts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/textblock.h
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/textblock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/hyphenation.h
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/hyphenation.cpp)
target_include_directories(talvenor_reportart PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/reportart)
target_link_libraries(talvenor_reportart PUBLIC talvenor_report Qt6::Gui)
# The DejaVu files, found through fontconfig or the usual font folders.
include(${CMAKE_SOURCE_DIR}/cmake/dejavufonts.cmake)
target_link_libraries(talvenor_reportart PRIVATE talvenor_dejavu_fonts)
talvenor_embed_dejavu_fonts(talvenor_reportart)

# The report template and the two palette strips, drawn at build time by our own generator
# from the report field table, embedded as REPORT, PAL1 and PAL2.
talvenor_add_build_tool(reportart SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportart.cpp
    LIBS talvenor_reportart)

set(TALVENOR_REPORT_ART_DIR ${CMAKE_CURRENT_BINARY_DIR} CACHE INTERNAL "Folder of the generated report images")
set(report_art_files
    ${CMAKE_CURRENT_BINARY_DIR}/REPORT.png
    ${CMAKE_CURRENT_BINARY_DIR}/PAL1.png
    ${CMAKE_CURRENT_BINARY_DIR}/PAL2.png)
add_custom_command(OUTPUT ${report_art_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:reportart> ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS reportart
    COMMENT "Drawing the report template and palette strips"
    VERBATIM)
add_custom_target(talvenor_report_art DEPENDS ${report_art_files})

list(APPEND TALVENOR_RESOURCE_FILES ${report_art_files})
list(APPEND TALVENOR_RESOURCE_ALIASES REPORT PAL1 PAL2)

# Not part of the normal build: refreshes the preview of the sheet shown in the README.
add_custom_target(report-sheet
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:reportart> --preview ${CMAKE_SOURCE_DIR}/docs/report-template.png 1600
    DEPENDS reportart
    COMMENT "Writing docs/report-template.png"
    VERBATIM)
