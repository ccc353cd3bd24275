# Cross build for 64-bit Windows with Debian's MinGW-w64 (the -posix compilers: std::thread and
# std::mutex need the POSIX thread model). The runtime is linked statically so that the programs
# run under Wine, or on a Windows machine, without MinGW's DLLs beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${BK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only packages built for the target, so the host's libgsf stays out.
set(ENV{PKG_CONFIG_LIBDIR} ${CMAKE_FIND_ROOT_PATH}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the test programs through Wine.
find_program(BK_WINE NAMES wine wine64)
if(BK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BK_WINE})
endif()
