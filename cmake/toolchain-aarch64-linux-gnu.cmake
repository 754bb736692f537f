# The Linux editions for arm64, with Debian's cross compiler and the arm64
# architecture's libraries installed through multiarch (libx11-dev:arm64,
# libxext-dev:arm64).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)
set(CMAKE_OBJCOPY aarch64-linux-gnu-objcopy)
# Libraries are looked for in /usr/lib/aarch64-linux-gnu only; the headers in
# /usr/include serve every architecture.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# pkg-config answers for arm64's libraries (libwayland-dev:arm64).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Debian's name of the architecture, for dpkg-buildflags and the package.
set(COSMARA_DEB_ARCH arm64)
# Its programs run here through qemu-aarch64 with the cross compiler's C library.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
