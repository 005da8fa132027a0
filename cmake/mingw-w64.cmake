# Cross-compiles the platform's programs and libveq for 64-bit Windows with
# MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix: the POSIX thread model,
# which std::thread and std::mutex need). `make windows` uses it; ctest runs
# the test programs under Wine through the emulator below.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVAN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVAN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVAN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVAN_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVAN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A program runs on a Windows computer without MinGW's runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
find_program(KORVAN_WINE NAMES wine wine64)
if(KORVAN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVAN_WINE})
endif()
