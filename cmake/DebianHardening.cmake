# Debian's hardening, as its own packages are built: the flags dpkg-buildflags gives
# with hardening=+all (stack protector, fortify, full RELRO, bind now; the compiler
# makes PIE by itself) for the architecture built for, COSMARA_DEB_ARCH when cross
# building. Added to the CMAKE_<LANG>_FLAGS as debhelper passes them, so the build
# type's own optimisation level still comes last. Bookworm's dpkg does not yet add
# stack clash protection and control-flow protection, which newer dpkg adds: they
# are added here. The linker marks a program as control-flow protected only when
# every object in it is, and Debian 12's C start files (crti.o's _init, called
# indirectly by the loader) are not, so the mark appears once they are.
find_program(COSMARA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

set(cosmara_flag_env DEB_BUILD_MAINT_OPTIONS=hardening=+all)
if(COSMARA_DEB_ARCH)
  list(APPEND cosmara_flag_env DEB_HOST_ARCH=${COSMARA_DEB_ARCH})
endif()
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${cosmara_flag_env} ${COSMARA_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE cosmara_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(cosmara_extra -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  string(APPEND cosmara_extra " -fcf-protection")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  string(APPEND cosmara_extra " -mbranch-protection=standard")
endif()

string(APPEND CMAKE_C_FLAGS " ${cosmara_CPPFLAGS} ${cosmara_CFLAGS} ${cosmara_extra}")
string(APPEND CMAKE_CXX_FLAGS " ${cosmara_CPPFLAGS} ${cosmara_CXXFLAGS} ${cosmara_extra}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${cosmara_LDFLAGS}")
message(STATUS "Debian hardening: ${cosmara_CPPFLAGS} ${cosmara_CXXFLAGS} ${cosmara_extra} | ${cosmara_LDFLAGS}")
