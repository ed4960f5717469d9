# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads).
# KIOSK_WINDOWS_LIBS is the library cache that scripts/windows-libs prints.
# Programs link statically, so Wine needs no DLL folders; ctest and
# gtest_discover_tests start them through scripts/wine-run, which works only
# inside scripts/wine-env (the prefix whose COM ports are mapped away from the
# machine's serial devices).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(kiosk_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${kiosk_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${kiosk_host}-g++-posix)
set(CMAKE_RC_COMPILER ${kiosk_host}-windres)

if(NOT KIOSK_WINDOWS_LIBS AND DEFINED ENV{KIOSK_WINDOWS_LIBS})
  set(KIOSK_WINDOWS_LIBS "$ENV{KIOSK_WINDOWS_LIBS}")
endif()
if(NOT KIOSK_WINDOWS_LIBS)
  message(FATAL_ERROR "KIOSK_WINDOWS_LIBS is not set: run scripts/build-windows")
endif()
# try_compile projects read this file again and need the same value.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KIOSK_WINDOWS_LIBS)
set(ENV{KIOSK_WINDOWS_LIBS} "${KIOSK_WINDOWS_LIBS}")

set(CMAKE_FIND_ROOT_PATH "${KIOSK_WINDOWS_LIBS}" /usr/${kiosk_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config sees only the cache, never the machine's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${KIOSK_WINDOWS_LIBS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run")
