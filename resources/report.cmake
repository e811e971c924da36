# The report template and the two palette strips, drawn at build time by our own generator
# from the report field table, embedded as REPORT, PAL1 and PAL2.
add_executable(talvenor_reportart
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportart.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportartwork.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/reportfonts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/textblock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/reportart/hyphenation.cpp)
include(${CMAKE_SOURCE_DIR}/cmake/dejavufonts.cmake)
target_link_libraries(talvenor_reportart PRIVATE talvenor_logic talvenor_dejavu_fonts Qt6::Gui)
# A build tool, not part of the program: keep it out of build/bin.
set_target_properties(talvenor_reportart PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(TALVENOR_REPORT_ART_DIR ${CMAKE_CURRENT_BINARY_DIR} CACHE INTERNAL "Folder of the generated report images")
set(report_art_files
    ${CMAKE_CURRENT_BINARY_DIR}/REPORT.png
    ${CMAKE_CURRENT_BINARY_DIR}/PAL1.png
    ${CMAKE_CURRENT_BINARY_DIR}/PAL2.png)
add_custom_command(OUTPUT ${report_art_files}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:talvenor_reportart> ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS talvenor_reportart
    COMMENT "Drawing the report template and palette strips"
    VERBATIM)
add_custom_target(talvenor_report_art DEPENDS ${report_art_files})
# Both the resource library and the artwork tests use the images; building them through one
# target first keeps a parallel build from drawing them twice at the same time.
cmake_language(DEFER CALL add_dependencies talvenor_resources talvenor_report_art)

list(APPEND TALVENOR_RESOURCE_FILES ${report_art_files})
list(APPEND TALVENOR_RESOURCE_ALIASES REPORT PAL1 PAL2)

# Not part of the normal build: refreshes the preview of the sheet shown in the README.
add_custom_target(report-sheet
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:talvenor_reportart> --preview ${CMAKE_SOURCE_DIR}/docs/report-template.png 1600
    DEPENDS talvenor_reportart
    COMMENT "Writing docs/report-template.png"
    VERBATIM)
