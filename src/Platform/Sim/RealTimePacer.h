#pragma once

// Holds the simulated world to the real clock, for a program that shows it to a person: the
// world's awake time follows the real clock `pace()` times as fast (1: real time). While it
// holds the world's clocks (`holdClocks`) every forward move of them waits until the real clock
// reaches it. It waits with the person when there is one: meanwhile the person's keys are read,
// and keys that come stop the move at the moment they came, so that what they do runs then,
// before the rest of the move; without a person it sleeps. Far behind the real clock (a modal
// held the main thread, a slow step) or ahead of it (the clocks started anew), the world goes on
// from where it stands rather than rushing or waiting. Owned by the program; main thread.

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

class RealTimePacer {
 public:
  // Who the world waits with: the terminal's person.
  class Person {
   public:
    virtual ~Person() = default;
    // False once the person has gone: the world waits no longer.
    virtual bool isThere() = 0;
    // Whether keys wait that can be carried out now.
    virtual bool hasKeys() = 0;
    // Shows the world and waits at most `seconds` of real time for keys; true when keys came
    // that can be carried out now.
    virtual bool waitForKeys(double seconds) = 0;
    // Carries out the keys that came; the world stands at the moment they came.
    virtual void carryOutKeys() = 0;
  };

  explicit RealTimePacer(SimDesktop& desktop);
  RealTimePacer(const RealTimePacer&) = delete;
  RealTimePacer& operator=(const RealTimePacer&) = delete;
  ~RealTimePacer();

  // How many times as fast as real time the world's time passes (between 1/64 and a million).
  // The paces the pacer keeps to: from a sixty-fourth of real time to a million times as fast.
  static constexpr double slowestPace = 1.0 / 64;
  static constexpr double fastestPace = 1e6;

  void setPace(double factor);
  double pace() const { return pace_; }
  // Holds every forward move of the world's clocks to the real clock, or stops doing so.
  void holdClocks(bool on);
  bool holdsClocks() const { return holds_; }
  void setPerson(Person* person) { person_ = person; }

  // Time goes on from here: the world's present stands for the real clock's present.
  void restart();
  // Moves the world to where the real clock stands now, waiting for nothing.
  void catchUp();
  // Real seconds that `awakeSeconds` of the world's time take.
  double realDuration(double awakeSeconds) const { return awakeSeconds / pace_; }

  // The real clock, in seconds.
  static double realSeconds();

 private:
  double paced(double awake);
  double realFor(double awake) const;
  double awakeFor(double real) const;

  SimDesktop& desktop_;
  Person* person_ = nullptr;
  bool holds_ = false;
  bool moving_ = false;  // the pacer's own move, which waits for nothing
  double pace_ = 1;
  double realAnchor_ = 0;
  double awakeAnchor_ = 0;
};

}  // namespace palewick
