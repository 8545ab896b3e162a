// palewick-sim: runs a scenario on the simulated desktop and prints what happens.

#include <iostream>

#include "Platform/Sim/ScenarioProgram.h"
#include "Simulator/ActionCommands.h"
#include "Simulator/AppMonitorCommands.h"
#include "Simulator/ControllerCommands.h"
#include "Simulator/PalewickCommands.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return palewick::runScenarioProgram(arguments, std::cin, std::cout, std::cerr,
                                      [](palewick::ScenarioCommands& commands) {
                                        palewick::addAppMonitorCommands(commands);
                                        palewick::addControllerCommands(commands);
                                        palewick::addActionCommands(commands);
                                        palewick::addPalewickCommands(commands);
                                      });
}
