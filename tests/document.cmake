# The report documents: the plain functions behind them, and the PDFs read back with poppler's
# pdftotext and pdftoppm.
add_library(talvenor_document_fixture STATIC
    ${CMAKE_CURRENT_LIST_DIR}/documentfixture.h ${CMAKE_CURRENT_LIST_DIR}/documentfixture.cpp)
target_link_libraries(talvenor_document_fixture PUBLIC talvenor_document)
target_include_directories(talvenor_document_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})

# Not a test: writes the sample documents whose first pages the README shows.
add_executable(talvenor_document_samples ${CMAKE_CURRENT_LIST_DIR}/documentsamples.cpp)
target_link_libraries(talvenor_document_samples PRIVATE talvenor_document_fixture)
set_target_properties(talvenor_document_samples PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

add_library(talvenor_poppler_tools STATIC
    ${CMAKE_CURRENT_LIST_DIR}/popplertools.h ${CMAKE_CURRENT_LIST_DIR}/popplertools.cpp
    ${CMAKE_CURRENT_LIST_DIR}/documentprobe.h ${CMAKE_CURRENT_LIST_DIR}/documentprobe.cpp)
target_link_libraries(talvenor_poppler_tools PUBLIC talvenor_logic Qt6::Gui)
target_include_directories(talvenor_poppler_tools PUBLIC ${CMAKE_CURRENT_LIST_DIR})

talvenor_add_test(tst_documentfunctions SOURCES tst_documentfunctions.cpp
    LIBS talvenor_document_fixture)
talvenor_add_test(tst_reportdocument SOURCES tst_reportdocument.cpp
    LIBS talvenor_document_fixture talvenor_poppler_tools)
talvenor_add_test(tst_comparisondocument SOURCES tst_comparisondocument.cpp
    LIBS talvenor_document_fixture talvenor_poppler_tools)

# Not part of the normal build: refreshes the first pages of the sample documents that the
# README shows (docs/report-document.png, docs/comparison-document.png).
set(document_samples_dir ${CMAKE_BINARY_DIR}/document-samples)
add_custom_target(document-pictures
    COMMAND ${CMAKE_COMMAND} -E make_directory ${document_samples_dir}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
        $<TARGET_FILE:talvenor_document_samples> ${document_samples_dir}
    COMMAND pdftoppm -png -f 1 -l 1 -singlefile -scale-to-x 1200 -scale-to-y -1
        ${document_samples_dir}/report.pdf ${CMAKE_SOURCE_DIR}/docs/report-document
    COMMAND pdftoppm -png -f 1 -l 1 -singlefile -scale-to-x 1200 -scale-to-y -1
        ${document_samples_dir}/comparison.pdf ${CMAKE_SOURCE_DIR}/docs/comparison-document
    DEPENDS talvenor_document_samples
    COMMENT "Writing docs/report-document.png and docs/comparison-document.png"
    VERBATIM)
