# The manifest reader is one file of the application library; linking the
# whole library would put all of the application and its imaging,
# recognition and structure modules into the fuzz build.
set(fuzz_sources capture/capture_session_manifest_json.cpp)
set(fuzz_deps doc-domain doc-fileio doc-integration Qt6::Gui)
