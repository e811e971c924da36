# The hardening Debian builds its packages with (dpkg-buildflags with hardening=+all): checked
# buffer functions, a protected stack, a read-only relocation table resolved at start, and a
# position-independent executable. Linux only, and not in the sanitizer builds, whose
# instrumentation replaces the checked functions.
include_guard(GLOBAL)
option(TALVENOR_HARDENING "Build with Debian's hardening flags (Linux, not with the sanitizers)" ON)
if(NOT (UNIX AND NOT APPLE) OR TALVENOR_SANITIZE OR NOT TALVENOR_HARDENING)
    return()
endif()

# _FORTIFY_SOURCE needs the optimiser: a Debug build (-O0) would only get a warning per file.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)

# Qt wants position-independent code; the executable is linked as PIE with it.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
