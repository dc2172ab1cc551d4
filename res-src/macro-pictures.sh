# The pictures of the macro page and its popups, drawn into res/MacroDock/png.
# Sourced by draw-pictures.sh, which provides c (a palette colour) and out
# (the PNG options).
macro="$root/res/MacroDock/png"
mkdir -p "$macro"

# 25x25 icons of the step list: kind of step and key state.
macro_icon() { # <file> <drawing...>
    file=$1
    shift
    convert -size 25x25 xc:none "$@" $(out "$macro/$file")
}

macro_icons() {
    # A key: a rounded key cap.
    macro_icon LT2.png -fill none -stroke "$(c textDim)" -strokewidth 1.6 \
        -draw 'roundrectangle 4,5 20,20 3,3' -draw 'line 8,16 16,16'
    # A mouse button: a mouse body with its left button lit.
    macro_icon mouse.png -fill none -stroke "$(c textDim)" -strokewidth 1.6 \
        -draw 'roundrectangle 7,3 18,22 5,5' -draw 'line 12.5,3 12.5,10' -draw 'line 7,10 18,10' \
        -stroke none -fill "$(c accent)" -draw 'rectangle 8.5,4.5 11.5,8.5'
    # A move: four arrows.
    macro_icon move.png -fill none -stroke "$(c textDim)" -strokewidth 1.6 \
        -draw 'line 12.5,3 12.5,22' -draw 'line 3,12.5 22,12.5' \
        -stroke none -fill "$(c textDim)" \
        -draw 'polygon 12.5,1 9,5 16,5' -draw 'polygon 12.5,24 9,20 16,20' \
        -draw 'polygon 1,12.5 5,9 5,16' -draw 'polygon 24,12.5 20,9 20,16'
    # A delay: a clock.
    macro_icon delay.png -fill none -stroke "$(c textDim)" -strokewidth 1.6 \
        -draw 'circle 12.5,12.5 12.5,4' -stroke "$(c accent)" -draw 'line 12.5,12.5 12.5,7.5' \
        -draw 'line 12.5,12.5 16.5,14.5'
    # Press (down arrow, accent) and release (up arrow, dim).
    macro_icon KeyDown.png -stroke none -fill "$(c accent)" \
        -draw 'rectangle 10.5,4 14.5,13' -draw 'polygon 6,12 19,12 12.5,20'
    macro_icon KeyUp.png -stroke none -fill "$(c textDim)" \
        -draw 'rectangle 10.5,12 14.5,21' -draw 'polygon 6,13 19,13 12.5,5'
    # Move directions: 1 left-down, 2 left-up, 3 right-down, 4 right-up.
    for spec in "1.png 18,7 7,18 7,12 7,18 13,18" "2.png 18,18 7,7 7,13 7,7 13,7" \
        "3.png 7,7 18,18 18,12 18,18 12,18" "4.png 7,18 18,7 12,7 18,7 18,13"; do
        set -- $spec
        macro_icon "$1" -fill none -stroke "$(c accent)" -strokewidth 2 \
            -draw "line $2 $3" -draw "polyline $4 $5 $6"
    done
}

# The edit button of a step row (a pencil), 24x24; hot on a raised tile.
macro_modify() { # <file> <colour> <tile or none>
    tile=""
    [ "$3" = none ] || tile="-fill '$3' -draw 'roundrectangle 0,0 23,23 5,5'"
    eval convert -size 24x24 xc:none $tile -fill none -stroke "'$2'" -strokewidth 1.6 \
        -draw "'polygon 6,18 7,14 15,6 18,9 10,17'" -draw "'line 13,8 16,11'" $(out "$macro/$1")
}

# Tree folder arrows (12x12), radio and check marks (16x16), the lock of an
# encrypted group (14x14) and the record mark (12x12).
macro_marks() {
    convert -size 12x12 xc:none -stroke none -fill "$(c textDim)" -draw 'polygon 4,2 9,6 4,10' \
        $(out "$macro/folder_closed.png")
    convert -size 12x12 xc:none -stroke none -fill "$(c accent)" -draw 'polygon 2,4 10,4 6,9' \
        $(out "$macro/folder_open.png")
    convert -size 16x16 xc:none -fill none -stroke "$(c textDim)" -strokewidth 1.4 -draw 'circle 8,8 8,2' \
        $(out "$macro/radio.png")
    convert -size 16x16 xc:none -fill none -stroke "$(c accent)" -strokewidth 1.4 -draw 'circle 8,8 8,2' \
        -stroke none -fill "$(c accent)" -draw 'circle 8,8 8,5' $(out "$macro/radio_on.png")
    convert -size 16x16 xc:none -fill none -stroke "$(c textDim)" -strokewidth 1.4 \
        -draw 'roundrectangle 2,2 13,13 2,2' $(out "$macro/check.png")
    convert -size 16x16 xc:none -stroke none -fill "$(c accent)" -draw 'roundrectangle 1,1 14,14 3,3' \
        -fill none -stroke "$(c text)" -strokewidth 1.8 -draw 'polyline 4,8 7,11 12,5' \
        $(out "$macro/check_on.png")
    convert -size 14x14 xc:none -fill none -stroke "$(c textDim)" -strokewidth 1.4 \
        -draw 'arc 4,1 10,9 180,360' -stroke none -fill "$(c textDim)" -draw 'roundrectangle 2,6 11,13 2,2' \
        $(out "$macro/lock.png")
    convert -size 12x12 xc:none -stroke none -fill "$(c alert)" -draw 'circle 6,6 6,1' \
        $(out "$macro/record.png")
}

macro_icons
macro_modify modify.png "$(c textDim)" none
macro_modify modify_hot.png "$(c text)" "$(c raised)"
macro_marks
