# libFuzzer harnesses: every <module folder>/fuzz/<name>_fuzz.cpp, which
# defines LLVMFuzzerTestOneInput and links its module's library only.
# A harness whose module is large may instead name the few module files it
# needs in <name>_fuzz.cmake beside it (fuzz_sources, relative to the module
# folder, and fuzz_deps), so the fuzz build does not compile the whole module
# and everything under it.
#
# With QUILLO_BUILD_FUZZERS (clang) every target of the tree is compiled with
# coverage instrumentation, ASan and UBSan, and each harness becomes the
# libFuzzer program <name>_fuzz in <build>/fuzz (scripts/fuzz.sh builds and
# runs them). In an ordinary build each harness becomes <name>_fuzz_replay
# instead: the same file with a small main that feeds it every file of
# <module folder>/fuzz/<name>_seeds/, run as a test and linked to the whole
# module library, so that the seeds and the harness keep working without clang.

if(QUILLO_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "QUILLO_BUILD_FUZZERS needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    # -O1 halves the build time against -O2 and fuzzes nearly as fast;
    # assertions stay on, as they are findings too.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
endif()

# Called once, after every module folder has been added.
function(quillo_add_fuzz_harnesses)
    file(GLOB harnesses CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/*/fuzz/*_fuzz.cpp")
    set(fuzzers)
    foreach(harness IN LISTS harnesses)
        get_filename_component(fuzz_dir "${harness}" DIRECTORY)
        get_filename_component(module_dir "${fuzz_dir}" DIRECTORY)
        get_filename_component(module "${module_dir}" NAME)
        get_filename_component(target "${harness}" NAME_WE)
        string(REGEX REPLACE "_fuzz$" "" name "${target}")
        if(NOT TARGET ${module})
            message(WARNING "fuzz harness ${harness}: no library target ${module}")
            continue()
        endif()
        # Seeds stay small: they are committed and replayed by every test run.
        file(GLOB seeds "${fuzz_dir}/${name}_seeds/*")
        set(seed_bytes 0)
        foreach(seed IN LISTS seeds)
            file(SIZE "${seed}" bytes)
            if(bytes GREATER 65536)
                message(FATAL_ERROR "fuzz seed ${seed} is larger than 64 KiB")
            endif()
            math(EXPR seed_bytes "${seed_bytes} + ${bytes}")
        endforeach()
        if(seed_bytes GREATER 1048576)
            message(FATAL_ERROR "fuzz seeds of ${harness} exceed 1 MiB")
        endif()
        set(fuzz_sources)
        set(fuzz_deps ${module})
        if(EXISTS "${fuzz_dir}/${target}.cmake")
            include("${fuzz_dir}/${target}.cmake")
            list(TRANSFORM fuzz_sources PREPEND "${module_dir}/")
        endif()
        if(QUILLO_BUILD_FUZZERS)
            add_executable(${target} "${harness}" ${fuzz_sources})
            target_link_libraries(${target} PRIVATE ${fuzz_deps})
            target_link_options(${target} PRIVATE -fsanitize=fuzzer)
            set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
            list(APPEND fuzzers ${target})
        elseif(QUILLO_BUILD_TESTS)
            if(NOT TARGET quillo_fuzz_replay_main)
                add_library(quillo_fuzz_replay_main STATIC "${CMAKE_SOURCE_DIR}/testing/fuzz_replay_main.cpp")
            endif()
            # The module's library, already built here, rather than a second
            # compile of the files the fuzz build names; that narrow link is
            # proven by the fuzz build itself, which CI runs.
            add_executable(${target}_replay "${harness}")
            target_link_libraries(${target}_replay PRIVATE ${module} quillo_fuzz_replay_main)
            set_target_properties(${target}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
            add_test(NAME ${target}_replay COMMAND ${target}_replay "${fuzz_dir}/${name}_seeds")
            set_tests_properties(${target}_replay PROPERTIES
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
        endif()
    endforeach()
    if(QUILLO_BUILD_FUZZERS)
        # Everything the harnesses need and nothing else.
        add_custom_target(quillo_fuzzers DEPENDS ${fuzzers})
    endif()
endfunction()
