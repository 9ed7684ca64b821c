#!/usr/bin/env bash
# Writes a demo profile under ROOT: preferences with automatic start on 127.0.0.1:PORT
# and automatic play, the demo library, and the track database built at start. Run
# Quaverly with XDG_CONFIG_HOME=ROOT/config, XDG_DATA_HOME=ROOT/data and
# XDG_RUNTIME_DIR=ROOT/runtime to use it.
#   tools/demo-profile.sh ROOT PORT
set -euo pipefail
cd "$(dirname "$0")/.."
# The preferences hold the password: the profile is for its owner alone.
umask 077
root="$1"
port="$2"
mkdir -p "$root/config/Quaverly" "$root/data" "$root/runtime" "$root/home"
chmod 700 "$root/runtime"
library="$PWD/resources/demo/iTunes Music Library.xml"

cat > "$root/config/Quaverly/Quaverly.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ListenIPAddress</key>
	<string>127.0.0.1</string>
	<key>ListenPort</key>
	<integer>$port</integer>
	<key>FancyStyle</key>
	<false/>
	<key>PlainStyle</key>
	<true/>
	<key>TextOnlyStyle</key>
	<false/>
	<key>SimpleHTMLStyle</key>
	<false/>
	<key>PDAStyle</key>
	<false/>
	<key>XMLStyle</key>
	<false/>
	<key>AutoStart</key>
	<true/>
	<key>AutoPlay</key>
	<true/>
	<key>Password</key>
	<string></string>
	<key>DisplayArt</key>
	<true/>
	<key>UseDB</key>
	<true/>
	<key>AutoLoadDB</key>
	<true/>
	<key>AutoLoadPL</key>
	<false/>
	<key>PageResults</key>
	<true/>
	<key>ResultsPerPage</key>
	<integer>20</integer>
	<key>AutoIPUpdate</key>
	<false/>
	<key>NoQVSR</key>
	<false/>
	<key>Polling</key>
	<false/>
	<key>iTunesFile</key>
	<string>$library</string>
	<key>BrowseMode</key>
	<string>genre</string>
	<key>Player</key>
	<string>builtin</string>
</dict>
</plist>
PLIST
chmod 600 "$root/config/Quaverly/Quaverly.plist"  # a file written before keeps its mode
rm -f "$root/config/Quaverly/Lanternfold.plist"
