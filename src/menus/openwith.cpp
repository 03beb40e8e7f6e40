/*
 * Builds the two program pages of the side menu and the two launch helpers they call.
 * TMenuHolderOpenWith::Execute fills a "Recent" group and an "All" group with TMenuEntry rows from
 * the shell's handler enumeration. The search field's OnChange drives FilterApps, while Return and
 * entry clicks go to OpenWith, which calls launchApp. An entry's command signal goes to
 * OpenCommandPage, which pops up a TMenuHolderCMD with a copy of the request plus the program and
 * application id; that page fills its fields in Execute, loads the icon on the pool, and passes
 * the fields to runProgram from Run. Callbacks reach pages and entries through TControlRef, so one
 * arriving after its control is freed does nothing.
 */
#include "menus/openwith.h"

#include "controls/skindraw.h"
#include "core/versioninfo.h"
#include "shell/itemidlist.h"
#include "toolkit/errors.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"

#include <gio/gdesktopappinfo.h>

#include <QFileInfo>
#include <QLineEdit>
#include <memory>
#include <vector>

namespace dizad::menus {

using toolkit::TGError;
using toolkit::TGObjectPtr;

namespace {

// A file's name as a notice shows it: readable whatever its bytes.
QString shown(const QString& path) {
  // When QFileInfo finds no file-name part, for example in a path that ends in a separator, the
  // whole path is shown instead, so the notice never names an empty string.
  return toolkit::PrintableFileName(
      QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName());
}

// Typed text starts where the prompt does.
void alignText(controls::TSmartEdit* edit) {
  edit->Widget()->setTextMargins(8, 0, 8, 0);
}

GFile* newFile(const QString& path) {
  if (path.contains(QLatin1String("://"))) return g_file_new_for_uri(path.toUtf8().constData());
  return g_file_new_for_path(toolkit::EncodeFileName(path).constData());
}

}  // namespace

// --- launching ---------------------------------------------------------------------

bool launchApp(GAppInfo* App, const QStringList& Files) {
  // A null application returns false here, before any notice is built.
  if (!App) return false;
  // The vector owns the GFile objects until the launch returns, because the GList only borrows
  // their pointers; g_list_free below frees the list nodes, not the files.
  std::vector<TGObjectPtr<GFile>> files;
  GList* list = nullptr;
  for (const QString& path : Files) {
    files.push_back(TGObjectPtr<GFile>::Adopt(newFile(path)));
    // Appending keeps the files in the caller's order.
    list = g_list_append(list, files.back().get());
  }
  TGError error;
  // No launch context is passed; on failure, error receives GIO's message for the notice.
  const bool ok = g_app_info_launch(App, list, nullptr, error.out());
  g_list_free(list);
  // The notice names only the first file: for "a.txt" and "b.txt" it says "a.txt". With no files,
  // the quotes are empty.
  if (!ok)
    toolkit::ShowNotice(
        QStringLiteral("%1 could not open \"%2\": %3")
            .arg(QString::fromUtf8(g_app_info_get_display_name(App)),
                 Files.isEmpty() ? QString() : shown(Files.first()), error.Message()),
        toolkit::TNoticeKind::Error);
  return ok;
}

bool runProgram(const QString& Program, const QString& Parameters, const QString& Directory,
                const QStringList& Files) {
  // Trimming makes a blank field count as no program; the trimmed text becomes the first argument.
  const QString program = Program.trimmed();
  if (program.isEmpty()) {
    toolkit::ShowNotice(QStringLiteral("There is no program to run."), toolkit::TNoticeKind::Error);
    return false;
  }
  // The vector owns the encoded bytes; argv below points into them, so it must stay alive until
  // the spawn has been made.
  std::vector<QByteArray> args;
  args.push_back(toolkit::EncodeFileName(program));
  // Parameters are split into words as a shell would split them, but no shell runs: `-n "two
  // words"` gives the two arguments "-n" and "two words". A quoting error stops everything before
  // anything runs.
  if (!Parameters.trimmed().isEmpty()) {
    gint argc = 0;
    gchar** argv = nullptr;
    TGError error;
    if (!g_shell_parse_argv(Parameters.toUtf8().constData(), &argc, &argv, error.out())) {
      toolkit::ShowNotice(QStringLiteral("The parameters cannot be read: %1").arg(error.Message()),
                          toolkit::TNoticeKind::Error);
      return false;
    }
    // Each word is copied into a QByteArray before g_strfreev frees GLib's array.
    for (gint i = 0; i < argc; ++i) args.emplace_back(argv[i]);
    g_strfreev(argv);
  }
  // Each file becomes one argument after the parameters, so a name with spaces stays whole.
  for (const QString& file : Files) args.push_back(toolkit::EncodeFileName(file));

  QString dir = Directory.trimmed();
  // An empty directory falls back to the first file's folder, so "/home/u/a.txt" gives "/home/u".
  // With no files and no directory, no working directory is set for the child.
  if (dir.isEmpty() && !Files.isEmpty()) dir = QFileInfo(Files.first()).absolutePath();
  // The folder is checked before spawning, so the notice names the missing folder rather than a
  // spawn error.
  if (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
    toolkit::ShowNotice(QStringLiteral("%1 was not run: the folder \"%2\" does not exist.")
                            .arg(shown(program), toolkit::PrintableFileName(dir)),
                        toolkit::TNoticeKind::Error);
    return false;
  }
  std::vector<const gchar*> argv;
  for (const QByteArray& a : args) argv.push_back(a.constData());
  // spawnv needs a null-terminated argument array.
  argv.push_back(nullptr);
  auto launcher = TGObjectPtr<GSubprocessLauncher>::Adopt(
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_INHERIT));
  if (!dir.isEmpty())
    g_subprocess_launcher_set_cwd(launcher.get(), toolkit::EncodeFileName(dir).constData());
  TGError error;
  // GIO reaps the child when it ends; nothing here waits for it.
  auto process = TGObjectPtr<GSubprocess>::Adopt(
      g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  // A null process means the spawn failed (for example, the program was not found), and error
  // holds GIO's reason. On success, the process object is released on return without waiting.
  if (!process) {
    toolkit::ShowNotice(
        QStringLiteral("%1 could not be run: %2").arg(shown(program), error.Message()),
        toolkit::TNoticeKind::Error);
    return false;
  }
  return true;
}

// --- TMenuEntry --------------------------------------------------------------------

TMenuEntry::TMenuEntry(const shell::TAssocHandler& Handler)
    : meApp(TGObjectPtr<GAppInfo>::Ref(Handler.AppInfo())) {
  // The handler's name goes into ebPath, which FilterApps matches and OpenCommandPage passes on as
  // the program; the caption shows the UI name.
  ebPath = Handler.GetName();
  Caption.Text = Handler.GetUIName();
}

// Each text is limited to end 5 pixels before the arrow area; for example, an arrow at x 200 and a
// caption at x 40 give a width of 155. The width is clamped at zero for a narrow entry.
void TMenuEntry::Arrange() {
  controls::TSmartButton::Arrange();
  const float right = float(sbMenuRect.left()) - 5;
  for (toolkit::TTextLayout* text : {&Caption, &Description})
    text->MaxSize.setWidth(std::max(0.0, right - text->TopLeft.x()));
}

// --- TExecuteButton ----------------------------------------------------------------

TExecuteButton::TExecuteButton() {
  // The button has a fixed size of 120 by 34 and a white, bold caption centred both ways.
  sbStyle = controls::bsIcon;
  Caption.Text = QStringLiteral("Execute");
  Caption.Font = controls::uiFont(14, true);
  Caption.Color = 0xFFFFFFFF;
  Caption.HorizontalAlign = toolkit::TTextAlign::Center;
  Caption.VerticalAlign = toolkit::TTextAlign::Center;
  SetSize(120, 34);
}

void TExecuteButton::Arrange() {
  // The caption spans the whole button and is centred both ways, so it sits in the middle whatever
  // its length; the base layout is not called, so nothing else is placed.
  Caption.TopLeft = QPointF(0, 0);
  Caption.MaxSize = QSizeF(Width(), Height());
}

void TExecuteButton::Paint(controls::TCanvas& canvas) {
  // Any state other than bsNormal draws the hot element.
  controls::drawSkin(canvas, QStringLiteral("SmartMenu"),
                     sbState == controls::bsNormal ? QStringLiteral("SmartMenu.Execute")
                                                   : QStringLiteral("SmartMenu.Execute.Hot"),
                     LocalRect());
  Caption.RenderLayout(canvas);
}

void TExecuteButton::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                               float Y) {
  // A left press only: the page runs the command (and may close the panel).
  if (Button != controls::TMouseButton::Left) return;
  // Only a left press reaches the base handler, which fires sbOnButonClick; other buttons are
  // ignored entirely.
  controls::TSmartButton::MouseDown(Button, Shift, X, Y);
}

