# Cross build for Windows with the mingw-w64 -posix compilers and the toolkit that toolkit.sh builds.
# cmake -DCMAKE_TOOLCHAIN_FILE=scripts/windows/toolchain.cmake -DCORVANE_WINTK=<toolkit> [-DCORVANE_WINDOWS_ARCH=i686]
# Programs that run during the build or the tests run under wine (wine-run.sh).
set(CORVANE_WINDOWS_ARCH "x86_64" CACHE STRING "x86_64 or i686")
set(CORVANE_WINTK "" CACHE PATH "The Windows toolkit folder printed by scripts/windows/toolkit.sh")
if(NOT CORVANE_WINTK OR NOT EXISTS "${CORVANE_WINTK}/lib/cmake/Qt5")
    message(FATAL_ERROR "CORVANE_WINTK must name a toolkit of scripts/windows/toolkit.sh (got '${CORVANE_WINTK}')")
endif()
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CORVANE_WINDOWS_ARCH CORVANE_WINTK)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CORVANE_WINDOWS_ARCH})
set(corvane_triple ${CORVANE_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${corvane_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${corvane_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${corvane_triple}-windres)

set(CMAKE_FIND_ROOT_PATH "${CORVANE_WINTK}" /usr/${corvane_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(OPENSSL_ROOT_DIR "${CORVANE_WINTK}")
# The cross Qt has no Linguist tools; the host's lrelease writes the same .qm files.
set(Qt5LinguistTools_DIR "/usr/lib/x86_64-linux-gnu/cmake/Qt5LinguistTools" CACHE PATH "")

# The compiler's run-time DLLs (libstdc++, libgcc, winpthreads): shipped beside the programs, and on wine's
# search path for the programs run in the build tree.
set(CORVANE_WINDOWS_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE corvane_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${corvane_dll}" AND EXISTS "${corvane_dll}")
        list(APPEND CORVANE_WINDOWS_RUNTIME_DLLS "${corvane_dll}")
    endif()
endforeach()
set(corvane_dll_path "${CORVANE_WINTK}/bin")
foreach(dll IN LISTS CORVANE_WINDOWS_RUNTIME_DLLS)
    get_filename_component(corvane_dir "${dll}" DIRECTORY)
    string(APPEND corvane_dll_path ":${corvane_dir}")
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${corvane_dll_path}")
