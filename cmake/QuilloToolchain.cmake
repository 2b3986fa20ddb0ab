# Compiler flags, sanitizers, linker and ccache for every target of the tree.

add_compile_options(-Wall -Wextra)

if(QUILLO_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QUILLO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# lld links the large test programs in a fraction of ld.bfd's time.
find_program(QUILLO_LLD NAMES ld.lld)
if(QUILLO_LLD)
    add_link_options(-fuse-ld=lld)
endif()

find_program(QUILLO_CCACHE ccache)
if(QUILLO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # The base dir makes clones in different folders share one cache; the
    # sloppiness lets precompiled headers go through ccache.
    set(_launcher "${CMAKE_COMMAND};-E;env;CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "CCACHE_NOHASHDIR=1" "${QUILLO_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER "${_launcher}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${_launcher}")
endif()