// --- TMenuHolderOpenWith -----------------------------------------------------------

TMenuHolderOpenWith::TMenuHolderOpenWith() {
  mhCaption = QStringLiteral("Open With:");
  // The search field is a child of the page; OnChange refilters the lists on every edit.
  SearchEdit = new controls::TSmartEdit;
  SearchEdit->seInactiveText.Text = QStringLiteral("Type in an application name");
  // The prompt stays visible while focused, because Activated focuses the field as the page shows.
  SearchEdit->sePromptWhileFocused = true;
  SearchEdit->SetParent(this);
  alignText(SearchEdit);
  SearchEdit->OnChange = [this](toolkit::TEditField*) { FilterApps(); };
  // Return opens the file with the first program that shows.
  SearchEdit->OnReturn = [this](toolkit::TEditField*) {
    // Groups and their entries are walked in list order, and the first visible TMenuEntry is
    // opened. If none is visible, Return does nothing.
    for (int g = 0; g < mhGroupsList.Count(); ++g) {
      auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(g));
      for (int i = 0; i < group->mgItemsList.Count(); ++i) {
        // Other layers add groups of their own entries to the page.
        auto* entry = dynamic_cast<TMenuEntry*>(group->mgItemsList.GetControl(i));
        // Entries hidden by FilterApps are skipped, so Return follows what the user sees.
        if (entry && entry->Visible()) {
          OpenWith(entry);
          return;
        }
      }
    }
  };
}

