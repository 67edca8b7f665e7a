cmake_minimum_required(VERSION 3.16)
# Build step of the installer targets (cmake -P): lists the tree to install into files.nsh, then runs makensis.
# -DSTAGE=<tree> -DGENERATED=<folder with appconfig.nsh> -DNSI=<Corvane.nsi> -DOUTFILE=<setup.exe>
# -DVERSION=<a.b.c.d> -DGUID=... -DNAME_EN=... -DNAME_CH=... -DPUBLISHER=... -DCOPYRIGHT=...
# -DMAKENSIS=<makensis> [-DCOMPRESSOR=<NSIS compressor>] [-DSTRIP=<strip>: programs and libraries are installed without their debug information]
# -DEXCLUDE=<relative paths, "|"-separated> -DREPLACE=<relative path>=<file>|... (a file installed in its place)

# Text for a double-quoted NSIS string.
function(nsis_quote out text)
    string(REPLACE "$" "$$" text "${text}")
    string(REPLACE "\"" "$\\\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" EXCLUDE "${EXCLUDE}")
string(REPLACE "|" ";" REPLACE "${REPLACE}")
file(REMOVE_RECURSE "${GENERATED}/stripped")
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT files)
set(replaced_paths)
foreach(entry IN LISTS REPLACE)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} rel)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 source)
    set("replacement_${rel}" "${source}")
    list(APPEND replaced_paths "${rel}")
endforeach()

set(install "!macro CORVANE_INSTALL_FILES\n")
set(list_lines)
set(folders)
set(current_folder "<none>")
foreach(rel IN LISTS files)
    if(rel IN_LIST EXCLUDE)
        continue()
    endif()
    set(source "${STAGE}/${rel}")
    if(rel IN_LIST replaced_paths)
        set(source "${replacement_${rel}}")
    endif()
    if(STRIP AND rel MATCHES "\\.(exe|dll)$")
        set(stripped "${GENERATED}/stripped/${rel}")
        get_filename_component(stripped_dir "${stripped}" DIRECTORY)
        file(MAKE_DIRECTORY "${stripped_dir}")
        execute_process(COMMAND "${STRIP}" --strip-debug -o "${stripped}" "${source}" RESULT_VARIABLE strip_rc)
        if(NOT strip_rc EQUAL 0)
            message(FATAL_ERROR "${STRIP} failed on ${source}")
        endif()
        set(source "${stripped}")
    endif()
    get_filename_component(folder "${rel}" DIRECTORY)
    get_filename_component(name "${rel}" NAME)
    string(REPLACE "/" "\\" win_rel "${rel}")
    string(REPLACE "/" "\\" win_folder "${folder}")
    if(NOT folder STREQUAL current_folder)
        set(current_folder "${folder}")
        nsis_quote(q "${win_folder}")
        if(folder STREQUAL "")
            string(APPEND install "    SetOutPath \"$INSTDIR\"\n")
        else()
            string(APPEND install "    SetOutPath \"$INSTDIR\\${q}\"\n")
        endif()
        # Every folder on the way, so that the next version can take the empty ones away.
        set(f "${folder}")
        while(NOT f STREQUAL "")
            list(APPEND folders "${f}")
            get_filename_component(f "${f}" DIRECTORY)
        endwhile()
    endif()
    nsis_quote(qname "${name}")
    # A source path is read at compile time, where "$" has no meaning.
    set(qsource "${source}")
    string(APPEND install "    File \"/oname=${qname}\" \"${qsource}\"\n")
    nsis_quote(qrel "${win_rel}")
    string(APPEND list_lines "    FileWriteUTF16LE $0 \"F ${qrel}$\\r$\\n\"\n")
endforeach()
string(APPEND install "!macroend\n")

# Folders deepest first, so that each is empty by the time it is reached.
list(REMOVE_DUPLICATES folders)
set(by_depth)
foreach(f IN LISTS folders)
    string(REGEX REPLACE "[^/]" "" slashes "${f}")
    string(LENGTH "${slashes}" depth)
    math(EXPR key "900 - ${depth}")
    list(APPEND by_depth "${key}|${f}")
endforeach()
list(SORT by_depth)
foreach(entry IN LISTS by_depth)
    string(REGEX REPLACE "^[0-9]+\\|" "" f "${entry}")
    string(REPLACE "/" "\\" win_f "${f}")
    nsis_quote(qf "${win_f}")
    string(APPEND list_lines "    FileWriteUTF16LE $0 \"D ${qf}$\\r$\\n\"\n")
endforeach()

file(WRITE "${GENERATED}/files.nsh"
    "; Generated from ${STAGE}: the files to install, and the list of them left in the installation.\n"
    "${install}\n"
    "Function WriteFileList\n"
    "    FileOpen $0 \"$INSTDIR\\\${FILE_LIST}\" w\n"
    "${list_lines}"
    "    FileClose $0\n"
    "FunctionEnd\n")

set(options)
if(COMPRESSOR)
    list(APPEND options "-DCOMPRESSOR=${COMPRESSOR}")
endif()
execute_process(
    COMMAND "${MAKENSIS}" -V2 ${options} -INPUTCHARSET UTF8 "-DVERSION=${VERSION}" "-DOUTFILE=${OUTFILE}"
            "-DGENERATED=${GENERATED}" "-DGUID=${GUID}" "-DNAME_EN=${NAME_EN}" "-DNAME_CH=${NAME_CH}"
            "-DPUBLISHER=${PUBLISHER}" "-DCOPYRIGHT=${COPYRIGHT}" "${NSI}"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "makensis failed (${rc})")
endif()
message(STATUS "Installer: ${OUTFILE}")
