#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a fresh
# folder and runs the programs from there: quarrion-cli --version, a check and
# an export of the packaged sample, and the window under its own Xvfb for a
# moment. Also checks what the package declares and holds.
#
#   package_test.sh CPACK CPACK_CONFIG VERSION
# KEEP_PACKAGE_TEST=1 keeps the work folder (package, unpacked tree, logs).
set -euo pipefail
cpack=$1
config=$2
version=$3

work=$(mktemp -d)
xvfb_pid=
window_pid=
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP_PACKAGE_TEST:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# ---- build and inspect the package -------------------------------------------------------
"$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/quarrion_"$version"_*.deb 2>/dev/null | head -n 1)
[ -f "$deb" ] || fail "no quarrion_${version}_*.deb in $work/out"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt5core5a libqt5widgets5 libqt5gui5 libassimp5 libc6 libstdc++6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = quarrion ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"

root="$work/root"
mkdir "$root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/quarrion usr/bin/quarrion-cli usr/bin/quarrion-viewer \
            usr/share/quarrion/translations/lang.qm \
            usr/share/applications/org.quarrion.Quarrion.desktop \
            usr/share/metainfo/org.quarrion.Quarrion.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/quarrion.svg \
            usr/share/icons/hicolor/48x48/apps/quarrion.png \
            usr/share/icons/hicolor/256x256/apps/quarrion.png \
            usr/share/man/man1/quarrion-cli.1.gz \
            usr/share/quarrion/samples/demo/demo.plc; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
file -b "$root/usr/share/icons/hicolor/48x48/apps/quarrion.png" | grep -q '48 x 48' || fail "48x48 icon size"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quarrion.Quarrion.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "appstreamcli validate"; }
grep -q '^Exec=quarrion' "$root/usr/share/applications/org.quarrion.Quarrion.desktop" || fail "desktop Exec"
zcat "$root/usr/share/man/man1/quarrion-cli.1.gz" | grep -q 'reorganize' || fail "manual page text"

# ---- the command-line tool from the unpacked tree ----------------------------------------------
cli="$root/usr/bin/quarrion-cli"
[ "$("$cli" --version)" = "quarrion-cli $version" ] || fail "--version says: $("$cli" --version)"
sample="$root/usr/share/quarrion/samples/demo/demo.plc"
[ "$("$cli" check "$sample")" = OK ] || fail "check of the sample"
"$cli" export "$sample" "$work/demo.fbx" >/dev/null || fail "export of the sample"
head -c 64 "$work/demo.fbx" | grep -q 'FBX 7' || fail "exported file is no FBX text"
grep -q 'Geometry::' "$work/demo.fbx" || fail "exported file holds no geometry"

# ---- the window, on a display of its own ---------------------------------------------------------
home="$work/home"
mkdir -p "$home"
chmod 700 "$home"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb reports no display"; }
display=":$(head -n 1 "$work/display")"

env -u QT_QPA_PLATFORM DISPLAY="$display" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home" \
    "$root/usr/bin/quarrion" "$sample" >"$work/window.log" 2>&1 &
window_pid=$!
# The main window shows up among the display's top-level windows and stays.
shown=
for _ in $(seq 100); do
  kill -0 "$window_pid" 2>/dev/null || break
  if xwininfo -display "$display" -root -tree 2>/dev/null | grep -q '"[^"]*Quarrion[^"]*"'; then
    shown=1
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || { cat "$work/window.log" >&2; fail "the window did not show"; }
sleep 1
kill -0 "$window_pid" 2>/dev/null || { cat "$work/window.log" >&2; fail "the window ended early"; }
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=
echo "package $deb: installed tree runs"
