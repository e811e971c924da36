# A cross build (make windows) does not build the generators that draw the pictograms, the
# icon and the report art and that write the questionnaire files: it runs the ones of a native
# build of the same tree, so that nothing built for the target ever runs here.
include_guard(GLOBAL)
set(TALVENOR_HOST_BUILD_DIR "" CACHE PATH "A native build of this tree whose tools/ a cross build runs")
foreach(tool contentbuild iconrender reportart appiconrender)
    set(location ${TALVENOR_HOST_BUILD_DIR}/tools/${tool})
    if(NOT EXISTS ${location})
        message(FATAL_ERROR "${location} is missing: build the tree natively first (make build) and "
            "set TALVENOR_HOST_BUILD_DIR to that build folder")
    endif()
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${location})
endforeach()
