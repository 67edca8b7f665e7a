# The sandbox of the shell tests and scripts: a temporary folder holding the home folder, the XDG folders, the
# runtime folder, the registry root and the public desktop, with the same folder names as the C++ tests' sandbox
# (tests/support/TestSandbox). Source it, then call make_sandbox. Every variable a program reads a location from is
# checked to resolve (links followed) inside the sandbox; a test that cannot be kept inside ends before it starts.

# The variables that lead to locations, each with its folder inside the sandbox.
SANDBOX_LOCATIONS=(
    HOME=home
    XDG_CONFIG_HOME=home/.config
    XDG_DATA_HOME=home/.local/share
    XDG_CACHE_HOME=home/.cache
    XDG_DATA_DIRS=home/.local/share
    XDG_CONFIG_DIRS=home/.config
    XDG_RUNTIME_DIR=run
    CORVANE_REGISTRY_ROOT=registry
    CORVANE_PUBLIC_DESKTOP=public-desktop
)

sandbox_fail() { echo "sandbox: $*" >&2; exit 2; }

# sandbox_inside <path> <folder>: whether path resolves inside folder (it need not exist yet).
sandbox_inside() {
    local path folder
    path=$(realpath -m -- "$1") && folder=$(realpath -e -- "$2") || return 1
    case "$path/" in "$folder"/*) return 0 ;; esac
    return 1
}

# sandbox_check <folder>: every location variable is set and resolves inside folder; ends the script otherwise.
sandbox_check() {
    local entry name
    for entry in "${SANDBOX_LOCATIONS[@]}"; do
        name=${entry%%=*}
        [ -n "${!name:-}" ] || sandbox_fail "$name is not set"
        sandbox_inside "${!name}" "$1" || sandbox_fail "$name (${!name}) does not lie inside $1"
    done
}

# sandbox_point_into <folder>: makes the folders and points the variables there.
sandbox_point_into() {
    local root entry
    root=$(realpath -e -- "$1") || sandbox_fail "no folder $1"
    for entry in "${SANDBOX_LOCATIONS[@]}"; do
        mkdir -p "$root/${entry#*=}" || sandbox_fail "cannot make $root/${entry#*=}"
        export "${entry%%=*}=$root/${entry#*=}"
    done
    mkdir -p "$HOME/Desktop" "$HOME/Documents" "$XDG_DATA_HOME/applications" || sandbox_fail "cannot make the home folders"
    # Qt takes a runtime folder only when it is its owner's alone.
    chmod 700 "$XDG_RUNTIME_DIR"
    sandbox_check "$root"
}

# Commands run when the script ends, before the sandbox is removed (kill what the test started, say).
SANDBOX_ON_EXIT=()
sandbox_on_exit() { SANDBOX_ON_EXIT+=("$1"); }
sandbox_cleanup() {
    local command
    for command in "${SANDBOX_ON_EXIT[@]+"${SANDBOX_ON_EXIT[@]}"}"; do eval "$command"; done
    [ -n "${SANDBOX:-}" ] && [ -d "$SANDBOX" ] && rm -rf "$SANDBOX"
    return 0
}

# make_sandbox [name] [keep]: SANDBOX is a new temporary folder with everything pointed into it; it is removed when
# the script ends, unless keep is given (then the caller shows or removes it).
make_sandbox() {
    SANDBOX=$(mktemp -d "${TMPDIR:-/tmp}/${1:-corvane-e2e}.XXXXXX") || sandbox_fail "no temporary folder"
    SANDBOX=$(realpath -e -- "$SANDBOX")
    sandbox_point_into "$SANDBOX"
    [ -n "${2:-}" ] || trap sandbox_cleanup EXIT
}

# write_appconfig <file> <guid> <English name> <Chinese name> <install path> <program name>: the description an
# installer leaves beside the uninstaller, as tests/support/ProductFixture writes it.
write_appconfig() {
    local esc=() v
    for v in "${@:2}"; do
        v=${v//&/&amp;}; v=${v//</&lt;}; v=${v//>/&gt;}
        esc+=("$v")
    done
    cat > "$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<AppConfig>
    <GUID>${esc[0]}</GUID>
    <Version>3.1.2.52</Version>
    <SoftwareNameEN>${esc[1]}</SoftwareNameEN>
    <SoftwareNameCH>${esc[2]}</SoftwareNameCH>
    <InstallPath>${esc[3]}</InstallPath>
    <ProgramName>${esc[4]}</ProgramName>
    <SettingFile>setup.xml</SettingFile>
</AppConfig>
XML
}
