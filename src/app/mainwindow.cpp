#include "app/mainwindow.h"

#include "app/desktoplink.h"
#include "app/globals.h"
#include "app/starttrace.h"
#include "chrome/noticearea.h"
#include "chrome/pathbar.h"
#include "chrome/scrollstrip.h"
#include "chrome/tabbar.h"
#include "core/settings.h"
#include "core/virtualpath.h"
#include "menus/settingspage.h"
#include "shell/volumemonitor.h"
#include "skin/smartskin.h"
#include "tasks/copyengine.h"
#include "toolkit/notice.h"
#include "toolkit/question.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/fileactions.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace dizad::app {

QString TZR_Main::Caption() {
  return QStringLiteral("Dizad - every folder at a glance");
}

TZR_Main::TZR_Main(const QStringList& StartPaths, int ActiveTab)
    : Memo1(&toolkit::LogMemo()),
      zrTestHooks(qEnvironmentVariableIntValue("DIZAD_TEST_HOOKS") == 1) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(Caption());
  // A small screen, or a large scale, leaves less room than the window
  // wants: it opens as large as the room allows, all of it on the screen.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect first =
      screen ? FirstGeometry(screen->availableGeometry()) : QRect(0, 0, ClientWidth, ClientHeight);
  SetClientSize(first.width(), first.height());
  move(first.topLeft());
  FormCreate(StartPaths, ActiveTab);
}

QRect TZR_Main::FirstGeometry(const QRect& Available) {
  if (Available.isEmpty()) return QRect(0, 0, ClientWidth, ClientHeight);
  // Centred at its own size, then fitted: where the area is smaller the
  // window fills it. Halves of odd leftovers go to the right and bottom.
  const QRect centred(
      Available.topLeft() + QPoint(std::max(0, Available.width() - ClientWidth) / 2,
                                   std::max(0, Available.height() - ClientHeight) / 2),
      QSize(ClientWidth, ClientHeight));
  return FitGeometry(centred, Available);
}

QRect TZR_Main::FitGeometry(const QRect& Saved, const QRect& Available) {
  if (Available.isEmpty()) return Saved;
  QRect frame(Saved.topLeft(), QSize(std::min(Saved.width(), Available.width()),
                                     std::min(Saved.height(), Available.height())));
  frame.moveLeft(std::clamp(frame.left(), Available.left(), Available.right() + 1 - frame.width()));
  frame.moveTop(std::clamp(frame.top(), Available.top(), Available.bottom() + 1 - frame.height()));
  return frame;
}

TZR_Main::~TZR_Main() {
  FormDestroy();
}

void TZR_Main::FormCreate(const QStringList& StartPaths, int ActiveTab) {
  ZR_Main = this;
  MainReady = false;
  zrFormDragging = false;
  // AppDir ("AppPath:\") was set by the program's start from where its
  // data lies (core/datadir.h); tools and tests set it themselves.
  // The skin comes before any control: every control draws through it.
  SmartSkin = new skin::TSmartSkin(skin::TSkinLoad::OnFirstUse);

  Panel1 = new toolkit::TControl;
  Panel1->SetHeight(168);
  Panel1->SetVisible(false);
  Panel1->SetAlign(toolkit::TAlign::Bottom);
  Panel1->SetParent(Root());

  auto* explorer = new view::TExplorer;
  explorer->SetParent(Root());
  explorer->SetAlign(toolkit::TAlign::Client);
  Explorer = explorer;

  // Over the folder area (both fill the client area; the later child is on
  // top). It hears every notice from here on, those raised while the
  // program started included, before the first tab opens.
  auto* notices = new chrome::TNoticeArea;
  notices->SetParent(Root());
  notices->SetAlign(toolkit::TAlign::Client);
  zrNoticeArea = notices;
  toolkit::SetNoticeSink([notices](const toolkit::TNotice& Notice) { notices->Add(Notice); });

  auto* tabBar = new chrome::TTabBar;
  tabBar->SetParent(Root());
  tabBar->SetAlign(toolkit::TAlign::Top);
  tabBar->SetHeight(67);
  tabBar->tbWindow = this;
  TabBar = tabBar;

  auto* pathBar = new chrome::TPathBar;
  pathBar->SetParent(Root());
  pathBar->SetAlign(toolkit::TAlign::Bottom);
  PathBar = pathBar;
  ConnectTabBar();
  ConnectPathBar();
  ConnectScrollStrip();
  ConnectSideMenu();
  ConnectSearch();
  ConnectKeyboard();
  ConnectOperations();
  ConnectStartup();
  ConnectClipboard();

  Panel1->BringToFront();
  // The tab to show is added active, so it is the first to load; the others
  // are not read until they are shown.
  if (StartPaths.isEmpty()) {
    Explorer->TabAdd(core::kQDrivePath, true);
  } else {
    for (qsizetype i = 0; i < StartPaths.size(); ++i)
      Explorer->TabAdd(StartPaths.at(i), i == ActiveTab);
    // The tab to show could not be opened: the first one left is shown, or
    // the drive overview when none is.
    if (Explorer->HolderManager->HolderCount() == 0)
      Explorer->TabAdd(core::kQDrivePath, true);
    else if (Explorer->ActiveTab() < 0)
      Explorer->TabActivate(Explorer->HolderManager->HolderGet(0));
  }
  // Side buttons of the mouse and Alt+Left/Right step through the active
  // tab's history.
  OnNavigateBack = [] {
    if (Explorer) Explorer->GoBack();
  };
  OnNavigateForward = [] {
    if (Explorer) Explorer->GoForward();
  };
  MainReady = true;
  TabBar->Arrange();
}

