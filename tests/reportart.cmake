# The report field table and the report artwork generated from it.
talvenor_add_test(tst_reportfields SOURCES tst_reportfields.cpp LIBS talvenor_logic)

# Reads the generated images from the build's resource folder and, through the resource
# library, the copies embedded under their names.
talvenor_add_test(tst_reportart SOURCES tst_reportart.cpp LIBS talvenor_logic talvenor_resources)
target_compile_definitions(tst_reportart PRIVATE TALVENOR_REPORT_ART_DIR="${TALVENOR_REPORT_ART_DIR}")
add_dependencies(tst_reportart talvenor_report_art)
