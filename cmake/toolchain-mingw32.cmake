# 32-bit Windows cross build with mingw-w64 (posix thread model), tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# Arithmetic in SSE2 registers instead of the x87 default of i686: the x87 keeps values in 80 bits until they
# are stored, so a date-time returned by a function differed from the same value read back from a file, and
# results depended on where the optimiser spilled registers. Every Windows version we run on requires SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# The C libraries built from Debian's sources by scripts/setup-mingw.sh.
set(VEXA_MINGW_PREFIX "$ENV{VEXA_MINGW_PREFIX}")
if(NOT VEXA_MINGW_PREFIX)
  set(VEXA_MINGW_PREFIX /opt/vexa-mingw32)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${VEXA_MINGW_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${VEXA_MINGW_PREFIX})
