#include "shell/itemidlist.h"

#include "toolkit/filename.h"
#include "toolkit/glibholders.h"

#include <gio/gio.h>

namespace dizad::shell {

QString TItemIdData::ContentType() const {
  return IsFolderLike() ? QStringLiteral("inode/directory") : guessContentType(Name);
}

TItemIdList ILCombine(const TItemIdList& /*ParentAbsolute*/, const TItemIdList& Relative) {
  return Relative;
}

QString extensionToken(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0 || dot == name.size() - 1) return QStringLiteral("*File");
  return name.mid(dot);
}

QString guessContentType(const QString& fileName) {
  const QByteArray bytes = toolkit::EncodeFileName(fileName);
  return toolkit::TGString(g_content_type_guess(bytes.constData(), nullptr, 0, nullptr)).Text();
}

}  // namespace dizad::shell