void TZR_Main::ConnectTabBar() {
  setMinimumSize(MinWidth, MinHeight);
  SetResizeBand(ResizeBandWidth);
  zrTabBarLinks = chrome::connectTabBar(TabBar, Explorer);
  auto followTitle = [this](view::TDataHolder* Holder) {
    if (Explorer && Holder == Explorer->HolderManager->hmActive) UpdateTitle();
  };
  zrTabBarLinks.push_back(Explorer->OnTabActivated.Connect(followTitle));
  zrTabBarLinks.push_back(Explorer->OnTabCaptionChanged.Connect(followTitle));
}

QString TZR_Main::TitleFor(const QString& FolderCaption) {
  if (FolderCaption.isEmpty()) return Caption();
  return FolderCaption + QStringLiteral(" \u2014 Dizad");
}

void TZR_Main::UpdateTitle() {
  view::TDataHolder* holder = nullptr;
  const QString caption =
      Explorer && Explorer->ActiveHolder(holder) ? view::TExplorer::TabCaption(holder) : QString();
  setWindowTitle(TitleFor(caption));
}

void TZR_Main::ConnectScrollStrip() {
  // The explorer keeps it at its right edge over the folders and owns it from
  // here on; it follows the active folder through the explorer's events.
  auto* strip = new chrome::TSmartScroll(Explorer);
  Explorer->SetScrollBar(strip);
  zrScrollStrip = strip;
  // The tab bar's favourites button opens its group list (the search
  // button opens it with the search field: ConnectSearch).
  zrTabBarLinks.push_back(TabBar->ButtonFavorites->OnAction.Connect(
      [strip](controls::TSmartButton* Sender) { strip->Expand(Sender); }));
}

void TZR_Main::ConnectSearch() {
  chrome::TSmartScroll* strip = zrScrollStrip;
  // The search button and Ctrl+F put the search field at the top of the
  // widened strip.
  zrTabBarLinks.push_back(TabBar->ButtonSearch->OnAction.Connect(
      [strip](controls::TSmartButton*) { strip->ShowSearch(); }));
  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  find->setContext(Qt::WindowShortcut);
  QObject::connect(find, &QShortcut::activated, this, [strip] { strip->ShowSearch(); });
}

void TZR_Main::ConnectPathBar() {
  chrome::TPathBar* bar = PathBar;
  view::TExplorer* explorer = Explorer;
  // Back and forward, the blocks, the drive buttons and the entry lead the
  // active tab; the cloud button opens the network's places in a new tab.
  zrPathBarLinks.push_back(bar->OnNavigate.Connect(
      [explorer](const QString& Path) { explorer->GotoPath(Path, view::AnimateNavigation); }));
  zrPathBarLinks.push_back(bar->ButtonBack->OnAction.Connect(
      [explorer](controls::TSmartButton*) { explorer->GoBack(); }));
  zrPathBarLinks.push_back(bar->ButtonForward->OnAction.Connect(
      [explorer](controls::TSmartButton*) { explorer->GoForward(); }));
  zrPathBarLinks.push_back(
      bar->ButtonGoogleDrive->OnAction.Connect([explorer](controls::TSmartButton*) {
        explorer->TabAdd(QStringLiteral("network:///"), true);
      }));
  // The bar shows the active tab's place and history, and the drives.
  zrPathBarLinks.push_back(
      explorer->OnPathShown.Connect([bar](const QString& Path) { bar->SetPath(Path); }));
  zrPathBarLinks.push_back(explorer->OnHistoryChanged.Connect(
      [bar](bool CanBack, bool CanForward) { bar->SetHistory(CanBack, CanForward); }));
  zrPathBarLinks.push_back(explorer->OnDrivesChanged.Connect([bar] { bar->ListDrives(); }));
  // Ctrl+L types a location.
  auto* location = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  location->setContext(Qt::WindowShortcut);
  QObject::connect(location, &QShortcut::activated, this, [] {
    if (PathBar) PathBar->PathEdit->BeginEdit();
  });
}

