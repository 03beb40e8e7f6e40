#pragma once
// TDesktopLink: what ties the main window to the desktop around it: the
// requests that come over the session bus (a second start's locations,
// "Show in folder"), the files named on the command line, and the session
// the window restores and saves.
// GUI thread only; made after the window's tree and dropped before it.
//
// Field prefix: dl.

#include "app/desktopbus.h"
#include "app/session.h"
#include "toolkit/signal.h"

#include <QStringList>

namespace dizad::app {

class TZR_Main;

class TDesktopLink {
 public:
  // Bus may be null (no session bus, or a test). SessionFile empty: the
  // window's session is not saved.
  TDesktopLink(TZR_Main* Window, TDesktopBus* Bus, const QString& SessionFile);
  ~TDesktopLink();  // saves the session
  TDesktopLink(const TDesktopLink&) = delete;
  TDesktopLink& operator=(const TDesktopLink&) = delete;

  // Opens what a request names: Open gives a tab per location, the first
  // shown; the others a tab per folder (one already showing it is reused),
  // with the named files selected and in view. ShowItemProperties does
  // what ShowItems does: there is no properties view yet. Locations that
  // cannot be opened are told in the notice area. Raises the window.
  void Request(TShowKind Kind, const QStringList& Locations, const QString& StartupId);

  // Selects Files (one name or none per entry of Folders) in the tabs the
  // window opened for Folders at start, in order.
  void RevealAtStart(const QStringList& Folders, const QStringList& Files);

  // Places the window as Session says, when that fits a screen; maximises
  // it when it was. (The tabs are the window's to open: TZR_Main.)
  void RestoreWindow(const TSession& Session);

  // The window and its tabs as they are now.
  TSession CurrentSession() const;
  bool SaveSession();

 private:
  void Raise(const QString& StartupId);

  TZR_Main* dlWindow;
  QString dlSessionFile;
  toolkit::TConnections dlLinks;
};

}  // namespace dizad::app
