# Cross builds for Windows with mingw-w64. The processor comes from the preset:
# -DCOSMARA_MINGW_PROCESSOR=x86_64 or i686.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT COSMARA_MINGW_PROCESSOR MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "COSMARA_MINGW_PROCESSOR must be x86_64 or i686, not \"${COSMARA_MINGW_PROCESSOR}\"")
endif()
# CMake reads this file again for each compiler check, in a project of its own that sees
# only the variables listed here.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES COSMARA_MINGW_PROCESSOR)
set(CMAKE_SYSTEM_PROCESSOR ${COSMARA_MINGW_PROCESSOR})
set(triple ${COSMARA_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under Wine through the project's launcher, in the session the scripts start.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