void TZR_Main::ConnectSideMenu() {
  menus::TSmartMenu* menu = Explorer->SmartMenu;
  zrSideMenuLinks.push_back(TabBar->ButtonMenu->OnAction.Connect([menu](controls::TSmartButton*) {
    menu->PopUp<menus::TMenuHolderSettings>(menus::TMenuRequest(), true);
  }));
  // Escape belongs to the menu only while it is open.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  escape->setEnabled(false);
  escape->setObjectName(QStringLiteral("sideMenuEscape"));  // a question takes it over
  QObject::connect(escape, &QShortcut::activated, this, [menu] { menu->Close(); });
  zrSideMenuLinks.push_back(
      menu->OnOpenChanged.Connect([escape](bool Open) { escape->setEnabled(Open); }));
  auto* hidden = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
  hidden->setContext(Qt::WindowShortcut);
  QObject::connect(hidden, &QShortcut::activated, this,
                   [] { core::AppSettings().SetShowHidden(!core::AppSettings().ShowHidden()); });
}

void TZR_Main::ConnectOperations() {
  // Over the folder area and the notice area; its cards sit at the bottom
  // left, the notices' at the bottom right.
  auto* panel = new chrome::TOperationPanel;
  panel->SetParent(Root());
  panel->SetAlign(toolkit::TAlign::Client);
  zrOperationPanel = panel;
  toolkit::SetQuestionSink(
      [panel](const toolkit::TQuestion& Question, toolkit::TAnswerCall OnAnswer) {
        panel->Ask(Question, std::move(OnAnswer));
      });
  // Enter and Escape answer the question in front, only while one shows.
  // Two enabled shortcuts on one key would both be ambiguous, so the side
  // menu's Escape steps aside meanwhile: the question wins.
  std::vector<QShortcut*> keys;
  const auto bind = [this, &keys](const QKeySequence& Keys, std::function<void()> Action) {
    auto* shortcut = new QShortcut(Keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    QObject::connect(shortcut, &QShortcut::activated, this, std::move(Action));
    keys.push_back(shortcut);
  };
  bind(QKeySequence(Qt::Key_Return), [panel] { panel->AnswerDefault(); });
  bind(QKeySequence(Qt::Key_Enter), [panel] { panel->AnswerDefault(); });
  bind(QKeySequence(Qt::Key_Escape), [panel] { panel->AnswerCancel(); });
  QShortcut* menuEscape = findChild<QShortcut*>(QStringLiteral("sideMenuEscape"));
  menus::TSmartMenu* menu = Explorer->SmartMenu;
  const auto follow = [keys, menuEscape, menu, panel] {
    const bool asking = panel->QuestionShowing();
    for (QShortcut* key : keys) key->setEnabled(asking);
    if (menuEscape) menuEscape->setEnabled(!asking && menu->Opened());
  };
  zrOperationLinks.push_back(panel->OnQuestionShowing.Connect([follow](bool) { follow(); }));
  // Connected after the menu's own link, so it has the last word.
  zrOperationLinks.push_back(menu->OnOpenChanged.Connect([follow](bool) { follow(); }));
  // Test hook: DIZAD_TEST_COPY="SOURCE;SOURCE|FOLDER" copies the sources into
  // the folder once the window painted, as a paste would;
  // DIZAD_TEST_COPY_PACE=MS makes every chunk of file data wait MS ms, so a
  // scenario can act on a copy that is still running however fast the disk.
  const QString copy = qEnvironmentVariable("DIZAD_TEST_COPY");
  static std::atomic<int> paceMs{0};
  paceMs = zrTestHooks ? qEnvironmentVariableIntValue("DIZAD_TEST_COPY_PACE") : 0;
  if (paceMs > 0)
    tasks::ChunkHookForTests = [](int64_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(paceMs.load()));
    };
  if (zrTestHooks && copy.contains(QLatin1Char('|'))) {
    afterFirstPaint(this, [copy] {
      const QStringList sources = copy.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(';'));
      if (Explorer)
        Explorer->FileActions->Run(tasks::TOpKind::Copy, sources,
                                   copy.section(QLatin1Char('|'), 1));
    });
  }
}

void TZR_Main::ConnectDesktop(TDesktopBus* Bus, const QString& SessionFile) {
  zrDesktop = std::make_unique<TDesktopLink>(this, Bus, SessionFile);
}

void TZR_Main::ConnectClipboard() {
  // Files dragged onto a folder, a folder item, a tab or a path block (each
  // names its folder) are copied or moved there.
  OnDropFiles = [](const QList<QUrl>& Urls, const QString& Target,
                   Qt::KeyboardModifiers Modifiers) {
    if (Explorer && Explorer->FileActions) Explorer->FileActions->Drop(Urls, Target, Modifiers);
  };
}

