/*
 * Builds the Properties page from lines that describe files and folders. itemProperties reads one
 * item through statx, readlink, GIO's content type and the user and group databases.
 * TMenuHolderProperties::Execute puts those lines, or a summary of several items, as TPropertyRow
 * entries into a single TPropertyGroup. For a folder or for several items, StartCount adds a count
 * row and runs measureAll on a detached thread; its progress and final totals are queued back to
 * CountArrived, which rewrites that row until a finished total arrives. A shared cancel flag stops
 * the walk when the page is destroyed, and the group icon loads on the pool.
 */
#include "menus/propertiespage.h"

#include "controls/skindraw.h"
#include "controls/smartbutton.h"
#include "toolkit/errors.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/gobjectptr.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <gio/gio.h>

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dizad::menus {

namespace {

QString grouped(quint64 n) {
  // The English locale always groups thousands with commas, so 1234567 gives "1,234,567" whatever
  // the system locale.
  return QLocale(QLocale::English).toString(n);
}

QString counted(quint64 n, const char* one, const char* many) {
  // The singular is used only for exactly 1, so 0 gives "0 bytes".
  return grouped(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

QString dateText(qint64 seconds) {
  // The time is shown in local time.
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString userName(uid_t uid) {
  // getpwuid_r: the walk's thread never asks, but another library might.
  char buffer[4096];
  passwd pw;
  passwd* found = nullptr;
  // When the lookup fails or finds no entry (including when the record does not fit the 4096-byte
  // buffer), the numeric id is shown instead.
  if (getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(uid);
}

QString groupName(gid_t gid) {
  char buffer[4096];
  group gr;
  group* found = nullptr;
  if (getgrgid_r(gid, &gr, buffer, sizeof buffer, &found) == 0 && found)
    return QString::fromLocal8Bit(found->gr_name);
  return QString::number(gid);
}

// "drwxr-xr-x", as ls writes it.
QString modeString(mode_t mode) {
  // The string starts as ten dashes; only folders and links get a type letter, and every other
  // type keeps '-'.
  QString s(10, QLatin1Char('-'));
  if (S_ISDIR(mode)) s[0] = QLatin1Char('d');
  if (S_ISLNK(mode)) s[0] = QLatin1Char('l');
  const char* letters = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (0400 >> i)) s[i + 1] = QLatin1Char(letters[i]);
  // A special bit replaces its execute slot, in lowercase when execute is also set: 04755 gives
  // "-rwsr-xr-x", while 04644 gives "-rwSr--r--".
  if (mode & S_ISUID) s[3] = (mode & S_IXUSR) ? QLatin1Char('s') : QLatin1Char('S');
  if (mode & S_ISGID) s[6] = (mode & S_IXGRP) ? QLatin1Char('s') : QLatin1Char('S');
  if (mode & S_ISVTX) s[9] = (mode & S_IXOTH) ? QLatin1Char('t') : QLatin1Char('T');
  return s;
}

QString typeDescription(const QString& Path, bool isLink) {
  auto file = toolkit::TGObjectPtr<GFile>::Adopt(
      g_file_new_for_path(toolkit::EncodeFileName(Path).constData()));
  // A link is described as itself, not as what it points to.
  auto info = toolkit::TGObjectPtr<GFileInfo>::Adopt(
      g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
  // When the query fails or gives no type, a link reads "Link" and anything else reads "Unknown".
  const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
  if (!type) return isLink ? QStringLiteral("Link") : QStringLiteral("Unknown");
  gchar* description = g_content_type_get_description(type);
  // When there is no description, the raw content type string is shown.
  QString text = QString::fromUtf8(description ? description : type);
  g_free(description);
  return text;
}

// The walk's totals of what a request names: the folders walked, the
// other items counted as they are. Runs on the walk's thread.
shell::TTreeSize measureAll(const QStringList& Paths, const std::atomic<bool>& Cancel,
                            const std::function<void(const shell::TTreeSize&)>& Progress) {
  shell::TTreeSize total;
  for (const QString& path : Paths) {
    if (Cancel.load()) {
      total.Cancelled = true;
      break;
    }
    struct stat st;
    // lstat does not follow links, so a link to a folder is counted as one file of the link's own
    // size and is not walked. An item that cannot be stated counts as unreadable.
    if (lstat(toolkit::EncodeFileName(path).constData(), &st) != 0) {
      ++total.Unreadable;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      ++total.Files;
      total.Bytes += quint64(st.st_size);
      continue;
    }
    // A request of one folder counts what is inside it; of several, the
    // folders themselves too.
    if (Paths.size() > 1) ++total.Folders;
    // The totals from before this folder are kept, so each progress report adds this folder's
    // partial counts to what the earlier paths gave.
    const shell::TTreeSize before = total;
    const shell::TTreeSize inner =
        shell::measureTree(path, Cancel, [&](const shell::TTreeSize& part) {
          // The finished report of a folder is skipped here, because its totals are added below
          // and the final total goes out separately.
          if (part.Finished || !Progress) return;
          shell::TTreeSize now = before;
          now.Files += part.Files;
          now.Folders += part.Folders;
          now.Bytes += part.Bytes;
          now.Unreadable += part.Unreadable;
          Progress(now);
        });
    total.Files += inner.Files;
    total.Folders += inner.Folders;
    total.Bytes += inner.Bytes;
    // A folder whose own contents cannot be read counts as one unreadable folder.
    total.Unreadable += inner.Unreadable + (inner.RootUnreadable ? 1 : 0);
    total.OtherDevices += inner.OtherDevices;
    if (inner.Cancelled) {
      total.Cancelled = true;
      break;
    }
  }
  // Finished is set even after a cancel, so CountArrived stops updating once this total arrives.
  total.Finished = true;
  return total;
}

// The label column is 92 pixels wide, and values start there.
constexpr float kLabelWidth = 92;

}  // namespace

// --- texts -------------------------------------------------------------------------

QString sizeText(quint64 Bytes) {
  // Keeps at most two decimals and drops trailing zeros, so 1.50 gives "1.5" and 2.00 gives "2".
  const auto dec = [](double v) {
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
  };
  QString unit;
  // Units are powers of 1024: 1536 gives "1.5 KB (1,536 bytes)", and anything below 1024 shows
  // bytes only.
  if (Bytes >= (1ULL << 40))
    unit = dec(double(Bytes) / double(1ULL << 40)) + QStringLiteral(" TB");
  else if (Bytes >= (1ULL << 30))
    unit = dec(double(Bytes) / double(1ULL << 30)) + QStringLiteral(" GB");
  else if (Bytes >= (1ULL << 20))
    unit = dec(double(Bytes) / double(1ULL << 20)) + QStringLiteral(" MB");
  else if (Bytes >= 1024)
    unit = dec(double(Bytes) / 1024.0) + QStringLiteral(" KB");
  if (unit.isEmpty()) return counted(Bytes, "byte", "bytes");
  return unit + QStringLiteral(" (") + counted(Bytes, "byte", "bytes") + QLatin1Char(')');
}

QString treeSizeText(const shell::TTreeSize& Size) {
  // A root folder that cannot be read replaces the whole text.
  if (Size.RootUnreadable) return QStringLiteral("The folder cannot be read");
  QString text = counted(Size.Files, "file", "files") + QStringLiteral(", ") +
                 counted(Size.Folders, "folder", "folders") + QStringLiteral(", ") +
                 sizeText(Size.Bytes);
  // The ellipsis marks totals that are still growing.
  if (!Size.Finished) text += QChar(0x2026);
  if (Size.Cancelled) text += QStringLiteral(" (counting stopped)");
  if (Size.Unreadable > 0)
    text += QStringLiteral("; ") + counted(Size.Unreadable, "folder", "folders") +
            QStringLiteral(" could not be read and are not counted");
  if (Size.OtherDevices > 0)
    text += QStringLiteral("; ") + counted(Size.OtherDevices, "mounted drive", "mounted drives") +
            QStringLiteral(" not counted");
  return text;
}

QString permissionWords(bool Read, bool Write, bool Run, bool Folder) {
  if (Folder) {
    // Read with Write but without Run falls to "List files only", and Write alone falls to "None".
    if (Read && Write && Run) return QStringLiteral("Create and delete files");
    if (Read && Run) return QStringLiteral("Access files");
    if (Read) return QStringLiteral("List files only");
    if (Run && Write) return QStringLiteral("Create and delete files, not list them");
    if (Run) return QStringLiteral("Open files known by name only");
    return QStringLiteral("None");
  }
  QStringList can;
  if (Read) can.append(QStringLiteral("read"));
  if (Write) can.append(QStringLiteral("write"));
  if (Run) can.append(QStringLiteral("run"));
  if (can.isEmpty()) return QStringLiteral("None");
  QString text;
  if (can.size() == 1)
    text = can.first() + QStringLiteral(" only");
  else if (can.size() == 2)
    text = can.join(QStringLiteral(" and "));
  else
    text = can[0] + QStringLiteral(", ") + can[1] + QStringLiteral(" and ") + can[2];
  // The first word is capitalised, so read and write give "Read and write", and all three give
  // "Read, write and run".
  text[0] = text[0].toUpper();
  return text;
}

QList<TPropertyLine> itemProperties(const QString& Path) {
  QList<TPropertyLine> lines;
  const QFileInfo info(Path);
  const QString name = info.fileName().isEmpty() ? Path : info.fileName();
  lines.append({QStringLiteral("Name"), toolkit::PrintableFileName(name)});
  const QByteArray bytes = toolkit::EncodeFileName(Path);
  struct statx sx;
  // AT_SYMLINK_NOFOLLOW describes a link itself. The birth time is requested, but not every
  // filesystem supplies it.
  if (statx(AT_FDCWD, bytes.constData(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
            &sx) != 0) {
    // When statx fails, only the Name and Error lines are returned.
    lines.append({QStringLiteral("Error"), QString::fromLocal8Bit(strerror(errno))});
    return lines;
  }
  const mode_t mode = sx.stx_mode;
  const bool isLink = S_ISLNK(mode);
  const bool isDir = S_ISDIR(mode);
  lines.append({QStringLiteral("Type"), typeDescription(Path, isLink)});
  lines.append({QStringLiteral("Location"), toolkit::PrintableFileName(info.absolutePath())});
  if (isLink) {
    QByteArray target(4096, '\0');
    // readlink does not add a terminator, so the buffer is cut to the n bytes it wrote; a failed
    // readlink adds no "Link to" line.
    const ssize_t n = readlink(bytes.constData(), target.data(), size_t(target.size()));
    if (n >= 0) {
      target.truncate(n);
      QString shown = toolkit::PrintableFileName(toolkit::DecodeFileName(target));
      struct stat st;
      // stat follows the link, so a target that cannot be reached is marked missing.
      if (stat(bytes.constData(), &st) != 0) shown += QStringLiteral(" (missing)");
      lines.append({QStringLiteral("Link to"), shown});
    }
  }
  // Folders get no Size line; the page adds its Contents count instead.
  if (!isDir) lines.append({QStringLiteral("Size"), sizeText(sx.stx_size)});
  lines.append({QStringLiteral("Modified"), dateText(sx.stx_mtime.tv_sec)});
  lines.append({QStringLiteral("Accessed"), dateText(sx.stx_atime.tv_sec)});
  // Created appears only when statx reports the birth time in its mask.
  if (sx.stx_mask & STATX_BTIME)
    lines.append({QStringLiteral("Created"), dateText(sx.stx_btime.tv_sec)});
  // A link's own bits mean nothing: its target's govern.
  if (!isLink) {
    lines.append({QStringLiteral("Owner"),
                  userName(sx.stx_uid) + QStringLiteral(": ") +
                      permissionWords(mode & S_IRUSR, mode & S_IWUSR, mode & S_IXUSR, isDir)});
    lines.append({QStringLiteral("Group"),
                  groupName(sx.stx_gid) + QStringLiteral(": ") +
                      permissionWords(mode & S_IRGRP, mode & S_IWGRP, mode & S_IXGRP, isDir)});
    lines.append({QStringLiteral("Others"),
                  permissionWords(mode & S_IROTH, mode & S_IWOTH, mode & S_IXOTH, isDir)});
    // The mode is also shown in octal, masked to 07777, as in "-rw-r--r-- (644)".
    lines.append({QStringLiteral("Mode"), modeString(mode) + QStringLiteral(" (") +
                                              QString::number(mode & 07777, 8) + QLatin1Char(')')});
  }
  return lines;
}

// --- TPropertyRow ------------------------------------------------------------------

TPropertyRow::TPropertyRow(const TPropertyLine& Line) : prLine(Line) {
  prLabel.Text = Line.Label;
  prLabel.Font = controls::uiFont(12, false);
  prLabel.Color = 0xFF7A7A7A;
  prValue.Text = Line.Value;
  prValue.Font = controls::uiFont(13, false);
  prValue.Color = 0xFF202020;
  prValue.WordWrap = true;
  // Rows ignore the mouse; the default 20-pixel height is replaced by NeededHeight when the group
  // arranges.
  SetHitTest(false);
  SetSize(100, 20);
}

void TPropertyRow::SetValue(const QString& Value) {
  // An unchanged value returns early, so repeated progress reports with the same totals cause no
  // relayout or repaint.
  if (prLine.Value == Value) return;
  prLine.Value = Value;
  prValue.Text = Value;
  Resize();
  Repaint();
}

void TPropertyRow::Resize() {
  TSmartCtrl::Resize();
  prLabel.TopLeft = QPointF(8, 2);
  prLabel.MaxSize = QSizeF(kLabelWidth - 12, Height());
  prValue.TopLeft = QPointF(kLabelWidth, 1);
  // The value gets an unbounded height so it wraps freely, and NeededHeight then reads its real
  // height.
  prValue.MaxSize = QSizeF(std::max(0.0f, Width() - kLabelWidth - 6), 1e6);
}

float TPropertyRow::NeededHeight() const {
  // The height is at least 20 pixels; a value 34 pixels high gives 38.
  return std::max(20.0f, float(prValue.TextRect().height()) + 4);
}

void TPropertyRow::Paint(controls::TCanvas& canvas) {
  prLabel.RenderLayout(canvas);
  prValue.RenderLayout(canvas);
}

// --- TPropertyGroup ----------------------------------------------------------------

void TPropertyGroup::Arrange() {
  const float w = Width();
  mgHeaderRect = QRectF(0, 0, w, 25);
  // The header text shifts right to x 30 once an icon is set, making room for the 18-pixel icon at
  // x 7.
  const float left = pgHasIcon ? 30 : 8;
  mgCaption.TopLeft = QPointF(left, 0);
  mgCaption.MaxSize = QSizeF(std::max(0.0f, w - left - 8), 25);
  float y = float(mgHeaderRect.bottom() + 6);
  for (int i = 0; i < mgItemsList.Count(); ++i) {
    auto* row = static_cast<TPropertyRow*>(mgItemsList.GetControl(i));
    // Rows stack 6 pixels below the 25-pixel header with 4-pixel gaps, each taking its
    // NeededHeight. The group ends 6 pixels after the last row.
    row->SetBounds(0, y, w, row->Height());
    row->SetHeight(row->NeededHeight());
    y += row->Height() + 4;
  }
  SetHeight(y + 6);
}

void TPropertyGroup::Paint(controls::TCanvas& canvas) {
  TMenuGroup::Paint(canvas);
  if (pgHasIcon)
    canvas.DrawBitmap(pgIcon, QRectF(0, 0, pgIcon.Width(), pgIcon.Height()),
                      QRectF(7, (mgHeaderRect.height() - 18) / 2, 18, 18), 1.0f);
}

void TPropertyGroup::SetIcon(const toolkit::TBitmap& Icon) {
  pgIcon = Icon;
  pgHasIcon = true;
  Arrange();
  Repaint();
}

// --- TMenuHolderProperties ---------------------------------------------------------

TMenuHolderProperties::TMenuHolderProperties() {
  mhCaption = QStringLiteral("Properties");
}

TMenuHolderProperties::~TMenuHolderProperties() {
  // The walk may still run: it stops at its next look and its last
  // hand-over finds no page.
  if (mhCancel) mhCancel->store(true);
}

void TMenuHolderProperties::AddLine(const TPropertyLine& Line) {
  auto* row = new TPropertyRow(Line);
  mhGroup->AddEntry(row);
}

void TMenuHolderProperties::Execute(const TMenuRequest& Request) {
  TMenuHolder::Execute(Request);
  QStringList paths = Request.Files;
  if (paths.isEmpty() && !Request.Path.isEmpty()) paths.append(Request.Path);
  // With neither Files nor Path, an EFileError is thrown before any group is built.
  if (paths.isEmpty()) throw toolkit::EFileError(QStringLiteral("Nothing was chosen"));

  // The page holds one group, which is parented to the scroll area.
  mhGroup = new TPropertyGroup;
  mhGroup->mgID = QStringLiteral("Properties");
  mhGroupsList.AddControl(mhGroup);
  mhGroup->SetParent(mhScrollArea);

  if (paths.size() == 1) {
    const QString& path = paths.first();
    mhGroup->mgCaption.Text = toolkit::PrintableFileName(
        QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName());
    const QList<TPropertyLine> lines = itemProperties(path);
    for (const TPropertyLine& line : lines)
      if (line.Label != QLatin1String("Name")) AddLine(line);
    struct stat st;
    // lstat is used here too, so a link to a folder gets no count.
    if (lstat(toolkit::EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
      // After Location, where a file shows its size.
      StartCount(paths, QStringLiteral("Contents"));
      for (int i = 0; i < mhGroup->mgItemsList.Count(); ++i) {
        auto* row = static_cast<TPropertyRow*>(mhGroup->mgItemsList.GetControl(i));
        if (row->Line().Label == QLatin1String("Contents")) {
          // Contents is moved to index 2, after Type and Location. The min keeps the index valid
          // when there are fewer rows, such as when statx failed and only Error was added.
          mhGroup->mgItemsList.Move(i, std::min(2, mhGroup->mgItemsList.Count() - 1));
          break;
        }
      }
    }
  } else {
    // The caption and the Items line both read like "3 items". Location shows the shared folder,
    // or "Several folders" when any item's folder differs.
    mhGroup->mgCaption.Text = counted(quint64(paths.size()), "item", "items");
    AddLine({QStringLiteral("Items"), counted(quint64(paths.size()), "item", "items")});
    const QString folder = QFileInfo(paths.first()).absolutePath();
    bool oneFolder = true;
    for (const QString& p : paths)
      if (QFileInfo(p).absolutePath() != folder) oneFolder = false;
    AddLine({QStringLiteral("Location"),
             oneFolder ? toolkit::PrintableFileName(folder) : QStringLiteral("Several folders")});
    StartCount(paths, QStringLiteral("Total"));
  }

  // The icon of the one item, or of the first of several, from the pool.
  toolkit::TControlRef<TMenuHolderProperties> self(this);
  const qreal ratio = toolkit::highestScreenRatio();
  toolkit::PoolRun(
      [self, extractor = controls::TSmartButton::IconExtractor(), path = paths.first(), ratio] {
        auto icon = std::make_shared<toolkit::TBitmap>();
        icon->SetDevicePixelRatio(ratio);
        bool ok = false;
        toolkit::RunLogged([&]() -> QString { return QStringLiteral("Icon of ") + path; },
                           [&] { ok = extractor && extractor(path, *icon); });
        toolkit::Queue([self, icon, ok] {
          TMenuHolderProperties* page = self.get();
          if (!page || !ok) return;
          if (page->mhGroup) page->mhGroup->SetIcon(*icon);
        });
      });
  // The lines are logged at once, so the count row appears with its starting text; CountArrived
  // logs it again when the count is final.
  for (const TPropertyLine& line : Lines())
    toolkit::logLine(QStringLiteral("Properties: ") + line.Label + QStringLiteral(": ") +
                     line.Value);
}

void TMenuHolderProperties::StartCount(const QStringList& Paths, const QString& Label) {
  mhCountLabel = Label;
  mhCounting = true;
  // The starting totals are unfinished, so the row first reads "0 files, 0 folders, 0 bytes…".
  shell::TTreeSize start;
  AddLine({Label, treeSizeText(start)});
  // Each count gets its own flag; the destructor sets it, and measureAll checks it between paths.
  mhCancel = std::make_shared<std::atomic<bool>>(false);
  toolkit::TControlRef<TMenuHolderProperties> self(this);
  toolkit::RunDetached(
      [self, Paths, cancel = mhCancel] {
        const shell::TTreeSize total =
            measureAll(Paths, *cancel, [&](const shell::TTreeSize& part) {
              // Each progress report is posted to the GUI thread separately, and a page freed in
              // the meantime is skipped.
              toolkit::QueueFromDetached([self, part] {
                if (TMenuHolderProperties* page = self.get()) page->CountArrived(part);
              });
            });
        // The final total carries Finished, which ends the updates in CountArrived.
        toolkit::QueueFromDetached([self, total] {
          if (TMenuHolderProperties* page = self.get()) page->CountArrived(total);
        });
      },
      "properties count");
}

void TMenuHolderProperties::CountArrived(const shell::TTreeSize& Size) {
  // A late progress report never overwrites the final count.
  if (!mhCounting) return;
  for (int i = 0; i < mhGroup->mgItemsList.Count(); ++i) {
    auto* row = static_cast<TPropertyRow*>(mhGroup->mgItemsList.GetControl(i));
    // The count row is found by its label, matching the label StartCount used.
    if (row->Line().Label == mhCountLabel) row->SetValue(treeSizeText(Size));
  }
  if (Size.Finished) {
    mhCounting = false;
    toolkit::logLine(QStringLiteral("Properties: ") + mhCountLabel + QStringLiteral(": ") +
                     treeSizeText(Size));
  }
  // The page is rearranged because a longer value may wrap and make its row taller.
  Arrange();
  Repaint();
}

QList<TPropertyLine> TMenuHolderProperties::Lines() const {
  // The lines are read back from the rows, so they carry the current count text.
  QList<TPropertyLine> lines;
  if (!mhGroup) return lines;
  for (int i = 0; i < mhGroup->mgItemsList.Count(); ++i)
    lines.append(static_cast<TPropertyRow*>(mhGroup->mgItemsList.GetControl(i))->Line());
  return lines;
}

QString TMenuHolderProperties::Value(const QString& Label) const {
  // The first line with that label wins; an empty string is returned when there is none.
  for (const TPropertyLine& line : Lines())
    if (line.Label == Label) return line.Value;
  return {};
}

}  // namespace dizad::menus
