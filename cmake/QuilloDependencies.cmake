# Every third-party dependency, found once for the whole tree.

find_package(Qt6 REQUIRED COMPONENTS
    Core Gui Widgets Concurrent Network Sql PrintSupport Svg SvgWidgets
    Multimedia MultimediaWidgets Qml Quick QuickWidgets OpenGL LinguistTools Test DBus)
qt_standard_project_setup()
# QtTest's path macros serve QTEST_MAIN and QFINDTESTDATA, which no test
# uses; they differ per folder and would keep the test programs from
# sharing one precompiled header.
get_target_property(_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_test_definitions})

find_package(OpenCV REQUIRED COMPONENTS core imgproc imgcodecs objdetect photo calib3d features2d)
add_library(quillo_opencv INTERFACE)
target_link_libraries(quillo_opencv INTERFACE ${OpenCV_LIBS})
target_include_directories(quillo_opencv SYSTEM INTERFACE ${OpenCV_INCLUDE_DIRS})
set(QUILLO_OPENCV_DATA_DIR "/usr/share/opencv4" CACHE PATH "OpenCV data (Haar cascades)")

find_package(PkgConfig REQUIRED)
pkg_check_modules(LEPTONICA REQUIRED IMPORTED_TARGET lept)
pkg_check_modules(LIBAGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(ZXing REQUIRED)
find_package(pugixml REQUIRED)
# libzip's CMake package wants its command-line tools; pkg-config does not.
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(Freetype REQUIRED)
find_package(TIFF REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)
# The print run reads the CUPS scheduler's answer that Qt's engine drops.
find_package(Cups REQUIRED)

# ONNX Runtime and PDFium come from the bootstrap's folder.
set(_ort "${QUILLO_DEPS_DIR}/onnxruntime")
if(NOT EXISTS "${_ort}/lib/libonnxruntime.so.1.21.0" OR NOT EXISTS "${_ort}/include/onnxruntime_cxx_api.h")
    message(FATAL_ERROR "ONNX Runtime is missing from ${_ort}; run scripts/bootstrap.sh first")
endif()
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES
    IMPORTED_LOCATION "${_ort}/lib/libonnxruntime.so.1.21.0"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_INCLUDE_DIRECTORIES "${_ort}/include"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_ort}/include")

set(_pdfium "${QUILLO_DEPS_DIR}/pdfium")
if(NOT EXISTS "${_pdfium}/lib/libpdfium.so")
    message(FATAL_ERROR "PDFium is missing from ${_pdfium}; run scripts/bootstrap.sh first")
endif()
add_library(pdfium SHARED IMPORTED GLOBAL)
set_target_properties(pdfium PROPERTIES
    IMPORTED_LOCATION "${_pdfium}/lib/libpdfium.so"
    IMPORTED_SONAME "libpdfium.so")

set(QUILLO_MODELS_DIR "${QUILLO_DEPS_DIR}/models")
set(QUILLO_FONTS_DIR "${QUILLO_DEPS_DIR}/fonts")

if(QUILLO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    # Independent readers for the tests of the office writers.
    find_package(PNG REQUIRED)
    find_package(LibXml2 REQUIRED)
endif()
if(QUILLO_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# The programs look for models in "../resources/models" and for fonts in
# "../Resources/fonts" beside their own folder; the build tree mirrors that.
function(quillo_stage_runtime_files)
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/resources" "${CMAKE_BINARY_DIR}/Resources")
    if(NOT EXISTS "${CMAKE_BINARY_DIR}/resources/models")
        file(CREATE_LINK "${QUILLO_MODELS_DIR}" "${CMAKE_BINARY_DIR}/resources/models" SYMBOLIC)
    endif()
    if(NOT EXISTS "${CMAKE_BINARY_DIR}/Resources/fonts")
        file(CREATE_LINK "${QUILLO_FONTS_DIR}" "${CMAKE_BINARY_DIR}/Resources/fonts" SYMBOLIC)
    endif()
endfunction()
