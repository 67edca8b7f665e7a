# What the whole-program update tests share: a copy of the installation, a loopback update server and the
# settings files that point the copy at it. Sourced after common.sh, once make_sandbox has run.

# copy_installation: the installation copied to $app, so that the settings files the test writes are its own, with
# its temporary folder ($TMPDIR) in the sandbox, where the test can see what a download leaves.
copy_installation() {
    app="$SANDBOX/app"
    cp -r "$CORVANE_BIN_DIR" "$app" || fail "cannot copy the installation"
    export TMPDIR="$SANDBOX/tmp"
    mkdir -p "$TMPDIR"
}

# fake_package_handler: the desktop's handler for a started package only writes down what it was given
# ($SANDBOX/opened.log).
fake_package_handler() {
    mkdir -p "$SANDBOX/fakebin"
    cat > "$SANDBOX/fakebin/xdg-open" <<SH
#!/bin/sh
echo "\$1" >> "$SANDBOX/opened.log"
SH
    chmod +x "$SANDBOX/fakebin/xdg-open"
    export PATH="$SANDBOX/fakebin:$PATH"
}

# start_update_server <program> <version> [mode]: sets server (its pid), PORT and KEY (its public key).
start_update_server() {
    "$1" "$2" "$SANDBOX" ${3:+"$3"} &
    server=$!
    for _ in $(seq 1 100); do [ -f "$SANDBOX/server.info" ] && break; sleep 0.1; done
    [ -f "$SANDBOX/server.info" ] || fail "the update server did not start"
    . "$SANDBOX/server.info"
}

# write_settings <language code> [English address] [Chinese address]: setup.xml with that language (0 English,
# 1 Chinese) and version type 0; Upgrade.xml with the addresses (both the server's by default), prompting on and
# the server's key.
write_settings() {
    local here="http://127.0.0.1:$PORT/manifest.json"
    printf '<Setup><Language>%s</Language><VersionType>0</VersionType></Setup>\n' "$1" > "$app/setup.xml"
    cat > "$app/Upgrade.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Upgrade>
    <ServerAddressEn><Value>${2:-$here}</Value></ServerAddressEn>
    <ServerAddressZh><Value>${3:-$here}</Value></ServerAddressZh>
    <Prompt><Value>1</Value></Prompt>
    <UpdatePublicKey><Value>$KEY</Value></UpdatePublicKey>
</Upgrade>
XML
}
