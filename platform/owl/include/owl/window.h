#pragma once
// Windows: TModule (a program's instance), TWindow with its message dispatch to virtual
// handlers, TFrameWindow, and a minimal modal TDialog.

#include <string>

#include "owl/point.h"
#include "win/user.h"

class TApplication;

class TModule {
 public:
  explicit TModule(const char* name = nullptr);
  TModule(const TModule&) = delete;
  TModule& operator=(const TModule&) = delete;
  virtual ~TModule() = default;

  const std::string& GetName() const { return Name; }
  HINSTANCE GetInstance() const { return Instance; }

 private:
  std::string Name;
  HINSTANCE Instance;
};

struct TWindowAttr {
  DWORD Style = WS_CHILD | WS_VISIBLE;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, W = 0, H = 0;
};

class TWindow {
 public:
  TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  // Destroys the window when it still exists.
  virtual ~TWindow();

  // Registers the class when needed, creates the window and calls SetupWindow.
  bool Create();
  void Destroy(int retVal = 0);
  HWND GetHandle() const { return Handle; }
  operator HWND() const { return Handle; }  // NOLINT
  TApplication* GetApplication() const;
  TModule* GetModule() const { return Module; }

  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool MoveWindow(const TRect& rect, bool repaint = false);
  bool ShowWindow(int cmdShow);

  // The message being handled, handed to DefWindowProcA.
  LRESULT DefaultProcessing();

  virtual const char* GetClassNameA();
  virtual void GetWindowClass(WNDCLASSA& wndClass);
  virtual void SetupWindow();
  virtual void CleanupWindow();
  virtual bool CanClose() { return true; }

  // The message dispatch: known messages go to the handlers below, the rest to
  // DefaultProcessing.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // Input and activation; each does the default processing unless overridden.
  virtual void EvMouseMove(UINT modKeys, const TPoint& point);
  virtual void EvLButtonDown(UINT modKeys, const TPoint& point);
  virtual void EvRButtonDown(UINT modKeys, const TPoint& point);
  virtual void EvMButtonDown(UINT modKeys, const TPoint& point);
  virtual void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void EvSysKeyDown(UINT key, UINT repeatCount, UINT flags);
  virtual void EvActivate(UINT active, bool minimized, HWND other);
  virtual void EvActivateApp(bool active, DWORD threadId);
  virtual void EvSysCommand(UINT cmdType, const TPoint& point);
  // WM_CLOSE: destroys the window when CanClose agrees.
  virtual void EvClose();

  TWindow* Parent;
  TWindowAttr Attr;
  std::string Title;

 private:
  static LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  HWND Handle = nullptr;
  TModule* Module;
  struct {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  } Current;
};

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title = nullptr, TWindow* clientWnd = nullptr, bool shrinkToClient = false,
               TModule* module = nullptr);

 protected:
  TWindow* ClientWnd;
  bool ShrinkToClient;
};

// A modal dialog from a template of the program's resources.
class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, int resId, TModule* module = nullptr);
  // Runs the dialog; returns its result.
  virtual int Execute();

 private:
  static INT_PTR CALLBACK DlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  int ResId;
};
