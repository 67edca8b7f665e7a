# Small helpers shared by every CMakeLists of the project.

# corvane_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>] [LABELS <labels...>])
# One QtTest executable registered with CTest. Test programs are kept out of bin/ (bin/ is the
# installation); they run on the offscreen platform unless ENV says otherwise.
function(corvane_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE corvane_build_options Qt5::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    set(env QT_QPA_PLATFORM=offscreen CORVANE_BIN_DIR=${CORVANE_BIN_DIR} ${ARG_ENV})
    set(timeout 300)
    if(CMAKE_CROSSCOMPILING)
        # Under wine a test program now and then hangs in its exit after its last test; the Windows pass runs a
        # timed-out test once more, so it must not wait long.
        set(timeout 90)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
