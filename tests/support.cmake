# Shared test support: a fresh program in a temporary folder with a scripted platform.
add_library(talvenor_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/appfixture.h ${CMAKE_CURRENT_LIST_DIR}/support/appfixture.cpp)
target_include_directories(talvenor_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(talvenor_test_support PUBLIC talvenor_gui talvenor_scripted_platform Qt6::Test Qt6::Sql)
target_compile_definitions(talvenor_test_support PRIVATE TALVENOR_BIN_DIR="${TALVENOR_BIN_DIR}")
if(TARGET talvenor_data)
    add_dependencies(talvenor_test_support talvenor_data)
endif()

# Runs a permission case as the user nobody when the suite runs as root (setpriv, util-linux).
add_library(talvenor_unprivileged STATIC
    ${CMAKE_CURRENT_LIST_DIR}/support/unprivileged.h ${CMAKE_CURRENT_LIST_DIR}/support/unprivileged.cpp)
target_include_directories(talvenor_unprivileged PUBLIC ${CMAKE_CURRENT_LIST_DIR}/support)
target_link_libraries(talvenor_unprivileged PUBLIC Qt6::Core Qt6::Test)
target_compile_definitions(talvenor_unprivileged PRIVATE TALVENOR_BIN_DIR="${TALVENOR_BIN_DIR}")
