/*
 * Binds a path to a shell folder and its own record, then answers questions about entries from the
 * record fields alone. Marker text gives the computer folder, a non-native URI is queried through
 * GIO (mounting its volume once when GIO reports it unmounted), and anything else must name an
 * existing local directory. The naming, attribute, description and find-data calls read only the
 * record, and ShellItemType turns a description id, or failing that attribute bits, into a type
 * token.
 */
#include "shell/shellaccess.h"

#include "shell/gioutil.h"
#include "shell/volume.h"
#include "toolkit/cancel.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/memo.h"

#include <gio/gio.h>

namespace dizad::shell {

namespace {

using toolkit::TGError;
using toolkit::TGObjectPtr;

// Mounts the volume that holds file (a device or share that GIO knows but has
// not mounted yet), waiting for GIO on a private main context.
bool mountEnclosingVolume(GFile* file) {
  // Made the thread default before the asynchronous call so that GIO runs the callback on this
  // context, which the loop below iterates until Done, without needing any other main loop.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // The callback writes through a pointer to this stack object, so the function must not return
  // before Done is set; the wait loop keeps that order.
  struct TState {
    bool Done = false;
    bool Ok = false;
    TGError Error;
  } state;
  auto operation = TGObjectPtr<GMountOperation>::Adopt(g_mount_operation_new());
  g_file_mount_enclosing_volume(
      file, G_MOUNT_MOUNT_NONE, operation, toolkit::CurrentCancellable(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* s = static_cast<TState*>(data);
        // A volume that is already mounted counts as success, since the caller only wants to query
        // the file again.
        s->Ok = g_file_mount_enclosing_volume_finish(G_FILE(source), result, s->Error.out()) ||
                s->Error.Matches(G_IO_ERROR, G_IO_ERROR_ALREADY_MOUNTED);
        s->Done = true;
      },
      &state);
  while (!state.Done) g_main_context_iteration(context, TRUE);
  // Popped before the unref, on the same thread that pushed it, so the thread default goes back to
  // what it was.
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  // A cancelled mount is not logged; it still returns false.
  if (!state.Ok && !state.Error.Matches(G_IO_ERROR, G_IO_ERROR_CANCELLED))
    toolkit::logLine(QStringLiteral("Cannot mount \"") + uriOf(file) + QStringLiteral("\": ") +
                     state.Error.Message());
  return state.Ok;
}

// Record of the bound location itself: the name is the GIO basename, and Modified is whole seconds
// times 1000 (120 s gives 120000 ms), with no microsecond part.
TItemIdList locationFolderRecord(GFile* file, GFileInfo* info, const QString& uri) {
  auto rec = std::make_shared<TItemIdData>();
  rec->Native = false;
  rec->HasFindData = true;
  rec->Kind = TEntryKind::Folder;
  rec->SetFullPath(uri);
  rec->Name = toolkit::TGString(g_file_get_basename(file)).FileName();
  const char* display = g_file_info_get_display_name(info);
  if (display) rec->SetDisplayName(QString::fromUtf8(display));
  rec->Modified =
      qint64(g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED)) * 1000;
  return rec;
}

// A native URI gives false here, and ShellFolderFromPath returns that directly, so Pidl and Folder
// stay null.
bool bindLocation(const QString& path, TItemIdList& pidl, TShellFolderPtr& folder) {
  auto file = TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(path.toUtf8().constData()));
  if (g_file_is_native(file)) return false;
  const char* attributes = "standard::type,standard::display-name,time::modified";
  TGError error;
  GCancellable* const cancel = toolkit::CurrentCancellable();
  auto info = TGObjectPtr<GFileInfo>::Adopt(
      g_file_query_info(file, attributes, G_FILE_QUERY_INFO_NONE, cancel, error.out()));
  // Mounts and retries the query once, only when the first query failed with not-mounted.
  if (!info && error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_MOUNTED) && mountEnclosingVolume(file)) {
    info = TGObjectPtr<GFileInfo>::Adopt(
        g_file_query_info(file, attributes, G_FILE_QUERY_INFO_NONE, cancel, error.out()));
  }
  // Given up because the folder closed: nothing to report.
  if (!info && error.Matches(G_IO_ERROR, G_IO_ERROR_CANCELLED)) return false;
  if (!info) {
    toolkit::logLine(QStringLiteral("Cannot open \"") + path + QStringLiteral("\": ") +
                     error.Message());
    return false;
  }
  const GFileType type = g_file_info_get_file_type(info);
  // Mountable entries are treated as folders, matching how listings classify them.
  if (type != G_FILE_TYPE_DIRECTORY && type != G_FILE_TYPE_MOUNTABLE) return false;
  QString uri = uriOf(file);
  // The trailing slash makes the folder path one that child names can be appended to, as the local
  // branch does too.
  if (!uri.endsWith(QLatin1Char('/'))) uri += QLatin1Char('/');
  pidl = locationFolderRecord(file, info, uri);
  folder = std::make_shared<TShellFolder>(TShellFolder::TKind::Location, uri);
  return true;
}

