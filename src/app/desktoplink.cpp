#include "app/desktoplink.h"

#include "app/arguments.h"
#include "app/mainwindow.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace dizad::app {

namespace {

view::TDataHolder* holderAt(int Index) {
  if (!Explorer || !Explorer->HolderManager) return nullptr;
  return Explorer->HolderManager->HolderGet(Index);
}

void reveal(view::TDataHolder* Holder, const QStringList& Names) {
  if (Holder && Holder->dhFolder && !Names.isEmpty()) Holder->dhFolder->Reveal(Names);
}

// The holder whose tab shows Folder now, or null.
view::TDataHolder* tabShowing(const QString& Folder) {
  if (!Explorer || !Explorer->HolderManager) return nullptr;
  for (int i = 0; i < Explorer->HolderManager->HolderCount(); ++i) {
    view::TDataHolder* holder = holderAt(i);
    if (holder->CurrentPath() == Folder) return holder;
  }
  return nullptr;
}

}  // namespace

TDesktopLink::TDesktopLink(TZR_Main* Window, TDesktopBus* Bus, const QString& SessionFile)
    : dlWindow(Window), dlSessionFile(SessionFile) {
  if (Bus) {
    dlLinks.push_back(Bus->OnRequest.Connect(
        [this](TShowKind Kind, const QStringList& Locations, const QString& StartupId) {
          Request(Kind, Locations, StartupId);
        }));
  }
}

TDesktopLink::~TDesktopLink() {
  dlLinks.clear();
  if (!dlSessionFile.isEmpty()) SaveSession();
}

void TDesktopLink::Request(TShowKind Kind, const QStringList& Locations, const QString& StartupId) {
  if (!Explorer) return;
  QList<QByteArray> args;
  for (const QString& location : Locations) args.append(location.toUtf8());
  // What comes over the bus is absolute; a relative path has no directory
  // to be taken against and is refused as the file system refuses it.
  const TStartTabs start = startTabs(args, QByteArray("/nonexistent-relative-base"));
  for (const QString& line : start.Errors)
    toolkit::ShowNotice(startErrorNotice(line), toolkit::TNoticeKind::Error);

  if (Kind == TShowKind::Open) {
    for (qsizetype i = 0; i < start.Paths.size(); ++i) {
      view::TDataHolder* holder = Explorer->TabAdd(start.Paths.at(i), i == 0);
      if (!start.Reveal.at(i).isEmpty()) reveal(holder, {start.Reveal.at(i)});
    }
  } else {
    // One tab per folder, in the order first named, each with its files.
    QStringList folders;
    QList<QStringList> files;
    for (qsizetype i = 0; i < start.Paths.size(); ++i) {
      qsizetype at = folders.indexOf(start.Paths.at(i));
      if (at < 0) {
        folders.append(start.Paths.at(i));
        files.append(QStringList());
        at = folders.size() - 1;
      }
      if (!start.Reveal.at(i).isEmpty() && Kind != TShowKind::Folders)
        files[at].append(start.Reveal.at(i));
    }
    view::TDataHolder* first = nullptr;
    for (qsizetype i = 0; i < folders.size(); ++i) {
      view::TDataHolder* holder = tabShowing(folders.at(i));
      if (!holder) holder = Explorer->TabAdd(folders.at(i), false);
      reveal(holder, files.at(i));
      if (!first) first = holder;
    }
    if (first) Explorer->TabActivate(first);
  }
  Raise(StartupId);
}

void TDesktopLink::Raise(const QString& StartupId) {
  if (!dlWindow) return;
  // A Wayland compositor lets a window come forward with the token of the
  // launch that asked for it; the toolkit takes it from the environment.
  if (!StartupId.isEmpty() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
    qputenv("XDG_ACTIVATION_TOKEN", StartupId.toUtf8());
  if (dlWindow->isMinimized())
    dlWindow->setWindowState(dlWindow->windowState() & ~Qt::WindowMinimized);
  dlWindow->show();
  dlWindow->raise();
  dlWindow->activateWindow();
}

void TDesktopLink::RevealAtStart(const QStringList& Folders, const QStringList& Files) {
  if (!Explorer || !Explorer->HolderManager) return;
  // Tabs that could not open are missing: match the rest in order.
  int next = 0;
  for (qsizetype i = 0; i < Folders.size(); ++i) {
    for (int j = next; j < Explorer->HolderManager->HolderCount(); ++j) {
      view::TDataHolder* holder = holderAt(j);
      if (holder->CurrentPath() != view::TDataHolder::NormalPath(Folders.at(i))) continue;
      if (!Files.value(i).isEmpty()) reveal(holder, {Files.value(i)});
      next = j + 1;
      break;
    }
  }
}

void TDesktopLink::RestoreWindow(const TSession& Session) {
  if (!dlWindow || !Session.Geometry.isValid()) return;
  QRect frame = Session.Geometry;
  frame.setWidth(std::max(frame.width(), int(TZR_Main::MinWidth)));
  frame.setHeight(std::max(frame.height(), int(TZR_Main::MinHeight)));
  // The window comes back on the screen that held most of it, all of it
  // inside that screen's free area: a screen made smaller or set to a larger
  // scale since would otherwise leave part of it out of reach. A screen that
  // is gone (a monitor unplugged) leaves it where it would open on a first
  // start.
  const QScreen* home = nullptr;
  qint64 most = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->availableGeometry().intersected(frame);
    const qint64 area = qint64(shared.width()) * shared.height();
    if (!shared.isEmpty() && area > most) {
      most = area;
      home = screen;
    }
  }
  if (home) {
    frame = TZR_Main::FitGeometry(frame, home->availableGeometry());
    dlWindow->SetClientSize(frame.width(), frame.height());
    dlWindow->move(frame.topLeft());
  }
  if (Session.Maximized) dlWindow->setWindowState(dlWindow->windowState() | Qt::WindowMaximized);
}

TSession TDesktopLink::CurrentSession() const {
  TSession session;
  if (dlWindow) {
    session.Maximized = dlWindow->IsMaximized();
    session.Geometry = session.Maximized ? dlWindow->normalGeometry() : dlWindow->geometry();
    if (!session.Geometry.isValid()) session.Geometry = dlWindow->geometry();
  }
  if (Explorer) {
    session.Tabs = Explorer->TabPaths();
    session.Active = std::max(0, Explorer->ActiveTab());
  }
  return session;
}

bool TDesktopLink::SaveSession() {
  QString error;
  if (WriteSession(dlSessionFile, CurrentSession(), &error)) return true;
  toolkit::logLine(QStringLiteral("Session: cannot save \"%1\": %2").arg(dlSessionFile, error));
  return false;
}

}  // namespace dizad::app
