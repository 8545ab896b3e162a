// palewick: the application, run on the simulated desktop with its data folder on this disk; in
// a terminal, shown and worked there.

#include <unistd.h>

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "Application/ApplicationProgram.h"
#include "Platform/Environment.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const palewick::SystemEnvironment environment;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::setlocale(LC_ALL, "");
    const palewick::ProgramTerminal terminal{stdout, stdin, isatty(STDERR_FILENO) != 0};
    return palewick::runApplicationProgram(arguments, environment, std::cin, std::cout, std::cerr,
                                           &terminal);
  }
  return palewick::runApplicationProgram(arguments, environment, std::cin, std::cout, std::cerr);
}