// File and Folder return from the first switch; a Drive falls through to its drive kind, and Fixed
// or any kind not listed gives the fixed-drive id.
quint32 descriptionOf(const TItemIdData& e) {
  switch (e.Kind) {
    case TEntryKind::File:
      return SHDID_FS_FILE;
    case TEntryKind::Folder:
      return SHDID_FS_DIRECTORY;
    case TEntryKind::Drive:
      break;
  }
  switch (e.DriveKind) {
    case TShellDriveKind::Removable:
      return SHDID_COMPUTER_REMOVABLE;
    case TShellDriveKind::Remote:
      return SHDID_COMPUTER_NETDRIVE;
    case TShellDriveKind::CDRom:
      return SHDID_COMPUTER_CDROM;
    case TShellDriveKind::RamDisk:
      return SHDID_COMPUTER_RAMDISK;
    case TShellDriveKind::Mobile:
      return SHDID_MOBILE_DEVICE;
    case TShellDriveKind::Fixed:
      break;
  }
  return SHDID_COMPUTER_FIXED;
}

}  // namespace

// A case-sensitive substring test, so the ">CSIDL_DRIVES" path given to the computer record below
// binds back to the computer folder.
int SpecialFolderOf(const QString& Path) {
  return Path.contains(QLatin1String("CSIDL_DRIVES")) ? CSIDL_DRIVES : -1;
}

bool ShellFolderFromPath(QWidget* /*Owner*/, const QString& Path, TItemIdList& Pidl,
                         TShellFolderPtr& Folder) {
  // Cleared first so that every false return leaves both outputs null.
  Pidl = nullptr;
  Folder = nullptr;
  if (SpecialFolderOf(Path) == CSIDL_DRIVES) {
    auto rec = std::make_shared<TItemIdData>();
    rec->Name = QStringLiteral("Computer");
    rec->SetFullPath(QStringLiteral(">CSIDL_DRIVES"));
    rec->Kind = TEntryKind::Folder;
    rec->Native = false;
    Pidl = rec;
    Folder = std::make_shared<TShellFolder>(TShellFolder::TKind::Computer, rec->FullPath());
    return true;
  }
  if (isUriLocation(Path)) return bindLocation(Path, Pidl, Folder);
  const QByteArray local = toolkit::LocalPathBytes(Path);
  // Empty bytes mean Path is no usable local path.
  if (local.isEmpty()) return false;
  QString dir = toolkit::DecodeFileName(local);
  TItemIdList self = localEntry(dir);
  // A missing path or a file gives false: only folders bind.
  if (!self || self->Kind != TEntryKind::Folder) return false;
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  Pidl = self;
  Folder = std::make_shared<TShellFolder>(TShellFolder::TKind::Local, dir);
  return true;
}

QString ShellDisplayName(const TShellFolderPtr& /*Folder*/, const TItemIdList& Pidl,
                         bool ForParsing, bool ForAddressBar) {
  if (!Pidl) return {};
  return (ForParsing || ForAddressBar) ? Pidl->Path() : Pidl->DisplayName();
}

