# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads), against the Qt that
# scripts/build-windows-qt.sh builds. Pass TALVENOR_WINDOWS_QT (that Qt's folder) and
# TALVENOR_HOST_BUILD_DIR (a native build of this tree, whose tools draw the generated files).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Compiler checks run in projects of their own: they need the Qt folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALVENOR_WINDOWS_QT)

# Libraries and headers come from the mingw sysroot and the Windows Qt only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${TALVENOR_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH ${TALVENOR_WINDOWS_QT})

# Qt's own tools (moc, rcc, uic) are the Linux ones of the same version.
set(QT_HOST_PATH /usr)
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE multiarch
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${multiarch}/cmake)
