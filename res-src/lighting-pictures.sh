# The pictures of Wrenfold's lighting pages, sourced by draw-pictures.sh
# (which defines c, out and root):
# - the demo pad seen from above, with its lighting strip along the edge
#   (res/PadDock/DemoPad/Position/pad.png, the pad page's picture);
# - the device pictures of the shared-lighting page
#   (res/Home/LightShow/<kind>_1.png present, _2.png known but absent,
#   _NULL.png never seen), one set for each kind of device: each is a layer
#   of the page's 392x80 device row, the kind drawn at its own place
#   (mouse, keyboard, pad from the left, 120 px each, 16 px apart), the
#   rest transparent;
# - the veil over a colour button whose colour is switched off
#   (res/Home/LightShow/swatch_off.png, both pages' colour buttons).

pad_picture() {
    dir="$root/res/PadDock/DemoPad/Position"
    mkdir -p "$dir"
    convert -size 250x96 xc:none -fill "$(c raised)" -stroke "$(c line)" -strokewidth 2 \
        -draw 'roundrectangle 6,6 243,89 12,12' \
        -fill none -stroke "$(c accent)" -strokewidth 3 -draw 'roundrectangle 12,12 237,83 8,8' \
        -stroke "$(c accentDim)" -strokewidth 2 -draw 'line 206,20 228,20' -draw 'line 217,16 217,24' \
        $(out "$dir/pad.png")
}

# <file> <kind> <outline colour> <light colour>
lightshow_device() {
    case "$2" in
    Mouse) shape='roundrectangle 56,10 94,86 19,19'; detail='line 75,10 75,34'; left=0 ;;
    Keyboard) shape='roundrectangle 12,26 138,74 6,6'; detail='line 24,42 126,42 line 24,56 126,56'; left=136 ;;
    *) shape='roundrectangle 14,24 136,76 8,8'; detail='line 118,34 128,34'; left=272 ;;
    esac
    convert -size 150x100 xc:none -fill "$(c panel)" -stroke "$3" -strokewidth 3 -draw "$shape" \
        -fill none -draw "$detail" -stroke "$4" -strokewidth 3 -draw 'line 36,94 114,94' -resize 120x80 \
        -background none -gravity NorthWest -extent "392x80-$left+0" $(out "$1")
}

lightshow_pictures() {
    dir="$root/res/Home/LightShow"
    mkdir -p "$dir"
    for kind in Mouse Keyboard Pad; do
        lightshow_device "$dir/${kind}_1.png" "$kind" "$(c text)" "$(c accent)"
        lightshow_device "$dir/${kind}_2.png" "$kind" "$(c textOff)" "$(c line)"
        lightshow_device "$dir/${kind}_NULL.png" "$kind" "$(c line)" "$(c window)"
    done
}

# A dark veil with a slash over the 34x34 colour button (its background
# shows through dimmed).
swatch_off() {
    convert -size 34x34 xc:none -fill "$(c window)" -draw 'roundrectangle 0,0 33,33 6,6' \
        -channel A -evaluate multiply 0.7 +channel \
        -stroke "$(c textDim)" -strokewidth 2 -draw 'line 9,25 25,9' \
        $(out "$root/res/Home/LightShow/swatch_off.png")
}

pad_picture
lightshow_pictures
swatch_off
