# The manifest reader is one file of the application library, and the asset
# store it checks pages against is three of the file library; linking either
# library whole would put the application's modules, or the document
# converters under the file library, into the fuzz build.
set(fuzz_sources capture/capture_session_manifest_json.cpp
    ../doc-fileio/assets/asset_hash.cpp
    ../doc-fileio/assets/content_addressed_image_asset_store.cpp
    ../doc-fileio/assets/pixel_buffer_pool.cpp)
set(fuzz_deps doc-domain doc-integration Qt6::Gui OpenSSL::Crypto)
