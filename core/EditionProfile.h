// What differs between the two programs below their windows, as one value:
// the command channel's pauses and its rule for a refused commit, how the
// event threads follow devices, what the writers do around an image, the
// differences of the settings and macro files, and the macro store's limits
// and prompts. Both programs find and follow devices alike.
// Each program takes its profile once at start from its edition and hands
// it to the device and model code it makes; that code asks the profile,
// never the process's edition, so both programs' device paths can run in
// one process.
#pragma once

#include "core/Edition.h"

struct EditionProfile {
    Edition edition = Edition::Brisling;

    // ---- command channel ----
    // Pauses of a register run, in ms: after the staged bytes, after the commit.
    int pauseAfterStaged = 4;
    int pauseAfterCommit = 12;
    // A refused commit still gets its close (the run fails all the same).
    bool closesAfterRefusedCommit = false;

    // ---- device events ----
    // A reader for every present device, events of every kind.
    bool readsEveryDevice = false;
    // The device and apply steps go to the log.
    bool keepsLog = true;

    // Macros bound to buttons may be played in software (synthetic input):
    // loop mode 5 and random delays leave such a button to the program.
    bool playsMacrosInSoftware = true;
    // The mouse image with the full header: the signature byte, the sensor
    // switches, the custom identity, the text pointers and the random word;
    // device names longer than 32 bytes are refused.
    bool fullMouseImageHeader = true;

    // A mouse without a gear map in its DeviceFeature.ini stores the line's
    // DPI codes (its slider runs over the code table); otherwise it has no
    // gears.
    bool dpiCodesWithoutGearMap = false;
    // MouseConfig.json keeps the sound-reactive lighting settings
    // ("soundwave") and the image's random word ("random").
    bool soundAndRandomInMouseConfig = true;
    // The DeviceFeature.ini keys only the single-mouse program reads: the
    // mouse's name, its four profile configurations, the sensor angle and
    // the manufacturer and device strings (otherwise they stay empty or off).
    bool readsSingleMouseFeatureKeys = true;

    // ---- writers ----
    // Every mouse is written as a register image, whatever its generation
    // (no direct commands).
    bool everyMouseByImage = false;
    // The mouse's name and ids are written after its image, and the image
    // carries no custom-identity flag.
    bool mouseIdentityAfterImage = false;

    // ---- macro store ----
    // Macro groups can be protected: a group of macroConfig.json carries
    // bEncrypt (a new group takes the marker of the last legacy file read),
    // and groups are exported to and imported from "*.Macro.Config.Encrypt"
    // files as protected ones. Otherwise groups have no bEncrypt: a file's
    // member is kept like any unknown one and none is written.
    bool protectedMacroGroups = true;
    // A group can be imported from a password-protected file, decrypted in
    // the password window.
    bool importsPasswordGroupFiles = true;
    // Delay steps (code 253) count against the limit of 50 moves as move
    // steps (code 246) do, and an inserted one raises numXY.
    bool delayStepsCountAsMoves = true;
    // A legacy macro file's records are all kept, whatever their moves
    // (otherwise one of more than 50 move steps is dropped).
    bool keepsEveryLegacyRecord = false;
    // The store's prompts with their fixed English texts: the step and move
    // limits in system boxes (" More than limit!", "  MAC_XY_MAX -  More
    // than limit!") and the empty group's delete as " DeleteMacro  !";
    // otherwise the limits are the program's boxes with the language's
    // texts and the delete reads "DeleteMacro  !".
    bool fixedMacroPromptTexts = false;
    // Language index 26 converts virtual keys through the Hungarian table
    // (otherwise its keys stay unchanged).
    bool hungarianKeyTable = true;

    // Brisling's or Wrenfold's profile; the same object for every call.
    static const EditionProfile& Of(Edition edition);
};
