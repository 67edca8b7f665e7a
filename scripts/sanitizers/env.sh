# Sanitizer settings of the test pass; source it before running a sanitizer build's programs or tests.
# Every report ends the process with a failure: ASan and UBSan stop at the first error, LeakSanitizer checks at
# exit. Full unwinding is slower but lets the suppressions see the frames of libraries built without frame
# pointers (Qt, Mesa); lsan.supp names only third-party code.
_corvane_sanitizers=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=40
export LSAN_OPTIONS=suppressions=$_corvane_sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
unset _corvane_sanitizers