quint32 shellAttributes(const TItemIdList& Pidl) {
  if (!Pidl) return 0;
  quint32 a = 0;
  // Exactly one of the folder and stream bits is set for any record.
  if (Pidl->IsFolderLike())
    a |= SFGAO_FOLDER;
  else
    a |= SFGAO_STREAM;
  // Remote and RAM drives do not get the removable bit.
  if (Pidl->Kind == TEntryKind::Drive &&
      (Pidl->DriveKind == TShellDriveKind::Removable || Pidl->DriveKind == TShellDriveKind::CDRom ||
       Pidl->DriveKind == TShellDriveKind::Mobile))
    a |= SFGAO_REMOVABLE;
  if (Pidl->Native) a |= SFGAO_FILESYSTEM;
  if (Pidl->Hidden) a |= SFGAO_HIDDEN;
  if (Pidl->ReadOnly) a |= SFGAO_READONLY;
  if (Pidl->Symlink) a |= SFGAO_LINK;
  return a;
}

bool ShellHasAttributes(quint32 Mask, const TShellFolderPtr& Folder, const TItemIdList& Pidl) {
  if (!Folder || !Pidl) return false;
  // A Mask of 0 is true for any folder and entry that are both present.
  return (shellAttributes(Pidl) & Mask) == Mask;
}

bool ShellDescriptionID(const TShellFolderPtr& /*Folder*/, const TItemIdList& Pidl, quint32& Id) {
  if (!Pidl) return false;
  Id = descriptionOf(*Pidl);
  return true;
}

bool ShellFindData(const TShellFolderPtr& /*Folder*/, const TItemIdList& Pidl, TFindData& Data) {
  // Records without find data, such as the computer folder's own record, give false and leave Data
  // untouched.
  if (!Pidl || !Pidl->HasFindData) return false;
  Data.FileName = Pidl->Name;
  Data.Size = Pidl->Size;
  // Read from memory, as the rest: the record keeps no creation or access
  // time (nothing shows them), so the creation time is the modification
  // time, as for a file system that keeps none, and the access time unknown.
  Data.CreationTime = Pidl->Modified;
  Data.LastAccessTime = 0;
  Data.LastWriteTime = Pidl->Modified;
  Data.Attributes = 0;
  if (Pidl->ReadOnly) Data.Attributes |= FILE_ATTRIBUTE_READONLY;
  if (Pidl->Hidden) Data.Attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (Pidl->IsFolderLike()) Data.Attributes |= FILE_ATTRIBUTE_DIRECTORY;
  return true;
}

QString ShellItemType(const TShellFolderPtr& Folder, const TItemIdList& Pidl) {
  quint32 kind = 0;
  // Only a null Pidl gets here; then every attribute test is false, kind stays 0 and the default
  // gives "*File", so extensionToken is never reached without a record.
  if (!ShellDescriptionID(Folder, Pidl, kind)) {
    if (ShellHasAttributes(SFGAO_REMOVABLE, Folder, Pidl))
      kind = SHDID_COMPUTER_REMOVABLE;
    else if (ShellHasAttributes(SFGAO_STREAM, Folder, Pidl))
      kind = SHDID_FS_FILE;
    else if (ShellHasAttributes(SFGAO_FOLDER, Folder, Pidl))
      kind = SHDID_FS_DIRECTORY;
  }
  switch (kind) {
    case SHDID_FS_DIRECTORY:
      return QStringLiteral("*Folder");
    case SHDID_FS_FILE:
      return extensionToken(Pidl->Name);
    case SHDID_COMPUTER_FIXED:
      return QStringLiteral("*Fixed_Drive");
    case SHDID_COMPUTER_REMOVABLE:
      return QStringLiteral("*Removable_Drive");
    case SHDID_COMPUTER_RAMDISK:
      return QStringLiteral("*Ram_Drive");
    case SHDID_COMPUTER_CDROM:
      return QStringLiteral("*CDROM_Drive");
    case SHDID_COMPUTER_NETDRIVE:
      return QStringLiteral("*Network_Drive");
    case SHDID_MOBILE_DEVICE:
      return QStringLiteral("*Mobile_Device");
    default:
      return QStringLiteral("*File");
  }
}

}  // namespace dizad::shell
