# The DejaVu Sans files the build-time report artwork is drawn with. fontconfig (fc-match) says
# where this machine keeps each face; without it the usual font folders of Linux, macOS and
# Windows are searched. Link talvenor_dejavu_fonts for the four full paths as
# TALVENOR_FONT_SANS, TALVENOR_FONT_SANS_BOLD, TALVENOR_FONT_CONDENSED and
# TALVENOR_FONT_CONDENSED_BOLD.
include_guard(GLOBAL)
find_program(FC_MATCH_EXECUTABLE fc-match)

function(talvenor_find_font variable file pattern)
    set(hints "")
    if(FC_MATCH_EXECUTABLE)
        execute_process(COMMAND ${FC_MATCH_EXECUTABLE} -f "%{file}" "${pattern}"
            OUTPUT_VARIABLE matched ERROR_QUIET RESULT_VARIABLE status)
        # fc-match names a substitute when the face is missing; only its folder is a hint.
        if(status EQUAL 0 AND matched)
            get_filename_component(folder "${matched}" DIRECTORY)
            list(APPEND hints "${folder}")
        endif()
    endif()
    find_file(${variable} ${file}
        HINTS ${hints}
        PATHS /usr/share/fonts /usr/local/share/fonts /usr/X11R6/lib/X11/fonts
              /opt/homebrew/share/fonts /Library/Fonts "$ENV{HOME}/.local/share/fonts"
              "$ENV{WINDIR}/Fonts" "$ENV{LOCALAPPDATA}/Microsoft/Windows/Fonts"
        PATH_SUFFIXES truetype/dejavu dejavu TTF truetype
        NO_CMAKE_FIND_ROOT_PATH NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH NO_SYSTEM_ENVIRONMENT_PATH NO_CMAKE_SYSTEM_PATH)
    if(NOT ${variable})
        message(FATAL_ERROR "${file} was not found: install the DejaVu fonts "
            "(Debian: fonts-dejavu-core fonts-dejavu-extra) or set ${variable} to its path")
    endif()
endfunction()

talvenor_find_font(TALVENOR_FONT_SANS DejaVuSans.ttf "DejaVu Sans:style=Book")
talvenor_find_font(TALVENOR_FONT_SANS_BOLD DejaVuSans-Bold.ttf "DejaVu Sans:style=Bold")
talvenor_find_font(TALVENOR_FONT_CONDENSED DejaVuSansCondensed.ttf "DejaVu Sans:style=Condensed")
talvenor_find_font(TALVENOR_FONT_CONDENSED_BOLD DejaVuSansCondensed-Bold.ttf
    "DejaVu Sans:style=Condensed Bold")

# A Windows build carries the files inside the program (Windows has no DejaVu): the program
# loads them from its resources under :/fonts/.
if(WIN32)
    set(TALVENOR_EMBED_FONTS ON)
else()
    set(TALVENOR_EMBED_FONTS OFF)
endif()

add_library(talvenor_dejavu_fonts INTERFACE)
set(font_variables TALVENOR_FONT_SANS TALVENOR_FONT_SANS_BOLD TALVENOR_FONT_CONDENSED
    TALVENOR_FONT_CONDENSED_BOLD)
foreach(variable IN LISTS font_variables)
    if(TALVENOR_EMBED_FONTS)
        get_filename_component(name "${${variable}}" NAME)
        target_compile_definitions(talvenor_dejavu_fonts INTERFACE ${variable}=":/fonts/${name}")
    else()
        target_compile_definitions(talvenor_dejavu_fonts INTERFACE ${variable}="${${variable}}")
    endif()
endforeach()

# Embeds the four files in target under :/fonts/ when the build carries them.
function(talvenor_embed_dejavu_fonts target)
    if(NOT TALVENOR_EMBED_FONTS)
        return()
    endif()
    set(files "")
    foreach(variable IN LISTS font_variables)
        get_filename_component(name "${${variable}}" NAME)
        set_source_files_properties("${${variable}}" PROPERTIES QT_RESOURCE_ALIAS ${name})
        list(APPEND files "${${variable}}")
    endforeach()
    qt_add_resources(${target} "talvenor_dejavu_fonts" PREFIX "/fonts" FILES ${files})
endfunction()