TMenuHolderOpenWith::~TMenuHolderOpenWith() = default;

void TMenuHolderOpenWith::Resize() {
  // The page is rearranged after every resize, so the search field's width follows the page.
  TMenuHolder::Resize();
  Arrange();
}

void TMenuHolderOpenWith::Execute(const TMenuRequest& Request) {
  // The base Execute runs first; the groups below are added on top of whatever it sets up.
  TMenuHolder::Execute(Request);
  // By content type, not only by extension: a folder, a "Makefile" or a
  // "README" has programs too.
  const QString type = Request.ContentType.isEmpty()
                           ? shell::guessContentType(QFileInfo(Request.Path).fileName())
                           : Request.ContentType;
  // Recommended handlers go to "Recent:", and every handler goes to "All:". A program found by
  // both enumerations gets two entries.
  shell::EnumOpenWithHandlersForType(type, shell::ASSOC_FILTER_RECOMMENDED,
                                     [this](const shell::TAssocHandler& h) { AddRecent(h); });
  shell::EnumOpenWithHandlersForType(type, shell::ASSOC_FILTER_NONE,
                                     [this](const shell::TAssocHandler& h) { AddAll(h); });
  // The "None" group is created through GroupFind with creation on. It has only a caption and no
  // entries; FilterApps and LogEntries treat it as a program group.
  if (mhGroupsList.Count() == 0) {
    // Said, rather than an empty panel that looks broken.
    TMenuGroup* none = nullptr;
    GroupFind(QStringLiteral("None"), none, true);
    none->mgCaption.Text = QStringLiteral("No program is set up for this");
    none->SetParent(mhScrollArea);
  }
  // The log records what the page shows right after filling it.
  LogEntries();
}

