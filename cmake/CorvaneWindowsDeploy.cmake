# Makes bin/ a Windows installation folder, as an installer lays it out: the Qt DLLs and the Qt plug-ins the
# programs load, libcrypto, and the compiler's run-time DLLs, beside the executables. mingw builds only; the
# toolchain file names the run-time DLLs.

# Qt plug-in target, folder under bin/
set(corvane_qt_plugins
    "QWindowsIntegrationPlugin|platforms"
    "QWindowsVistaStylePlugin|styles"
    "QSvgPlugin|imageformats"
    "QICOPlugin|imageformats"
    "QJpegPlugin|imageformats"
    "QGifPlugin|imageformats"
    "QSvgIconPlugin|iconengines"
    "QGenericEnginePlugin|bearer")

set(corvane_deploy_commands)
foreach(module Core Gui Widgets Xml Network Svg)
    list(APPEND corvane_deploy_commands
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:Qt5::${module}>" "${CORVANE_BIN_DIR}")
endforeach()
foreach(entry IN LISTS corvane_qt_plugins)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 plugin)
    list(GET fields 1 folder)
    if(TARGET Qt5::${plugin})
        list(APPEND corvane_deploy_commands
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CORVANE_BIN_DIR}/${folder}"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:Qt5::${plugin}>" "${CORVANE_BIN_DIR}/${folder}")
    elseif(plugin STREQUAL "QWindowsIntegrationPlugin")
        message(FATAL_ERROR "The Qt of this build has no Windows platform plug-in")
    endif()
endforeach()

# libcrypto's DLL is named by architecture (libcrypto-3-x64.dll, libcrypto-3.dll).
file(GLOB corvane_crypto_dlls "${OPENSSL_INCLUDE_DIR}/../bin/libcrypto-*.dll")
if(NOT corvane_crypto_dlls)
    message(FATAL_ERROR "No libcrypto DLL in ${OPENSSL_INCLUDE_DIR}/../bin")
endif()
foreach(dll IN LISTS corvane_crypto_dlls CORVANE_WINDOWS_RUNTIME_DLLS)
    list(APPEND corvane_deploy_commands COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${dll}" "${CORVANE_BIN_DIR}")
endforeach()

add_custom_target(windows_runtime ALL ${corvane_deploy_commands}
    COMMENT "Placing the Qt, libcrypto and run-time DLLs in bin/"
    VERBATIM)
