# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers (the
# "posix" thread model, which std::thread and std::mutex need).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The runtime is linked statically, so the programs need no DLL that
# Windows does not ship. Tests run through Wine where it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JWW_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${JWW_MINGW_TRIPLE}-gcc-posix ${JWW_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${JWW_MINGW_TRIPLE}-g++-posix ${JWW_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${JWW_MINGW_TRIPLE}-windres windres)

set(CMAKE_FIND_ROOT_PATH /usr/${JWW_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Libraries, headers and packages come from the target's root only, never
# from the build machine's /usr. The folders a user names in
# CMAKE_PREFIX_PATH (on the command line or in the environment) are roots
# too, so that a package unpacked anywhere, as the release's JwwGaibu, is
# found where the user put it: CMake searches a prefix that lies inside a
# root as it is, not moved under /usr/x86_64-w64-mingw32.
set(_jww_user_prefixes ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" _jww_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND _jww_user_prefixes ${_jww_env_prefixes})
endif()
foreach(_jww_prefix IN LISTS _jww_user_prefixes)
  get_filename_component(_jww_prefix "${_jww_prefix}" ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${_jww_prefix}")
endforeach()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(JWW_WINE NAMES wine wine64)
if(JWW_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${JWW_WINE})
endif()
