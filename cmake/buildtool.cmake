# talvenor_add_build_tool(name SOURCES a.cpp ... [LIBS lib ...])
# A generator the build runs (the questionnaire files, the pictograms, the icon, the report
# art), kept out of bin/ in tools/. A cross build (make windows) does not build it: it runs the
# one of a native build of the same tree, named by TALVENOR_HOST_BUILD_DIR, so that nothing
# built for the target ever runs here. The native build's target build-tools builds them all
# and nothing else.
include_guard(GLOBAL)
if(CMAKE_CROSSCOMPILING)
    set(TALVENOR_HOST_BUILD_DIR "" CACHE PATH "A native build of this tree whose tools/ a cross build runs")
endif()

function(talvenor_add_build_tool name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        set(location ${TALVENOR_HOST_BUILD_DIR}/tools/${name})
        if(NOT EXISTS ${location})
            message(FATAL_ERROR "${location} is missing: build the tree natively first (make build) "
                "and set TALVENOR_HOST_BUILD_DIR to that build folder")
        endif()
        add_executable(${name} IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${location})
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY TALVENOR_BUILD_TOOLS ${name})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endfunction()
