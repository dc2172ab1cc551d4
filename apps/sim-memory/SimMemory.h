// The sim-memory command: lists the virtual devices that saved a state and
// prints a device's saved memory as hex, from the state files alone (no
// running program needed).
//
//   sim-memory [--state FOLDER] list
//   sim-memory [--state FOLDER] show SERIAL [--from ADDR] [--to ADDR] [--lines]
//
// show prints the bytes from ADDR to ADDR (both included; decimal or 0x
// hex; the whole 64 KiB by default) as a classic hex dump, or with --lines
// as one "ADDR BYTE" line per byte. The folder defaults to HID_SIM_STATE,
// else $XDG_STATE_HOME/brisling/sim (~/.local/state/brisling/sim), the
// folder scripts/run.sh gives the program.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Exit code: 0 done, 1 a state file is missing or unreadable, 2 wrong use.
int RunSimMemory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::filesystem::path DefaultStateFolder();
