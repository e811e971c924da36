# Skill-category pictograms: hand-written SVGs rendered to 64 x 64 RGBA PNGs at build time.
# The SVG drawing both icon tools share (svgraster.h); packaging/ draws the application icon.
add_library(talvenor_svgraster INTERFACE)
target_include_directories(talvenor_svgraster INTERFACE ${CMAKE_CURRENT_SOURCE_DIR}/icons)
target_link_libraries(talvenor_svgraster INTERFACE Qt6::Gui Qt6::Svg)
talvenor_add_build_tool(iconrender SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/icons/iconrender.cpp
    LIBS talvenor_svgraster)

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
