#pragma once

// The application program `palewick`: runs the application on the simulated desktop, driven by
// a scenario (a file, or standard input), with its data folder on this machine's disk; in a
// terminal, shown and worked there.
//
//   palewick [--pace FACTOR] [--screens FILE] [FILE|-]
//
// The scenario is parsed whole before anything runs (a mistake: status 2). The application
// starts at the scenario's `palewick start [data DIR]`; a scenario without one starts it after
// its `start DATE TIME ZONE` line, if it begins with one, else before its first command. Without
// that line the world begins now, at this machine's date, time and time zone (TZ, else the
// system's), with the user's locale (LC_ALL, LC_TIME or LANG) and no uptime. Time is virtual and
// passes only in the scenario's commands, as fast as they run; with `--pace FACTOR` it passes
// FACTOR times as fast as real time (1 is real time). The run ends when the scenario ends, the
// application is quit (`palewick quit`) or killed (`palewick kill`), or the machine powers off or
// restarts; an application still running at the end quits normally, which stops its gray controller
// once.
//
// The application's diagnostic lines go to `errors` as it writes them (those of a second copy,
// `palewick copy2 start`, behind "[copy2] "); the scenario's failed checks to `out`. The data
// folder is PALEWICK_DATA_DIR (or the scenario's `data DIR`) or "Palewick" in the user's
// application data folder, on disk, and so is the folder of earlier versions; the captions and
// text pictures of the screen go to `out`, or to FILE with `--screens`; the single-copy
// lock there is this machine's, so two programs over one data folder exclude each other. The
// other files of the scenario (`files put`, bundles) and the checks of files are the simulated
// desktop's, in memory. The application's user defaults and its login item are kept on disk too
// (DiskDefaults: PALEWICK_DEFAULTS_DIR, else the user's configuration folder).
//
// In a terminal (`terminal` given: standard input and output are one) the program shows the
// application there through the terminal front end over the simulated desktop: the terminal's
// size is the primary screen unless the scenario has `screen` commands; the running copy's
// windows, status item, menus and modals; the system's prompts. The keyboard owns standard
// input, so the scenario comes from a file only: `-` is refused (status 2), and without a file
// there is no scenario (the application starts at once). Time passes FACTOR times as fast as
// real time (1 without `--pace`; the person's F7 and F8 change it), the scenario's steps
// playing while the person works the application; the run then goes on, in real time, until
// the person quits the application, or the terminal's input ends (Control-C; the application
// then quits normally). The caption in force shows on a row of its own; while the application is
// not running nothing the person can see or do happens, and that stretch passes at least 600
// times as fast as real time. Failed checks and pictures, and the log lines when standard error
// is the terminal too, are written once the terminal's screen has closed, then the captions
// shown. Once the person has pressed a key other than F7, F8 and Control-C, the world is no
// longer the scenario's alone: its checks no longer judge the run (what they saw goes to the
// `--screens` file, and one line says the run went otherwise because of the person).
//
// Status: 0 when the run ended with every check passed; 1 when another copy holds the data
// folder (the alert's two texts are written; in a terminal the person dismisses the alert on the
// screen first, and the texts go to `out` once the screen has closed), when there is no data folder
// at all (no PALEWICK_DATA_DIR and no home folder, or a home folder that does not exist: said,
// nothing created), when a check failed (unless the person acted) or a command could not run; 2
// for wrong arguments (what is wrong, then the usage), a folder or an unreadable file as the
// scenario (the system's reason), a `--screens` file that cannot be written, or a scenario that
// does not parse. `--help`: the usage on `out`, status 0.

#include <cstdio>
#include <iosfwd>
#include <string>
#include <vector>

namespace palewick {

class Clock;
class Environment;

// The terminal the program runs in, when its standard input and output are one.
struct ProgramTerminal {
  std::FILE* out = stdout;
  std::FILE* in = stdin;
  bool errorsToTerminal = true;  // standard error is the terminal too
  const char* type = nullptr;    // the terminal's type; null: $TERM
};

// `host` is this process's environment (variables, home folder, and through them the user's
// time zone and locale); `terminal`: the terminal standard input and output are, if they are
// one; `clock`: this machine's wall clock (null: the system's).
int runApplicationProgram(const std::vector<std::string>& arguments, const Environment& host,
                          std::istream& input, std::ostream& out, std::ostream& errors,
                          const ProgramTerminal* terminal = nullptr, const Clock* clock = nullptr);

}  // namespace palewick