void TZR_Main::ConnectKeyboard() {
  // Keys no text field has go to the active folder through the explorer.
  OnKeyPress = [](QKeyEvent* Event) {
    return Explorer && Explorer->KeyDown(Event->key(), Event->modifiers(), Event->text());
  };
  // Window-wide, also while a text field has the keys.
  const auto bind = [this](const QKeySequence& Keys, std::function<void()> Action) {
    auto* shortcut = new QShortcut(Keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, this, std::move(Action));
  };
  const auto activeHolder = []() -> view::TDataHolder* {
    view::TDataHolder* holder = nullptr;
    return Explorer && Explorer->ActiveHolder(holder) ? holder : nullptr;
  };
  bind(QKeySequence(Qt::CTRL | Qt::Key_T), [] {
    if (Explorer) Explorer->TabAdd(core::kQDrivePath, true);
  });
  bind(QKeySequence(Qt::CTRL | Qt::Key_W), [activeHolder] {
    if (view::TDataHolder* holder = activeHolder()) Explorer->TabRemove(holder);
  });
  // Ctrl+Shift+Tab arrives as Backtab; both spellings are bound.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
    bind(keys, [this] { StepTab(1); });
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
    bind(keys, [this] { StepTab(-1); });
  // Alt+1 .. Alt+8 pick that tab, Alt+9 the last.
  for (int n = 1; n <= 9; ++n)
    bind(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)), [n] {
      if (!Explorer) return;
      const int count = Explorer->HolderManager->HolderCount();
      const int index = n == 9 ? count - 1 : n - 1;
      if (index >= 0 && index < count)
        Explorer->TabActivate(Explorer->HolderManager->HolderGet(index));
    });
  bind(QKeySequence(Qt::Key_F5), [] {
    if (Explorer) Explorer->KeyDown(Qt::Key_F5, Qt::NoModifier, QString());
  });
  bind(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
}

void TZR_Main::FormDestroy() {
  OnKeyPress = nullptr;
  zrDesktop.reset();
  zrSideMenuLinks.clear();
  zrOperationLinks.clear();
  // Questions asked from here on get their cancel choice at once.
  toolkit::SetQuestionSink(nullptr);
  zrOperationPanel = nullptr;
  zrPathBarLinks.clear();
  zrTabBarLinks.clear();
  if (TabBar) TabBar->tbWindow = nullptr;
  OnNavigateBack = nullptr;
  OnNavigateForward = nullptr;
  // Notices raised from here on wait for the next window, if any.
  toolkit::SetNoticeSink(nullptr);
  zrNoticeArea = nullptr;
  zrScrollStrip = nullptr;
  // Controls go first; nothing paints after this.
  Explorer = nullptr;
  TabBar = nullptr;
  PathBar = nullptr;
  Panel1 = nullptr;
  DestroyTree();
  // The skin goes last, once no control is left to paint with it.
  delete SmartSkin;
  SmartSkin = nullptr;
  if (ZR_Main == this) ZR_Main = nullptr;
  MainReady = false;
}

void TZR_Main::keyPressEvent(QKeyEvent* event) {
  if (zrTestHooks && event->key() == Qt::Key_F12 && (event->modifiers() & Qt::ControlModifier)) {
    event->accept();
    StepTab((event->modifiers() & Qt::ShiftModifier) ? -1 : 1);
    return;
  }
  toolkit::THostForm::keyPressEvent(event);
}

void TZR_Main::StepTab(int Step) {
  if (!Explorer || !Explorer->HolderManager) return;
  const int count = Explorer->HolderManager->HolderCount();
  if (count == 0) return;
  const int next = ((std::max(0, Explorer->ActiveTab()) + Step) % count + count) % count;
  if (view::TDataHolder* holder = Explorer->HolderManager->HolderGet(next))
    Explorer->TabActivate(holder);
}

void TZR_Main::ApplyShape() {
  ApplyRoundRegion(6, 6);
  MyRgn = mask();
}

void TZR_Main::showEvent(QShowEvent* event) {
  toolkit::THostForm::showEvent(event);
  ApplyShape();
}

void TZR_Main::resizeEvent(QResizeEvent* event) {
  toolkit::THostForm::resizeEvent(event);
  ApplyShape();
}

void TZR_Main::ConnectStartup() {
  afterFirstPaint(this, [] {
    // The volume monitor is made on a thread of its own from the start
    // (main): the drive buttons and the media watch wait for it there, not
    // on this thread.
    shell::WhenVolumeMonitorReady([] {
      if (Explorer) Explorer->WatchMedia();
      if (PathBar) PathBar->ListDrives();
    });
  });
}

}  // namespace dizad::app
