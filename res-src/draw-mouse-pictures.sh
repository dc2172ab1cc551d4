#!/bin/sh
# Draws the mouse page's pictures with ImageMagick, in the colours of
# res-src/palette.txt:
#   res/MouseDock/Page/        check boxes, slider thumbs, key marks, swatch marks
#   res/MouseDock/<mouse>/Position/mouse.png   the mouse seen from above
#   res/MouseDock/<mouse>/mouseled/            the lighting previews laid
#                                              over that picture
# Run it after changing the palette or a picture, then commit the PNGs:
#
#   sh res-src/draw-mouse-pictures.sh
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
palette="$root/res-src/palette.txt"
page="$root/res/MouseDock/Page"
mkdir -p "$page"

c() {
    value=$(awk -v n="$1" '$1 == n { print $2 }' "$palette")
    [ -n "$value" ] || { echo "no colour '$1' in $palette" >&2; exit 1; }
    printf '%s' "$value"
}

out() {
    printf '%s' "-depth 8 -strip -define png:exclude-chunks=date,time -define png:color-type=6 $1"
}

# Check box, 18x18: an outlined tile, or an accent tile with a tick.
check_box() {
    convert -size 18x18 xc:none -fill "$(c raised)" -stroke "$(c line)" -strokewidth 1.5 \
        -draw 'roundrectangle 1,1 16,16 4,4' $(out "$page/check_off.png")
    convert -size 18x18 xc:none -fill "$(c accent)" -stroke "$(c accent)" -strokewidth 1.5 \
        -draw 'roundrectangle 1,1 16,16 4,4' -fill none -stroke "$(c text)" -strokewidth 2 \
        -draw 'polyline 4.5,9 7.5,12 13.5,5.5' $(out "$page/check_on.png")
}

# Slider thumb, 16x16.
thumb() { # <file> <colour>
    convert -size 16x16 xc:none -fill "$2" -stroke "$(c window)" -strokewidth 2 \
        -draw 'circle 8,8 8,1.5' $(out "$1")
}

# Slider track and its filled part, 40x16 (stretched with 4-pixel ends).
slider_track() {
    convert -size 40x16 xc:none -fill "$(c raised)" -draw 'roundrectangle 0,6 39,10 2,2' $(out "$page/track.png")
    convert -size 40x16 xc:none -fill "$(c accent)" -draw 'roundrectangle 0,6 39,10 2,2' $(out "$page/track_fore.png")
}

# Key marks on the mouse picture, 16x16: a ring, or the chosen key's dot.
key_marks() {
    convert -size 16x16 xc:none -fill "$(c panel)" -stroke "$(c textDim)" -strokewidth 2 \
        -draw 'circle 8,8 8,2' $(out "$page/mark.png")
    convert -size 16x16 xc:none -fill "$(c accent)" -stroke "$(c accentHot)" -strokewidth 2 \
        -draw 'circle 8,8 8,2' $(out "$page/mark_sel.png")
}

# The colour picker's swatch frames, 36x36: at rest, and marked.
swatch_frames() {
    convert -size 36x36 xc:none -fill none -stroke "$(c line)" -strokewidth 2 \
        -draw 'roundrectangle 1,1 34,34 6,6' $(out "$page/swatch.png")
    convert -size 36x36 xc:none -fill none -stroke "$(c text)" -strokewidth 3 \
        -draw 'roundrectangle 1.5,1.5 34.5,34.5 6,6' $(out "$page/swatch_mark.png")
}

# The mouse from above, 180x260, with <n> side buttons (0 to 3).
mouse_picture() { # <file> <side buttons>
    side=""
    i=0
    while [ "$i" -lt "$2" ]; do
        y=$((118 + i * 22))
        side="$side -draw 'roundrectangle 30,$y 40,$((y + 16)) 4,4'"
        i=$((i + 1))
    done
    eval convert -size 180x260 xc:none \
        -fill "'$(c raised)'" -stroke "'$(c line)'" -strokewidth 3 \
        -draw "'roundrectangle 38,14 142,246 52,60'" \
        -fill none -draw "'line 90,16 90,96'" -draw "'line 40,96 140,96'" \
        -fill "'$(c panel)'" -draw "'roundrectangle 83,40 97,74 7,7'" \
        -fill "'$(c line)'" -stroke none $side \
        -fill "'$(c panel)'" -draw "'circle 90,176 90,160'" \
        $(out "$1")
}

# A lighting preview, 180x260, laid over the mouse picture: the light strip
# along the lower body, the logo and the wheel, in the mode's colours
# (an empty picture for "off").
led_preview() { # <file> <strip colour> <logo colour> <wheel colour> <strip width>
    if [ "$2" = none ]; then
        convert -size 180x260 xc:none $(out "$1")
        return
    fi
    convert -size 180x260 xc:none -fill none -stroke "$2" -strokewidth "$5" \
        -draw 'roundrectangle 38,14 142,246 52,60' \
        -fill "$(c window)" -stroke none -draw 'rectangle 0,0 180,150' \
        -fill none -stroke "$2" -strokewidth "$5" -draw 'arc 38,150 142,246 0,180' \
        -stroke none -fill "$4" -draw 'roundrectangle 84,41 96,73 6,6' \
        -fill none -stroke "$3" -strokewidth 3 -draw 'circle 90,176 90,162' \
        -transparent "$(c window)" -blur 0x1.2 $(out "$1")
}

check_box
thumb "$page/thumb.png" "$(c accent)"
thumb "$page/thumb_hot.png" "$(c accentHot)"
slider_track
key_marks
swatch_frames

for dir in "$root"/res/MouseDock/DemoMouse*/; do
    name=$(basename "$dir")
    case "$name" in
    DemoMouseV0) side=2 ;;
    DemoMouseV1) side=3 ;;
    DemoMouseV3) side=3 ;;
    *) side=3 ;;
    esac
    mkdir -p "$dir/Position" "$dir/mouseled"
    mouse_picture "$dir/Position/mouse.png" "$side"
    led="$dir/mouseled"
    a=$(c accent) h=$(c accentHot) d=$(c accentDim) t=$(c text) r=$(c alert) o=$(c textDim)
    led_preview "$led/LED_Off.png" none none none 0
    led_preview "$led/LED_Static.png" "$a" "$a" "$a" 5
    led_preview "$led/LED_Breathing.png" "$d" "$d" "$d" 7
    led_preview "$led/LED_Neon.png" "$h" "$r" "$a" 5
    led_preview "$led/LED_Wave.png" "$a" "$h" "$d" 4
    led_preview "$led/LED_Ripple.png" "$h" "$a" "$h" 3
    led_preview "$led/LED_Reactive.png" "$t" "$a" "$a" 3
    led_preview "$led/LED_Flash.png" "$t" "$t" "$t" 4
    led_preview "$led/LED_Spectrum.png" "$r" "$a" "$h" 5
    led_preview "$led/LED_Marquee.png" "$d" "$h" "$a" 3
    led_preview "$led/LED_Comet.png" "$h" "$d" "$t" 4
    led_preview "$led/LED_Tail.png" "$a" "$t" "$r" 4
    led_preview "$led/LED_Rainbow.png" "$r" "$h" "$a" 6
    led_preview "$led/LED_Music.png" "$o" "$a" "$h" 4
    led_preview "$led/LED_LightOn.png" "$a" "$h" "$a" 6
    led_preview "$led/LED_LightOff.png" none none none 0
done
echo "pictures drawn into $page and the demo mice's Position/ and mouseled/"
