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

palette="$root/res-src/palette.txt"
# c <name>: a colour of the one palette (res-src/palette.txt).
c() { awk -v n="$1" '$1 == n { print $2 }' "$palette"; }

# glyph <kind>: ImageMagick drawing of the device kind, in the upper half.
glyph() {
    case "$1" in
    mouse)    printf '%s' "-draw 'roundrectangle 35,14 57,48 11,11' -draw 'line 46,14 46,28'" ;;
    keyboard) printf '%s' "-draw 'roundrectangle 22,20 70,44 5,5' -draw 'line 30,30 62,30' -draw 'line 34,37 58,37'" ;;
    pad)      printf '%s' "-draw 'roundrectangle 20,18 72,46 7,7'" ;;
    esac
}

# draw <file> <label> <kind> <tile> <border> <glyph colour> <text colour>
draw() {
    eval convert -size 92x92 xc:none -fill "'$4'" -stroke "'$5'" -strokewidth 2 \
        -draw "'roundrectangle 1,1 90,90 12,12'" \
        -fill none -stroke "'$6'" -strokewidth 3 $(glyph "$3") \
        -stroke none -fill "'$7'" -font DejaVu-Sans-Bold -pointsize 15 -gravity south -annotate +0+14 "'$2'" \
        -depth 8 -strip -define png:exclude-chunks=date,time "'$1'"
}

if [ "${1:-}" = "--images" ]; then
    mkdir -p "$src/images"
    for item in DemoMouseV4:VX4:mouse DemoMouseV1:VX2C:mouse DemoMouseV3:VX2P:mouse DemoMouseV0:VX0:mouse \
                DemoKeyboard:LT1:keyboard DemoPad:MAT1:pad; do
        folder=${item%%:*}
        rest=${item#*:}
        label=${rest%%:*}
        kind=${rest#*:}
        draw "$src/images/$folder-normal.png" "$label" "$kind" "$(c raised)" "$(c line)" "$(c textDim)" "$(c text)"
        draw "$src/images/$folder-hot.png" "$label" "$kind" "$(c raised)" "$(c accentHot)" "$(c text)" "$(c text)"
        draw "$src/images/$folder-pushed.png" "$label" "$kind" "$(c accentDim)" "$(c accent)" "$(c text)" "$(c text)"
        draw "$src/images/$folder-absent.png" "$label" "$kind" "$(c panel)" "$(c line)" "$(c textOff)" "$(c textOff)"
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
