#pragma once
// The pages of the side menu that run programs.
//
// TMenuHolderOpenWith ("Open With:") lists the programs that can open a
// file: the recommended ones ("Recent:") above every one ("All:"), a program
// that is both being listed twice. A search field, focused as the page
// opens, filters both lists by program name or path, ignoring letter case;
// an empty search shows every entry. A click on an entry opens the file(s)
// with that program; the entry's arrow area opens the command page for it.
//
// TMenuHolderCMD ("Execute > ") shows one program: its icon, its product
// name (from the program's version information where it has one, else the
// desktop application's display name), its path, and fields for extra
// parameters, the working directory and the command. Execute runs the
// command with the parameters (split into words as a shell would, but never
// run through one), then the file(s), in the working directory.
//
// Launch failures reach the user through the notice area and leave the page
// as it was; a launch that started closes the panel.
//
// Ownership: pages own their fields (children) and entries (their groups).
// GUI thread only; icons load on the shared pool.
//
// Field prefixes: mh (menu holder), me (menu entry), eb (execute button).

#include "controls/smartbutton.h"
#include "controls/smartedit.h"
#include "menus/smartmenu.h"
#include "shell/associations.h"
#include "toolkit/bitmap.h"
#include "toolkit/gobjectptr.h"
#include "toolkit/signal.h"
#include "toolkit/textlayout.h"

#include <gio/gio.h>

namespace dizad::menus {

// One program of the open-with page.
class TMenuEntry : public controls::TSmartButton {
 public:
  TMenuEntry(const shell::TAssocHandler& Handler);
  // The texts end before the arrow area, so the path never runs under it.
  void Arrange() override;
  toolkit::TGObjectPtr<GAppInfo> meApp;
  toolkit::TConnection meCommandLink;  // the entry's arrow, heard by its page
};

// The skinned button that runs the command page's command.
class TExecuteButton : public controls::TSmartButton {
 public:
  TExecuteButton();
  void Arrange() override;
  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
};

class TMenuHolderOpenWith : public TMenuHolder {
 public:
  TMenuHolderOpenWith();
  ~TMenuHolderOpenWith() override;

  void Execute(const TMenuRequest& Request) override;
  void Arrange() override;
  void SetScrollArea() override;
  void Activated() override;

  void AddRecent(const shell::TAssocHandler& AssocHandler);
  void AddAll(const shell::TAssocHandler& AssocHandler);
  // Shows the entries whose program name or path holds the search text.
  void FilterApps();
  // Opens the request's files with the entry's program; true when it started.
  bool OpenWith(TMenuEntry* Entry);
  // Opens the command page for the entry's program.
  void OpenCommandPage(TMenuEntry* Entry);

  controls::TSmartEdit* SearchEdit = nullptr;  // child

 protected:
  void Resize() override;

 private:
  void AddEntry(const QString& GroupID, const QString& Caption,
                const shell::TAssocHandler& AssocHandler);
  void LogEntries() const;
};

class TMenuHolderCMD : public TMenuHolder {
 public:
  TMenuHolderCMD();
  ~TMenuHolderCMD() override;

  // Reads the program's names; the icon follows in the background.
  void Execute(const TMenuRequest& Request) override;
  void Arrange() override;
  void SetScrollArea() override;
  void Paint(controls::TCanvas& canvas) override;

  // Runs the command as the fields say; true when it started (the panel
  // closes), false after telling the user why not.
  bool Run();

  // The name the page shows for Program: the product name of its version
  // information, else the display name of its desktop application (AppID,
  // or the one whose executable it is), else its file name.
  static QString ProductName(const QString& Program, const QString& AppID);

  controls::TSmartEdit* mhParameters = nullptr;  // child
  controls::TSmartEdit* mhDir = nullptr;         // child
  controls::TSmartEdit* mhCommand = nullptr;     // child
  TExecuteButton* mhExecute = nullptr;           // child
  QRectF mhInfoRect = QRectF(0, 0, 10, 10);
  toolkit::TBitmap mhIcon;
  bool mhIconLoaded = false;
  toolkit::TTextControl* mhAppName = nullptr;  // child
  toolkit::TTextControl* mhAppPath = nullptr;  // child
};

// Opens Files with App (one launch when its command line takes a list,
// else one per file, as GIO does). False, with a notice, when it failed.
bool launchApp(GAppInfo* App, const QStringList& Files);

// Runs Program with Parameters (split as a shell splits words, never run by
// one) and then Files, in Directory (the first file's folder when empty).
// False, with a notice saying why, when it could not start.
bool runProgram(const QString& Program, const QString& Parameters, const QString& Directory,
                const QStringList& Files);

}  // namespace dizad::menus
