# The report image: composition, the PNG row reader and writer, the saved report.
add_library(talvenor_reportimage_fixture STATIC
    ${CMAKE_CURRENT_LIST_DIR}/reportimagefixture.h ${CMAKE_CURRENT_LIST_DIR}/reportimagefixture.cpp)
target_link_libraries(talvenor_reportimage_fixture PUBLIC talvenor_logic Qt6::Gui)
target_include_directories(talvenor_reportimage_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/support)

talvenor_add_test(tst_reportcomposer SOURCES tst_reportcomposer.cpp
    LIBS talvenor_reportimage_fixture)
# libpng decodes what our writer wrote, as a second opinion beside Qt.
find_package(PNG REQUIRED)
talvenor_add_test(tst_pngrows SOURCES tst_pngrows.cpp LIBS talvenor_logic PNG::PNG Qt6::Gui)
talvenor_add_test(tst_reportimage SOURCES tst_reportimage.cpp LIBS talvenor_reportimage_fixture)
# On the embedded artwork itself.
talvenor_add_test(tst_reportsamepixels SOURCES tst_reportsamepixels.cpp
    LIBS talvenor_logic talvenor_resources Qt6::Gui)
