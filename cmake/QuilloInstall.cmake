# `cmake --install` lays the programs out as they look for their files: the
# programs in <prefix>/lib/vellumo/bin beside "../resources/models",
# "../Resources/fonts" and the bundled ONNX Runtime and PDFium in "../lib",
# with launcher links in <prefix>/bin, a desktop entry, the icon and the
# file associations in the XDG folders under <prefix>/share.

set(QUILLO_INSTALL_ROOT "lib/vellumo")
set(_quillo_programs QuilloTool QuilloScannerProbe QuilloInstallPrep)
foreach(program IN LISTS _quillo_programs)
    if(TARGET ${program})
        set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
        install(TARGETS ${program} RUNTIME DESTINATION "${QUILLO_INSTALL_ROOT}/bin")
    endif()
endforeach()

install(DIRECTORY "${QUILLO_DEPS_DIR}/onnxruntime/lib/" DESTINATION "${QUILLO_INSTALL_ROOT}/lib"
        FILES_MATCHING PATTERN "libonnxruntime.so*")
install(FILES "${QUILLO_DEPS_DIR}/pdfium/lib/libpdfium.so" DESTINATION "${QUILLO_INSTALL_ROOT}/lib")
# The models and fonts folders are links into the bootstrap's folder; the
# trailing slash copies what they point at.
install(DIRECTORY "${QUILLO_MODELS_DIR}/" DESTINATION "${QUILLO_INSTALL_ROOT}/resources/models")
install(DIRECTORY "${QUILLO_FONTS_DIR}/" DESTINATION "${QUILLO_INSTALL_ROOT}/Resources/fonts")

install(FILES "${CMAKE_SOURCE_DIR}/resources/desktop/vellumo.desktop" DESTINATION share/applications)
install(FILES "${CMAKE_SOURCE_DIR}/resources/desktop/vellumo-mime.xml" DESTINATION share/mime/packages
        RENAME vellumo.xml)
install(FILES "${CMAKE_SOURCE_DIR}/resources/icons/app-logo.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME vellumo.svg)

# Relative links, so the tree can be moved or installed under DESTDIR.
foreach(program IN LISTS _quillo_programs)
    install(CODE "
        set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(MAKE_DIRECTORY \"\${_bin}\")
        file(CREATE_LINK \"../${QUILLO_INSTALL_ROOT}/bin/${program}\" \"\${_bin}/${program}\" SYMBOLIC)
    ")
endforeach()

# A desktop learns the OFD type and the program's file associations only from
# the caches built from these files. A package's triggers rebuild them; a
# plain install (no DESTDIR, a staging for packaging) rebuilds them here,
# when the tools are there.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "")
        # update-desktop-database notes on standard error when the folder is
        # not on the search path; only a failed run is worth a warning.
        foreach(_quillo_cache IN ITEMS "update-mime-database:share/mime"
                                       "update-desktop-database:share/applications")
            string(REPLACE ":" ";" _quillo_cache "${_quillo_cache}")
            list(GET _quillo_cache 0 _quillo_tool)
            list(GET _quillo_cache 1 _quillo_folder)
            unset(_quillo_tool_path)
            find_program(_quillo_tool_path "${_quillo_tool}" NO_CACHE)
            if(_quillo_tool_path)
                execute_process(COMMAND "${_quillo_tool_path}" "${CMAKE_INSTALL_PREFIX}/${_quillo_folder}"
                                RESULT_VARIABLE _quillo_failed ERROR_VARIABLE _quillo_said)
                if(_quillo_failed)
                    message(WARNING "${_quillo_tool}: ${_quillo_said}")
                endif()
            endif()
        endforeach()
    endif()
]])
