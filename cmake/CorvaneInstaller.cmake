# The Windows installer, made with NSIS (makensis, Debian package nsis) from a tree laid out as bin/.
#
# corvane_add_installer(<target> VERSION <a.b.c.d> STAGE <tree> OUTPUT_DIR <folder>
#                       [EXCLUDE <relative path>...] [REPLACE <relative path>=<file>...] [DEPENDS <target>...]
#                       [COMPRESSOR <NSIS compressor>])
# writes <folder>/Corvane-<version>-win32-setup.exe when <target> is built. The installation description the
# installer writes is bin/'s sample (uninstaller/engine/AppConfig.xml) with this version, the program's Windows
# name and the installation folder chosen at install time; the sample itself is not installed.

find_program(CORVANE_MAKENSIS makensis)
set(CORVANE_PRODUCT_GUID "{6F1C2A4E-8B3D-4E7A-9C51-2D0B7E4F9A13}" CACHE STRING
    "Name of the uninstall registration, the same for every release")
set(corvane_installer_nsi "${PROJECT_SOURCE_DIR}/installer/Corvane.nsi")
set(corvane_appconfig_sample "${PROJECT_SOURCE_DIR}/uninstaller/engine/AppConfig.xml")

function(corvane_add_installer target)
    cmake_parse_arguments(ARG "" "VERSION;STAGE;OUTPUT_DIR;COMPRESSOR" "EXCLUDE;REPLACE;DEPENDS" ${ARGN})
    if(NOT CORVANE_MAKENSIS)
        add_custom_target(${target}
            COMMAND "${CMAKE_COMMAND}" -E echo "makensis was not found: install Debian's nsis and configure again"
            COMMAND "${CMAKE_COMMAND}" -E false)
        return()
    endif()
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    # One argument each for the build step, which splits them again.
    string(REPLACE ";" "|" exclude "${ARG_EXCLUDE}")
    string(REPLACE ";" "|" replace "${ARG_REPLACE}")
    set(outfile "${ARG_OUTPUT_DIR}/Corvane-${ARG_VERSION}-win32-setup.exe")

    # AppConfig.xml, one NSIS string per line; the installation folder's parent goes in at install time.
    file(READ "${corvane_appconfig_sample}" config)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${corvane_appconfig_sample}")
    foreach(element GUID SoftwareNameEN SoftwareNameCH CompanyName LegalCopyright)
        string(REGEX MATCH "<${element}>([^<]*)</${element}>" found "${config}")
        set(value_${element} "${CMAKE_MATCH_1}")
    endforeach()
    if(NOT value_GUID STREQUAL CORVANE_PRODUCT_GUID)
        message(FATAL_ERROR "The sample AppConfig.xml names ${value_GUID}, the installer ${CORVANE_PRODUCT_GUID}")
    endif()
    string(REGEX REPLACE "<Version>[^<]*</Version>" "<Version>${ARG_VERSION}</Version>" config "${config}")
    string(REGEX REPLACE "<ProgramName>[^<]*</ProgramName>" "<ProgramName>Corvane.exe</ProgramName>"
        config "${config}")
    string(REGEX REPLACE "<InstallPath>[^<]*</InstallPath>" "<InstallPath>@INSTALL_PATH@</InstallPath>"
        config "${config}")
    string(REPLACE "$" "$$" config "${config}")
    string(REPLACE "\"" "$\\\"" config "${config}")
    string(REPLACE "@INSTALL_PATH@" "$AppConfigInstallPath" config "${config}")
    string(REGEX REPLACE "\n$" "" config "${config}")
    string(REPLACE "\n" "$\\n\"\n    Call WriteAppConfigText\n    Push \"" config "${config}")
    file(WRITE "${generated}/appconfig.nsh"
        "; Generated from ${corvane_appconfig_sample}: AppConfig.xml as the installer writes it.\n"
        "Function WriteAppConfigLines\n    Push \"${config}$\\n\"\n    Call WriteAppConfigText\nFunctionEnd\n")

    add_custom_target(${target}
        COMMAND "${CMAKE_COMMAND}" "-DSTAGE=${ARG_STAGE}" "-DGENERATED=${generated}" "-DNSI=${corvane_installer_nsi}"
                "-DOUTFILE=${outfile}" "-DVERSION=${ARG_VERSION}" "-DGUID=${CORVANE_PRODUCT_GUID}"
                "-DNAME_EN=${value_SoftwareNameEN}" "-DNAME_CH=${value_SoftwareNameCH}"
                "-DPUBLISHER=${value_CompanyName}" "-DCOPYRIGHT=${value_LegalCopyright}"
                "-DMAKENSIS=${CORVANE_MAKENSIS}" "-DSTRIP=${CMAKE_STRIP}" "-DCOMPRESSOR=${ARG_COMPRESSOR}" "-DEXCLUDE=${exclude}" "-DREPLACE=${replace}"
                -P "${PROJECT_SOURCE_DIR}/cmake/CorvaneMakeInstaller.cmake"
        BYPRODUCTS "${outfile}"
        COMMENT "Making ${outfile}"
        VERBATIM)
    if(ARG_DEPENDS)
        add_dependencies(${target} ${ARG_DEPENDS})
    endif()
endfunction()
