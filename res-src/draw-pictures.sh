#!/bin/sh
# Draws the pictures of the skins into res/ with ImageMagick, in the colours
# of res-src/palette.txt. Run it after changing the palette or a picture,
# then commit the PNGs:
#
#   sh res-src/draw-pictures.sh
#
# Each picture is one function below; add yours the same way (see README.md).
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
palette="$root/res-src/palette.txt"
home="$root/res/Home"
setting="$root/res/Setting"
mkdir -p "$home" "$setting" "$root/packaging"

# c <name>: the palette colour of that name.
c() {
    value=$(awk -v n="$1" '$1 == n { print $2 }' "$palette")
    [ -n "$value" ] || { echo "no colour '$1' in $palette" >&2; exit 1; }
    printf '%s' "$value"
}

# Deterministic PNGs: no time stamps, 8 bits per channel with alpha.
out() {
    printf '%s' "-depth 8 -strip -define png:exclude-chunks=date,time -define png:color-type=6 $1"
}

# The program's mark: a small fish (a brisling) on a rounded tile.
logo() { # <file> <size>
    s=$2
    convert -size 256x256 xc:none \
        -fill "$(c panel)" -draw 'roundrectangle 8,8 247,247 52,52' \
        -fill "$(c accent)" -draw 'ellipse 118,128 78,44 0,360' \
        -draw 'polygon 180,128 236,84 236,172' \
        -fill "$(c accentHot)" -draw 'ellipse 104,112 54,16 180,360' \
        -fill "$(c window)" -draw 'circle 76,120 86,120' \
        -fill "$(c panel)" -draw 'polyline 128,100 142,128 128,156' \
        -resize "${s}x${s}" $(out "$1")
}

# Caption buttons: 36x36, a glyph in the middle; hot adds a raised tile.
caption_button() { # <file> <glyph> <glyph colour> <tile colour or none>
    case "$2" in
    gear)
        draw='-stroke COLOUR -strokewidth 2.4 -fill none -draw "circle 18,18 18,12.5"
              -draw "line 18,7 18,10" -draw "line 18,26 18,29" -draw "line 7,18 10,18" -draw "line 26,18 29,18"
              -draw "line 10.2,10.2 12.4,12.4" -draw "line 23.6,23.6 25.8,25.8"
              -draw "line 10.2,25.8 12.4,23.6" -draw "line 23.6,12.4 25.8,10.2"' ;;
    min)   draw='-stroke COLOUR -strokewidth 2.4 -draw "line 11,19 25,19"' ;;
    close) draw='-stroke COLOUR -strokewidth 2.4 -draw "line 12,12 24,24" -draw "line 24,12 12,24"' ;;
    esac
    draw=$(printf '%s' "$draw" | sed "s/COLOUR/'$3'/g")
    if [ "$4" = none ]; then
        eval convert -size 36x36 xc:none $draw $(out "$1")
    else
        eval convert -size 36x36 xc:none -fill "'$4'" -draw "'roundrectangle 0,0 35,35 6,6'" $draw $(out "$1")
    fi
}

# The red point beside the settings button (an update is available).
red_point() {
    convert -size 10x10 xc:none -fill "$(c alert)" -draw 'circle 5,5 5,1' $(out "$home/red_point.png")
}

