// ZoikSaver: runs the Zoikling saver until a run is ended by the user.

#include "owl/applicat.h"
#include "win/crt.h"
#include "win/system.h"
#include "zoikapp.h"

int OwlMain(int, char*[]) {
  ZoikProgramStart();
  if (ZoikStat != nullptr) {
    std::fputs("Starting Zoiklings\n", ZoikStat);
    std::fflush(ZoikStat);
  }
  int result = 0;
  while (restart) {
    bool windowless = false;
    {
      TZoikApp app(AppName);
      result = app.Run();
      windowless = app.InConfigMode() || app.MadeNoWindow();
    }
    // The configuration makes no window, and neither does a run whose window to draw in has
    // gone, so nothing decides on a restart: the program ends.
    if (windowless) {
      if (ZoikStat != nullptr) crt::fclose(ZoikStat);
      ZoikStat = nullptr;
      restart = 0;
    }
    // A short pause before the next run.
    if (restart) Sleep(50);
  }
  return result;
}
