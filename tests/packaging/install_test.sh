#!/bin/sh
# Installs the build into a temporary tree and builds the Debian package, and checks that
# both hold everything a desktop needs and that the entry and the metainfo validate.
# Usage: install_test.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

id=org.example.Tolvane
expected="bin/tolvane
share/applications/$id.desktop
share/metainfo/$id.metainfo.xml
share/man/man1/tolvane.1"
for size in 16 32 48 64 128 256; do
  expected="$expected
share/icons/hicolor/${size}x${size}/apps/$id.png"
done

cmake --install "$build" --prefix "$work/usr" >/dev/null
for f in $expected; do
  [ -f "$work/usr/$f" ] || fail "the installed tree lacks $f"
done
[ -x "$work/usr/bin/tolvane" ] || fail "bin/tolvane is not executable"
for size in 16 32 48 64 128 256; do
  file "$work/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a $size x $size PNG"
done
desktop-file-validate "$work/usr/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
grep -q '^Exec=tolvane$' "$work/usr/share/applications/$id.desktop" || fail "the entry passes file arguments"
appstreamcli validate --no-net "$work/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log"; fail "appstreamcli refused the metainfo"; }
man -l "$work/usr/share/man/man1/tolvane.1" 2>/dev/null | grep -q 'info.bak' || fail "the manual page does not mention info.bak"

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/package/tolvane_*.deb) || fail "no package was built"
contents=$(dpkg-deb -c "$deb")
for f in $expected; do
  echo "$contents" | grep -q "\./usr/$f\$" || fail "the package lacks /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -q 'libqt6widgets6' || fail "the package's dependencies lack Qt Widgets: $depends"
echo "install tree, entry, metainfo and package all hold: $(basename "$deb")"
