/*
 * Implements the accessors of TItemIdData, which keep the rarely set fields in a separate struct
 * that is made only the first time one of them needs a value. It also holds the free helpers for
 * type tokens and content types.
 */
#include "shell/itemidlist.h"

#include "toolkit/filename.h"
#include "toolkit/glibholders.h"

#include <gio/gio.h>

namespace dizad::shell {

TItemIdData::TRare& TItemIdData::Rare() {
  if (!ilRare.P) ilRare.P = std::make_unique<TRare>();
  return *ilRare.P;
}

void TItemIdData::SetDisplayName(const QString& Value) {
  if (Value == Name) {
    // A display name equal to Name clears any stored one instead of allocating the rare part.
    if (ilRare.P) ilRare.P->DisplayName = QString();
    return;
  }
  Rare().DisplayName = Value;
}

const QString& TItemIdData::FullPath() const {
  static const QString none;
  return ilRare.P ? ilRare.P->FullPath : none;
}

void TItemIdData::SetFullPath(const QString& Value) {
  // A null path on a record without a rare part allocates nothing, since FullPath already reads as
  // null. An empty but non-null path does allocate.
  if (Value.isNull() && !ilRare.P) return;
  Rare().FullPath = Value;
}

const QStringList& TItemIdData::IconNames() const {
  static const QStringList none;
  return ilRare.P ? ilRare.P->IconNames : none;
}

void TItemIdData::SetIconNames(QStringList Value) {
  if (Value.isEmpty() && !ilRare.P) return;
  Rare().IconNames = std::move(Value);
}

QString TItemIdData::ContentType() const {
  return IsFolderLike() ? QStringLiteral("inode/directory") : guessContentType(Name);
}

TItemIdList ILCombine(const TItemIdList& /*ParentAbsolute*/, const TItemIdList& Relative) {
  return Relative;
}

QString extensionToken(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "a." and ".bashrc" (dot at 0) give "*File", and "x.tar.gz" gives ".gz".
  if (dot <= 0 || dot == name.size() - 1) return QStringLiteral("*File");
  return name.mid(dot);
}

QString guessContentType(const QString& fileName) {
  const QByteArray bytes = toolkit::EncodeFileName(fileName);
  // No file contents are passed, so the guess rests on the name's bytes alone.
  return toolkit::TGString(g_content_type_guess(bytes.constData(), nullptr, 0, nullptr)).Text();
}

}  // namespace dizad::shell
