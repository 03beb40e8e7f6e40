#pragma once
// Picture bytes made in the test, for readers that look at headers.

#include <QByteArray>
#include <QtEndian>

namespace dizad::test {

// The file and info headers of a 24-bit BMP of width x height (negative
// height: top-down rows), without pixels.
inline QByteArray bmpHeaders(qint32 width, qint32 height) {
  QByteArray b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  qToLittleEndian<quint32>(54, b.data() + 2);
  qToLittleEndian<quint32>(54, b.data() + 10);
  qToLittleEndian<quint32>(40, b.data() + 14);
  qToLittleEndian<qint32>(width, b.data() + 18);
  qToLittleEndian<qint32>(height, b.data() + 22);
  qToLittleEndian<quint16>(1, b.data() + 26);
  qToLittleEndian<quint16>(24, b.data() + 28);
  return b;
}

}  // namespace dizad::test