# The key panel of the mouse page (res/MouseKey): check box and radio marks,
# the ring over the chosen marking colour, the drop-list button of the
# key-selection popup (res/Control/Combo) and the gun pictures of the gun
# list (res/MacroDock/Gun/<n>.jpg, one per gun preset).
key_panel() {
    keys="$root/res/MouseKey"
    combo="$root/res/Control/Combo"
    guns="$root/res/MacroDock/Gun"
    mkdir -p "$keys" "$combo" "$guns"
    convert -size 16x16 xc:none -fill none -stroke "$(c textDim)" -strokewidth 1.5 \
        -draw 'roundrectangle 1,1 14,14 3,3' $(out "$keys/check_off.png")
    convert -size 16x16 xc:none -fill "$(c accent)" -draw 'roundrectangle 0,0 15,15 3,3' \
        -fill none -stroke "$(c window)" -strokewidth 2 -draw 'polyline 4,8 7,11 12,5' $(out "$keys/check_on.png")
    convert -size 16x16 xc:none -fill none -stroke "$(c textDim)" -strokewidth 1.5 \
        -draw 'circle 8,8 8,1.5' $(out "$keys/radio_off.png")
    convert -size 16x16 xc:none -fill none -stroke "$(c accent)" -strokewidth 1.5 -draw 'circle 8,8 8,1.5' \
        -stroke none -fill "$(c accent)" -draw 'circle 8,8 8,4.5' $(out "$keys/radio_on.png")
    convert -size 22x22 xc:none -fill none -stroke "$(c text)" -strokewidth 2 \
        -draw 'rectangle 1,1 20,20' -stroke "$(c window)" -strokewidth 1 -draw 'rectangle 3,3 18,18' \
        $(out "$keys/colour_mark.png")
    for state in normal:raised:line over:line:accentDim down:accentDim:accent; do
        name=${state%%:*}; rest=${state#*:}; fill=${rest%%:*}; edge=${rest#*:}
        convert -size 40x28 xc:none -fill "$(c "$fill")" -stroke "$(c "$edge")" -strokewidth 1 \
            -draw 'roundrectangle 0.5,0.5 39.5,27.5 3,3' -stroke none -fill "$(c text)" \
            -draw 'polygon 26,11 34,11 30,16' $(out "$combo/MouseKeySel_$name.png")
    done
    # Four rifles in profile: body, stock, barrel and magazine differ.
    n=0
    for gun in '14,20 50,30 4,18 30 50,23 92 40,30 48,44' '16,19 54,29 4,17 34 54,22 90 42,29 50,42' \
               '12,18 58,30 2,16 26 58,22 94 36,30 44,46' '20,18 52,30 10,18 36 52,22 84 34,30 40,40'; do
        n=$((n + 1))
        set -- $gun
        convert -size 96x48 "xc:$(c raised)" -fill "$(c textDim)" \
            -draw "rectangle $1 $2" -draw "polygon $3 ${1%%,*},${2#*,} ${1%%,*},${1#*,}" \
            -draw "rectangle $5 ${6},25" -draw "polygon $7 ${7%%,*},${8#*,} $8" \
            -fill "$(c accent)" -draw "rectangle ${1%%,*},27 $4,29" \
            -quality 92 "$guns/$n.jpg"
    done
}

# The empty device page: a mouse seen from above, in outline.
page_device() {
    convert -size 160x160 xc:none -fill none -stroke "$(c line)" -strokewidth 6 \
        -draw 'roundrectangle 48,16 112,144 32,32' -draw 'line 80,16 80,64' -draw 'line 48,64 112,64' \
        -stroke "$(c accentDim)" -strokewidth 6 -draw 'line 80,30 80,46' $(out "$home/page_device.png")
}

# The empty macro page: three keys and a play mark.
page_macro() {
    convert -size 160x160 xc:none -fill none -stroke "$(c line)" -strokewidth 6 \
        -draw 'roundrectangle 14,52 54,92 8,8' -draw 'roundrectangle 60,52 100,92 8,8' \
        -draw 'roundrectangle 106,52 146,92 8,8' \
        -stroke none -fill "$(c accentDim)" -draw 'polygon 68,110 68,146 98,128' $(out "$home/page_macro.png")
}

# The spectrum view of the sound-reactive lighting: a pillar (bright at the
# top), the dim track behind it, and the floor fade over the bottom strip.
# Each is stretched to the pillar's or the strip's size.
spectrum() {
    dir="$home/Spectrum"
    mkdir -p "$dir"
    convert -size 8x160 gradient:"$(c accentHot)"-"$(c accentDim)" $(out "$dir/pillar.png")
    convert -size 8x160 xc:"$(c raised)" $(out "$dir/pillar_back.png")
    convert -size 8x16 gradient:none-"$(c window)" $(out "$dir/shadow.png")
}

# The settings window's switches: 46x24, a track with a round knob (left
# off, right on).
switch_picture() { # <file> <track colour> <knob colour> <knob centre x>
    convert -size 46x24 xc:none -fill "$2" -draw 'roundrectangle 0,0 45,23 11.5,11.5' \
        -fill "$3" -draw "circle $4,12 $4,3" $(out "$1")
}

# The settings window's language list: a raised box with a chevron.
combo_box() { # <file> <border colour>
    convert -size 180x32 xc:none -fill "$(c raised)" -stroke "$2" -strokewidth 1 \
        -draw 'roundrectangle 0.5,0.5 179.5,31.5 6,6' \
        -fill none -stroke "$(c textDim)" -strokewidth 2 -draw 'polyline 158,13 163,18 168,13' $(out "$1")
}

# Wrenfold's empty keyboard page: a keyboard with rows of keys.
page_keyboard() {
    convert -size 160x160 xc:none -fill none -stroke "$(c line)" -strokewidth 6 \
        -draw 'roundrectangle 10,46 150,118 10,10' \
        -stroke none -fill "$(c line)" \
        -draw 'rectangle 24,60 38,72' -draw 'rectangle 46,60 60,72' -draw 'rectangle 68,60 82,72' \
        -draw 'rectangle 90,60 104,72' -draw 'rectangle 112,60 126,72' \
        -draw 'rectangle 24,80 38,92' -draw 'rectangle 46,80 60,92' -draw 'rectangle 68,80 82,92' \
        -draw 'rectangle 90,80 104,92' -draw 'rectangle 112,80 136,92' \
        -fill "$(c accentDim)" -draw 'rectangle 46,100 114,108' $(out "$home/page_keyboard.png")
}

# Wrenfold's empty pad page: a mouse pad with a lit edge.
page_pad() {
    convert -size 160x160 xc:none -fill none -stroke "$(c line)" -strokewidth 6 \
        -draw 'roundrectangle 12,36 148,124 14,14' \
        -stroke "$(c accentDim)" -strokewidth 4 -draw 'roundrectangle 24,48 136,112 8,8' $(out "$home/page_pad.png")
}

# Wrenfold's console (shared lighting): three devices under one light.
page_lighting() {
    convert -size 160x160 xc:none -fill none -stroke "$(c line)" -strokewidth 6 \
        -draw 'roundrectangle 16,92 48,140 12,12' -draw 'roundrectangle 60,104 144,140 8,8' \
        -stroke "$(c accentDim)" -strokewidth 6 -draw 'arc 40,16 120,96 200,340' \
        -stroke none -fill "$(c accentDim)" -draw 'circle 80,56 80,68' $(out "$home/page_lighting.png")
}

logo "$home/logo.png" 64
logo "$home/logo_small.png" 28
logo "$root/packaging/brisling.png" 256
caption_button "$home/btn_set.png" gear "$(c textDim)" none
caption_button "$home/btn_set_hot.png" gear "$(c text)" "$(c raised)"
caption_button "$home/btn_min.png" min "$(c textDim)" none
caption_button "$home/btn_min_hot.png" min "$(c text)" "$(c raised)"
caption_button "$home/btn_close.png" close "$(c textDim)" none
caption_button "$home/btn_close_hot.png" close "$(c text)" "$(c alert)"
red_point
page_device
page_macro
key_panel
spectrum
switch_picture "$setting/switch_off.png" "$(c raised)" "$(c textDim)" 12
switch_picture "$setting/switch_on.png" "$(c accent)" "$(c text)" 34
switch_picture "$setting/switch_off_disabled.png" "$(c panel)" "$(c line)" 12
combo_box "$setting/combo.png" "$(c line)"
combo_box "$setting/combo_hot.png" "$(c accent)"
. "$root/res-src/macro-pictures.sh"
. "$root/res-src/lighting-pictures.sh"
. "$root/res-src/keyboard-pictures.sh"
page_keyboard
page_pad
page_lighting
logo "$root/packaging/wrenfold.png" 256
echo "pictures drawn into $home and $root/packaging"
