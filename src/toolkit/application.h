#pragma once
// The application object and the program's top-level error handling.
//
// TApplication is the QApplication of Dizad. Every event handler runs inside
// its notify(), so an error that escapes a handler is caught there, reported
// through HandleException (a notice in the window + log line) and the program
// goes on.
// Lives on the GUI thread.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

namespace dizad::toolkit {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;
};

// Reports an error that escaped a handler: raises an error notice (which the
// log keeps too), unless a test has installed its own reporter.
void HandleException(std::exception_ptr error);

// Replaces the notice of HandleException (the log line is still written);
// pass an empty function to restore the notice. GUI thread only.
using TExceptionReporter = std::function<void(const QString& message)>;
void setExceptionReporter(TExceptionReporter reporter);

// A plain message for the user: an information notice in the window's notice
// area. Returns at once. GUI thread only.
void ShowMessage(const QString& text);

// The system's alert sound.
void Beep();

// Makes SIGTERM, SIGINT and SIGHUP close the windows and end the event loop
// normally, so the program shuts down cleanly when the session asks it to.
void quitOnTerminationSignals();

// Process-wide start-up of fonts and the icon theme; TApplication calls it.
void setupFonts();
void setupIconTheme();

}  // namespace dizad::toolkit
