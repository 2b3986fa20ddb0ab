# Headers shared by tests and benchmarks, also when tests are not built.
add_library(quillo_test_support INTERFACE)
target_include_directories(quillo_test_support INTERFACE "${CMAKE_SOURCE_DIR}")

if(QUILLO_BUILD_BENCHMARKS)
    add_library(quillo_bench_main STATIC "${CMAKE_SOURCE_DIR}/testing/bench_main.cpp")
    target_link_libraries(quillo_bench_main PUBLIC Qt6::Gui benchmark::benchmark doc-domain)
    # Widgets need a QApplication rather than a QGuiApplication.
    add_library(quillo_widget_bench_main STATIC "${CMAKE_SOURCE_DIR}/testing/bench_main.cpp")
    target_compile_definitions(quillo_widget_bench_main PRIVATE QUILLO_BENCH_WIDGETS)
    target_link_libraries(quillo_widget_bench_main PUBLIC Qt6::Widgets benchmark::benchmark doc-domain)
endif()

# quillo_module(<name> [PLAIN_TESTS] [WIDGET_BENCH] [DEPS <targets...>] [PCH <headers...>]
#               [TEST_DEPS <targets...>] [TEST_PROGRAMS <targets...>] [TEST_PCH <headers...>])
#
# One static library per module folder, from every source below it except
# tests/, bench/ and fuzz/. A folder with headers only becomes an
# interface library. tests/*.cpp form "<name>-tests" (GoogleTest through
# CTest; a Qt application with private XDG folders unless PLAIN_TESTS);
# bench/*.cpp form "<name>-bench" when benchmarks are enabled (with a
# QApplication under WIDGET_BENCH). The tests' precompiled header holds the
# library's PCH headers, the test frameworks and TEST_PCH.
function(quillo_module name)
    cmake_parse_arguments(M "PLAIN_TESTS;WIDGET_BENCH" "" "DEPS;PCH;TEST_DEPS;TEST_PROGRAMS;TEST_PCH" ${ARGN})
    set(dir "${CMAKE_CURRENT_SOURCE_DIR}")

    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h" "${dir}/*.hpp")
    set(library_sources)
    foreach(f IN LISTS sources)
        file(RELATIVE_PATH rel "${dir}" "${f}")
        if(NOT rel MATCHES "^(tests|bench|fuzz)/")
            list(APPEND library_sources "${f}")
        endif()
    endforeach()
    set(compiled ${library_sources})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")

    if(compiled)
        add_library(${name} STATIC ${library_sources})
        quillo_autogen_tracks_sources(${name} ${library_sources})
        target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC ${M_DEPS})
        if(M_PCH)
            # Modules on Qt share one header; the others have their own.
            set(set "")
            if(M_PCH MATCHES "<Qt")
                set(set qt)
            endif()
            quillo_precompile_headers(${name} "${set}" ${M_PCH})
        endif()
        if(QUILLO_UNITY_LIBS)
            set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
            # A type of a file's unnamed namespace is fine in a unit too; GCC
            # takes the included file for a header and warns of it there.
            target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        endif()
    else()
        add_library(${name} INTERFACE ${library_sources})
        target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${M_DEPS})
    endif()

    if(QUILLO_BUILD_TESTS)
        file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${dir}/tests/*.cpp" "${dir}/tests/*.h")
        if(test_sources)
            set(plain)
            if(M_PLAIN_TESTS)
                set(plain PLAIN)
            endif()
            quillo_test_executable(${name}-tests
                SOURCES ${test_sources}
                DEPS ${name} ${M_TEST_DEPS}
                PROGRAMS ${M_TEST_PROGRAMS}
                PCH ${M_PCH} ${M_TEST_PCH}
                ${plain})
        endif()
    endif()

    if(QUILLO_BUILD_BENCHMARKS)
        file(GLOB_RECURSE bench_sources CONFIGURE_DEPENDS "${dir}/bench/*.cpp")
        if(bench_sources)
            add_executable(${name}-bench ${bench_sources})
            if(M_PLAIN_TESTS)
                set(bench_main benchmark::benchmark_main)
            elseif(M_WIDGET_BENCH)
                set(bench_main quillo_widget_bench_main)
            else()
                set(bench_main quillo_bench_main)
            endif()
            target_link_libraries(${name}-bench PRIVATE ${name} ${M_TEST_DEPS} quillo_test_support ${bench_main})
            quillo_test_definitions(${name}-bench)
        endif()
    endif()
endfunction()

# Qt's moc step reruns only when a file it parsed before changes, so a header
# that arrives through the glob would never be moc'ed. Each target therefore
# carries a generated header listing its files, rewritten only when that list
# changes; moc parses it, and its change makes moc look at everything again.
function(quillo_autogen_tracks_sources target)
    set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.h")
    set(content "// Files of ${target}, for the moc step's dependency tracking.\n")
    foreach(f IN LISTS ARGN)
        string(APPEND content "// ${f}\n")
    endforeach()
    file(CONFIGURE OUTPUT "${list_file}" CONTENT "${content}")
    target_sources(${target} PRIVATE "${list_file}")
endfunction()

# Flags of every test program's files (and of the header they share).
function(quillo_test_flags target)
    # Test files are mostly framework code that runs once; -O1 compiles them
    # markedly faster, and the code under test keeps its own flags.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
    quillo_test_definitions(${target})
endfunction()

# Paths every test and benchmark may need, as compile definitions.
function(quillo_test_definitions target)
    target_compile_definitions(${target} PRIVATE
        QUILLO_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        QUILLO_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}"
        QUILLO_TEST_PROGRAM_DIR="${CMAKE_BINARY_DIR}/bin"
        QUILLO_TEST_MODELS_DIR="${QUILLO_MODELS_DIR}"
        QUILLO_TEST_FONTS_DIR="${QUILLO_FONTS_DIR}"
        QUILLO_TEST_OPENCV_DATA_DIR="${QUILLO_OPENCV_DATA_DIR}")
endfunction()

# Headers every test file of a Qt test program is given precompiled.
set(QUILLO_PCH_QT_TEST <QtTest/QTest> <QtTest/QSignalSpy> <QtCore/QCoreApplication> <QtCore/QFile>
    <QtCore/QTemporaryDir> <QtCore/QThread> <QtGui/QPainter>)

# quillo_test_executable(<target> SOURCES ... DEPS ... [PROGRAMS ...] [PCH ...] [PLAIN])
function(quillo_test_executable target)
    cmake_parse_arguments(T "PLAIN" "" "SOURCES;DEPS;PROGRAMS;PCH" ${ARGN})
    add_executable(${target} ${T_SOURCES})
    quillo_autogen_tracks_sources(${target} ${T_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    quillo_test_flags(${target})
    if(T_PLAIN)
        target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
    else()
        target_link_libraries(${target} PRIVATE ${T_DEPS} quillo_test_main GTest::gmock)
        list(APPEND T_PCH ${QUILLO_PCH_QT_TEST})
    endif()
    # Test files spend most of their compile time parsing GoogleTest, Qt and
    # the standard library; a program of one or two files gains nothing.
    set(compiled ${T_SOURCES})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    list(LENGTH compiled compiled_count)
    if(compiled_count GREATER 2)
        set(set qt_test)
        if(T_PLAIN)
            set(set "")
        endif()
        quillo_precompile_headers(${target} "${set}" <gtest/gtest.h> <gmock/gmock.h> ${T_PCH})
    endif()
    if(QUILLO_UNITY_TESTS)
        # Four files a unit: most of the parsing saved, and a failing unit
        # still points at a handful of files.
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
        # A fixture in a file's unnamed namespace is fine once the file is
        # included into its unit; GCC warns of it there all the same.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
    if(T_PROGRAMS)
        add_dependencies(${target} ${T_PROGRAMS})
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# Precompiled header sets for the heavy modules.
set(QUILLO_PCH_STD <memory> <string> <vector> <functional> <mutex> <optional> <algorithm>)
set(QUILLO_PCH_QT ${QUILLO_PCH_STD}
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
    <QtCore/QByteArray> <QtCore/QDebug> <QtCore/QFileInfo> <QtCore/QDir> <QtGui/QImage>)
set(QUILLO_PCH_CV <opencv2/core.hpp> <opencv2/imgproc.hpp>)

# Precompiled headers shared between targets. A header set is compiled once,
# by a target of its own, and every target whose headers it holds reuses it
# instead of compiling a copy. GCC takes such a header only where each macro
# defined while it was made is defined the same way, so the set's own target
# links the fewest modules of its users; a user's extra Qt module macros are
# not read by these headers.
# quillo_shared_headers(<set> HEADERS <headers...> DEPS <targets...>)
function(quillo_shared_headers set)
    cmake_parse_arguments(S "" "" "HEADERS;DEPS" ${ARGN})
    set(donor quillo_headers_${set})
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp")
    file(CONFIGURE OUTPUT "${stub}" CONTENT "// Builds the shared precompiled header ${set}.\n")
    add_library(${donor} OBJECT "${stub}")
    set_target_properties(${donor} PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(${donor} PRIVATE ${S_DEPS})
    target_precompile_headers(${donor} PRIVATE ${S_HEADERS})
    set_property(GLOBAL PROPERTY QUILLO_SHARED_HEADERS_${set} ${S_HEADERS})
endfunction()

# quillo_precompile_headers(<target> <set or ""> <headers...>): the shared set
# when it holds every header asked for, else a header of the target's own.
function(quillo_precompile_headers target set)
    set(wanted ${ARGN})
    if(set AND TARGET quillo_headers_${set})
        get_property(shared GLOBAL PROPERTY QUILLO_SHARED_HEADERS_${set})
        list(REMOVE_ITEM wanted ${shared})
    endif()
    if(set AND TARGET quillo_headers_${set} AND NOT wanted)
        target_precompile_headers(${target} REUSE_FROM quillo_headers_${set})
    else()
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# Qt modules' libraries, with and without OpenCV.
quillo_shared_headers(qt HEADERS ${QUILLO_PCH_QT} ${QUILLO_PCH_CV} DEPS Qt6::Gui quillo_opencv)
