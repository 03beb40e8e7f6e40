#pragma once
// Start-up: work the first window needs but not the GUI thread.
//
// The first text the window lays out reads the font configuration and fills
// Qt's font database (fontconfig parses its XML and cache files, Qt makes a
// family for every font), and the first skin picture loads the SVG reader
// plugin. Made on first use, that is about a tenth of the time until the
// window first paints. All three are thread-safe, so a thread of their own
// makes them while the GUI thread builds the application object and the
// window: the configuration from the program's start, the database and the
// plugin once the application object exists (they need it). Whatever the
// thread has not finished when the GUI thread gets there is waited for
// inside Qt, or made by the GUI thread itself, as without a warm-up.
//
// Made, told and ended on the GUI thread; its work runs on its own thread.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace dizad::toolkit {

class TStartWarmUp {
 public:
  // Starts the thread; it reads the font configuration at once.
  TStartWarmUp();
  // Waits for the thread; a thread never told ApplicationMade stops after
  // the font configuration without touching Qt. Must run while the
  // application object still exists when ApplicationMade was called.
  ~TStartWarmUp();

  TStartWarmUp(const TStartWarmUp&) = delete;
  TStartWarmUp& operator=(const TStartWarmUp&) = delete;

  // The application object exists: the font database and the picture
  // reader follow on the thread.
  void ApplicationMade();

 private:
  enum class TState { Waiting, Go, Stop };
  void Run();

  std::mutex swLock;
  std::condition_variable swChanged;
  TState swState = TState::Waiting;  // guarded by swLock
  std::thread swThread;              // GUI thread only
};

}  // namespace dizad::toolkit
