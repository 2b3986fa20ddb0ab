"""Small tools built against the program's build: C++ sources that call
the conversion core library as the program does, compiled on first use."""
import os
import subprocess

COMMON = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(COMMON, "..", ".."))
LAYOUT = os.path.normpath(os.path.join(COMMON, "..", "layout"))


def cache_value(build, key):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(key + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit(f"{key} not in {build}/CMakeCache.txt")


def driver(build, folder, name="convert_pages", sources=LAYOUT):
    """Builds `name`.cpp of the folder `sources` (models/layout unless given)
    into `folder` against the build's conversion core library; rebuilt when
    the library, the source or the layout folder's page reader is newer."""
    library = os.path.join(build, "doc-convert-core", "libdoc-convert-core.a")
    if not os.path.exists(library):
        raise SystemExit(f"{library} missing: build the program first (cmake --build {build})")
    source = os.path.join(sources, name + ".cpp")
    binary = os.path.join(folder, name)
    inputs = (library, source, os.path.join(LAYOUT, "page_file.h"))
    if os.path.exists(binary) and os.path.getmtime(binary) > max(os.path.getmtime(path) for path in inputs):
        return binary
    ort = os.path.join(cache_value(build, "QUILLO_DEPS_DIR"), "onnxruntime")
    opencv = subprocess.run(["pkg-config", "--cflags", "--libs", "opencv4"], capture_output=True, text=True,
                            check=True).stdout.split()
    subprocess.run(["c++", "-std=c++20", "-O2", "-w", "-I" + REPO, "-I" + LAYOUT, "-I" + os.path.join(ort, "include"),
                    source, library, *opencv, "-L" + os.path.join(ort, "lib"), "-l:libonnxruntime.so.1",
                    "-Wl,-rpath," + os.path.join(ort, "lib"), "-pthread", "-o", binary], check=True)
    return binary
