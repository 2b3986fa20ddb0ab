# The header readers and what they reach in this module (the page reader's
# source classifier reaches the PDF, OFD and export files), and the one file
# of the document converters they use: linking the converters whole would
# put that whole module into the fuzz build.
set(fuzz_sources
    images/image_page_reader.cpp images/tiff_structure.cpp images/image_encoder.cpp
    document/source_classifier.cpp document/page_image_helpers.cpp document/file_rename.cpp
    document/output_file_transaction.cpp document/publication_recovery.cpp document/staged_publication.cpp
    export/tiff_source_frames.cpp export/export_raster_writer_backend.cpp export/export_service_backend.cpp
    export/multipage_tiff_writer.cpp export/page_image_pixels.cpp export/page_tone.cpp
    ofd/ofd_service.cpp ofd/ofd_writer.cpp pdf/pdfiumwrapper.cpp pdf/small_pdf.cpp
    ../doc-convert-core/core/page_image.cpp)
set(fuzz_deps doc-domain ofd pdfium quillo_opencv OpenSSL::Crypto Qt6::Gui Qt6::Concurrent)
