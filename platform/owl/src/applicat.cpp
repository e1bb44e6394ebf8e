/*
 * Keeps a list of live application objects and drives the main window's life. Run goes through
 * InitMainWindow, Create and ShowWindow into MessageLoop, which dispatches messages until WM_QUIT
 * and calls IdleAction while the queue is empty. GetCmdLine returns the text that SetArguments
 * stored, so SetArguments has to run first.
 */
#include "owl/applicat.h"

#include <vector>

namespace {

std::vector<TApplication*>& Applications() {
  static std::vector<TApplication*> apps;
  return apps;
}

std::string& CommandLine() {
  static std::string line;
  return line;
}

}  // namespace

namespace owl {

// Replaces any earlier text; {"prog", "-a", "5"} gives "-a 5", with no quotes added around
// arguments that hold spaces.
void SetArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  CommandLine() = line;
}

}  // namespace owl

TApplication::TApplication(const char* name) : TModule(name) { Applications().push_back(this); }

// The window goes first, while this object is still listed, so Current can find it during
// WM_DESTROY.
TApplication::~TApplication() {
  delete MainWindow;
  MainWindow = nullptr;
  auto& apps = Applications();
  std::erase(apps, this);
}

TApplication* TApplication::Current() { return Applications().empty() ? nullptr : Applications().back(); }

const std::string& TApplication::GetCmdLine() { return CommandLine(); }

TFrameWindow* TApplication::SetMainWindow(TFrameWindow* window) {
  TFrameWindow* old = MainWindow;
  MainWindow = window;
  return old;
}

void TApplication::InitMainWindow() { SetMainWindow(new TFrameWindow(nullptr, GetName().c_str())); }

bool TApplication::IdleAction(long) { return false; }

int TApplication::Run() {
  InitMainWindow();
  if (MainWindow == nullptr || !MainWindow->Create()) return 1;
  MainWindow->ShowWindow(nCmdShow);
  UpdateWindow(MainWindow->GetHandle());
  return MessageLoop();
}

int TApplication::MessageLoop() {
  long idleCount = 0;
  MSG msg{};
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      idleCount = 0;
      continue;
    }
    // The first call after a message gets 0, the next 1. On false, GetMessageA blocks; it returns
    // 0 for WM_QUIT, whose wParam is the exit code.
    if (!IdleAction(idleCount++)) {
      if (GetMessageA(&msg, nullptr, 0, 0) <= 0) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      idleCount = 0;
    }
  }
}