void TMenuHolderOpenWith::LogEntries() const {
  // For developers and the end-to-end tests: what the page shows.
  for (int g = 0; g < mhGroupsList.Count(); ++g) {
    auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(g));
    // Each group produces one line, such as "Open With: All: Foo, Bar". Other layers' groups with
    // no visible entry are skipped, while the three program groups are logged even when empty.
    QStringList shown;
    for (int i = 0; i < group->mgItemsList.Count(); ++i) {
      auto* entry = dynamic_cast<TMenuEntry*>(group->mgItemsList.GetControl(i));
      if (entry && entry->Visible()) shown.append(entry->Caption.Text);
    }
    if (shown.isEmpty() && group->mgID != QLatin1String("Recent") &&
        group->mgID != QLatin1String("All") && group->mgID != QLatin1String("None"))
      continue;
    toolkit::logLine(QStringLiteral("Open With: ") + group->mgCaption.Text + QLatin1Char(' ') +
                     shown.join(QStringLiteral(", ")));
  }
}

void TMenuHolderOpenWith::AddRecent(const shell::TAssocHandler& AssocHandler) {
  AddEntry(QStringLiteral("Recent"), QStringLiteral("Recent:"), AssocHandler);
}

void TMenuHolderOpenWith::AddAll(const shell::TAssocHandler& AssocHandler) {
  AddEntry(QStringLiteral("All"), QStringLiteral("All:"), AssocHandler);
}

void TMenuHolderOpenWith::AddEntry(const QString& GroupID, const QString& Caption,
                                   const shell::TAssocHandler& AssocHandler) {
  // GroupFind creates the group when it is missing. The caption is set on every call, but the
  // group is parented only the first time.
  TMenuGroup* group = nullptr;
  GroupFind(GroupID, group, true);
  group->mgCaption.Text = Caption;
  if (group->Parent() != mhScrollArea) group->SetParent(mhScrollArea);
  // The group takes the entry. The style is set before InitButton, so the button is set up as a
  // menu row.
  auto* entry = new TMenuEntry(AssocHandler);
  entry->sbStyle = controls::bsMenu;
  entry->InitButton();
  group->AddEntry(entry);
  // Both callbacks hold a TControlRef instead of the raw pointer, so a callback arriving after the
  // entry is freed finds null and returns.
  toolkit::TControlRef<TMenuEntry> ref(entry);
  // A left press outside the arrow area opens the files; presses inside it are left to
  // OnCommandMenu.
  entry->sbOnButonClick = [this, ref](controls::TSmartButton*, controls::TMouseButton Button,
                                      controls::TShiftState, float X, float Y) {
    TMenuEntry* e = ref.get();
    // The arrow area opens the command page on its release instead.
    if (!e || Button != controls::TMouseButton::Left || e->sbMenuRect.contains(QPointF(X, Y)))
      return;
    OpenWith(e);
  };
  // The page owns the entry: the link goes with it.
  entry->meCommandLink = entry->OnCommandMenu.Connect([this, ref](const QString&) {
    if (TMenuEntry* e = ref.get()) OpenCommandPage(e);
  });
}

bool TMenuHolderOpenWith::OpenWith(TMenuEntry* Entry) {
  // The request's Files are used first, and Path only when there are none; with both empty,
  // launchApp gets an empty list.
  QStringList files = mhRequest.Files;
  if (files.isEmpty() && !mhRequest.Path.isEmpty()) files.append(mhRequest.Path);
  // On failure launchApp has already shown a notice, and the page stays open.
  if (!launchApp(Entry->meApp.get(), files)) return false;
  toolkit::logLine(
      QStringLiteral("Opened %1 file(s) with %2").arg(files.size()).arg(Entry->Caption.Text));
  // Without a menu, a successful launch just leaves the page as it is.
  if (mhMenu) mhMenu->Close();
  return true;
}

