#include "app/arguments.h"
#include "app/mainwindow.h"
#include "app/starttrace.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
  // Qt takes its own options (-platform, -style ...) out of argv here; what
  // remains are the folders to open.
  dizad::toolkit::TApplication app(argc, argv);
  dizad::toolkit::quitOnTerminationSignals();
  const dizad::app::TStartTabs start =
      dizad::app::startTabs(argc, argv, dizad::app::startDirectory());
  dizad::app::reportStartErrors(start.Errors);
  int result = 0;
  {
    dizad::app::TZR_Main window(start.Paths);
    dizad::app::traceFirstPaint(&window);
    window.show();
    result = app.exec();
  }
  return result;
}
