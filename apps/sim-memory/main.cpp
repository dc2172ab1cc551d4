/*
 * Runs the sim-memory command on every argument after the program name and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "apps/sim-memory/SimMemory.h"

int main(int argc, char** argv) {
    return RunSimMemory(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
