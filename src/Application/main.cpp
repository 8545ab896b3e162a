// palewick: the application, run on the simulated desktop with its data folder on this disk.

#include <iostream>
#include <string>
#include <vector>

#include "Application/ApplicationProgram.h"
#include "Platform/Environment.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const palewick::SystemEnvironment environment;
  return palewick::runApplicationProgram(arguments, environment, std::cin, std::cout, std::cerr);
}
