#!/bin/sh
# Rebuilds the device catalogue archive res/Home/Icons/Ndevice.zip from
# res-src/catalogue/ (Ndevice.json and the device-button images).
#
#   scripts/make-catalogue.sh            rebuild the archive
#   scripts/make-catalogue.sh --images   redraw the button images first
#
# The archive is encrypted with the password the program reads from
# res/Set.ini [Catalogue] ArchivePassword; when that key is absent the
# program uses the shipped password, which is the default here as well.
# Set CATALOGUE_PASSWORD to build with another one (and set the same value
# in res/Set.ini).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/res-src/catalogue"
out="$root/res/Home/Icons/Ndevice.zip"
password="${CATALOGUE_PASSWORD:-UrruLwkjbvFknMoyw}"

# draw <file> <label> <fill colour> <text colour>
draw() {
    convert -size 100x100 xc:none -fill "$3" -draw 'roundrectangle 4,4 95,95 14,14' \
        -fill "$4" -pointsize 18 -gravity center -annotate 0 "$2" \
        -depth 8 -strip -define png:exclude-chunks=date,time "$1"
}

if [ "${1:-}" = "--images" ]; then
    mkdir -p "$src/images"
    for pair in DemoMouseV4:VX4 DemoMouseV1:VX2C DemoMouseV3:VX2P DemoMouseV0:VX0 \
                DemoKeyboard:LT1 DemoPad:MAT1; do
        folder=${pair%%:*}
        label=${pair#*:}
        draw "$src/images/$folder-normal.png" "$label" '#2d3b55' white
        draw "$src/images/$folder-hot.png" "$label" '#3f5f99' white
        draw "$src/images/$folder-pushed.png" "$label" '#e07a1f' white
        draw "$src/images/$folder-absent.png" "$label" '#8a8a8a' '#d0d0d0'
    done
fi

mkdir -p "$(dirname "$out")"
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT
# -j: entries at the archive's root (they unpack into res/Home/Icons/);
# -X: no extra file attributes.
(cd "$src" && zip -q -j -X -P "$password" "$tmp" Ndevice.json images/*.png)
mv "$tmp" "$out"
trap - EXIT
echo "wrote $out"