void TMenuHolderOpenWith::OpenCommandPage(TMenuEntry* Entry) {
  // The request is copied, so this page's own request stays as it was. Only Program and AppID
  // change, and AppID is empty when the entry has no application or no id.
  if (!mhMenu) return;
  TMenuRequest request = mhRequest;
  request.Program = Entry->ebPath;
  const char* id = Entry->meApp ? g_app_info_get_id(Entry->meApp.get()) : nullptr;
  request.AppID = id ? QString::fromUtf8(id) : QString();
  mhMenu->PopUp<TMenuHolderCMD>(request, false);
}

void TMenuHolderOpenWith::FilterApps() {
  // Case is ignored by lowering both sides, so "FIRE" matches "Firefox".
  const QString text = SearchEdit->Text().toLower();
  for (int g = 0; g < mhGroupsList.Count(); ++g) {
    auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(g));
    // A group of other entries (the file actions) steps aside while the
    // user looks for a program, so the matches come first.
    const bool programs = group->mgID == QLatin1String("Recent") ||
                          group->mgID == QLatin1String("All") ||
                          group->mgID == QLatin1String("None");
    // Groups other than the program groups show only while the search text is empty.
    if (!programs) group->SetVisible(text.isEmpty());
    for (int i = 0; i < group->mgItemsList.Count(); ++i) {
      auto* entry = dynamic_cast<TMenuEntry*>(group->mgItemsList.GetControl(i));
      if (!entry) continue;
      // An entry shows when its name (ebPath) or its caption holds the text; an empty text shows
      // every entry.
      entry->SetVisible(text.isEmpty() || entry->ebPath.toLower().contains(text) ||
                        entry->Caption.Text.toLower().contains(text));
    }
  }
  // What the user looks for starts at the top.
  mhScrollPos = 0;
  // Layout, screen and log are then refreshed to match the new visibility.
  Arrange();
  Repaint();
  LogEntries();
}

void TMenuHolderOpenWith::Arrange() {
  // The search field keeps 14 pixels at each side, and its width is clamped at zero.
  SearchEdit->SetBounds(14, 0, std::max(0.0f, Width() - 28), SearchEdit->Height());
  TMenuHolder::Arrange();
}

void TMenuHolderOpenWith::SetScrollArea() {
  // The list starts 15 pixels below the search field, with 20 pixels on the left and 10 on the
  // right. For a field at y 0 with a height of 30 on a 400 by 500 page, the area is 370 by 455 at
  // y 45.
  const float y = float(SearchEdit->Position().y() + SearchEdit->Height() + 15);
  mhScrollArea->SetBounds(20, y, std::max(0.0f, Width() - 20 - 10), std::max(0.0f, Height() - y));
}

void TMenuHolderOpenWith::Activated() {
  // Typing goes to the search field while the page shows.
  SearchEdit->SetFocus();
}

// --- TMenuHolderCMD ----------------------------------------------------------------

