# Sanitizer settings of the test pass; source it before running a sanitizer build's programs or tests.
# Every report ends the process with a failure: ASan and UBSan stop at the first error, LeakSanitizer checks at
# exit; lsan.supp names only third-party code.
_corvane_sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$_corvane_sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
# Our programs draw no OpenGL. Qt's xcb GLX integration would load Mesa, whose one-time driver set-up is
# unloaded at exit before LeakSanitizer can name it, so it is left out rather than suppressed blindly.
export QT_XCB_GL_INTEGRATION=none
unset _corvane_sanitizers
