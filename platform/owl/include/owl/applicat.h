#pragma once
// The application: its main window, a message loop with an idle hook, and the command line.

#include <string>

#include "owl/window.h"

class TApplication : public TModule {
 public:
  explicit TApplication(const char* name = nullptr);
  // Deletes the main window.
  ~TApplication() override;

  // Makes the main window (InitMainWindow), creates and shows it, and runs the message loop;
  // returns the exit code the loop ended with.
  virtual int Run();
  virtual void InitMainWindow();
  // Called whenever the message queue is empty; `idleCount` counts the calls since the last
  // message. True asks to be called again at once, false waits for the next message.
  virtual bool IdleAction(long idleCount);

  TFrameWindow* GetMainWindow() const { return MainWindow; }
  // The old main window is returned and no longer owned.
  TFrameWindow* SetMainWindow(TFrameWindow* window);
  // The program's arguments after its name, joined by single spaces.
  static const std::string& GetCmdLine();

  // The application running now (the last one constructed and not yet destroyed).
  static TApplication* Current();

 protected:
  virtual int MessageLoop();

  TFrameWindow* MainWindow = nullptr;
  int nCmdShow = SW_SHOWNORMAL;
};

namespace owl {
// Records the program's arguments (main does this before OwlMain).
void SetArguments(int argc, char** argv);
}  // namespace owl

// Supplied by the program; platform_owl_main's main() calls it.
int OwlMain(int argc, char* argv[]);
