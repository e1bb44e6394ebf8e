#pragma once
// The screen saver framework: an application that animates from the message loop's idle
// time at one of three speeds, and a borderless window over the whole desktop that hides the
// cursor, leaves the desktop picture visible underneath and closes on any user input.
// A concrete saver derives from both and overrides InitScrnSavWindow, InitConfigDialog and
// AnimateScreen.

#include <memory>

#include "layer/host.h"
#include "owl/applicat.h"
#include "owl/window.h"

class TScrnSavWindow : public TFrameWindow {
 public:
  TScrnSavWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  ~TScrnSavWindow() override;

  // One animation step; the concrete saver overrides it.
  virtual void AnimateScreen() {}
  // The DC the steps draw through, if any: a frame's steps hold it as one drawing batch.
  virtual HDC FrameDc() const { return nullptr; }
  // A step ended this run (WM_CLOSE is posted): the frame takes no more steps.
  bool RunEnding() const { return Ending; }
  const char* GetClassNameA() override;

 protected:
  void SetupWindow() override;
  void CleanupWindow() override;
  void GetWindowClass(WNDCLASSA& wndClass) override;

  void EvMouseMove(UINT modKeys, const TPoint& point) override;
  void EvLButtonDown(UINT modKeys, const TPoint& point) override;
  void EvRButtonDown(UINT modKeys, const TPoint& point) override;
  void EvMButtonDown(UINT modKeys, const TPoint& point) override;
  void EvActivate(UINT active, bool minimized, HWND other) override;
  void EvActivateApp(bool active, DWORD threadId) override;
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  void EvSysCommand(UINT cmdType, const TPoint& point) override;

  // Input posts WM_CLOSE through here, so that the saver knows the user ended it. SIGTERM and
  // SIGINT end it the same way.
  void EndByInput();
  // Input ends the saver unless it runs in another program's window (a preview area, a
  // daemon's window): that program ends it.
  void EndByUserInput();
  // The saver's own end of a run (WM_CLOSE), from a step.
  void EndRun();

  TPoint LastMousePos;
  bool EndedByInput = false;
  bool Ending = false;
  // The saver contract: the window the switches name, and the end on a signal.
  std::unique_ptr<layer::host::SaverWindowLink> Link;
};

class TScrnSavApp : public TApplication {
 public:
  explicit TScrnSavApp(const char* name);
  ~TScrnSavApp() override;

  int Run() override;
  void InitMainWindow() override;
  bool IdleAction(long idleCount) override;
  // One paced frame: its steps in one batch (IdleAction runs it once a frame is due).
  void RunFrame();
  void SetSpeed(int speed) { Speed = speed; }
  bool InConfigMode() const { return ConfigMode; }
  // Run made no saver window: the window it was to draw in is not there (any more).
  bool MadeNoWindow() const { return NoWindow; }

 protected:
  virtual void InitScrnSavWindow();
  virtual void InitConfigDialog() {}

  bool ConfigMode = false;
  TDialog* ConfigDialog = nullptr;
  TScrnSavWindow* ScrnSavWindow = nullptr;
  int Speed = 2;
  DWORD LastTick = 0;

 private:
  int StepsThisFrame() const;
  UINT_PTR FrameTimer = 0;
  long Frames = 0;
  bool NoWindow = false;
};