TMenuHolderCMD::TMenuHolderCMD() {
  mhCaption = QStringLiteral("Execute > ");
  // All three fields are built the same way, and Return in any of them runs the command.
  const auto makeEdit = [this](const QString& hint) {
    auto* edit = new controls::TSmartEdit;
    edit->seInactiveText.Text = hint;
    edit->SetParent(this);
    alignText(edit);
    // The prompt names an empty field; a filled one says on hover.
    edit->Widget()->setToolTip(hint);
    edit->OnReturn = [this](toolkit::TEditField*) { Run(); };
    return edit;
  };
  mhParameters = makeEdit(QStringLiteral("Parameters"));
  mhDir = makeEdit(QStringLiteral("Directory"));
  mhCommand = makeEdit(QStringLiteral("Command"));
  mhExecute = new TExecuteButton;
  mhExecute->SetParent(this);
  mhExecute->sbOnButonClick = [this](controls::TSmartButton*, controls::TMouseButton,
                                     controls::TShiftState, float, float) { Run(); };

  // Both text controls ignore the mouse, so clicks pass through them. The name is bold 14 on one
  // 20-pixel line; the path wraps within 35 pixels.
  mhAppName = new toolkit::TTextControl;
  mhAppName->SetText(QString());
  mhAppName->SetAlignment(toolkit::TTextAlign::Leading, toolkit::TTextAlign::Leading);
  mhAppName->SetFont(controls::uiFont(14, true));
  mhAppName->SetColor(0xFF202020);
  mhAppName->SetHeight(20);
  mhAppName->SetHitTest(false);
  mhAppName->SetParent(this);

  mhAppPath = new toolkit::TTextControl;
  mhAppPath->SetText(QString());
  mhAppPath->SetAlignment(toolkit::TTextAlign::Leading, toolkit::TTextAlign::Leading);
  mhAppPath->SetFont(controls::uiFont(13, false));
  mhAppPath->SetColor(0xFF6D6D6D);
  mhAppPath->SetWordWrap(true);
  mhAppPath->SetHeight(35);
  mhAppPath->SetHitTest(false);
  mhAppPath->SetParent(this);
}

TMenuHolderCMD::~TMenuHolderCMD() = default;

QString TMenuHolderCMD::ProductName(const QString& Program, const QString& AppID) {
  // The program's own version information comes first: the trimmed ProductName string of
  // translation 0, used when it is not empty.
  core::TVersionInfo info(Program);
  if (info.Valid() && info.TranslationCount() > 0) {
    const QString product = info.GetString(QStringLiteral("ProductName"), 0).trimmed();
    if (!product.isEmpty()) return product;
  }
  TGObjectPtr<GAppInfo> app;
  if (!AppID.isEmpty())
    app = TGObjectPtr<GAppInfo>::Adopt(
        G_APP_INFO(g_desktop_app_info_new(AppID.toUtf8().constData())));
  if (!app) app = shell::applicationOfExecutable(Program);
  if (app) {
    const char* name = g_app_info_get_display_name(app.get());
    if (name && *name) return QString::fromUtf8(name);
  }
  // The last fallback is the file name, so "/usr/bin/gedit" with no version information and no
  // application gives "gedit".
  return toolkit::PrintableFileName(QFileInfo(Program).fileName());
}

void TMenuHolderCMD::Execute(const TMenuRequest& Request) {
  // Everything is worked out first and shown only when complete, so a
  // failure leaves nothing half-filled.
  TMenuRequest request = Request;
  // With no program given, the request's own path is the program, so the page runs the item
  // itself.
  if (request.Program.isEmpty()) request.Program = request.Path;
  const QString name = ProductName(request.Program, request.AppID);
  TMenuHolder::Execute(request);
  // The program is stored under the parameter name "CMD".
  mhParamString.SetParam(QStringLiteral("CMD"), request.Program);
  mhAppName->SetText(name);
  mhAppPath->SetText(toolkit::PrintableFileName(request.Program));
  mhCommand->SetText(request.Program);
  // The directory field gets the folder of the first file, or of Path; with neither, the field
  // keeps whatever text it had.
  if (!request.Files.isEmpty() || !request.Path.isEmpty())
    mhDir->SetText(
        QFileInfo(request.Files.isEmpty() ? request.Path : request.Files.first()).absolutePath());
  // Long paths show from their start, where they differ.
  for (controls::TSmartEdit* edit : {mhDir, mhCommand}) edit->Widget()->setCursorPosition(0);

  // The icon arrives from the pool; a page freed meanwhile never gets it.
  toolkit::TControlRef<TMenuHolderCMD> self(this);
  // The screen ratio is read here on the GUI thread and passed by value to the pool work.
  const qreal ratio = toolkit::highestScreenRatio();
  toolkit::PoolRun(
      [self, extractor = controls::TSmartButton::IconExtractor(), path = request.Program, ratio] {
        // The bitmap sits in a shared_ptr so that the queued GUI-thread callback still holds it
        // after the pool lambda ends.
        auto icon = std::make_shared<toolkit::TBitmap>();
        icon->SetDevicePixelRatio(ratio);
        bool ok = false;
        toolkit::RunLogged([&]() -> QString { return QStringLiteral("Icon of ") + path; },
                           [&] { ok = extractor(path, *icon); });
        // The result is handed back on the GUI thread. A failed extraction leaves mhIconLoaded
        // false, so Paint draws no icon.
        toolkit::Queue([self, icon, ok] {
          TMenuHolderCMD* page = self.get();
          if (!page || !ok) return;
          page->mhIcon = *icon;
          page->mhIconLoaded = true;
          page->Repaint();
        });
      });
}

