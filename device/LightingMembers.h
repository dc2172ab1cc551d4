// The lighting members every settings file keeps in its lighting object (the
// mouse's "mouseled", the keyboard's "KBled", the pad's "Padled", the shared
// lighting's "PublicLed"): mode, brightness, speed, symmetry and direction.
#pragma once

#include <nlohmann/json.hpp>

struct LightingMembers {
    int curselmode = 0;
    int brightnessvalue = 0;
    int frequencyvalue = 0;
    bool issysmetry = false;
    int directionsel = 0;
};

// Sets the five members of a lighting object.
inline void PutLightingMembers(nlohmann::json& led, const LightingMembers& members) {
    led["curselmode"] = members.curselmode;
    led["brightnessvalue"] = members.brightnessvalue;
    led["frequencyvalue"] = members.frequencyvalue;
    led["issysmetry"] = members.issysmetry;
    led["directionsel"] = members.directionsel;
}
