#!/usr/bin/env bash
# Builds the package, unpacks it into a temporary root, and runs the installed floka-cli on a
# new data folder: the shipped translations must come from /usr/share/floka, not the build.
set -euo pipefail
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
  || { cat "$tmp/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$tmp"/out/floka_*.deb)"
dpkg-deb -x "$deb" "$tmp/root"

depends="$(dpkg-deb -f "$deb" Depends)"
[[ "$depends" == *libqt6core6* ]] || fail "Depends lacks the Qt libraries: $depends"
[[ "$depends" == *libqt6sql6-sqlite* ]] || fail "Depends lacks the SQLite driver: $depends"
[[ "$depends" == *libqt6bluetooth6* ]] || fail "Depends lacks Qt Bluetooth: $depends"
dpkg-deb -f "$deb" Description | grep -q dialout || fail "the description does not name the dialout group"

for f in usr/bin/floka usr/bin/floka-cli usr/bin/floka-devsim \
         usr/share/floka/Translator.sqlite usr/share/floka/Logos \
         usr/share/floka/targets/example-made-up.csv \
         usr/share/applications/org.floka.Floka.desktop \
         usr/share/metainfo/org.floka.Floka.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/floka.svg \
         usr/share/man/man1/floka.1.gz usr/share/man/man1/floka-cli.1.gz usr/share/man/man1/floka-devsim.1.gz \
         usr/share/doc/floka/manual.md usr/share/doc/floka/copyright usr/share/doc/floka/changelog.gz; do
  [ -e "$tmp/root/$f" ] || fail "missing in the package: /$f"
done
# Nothing of the build machine may leak into the package.
if grep -rqa -- "$build" "$tmp/root/usr/share"; then fail "the build folder's path is in /usr/share"; fi

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$tmp/root/usr/share/applications/org.floka.Floka.desktop" || fail "desktop entry"
fi

cli="$tmp/root/usr/bin/floka-cli"
data="$tmp/data"
"$cli" --data-dir "$data" generate gaustest --days 2 --per-day 50 --house 3 --sn 2313-0124 --mean 1450 --kind M \
  >"$tmp/gen.log" 2>&1 || { cat "$tmp/gen.log" >&2; fail "generate"; }
[ -s "$data/Translator.sqlite" ] || fail "the new data folder did not get the shipped translations"
cmp -s "$data/Translator.sqlite" "$tmp/root/usr/share/floka/Translator.sqlite" \
  || fail "the data folder's translations are not the installed ones"
"$cli" --data-dir "$data" info >"$tmp/info.log" 2>&1 || { cat "$tmp/info.log" >&2; fail "info"; }
grep -q "100" "$tmp/info.log" || { cat "$tmp/info.log" >&2; fail "info does not count the 100 generated weighings"; }
# The example curve the manual names imports as it is installed.
"$cli" --data-dir "$data" target import "$tmp/root/usr/share/floka/targets/example-made-up.csv" --name "Example" \
  >"$tmp/target.log" 2>&1 || { cat "$tmp/target.log" >&2; fail "the installed example curve does not import"; }
echo "package $(basename "$deb"): installed files, dependencies and floka-cli checked"
