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
