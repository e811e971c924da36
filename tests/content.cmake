# The questionnaire: its source rules and text widths, and the data files built from it.
talvenor_add_test(tst_contentsource SOURCES tst_contentsource.cpp LIBS talvenor_content)
talvenor_add_test(tst_contentfiles SOURCES tst_contentfiles.cpp LIBS talvenor_content talvenor_store)
# These tests read the shipped files and run the build tool.
add_dependencies(tst_contentfiles talvenor_data contentbuild)
target_compile_definitions(tst_contentfiles PRIVATE CONTENTBUILD_PATH="$<TARGET_FILE:contentbuild>")
