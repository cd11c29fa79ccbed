# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 toolchain:
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TENSORA_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)

# GCC cannot realign the stack on 64-bit Windows and may still spill a 32- or 64-byte vector
# with an aligned move to a stack that is aligned to 16 bytes only, which faults on a
# processor that runs the AVX2 (or wider) kernels. The assembler writes every aligned vector
# move as the unaligned one, which is as fast on aligned data and cannot fault.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
