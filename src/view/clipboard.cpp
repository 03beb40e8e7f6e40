// The clipboard and dropping: Copy, Cut, Paste, CanPaste, Drop, the cut look
// and dragging files out.

#include "shell/clipformat.h"
#include "toolkit/filename.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"
#include "view/explorer.h"
#include "view/fileactions.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace dizad::view {

namespace {

QClipboard* clipboard() {
  return QGuiApplication::clipboard();
}

QString nameOf(const QString& Path) {
  return toolkit::PrintableFileName(Path.section(QLatin1Char('/'), -1));
}

QString parentOf(const QString& Path) {
  const qsizetype slash = Path.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : Path.left(slash);
}

bool isDirectory(const QString& Path) {
  struct stat st {};
  return ::stat(toolkit::EncodeFileName(Path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the user may put files into Directory.
bool writableDirectory(const QString& Directory) {
  const QByteArray bytes = toolkit::EncodeFileName(Directory);
  return isDirectory(Directory) && ::access(bytes.constData(), W_OK | X_OK) == 0;
}

}  // namespace

// --- choices -------------------------------------------------------------------

TFileActions::TDropPlan TFileActions::PlanDrop(
    const QStringList& Sources, const QString& TargetDir, Qt::KeyboardModifiers Modifiers,
    const std::function<qint64(const QString&)>& DeviceOf) {
  TDropPlan plan;
  if (TargetDir.isEmpty()) return plan;
  const bool forceCopy = Modifiers & Qt::ControlModifier;
  const bool forceMove = !forceCopy && (Modifiers & Qt::ShiftModifier);
  const qint64 targetDevice = DeviceOf(TargetDir);
  const QString targetSlash =
      TargetDir.endsWith(QLatin1Char('/')) ? TargetDir : TargetDir + QLatin1Char('/');
  for (const QString& source : Sources) {
    if (source.isEmpty() || source == TargetDir) continue;
    if (targetSlash.startsWith(source + QLatin1Char('/'))) {
      plan.Into.append(source);
      continue;
    }
    const bool ownFolder = parentOf(source) == TargetDir;
    bool copy;
    if (forceCopy)
      copy = true;
    else if (forceMove)
      copy = false;
    else {
      const qint64 device = DeviceOf(source);
      copy = device < 0 || targetDevice < 0 || device != targetDevice;
    }
    // Moving a file to where it is does nothing; a copy there is a duplicate
    // only when asked for.
    if (ownFolder && !forceCopy) continue;
    (copy ? plan.Copy : plan.Move).append(source);
  }
  return plan;
}

QString TFileActions::PasteTarget(const QString& Shown, const QString& SelectedFolder,
                                  const QStringList& Paths) {
  if (!SelectedFolder.isEmpty() && !Paths.contains(SelectedFolder)) return SelectedFolder;
  return Shown;
}

qint64 TFileActions::DeviceOf(const QString& Path) {
  struct stat st {};
  if (::lstat(toolkit::EncodeFileName(Path).constData(), &st) != 0) return -1;
  return qint64(st.st_dev);
}

QStringList TFileActions::LocalPaths(const QList<QUrl>& Urls) {
  QStringList paths;
  QSet<QString> seen;  // a drop may carry many thousands of files
  for (const QUrl& url : Urls) {
    // The encoded form keeps a name's bytes that are not UTF-8 as escapes.
    const QString path = shell::PathOfFileUri(url.toEncoded());
    if (path.isEmpty() || seen.contains(path)) continue;
    seen.insert(path);
    paths.append(path);
  }
  return paths;
}

// --- the clipboard ---------------------------------------------------------------

void TFileActions::Copy(const QStringList& Paths) {
  PutOnClipboard(Paths, false);
}

void TFileActions::Cut(const QStringList& Paths) {
  PutOnClipboard(Paths, true);
}

void TFileActions::PutOnClipboard(const QStringList& Paths, bool Cut) {
  if (Paths.isEmpty()) return;
  if (!faClipWatch) {
    faClipWatch = std::make_unique<QObject>();
    QObject::connect(clipboard(), &QClipboard::dataChanged, faClipWatch.get(),
                     [this] { ClipboardChanged(); });
  }
  auto* data = new QMimeData;
  shell::PutFiles(*data, Paths, Cut);
  faClipData = data;
  faClipCut = Cut ? QSet<QString>(Paths.begin(), Paths.end()) : QSet<QString>();
  clipboard()->setMimeData(data);  // the clipboard owns it now
  ClipboardChanged();
}

void TFileActions::ClipboardChanged() {
  QClipboard* clip = clipboard();
  bool ours = faClipData && clip->mimeData() == faClipData;
  // On X11 a foreign owner's data is a new object, which could sit where
  // ours was freed: ownership tells for sure.
  if (ours && QGuiApplication::platformName() == QLatin1String("xcb")) ours = clip->ownsClipboard();
  if (!ours) {
    faClipData = nullptr;
    faClipCut.clear();
  }
  if (faClipCut == TItemData::CutPaths()) return;
  TItemData::SetCutPaths(faClipCut);
  faExplorer->Invalidate();
}

bool TFileActions::CanPaste() const {
  const QMimeData* data = clipboard()->mimeData();
  return data && !shell::ReadFiles(*data).Paths.isEmpty();
}

void TFileActions::Paste(const QString& TargetDir) {
  const QMimeData* data = clipboard()->mimeData();
  const shell::TClipFiles files = data ? shell::ReadFiles(*data) : shell::TClipFiles();
  if (files.Paths.isEmpty()) {
    toolkit::ShowNotice(QStringLiteral("The clipboard holds no files to paste."),
                        toolkit::TNoticeKind::Info);
    return;
  }
  QString target = TargetDir;
  // Into the one folder selected, as the user pointed at it, when the paste
  // is for the folder shown.
  if (TargetDir == ActiveDirectory()) {
    const QStringList selected = SelectedPaths();
    const QString folder =
        selected.size() == 1 && isDirectory(selected.first()) ? selected.first() : QString();
    target = PasteTarget(TargetDir, folder, files.Paths);
  }
  if (!writableDirectory(target)) {
    toolkit::ShowNotice(QStringLiteral("Cannot paste into “%1”: the folder is read-only or gone.")
                            .arg(nameOf(target)),
                        toolkit::TNoticeKind::Error);
    return;
  }
  if (files.Cut) {
    const TDropPlan plan = PlanDrop(files.Paths, target, Qt::ShiftModifier, &DeviceOf);
    for (const QString& into : plan.Into)
      toolkit::ShowNotice(QStringLiteral("“%1” cannot be moved into itself.").arg(nameOf(into)));
    if (!plan.Move.isEmpty()) Run(tasks::TOpKind::Move, plan.Move, target);
    // A second paste must not move again (and the files are elsewhere now).
    clipboard()->clear();
    ClipboardChanged();
    return;
  }
  Run(tasks::TOpKind::Copy, files.Paths, target);
}

// --- dropping ----------------------------------------------------------------------

void TFileActions::Drop(const QList<QUrl>& Urls, const QString& TargetDir,
                        Qt::KeyboardModifiers Modifiers) {
  const QStringList sources = LocalPaths(Urls);
  if (sources.isEmpty() || TargetDir.isEmpty()) return;
  if (!writableDirectory(TargetDir)) {
    toolkit::ShowNotice(QStringLiteral("Cannot drop into “%1”: the folder is read-only or gone.")
                            .arg(nameOf(TargetDir)),
                        toolkit::TNoticeKind::Error);
    return;
  }
  const TDropPlan plan = PlanDrop(sources, TargetDir, Modifiers, &DeviceOf);
  for (const QString& into : plan.Into)
    toolkit::ShowNotice(QStringLiteral("“%1” cannot go into itself.").arg(nameOf(into)));
  if (!plan.Move.isEmpty()) Run(tasks::TOpKind::Move, plan.Move, TargetDir);
  if (!plan.Copy.isEmpty()) Run(tasks::TOpKind::Copy, plan.Copy, TargetDir);
}

QString TFileActions::AcceptsFiles(const QString& Directory) {
  return Directory.startsWith(QLatin1Char('/')) && writableDirectory(Directory) ? Directory
                                                                                : QString();
}

void TFileActions::StartDrag(QWidget* Host, const QStringList& Paths) {
  if (Paths.isEmpty() || !Host) return;
  QPointer<QWidget> host = Host;
  // QDrag::exec runs the platform's drag loop until the drop: the only way
  // to hand files to another program on X11. It runs from a posted call, so
  // none of our handlers is below it, and it holds nothing of ours but the
  // window, weakly.
  QTimer::singleShot(0, host, [host, Paths] {
    if (!host) return;
    auto* data = new QMimeData;
    shell::PutFiles(*data, Paths, false);
    auto* drag = new QDrag(host);
    drag->setMimeData(data);
    // Qt frees the drag once it ends.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
  });
}

}  // namespace dizad::view
