// The sim-memory command: lists the virtual devices that saved a state and
// prints a device's saved memory as hex, from the state files alone (no
// running program needed).
//
//   sim-memory [--state FOLDER | --program brisling|wrenfold] list
//   sim-memory [--state FOLDER | --program brisling|wrenfold] show SERIAL [--from ADDR] [--to ADDR] [--lines]
//   sim-memory [--state FOLDER | --program brisling|wrenfold] show SERIAL --fields
//
// show prints the bytes from ADDR to ADDR (both included; decimal or 0x
// hex; the whole 64 KiB by default) as a classic hex dump, or with --lines
// as one "ADDR BYTE" line per byte; with --fields the settings of the
// device's register image, one "name = value" line per field. The folder is --state's, or with
// --program brisling|wrenfold $XDG_STATE_HOME/<program>/sim
// (~/.local/state/<program>/sim), the folder scripts/run.sh gives that
// program. Without either: HID_SIM_STATE, else both programs' folders (list
// heads each table with its program; show finds the device in the one that
// holds it and asks for --program when both do).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Exit code: 0 done, 1 a state file is missing or unreadable, 2 wrong use.
int RunSimMemory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A folder of state files and the program it belongs to (empty when the
// folder was named directly).
struct StateFolder {
    std::string program;
    std::filesystem::path path;
};

std::filesystem::path ProgramStateFolder(const std::string& program);
std::vector<StateFolder> DefaultStateFolders();