void TMenuHolderCMD::SetScrollArea() {
  // This page has no list; the inherited scroll area is hidden rather than placed.
  mhScrollArea->SetVisible(false);
}

void TMenuHolderCMD::Arrange() {
  const float w = Width();
  // The info band runs from x 12 to w − 24, but never to the left of 12, and from the top to y 58.
  // The icon goes at its top-left corner, and the name and path at x 50.
  mhInfoRect = QRectF(QPointF(12, 0), QPointF(std::max(12.0f, w - 24), 58));
  mhParameters->SetBounds(12, float(mhInfoRect.bottom() + 5), std::max(0.0f, w - 24),
                          mhParameters->Height());
  mhDir->SetBounds(12, mhParameters->Position().y() + mhParameters->Height() + 12,
                   std::max(0.0f, w - 24), mhDir->Height());
  mhCommand->SetBounds(12, mhDir->Position().y() + mhDir->Height() + 12, std::max(0.0f, w - 24),
                       mhCommand->Height());
  // The Execute button is right-aligned with a 12-pixel margin but never starts left of 12; for w
  // 300 and a button width of 120, it starts at x 168.
  mhExecute->SetBounds(std::max(12.0f, w - 12 - mhExecute->Width()),
                       mhCommand->Position().y() + mhCommand->Height() + 16, mhExecute->Width(),
                       mhExecute->Height());
  mhAppName->SetBounds(50, float(mhInfoRect.top()), std::max(0.0f, w - 50 - 12),
                       mhAppName->Height());
  mhAppPath->SetBounds(50, mhAppName->Position().y() + mhAppName->Height() + 5,
                       std::max(0.0f, w - 50 - 12), mhAppPath->Height());
}

void TMenuHolderCMD::Paint(controls::TCanvas& canvas) {
  TMenuHolder::Paint(canvas);
  // The whole bitmap is scaled into a 32 by 32 square, and only after the pool has delivered it.
  if (mhIconLoaded)
    canvas.DrawBitmap(mhIcon, QRectF(0, 0, mhIcon.Width(), mhIcon.Height()),
                      QRectF(mhInfoRect.left(), mhInfoRect.top(), 32, 32), 1.0f);
}

bool TMenuHolderCMD::Run() {
  // Files are chosen as in OpenWith, but the program, parameters and directory come from the
  // fields, so the user's edits are what runs.
  QStringList files = mhRequest.Files;
  if (files.isEmpty() && !mhRequest.Path.isEmpty()) files.append(mhRequest.Path);
  // On failure runProgram has already shown a notice, and the page stays open for a correction.
  if (!runProgram(mhCommand->Text(), mhParameters->Text(), mhDir->Text(), files)) return false;
  toolkit::logLine(QStringLiteral("Ran ") + mhCommand->Text());
  if (mhMenu) mhMenu->Close();
  return true;
}

}  // namespace dizad::menus
