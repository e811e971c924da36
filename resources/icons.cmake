# Skill-category pictograms: hand-written SVGs rendered to 64 x 64 RGBA PNGs at build time.
if(NOT CMAKE_CROSSCOMPILING)
    add_executable(iconrender ${CMAKE_CURRENT_SOURCE_DIR}/icons/iconrender.cpp)
    target_link_libraries(iconrender PRIVATE Qt6::Gui Qt6::Svg)
    set_target_properties(iconrender PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()

set(skillcat_svgs "")
set(skillcat_pngs "")
foreach(index RANGE 0 8)
    list(APPEND skillcat_svgs ${CMAKE_CURRENT_SOURCE_DIR}/icons/skillcat${index}.svg)
    list(APPEND skillcat_pngs ${CMAKE_CURRENT_BINARY_DIR}/icons/skillcat${index}.png)
    list(APPEND TALVENOR_RESOURCE_FILES ${CMAKE_CURRENT_BINARY_DIR}/icons/skillcat${index}.png)
    list(APPEND TALVENOR_RESOURCE_ALIASES SKILLCAT${index})
endforeach()

add_custom_command(
    OUTPUT ${skillcat_pngs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:iconrender> 64 ${CMAKE_CURRENT_BINARY_DIR}/icons ${skillcat_svgs}
    DEPENDS iconrender ${skillcat_svgs}
    COMMENT "Rendering skill-category pictograms"
    VERBATIM)

# Not part of the normal build: refreshes the contact sheet shown in the README.
add_custom_target(icon-sheet
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:iconrender> --sheet ${CMAKE_SOURCE_DIR}/docs/icons.png 4 ${skillcat_svgs}
    DEPENDS iconrender ${skillcat_svgs}
    COMMENT "Writing docs/icons.png"
    VERBATIM)
