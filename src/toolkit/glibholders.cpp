/*
 * Decodes the held GLib string as file-name bytes; null gives empty.
 */
#include "toolkit/glibholders.h"

#include "toolkit/filename.h"

#include <cstring>

namespace dizad::toolkit {

QString TGString::FileName() const {
  return FText ? DecodeFileName(FText, qsizetype(std::strlen(FText))) : QString();
}

}  // namespace dizad::toolkit
