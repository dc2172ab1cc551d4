# The keyboard page's pictures (sourced by draw-pictures.sh, which defines
# c, out and root): the demo keyboard's plate and its three key sheets (every
# key and knob drawn where res-src/keyboard-keys.txt puts it: at rest, under
# the pointer, changed), its Position/KBKey.json from the same table, and the
# key-assignment popup's text fields and lists.

kb_dir="$root/res/KeyboardDock/DemoKeyboard/Position"
kb_keys="$root/res-src/keyboard-keys.txt"
kb_width=660
kb_height=200
mkdir -p "$kb_dir" "$root/res/Control/text" "$root/res/Control/Combo"

# The MVG drawing of every key in one state: <fill> <edge> <legend colour>.
kb_key_draws() {
    awk -v fill="$1" -v edge="$2" -v ink="$3" '
        /^#/ || NF < 6 { next }
        {
            x = $2; y = $3; w = $4; h = $5; legend = $6
            printf "fill %s stroke %s stroke-width 1\n", fill, edge
            if (legend == "knob") {
                printf "circle %.1f,%.1f %.1f,%.1f\n", x + w / 2, y + h / 2, x + w / 2, y + 1
                printf "stroke %s stroke-width 2 line %.1f,%.1f %.1f,%.1f\n", ink, x + w / 2, y + 4, x + w / 2, y + 9
                next
            }
            printf "roundrectangle %.1f,%.1f %.1f,%.1f 3,3\n", x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5
            size = length(legend) > 3 ? 7 : (length(legend) > 1 ? 8 : 10)
            gsub(/"/, "\\\"", legend)
            printf "stroke none fill %s font-size %d text %d,%d \"%s\"\n", ink, size, x + 4, y + size + 3, legend
        }' "$kb_keys"
}

kb_sheet() { # <file> <fill> <edge> <legend colour>
    convert -size ${kb_width}x${kb_height} xc:none -font DejaVu-Sans \
        -draw "$(kb_key_draws "$(c "$2")" "$(c "$3")" "$(c "$4")")" $(out "$1")
}

kb_layout() { # Position/KBKey.json: the key area dressed with the sheets
    awk -v width=$kb_width -v height=$kb_height '
        BEGIN {
            print "{"
            print "    \"Containerinfo\": {"
            print "        \"containname\": \"KBKeyArea\","
            printf "        \"width\": %d,\n        \"height\": %d,\n", width, height
            print "        \"bkimage\": \"kb_plate.png\","
            print "        \"normalimage\": \"kb_keys_normal.png\","
            print "        \"overimage\": \"kb_keys_over.png\","
            print "        \"downimage\": \"kb_keys_down.png\""
            print "    },"
            print "    \"Controlinfo\": ["
            n = 0
        }
        /^#/ || NF < 6 { next }
        {
            if (n++) print ","
            printf "        {\"ctrlname\": \"%s\", \"visible\": \"true\", \"pos\": [%d, %d, %d, %d]}", $1, $2, $3, $4, $5
        }
        END { print ""; print "    ]"; print "}" }' "$kb_keys" > "$kb_dir/KBKey.json"
}

keyboard_pictures() {
    convert -size ${kb_width}x${kb_height} xc:none -fill "$(c panel)" -stroke "$(c line)" -strokewidth 1 \
        -draw "roundrectangle 0.5,0.5 $((kb_width - 1)).5,$((kb_height - 1)).5 10,10" $(out "$kb_dir/kb_plate.png")
    kb_sheet "$kb_dir/kb_keys_normal.png" raised line text
    kb_sheet "$kb_dir/kb_keys_over.png" line accentHot text
    kb_sheet "$kb_dir/kb_keys_down.png" accentDim accent text
    kb_layout
    # The popup's value fields and lists.
    for state in normal:raised:line over:raised:accentHot down:accentDim:accent; do
        name=${state%%:*}; rest=${state#*:}; fill=${rest%%:*}; edge=${rest#*:}
        convert -size 120x30 xc:none -fill "$(c "$fill")" -stroke "$(c "$edge")" -strokewidth 1 \
            -draw 'roundrectangle 0.5,0.5 119.5,29.5 4,4' $(out "$root/res/Control/text/TextCtl_$name.png")
        convert -size 60x30 xc:none -fill "$(c "$fill")" -stroke "$(c "$edge")" -strokewidth 1 \
            -draw 'roundrectangle 0.5,0.5 59.5,29.5 4,4' -stroke none -fill "$(c textDim)" \
            -draw 'polygon 44,12 52,12 48,17' $(out "$root/res/Control/Combo/KBKeySel_$name.png")
    done
}

keyboard_pictures
