# The report field table and the report artwork generated from it.
talvenor_add_test(tst_reportfields SOURCES tst_reportfields.cpp LIBS talvenor_logic)

# Reads the generated images from the build's resource folder and, through the resource
# library, the copies embedded under their names.
talvenor_add_test(tst_reportart SOURCES tst_reportart.cpp LIBS talvenor_logic talvenor_resources)
target_compile_definitions(tst_reportart PRIVATE TALVENOR_REPORT_ART_DIR="${TALVENOR_REPORT_ART_DIR}")
add_dependencies(tst_reportart talvenor_report_art)

# Line breaking of the printed texts, built from the generator's own sources.
set(reportart_sources ${CMAKE_SOURCE_DIR}/resources/reportart)
talvenor_add_test(tst_reporttextwrap SOURCES tst_reporttextwrap.cpp
    ${reportart_sources}/textblock.cpp ${reportart_sources}/hyphenation.cpp
    LIBS talvenor_dejavu_fonts Qt6::Gui)
target_include_directories(tst_reporttextwrap PRIVATE ${reportart_sources})
